#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/ScopedEnv.h"

using namespace tavix::platform;
using tavix::test::ScopedEnv;

namespace {

TEST(Folders, ModuleFolderHoldsTheExecutable) {
  const std::string path = ModulePath();
  const std::string folder = ModuleFolder();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path[0], '/');
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(path.compare(0, folder.size(), folder), 0);
  EXPECT_EQ(path.find('/', folder.size()), std::string::npos);
}

TEST(Folders, ProgramFolderFollowsTavixHome) {
  {
    ScopedEnv env("TAVIX_HOME", std::string("/tmp/tavix-x"));
    EXPECT_EQ(ProgramFolder(), "/tmp/tavix-x/");
  }
  {
    ScopedEnv env("TAVIX_HOME", std::string("/tmp/tavix-y/"));
    EXPECT_EQ(ProgramFolder(), "/tmp/tavix-y/");
  }
  {
    ScopedEnv env("TAVIX_HOME", std::optional<std::string>{});
    EXPECT_EQ(ProgramFolder(), ModuleFolder());
  }
  {
    ScopedEnv env("TAVIX_HOME", std::string(""));
    EXPECT_EQ(ProgramFolder(), ModuleFolder());
  }
}

struct InsideCase {
  const char* path;
  const char* folder;
  bool inside;
};

TEST(Folders, IsPathInsideTable) {
  const std::vector<InsideCase> cases = {
      {"/a/b/c", "/a/b", true},
      {"/a/b/c", "/a/b/", true},
      {"/a/b/c/d", "/a/b", true},
      {"/a/b", "/a/b", false},
      {"/a/b/", "/a/b", false},
      {"/a/bc", "/a/b", false},
      {"/a/b/../c", "/a/b", false},
      {"/a/b/../b/x", "/a/b", true},
      {"/a/b/./x", "/a/./b", true},
      {"/a/b/x/../../b2", "/a/b", false},
      {"a/b/c", "/a/b", false},
      {"/a/b/c", "a/b", false},
      {"", "/a", false},
      {"/x", "/", true},
      {"/", "/", false},
      {"/../a/b", "/a", true},
  };
  for (const InsideCase& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " in " + c.folder);
    EXPECT_EQ(IsPathInside(c.path, c.folder), c.inside);
  }
}

}  // namespace
