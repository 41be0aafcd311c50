/*
 * Checks where the program looks for its files: the folder of the executable, the program folder
 * chosen from environment variables, and the search for a shipped file across both. Each case sets
 * its variables through ScopedEnv, which puts the old values back at the end of the scope. Folders
 * are returned with a closing '/', so a relative name can be appended directly. IsPathInside and
 * the refused rows of the last table cover paths that would lead out of a folder.
 */
#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include <unistd.h>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TestEnvironment.h"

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
  // Together with the prefix check this shows that the folder is the direct parent: only a file
  // name is left after it.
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
}

// Without $TAVIX_HOME the program folder is the user's data folder, never the module folder.
TEST(Folders, ProgramFolderFallsBackToTheUserDataFolder) {
  using Value = std::optional<std::string>;
  // An empty optional unsets the variable, while "" sets it to nothing. Both have to lead to the
  // same fallback.
  struct Case {
    Value tavixHome, dataHome, home;
    const char* expected;
  } cases[] = {
      {Value{}, Value{"/x/data"}, Value{"/h"}, "/x/data/tavix/"},
      {Value{""}, Value{"/x/data/"}, Value{"/h"}, "/x/data/tavix/"},
      {Value{}, Value{}, Value{"/h"}, "/h/.local/share/tavix/"},
      {Value{}, Value{""}, Value{"/h/"}, "/h/.local/share/tavix/"},
      {Value{}, Value{"relative/data"}, Value{"/h"}, "/h/.local/share/tavix/"},  // ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ScopedEnv tavixHome("TAVIX_HOME", c.tavixHome);
    ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(ProgramFolder(), c.expected);
    EXPECT_NE(ProgramFolder(), ModuleFolder());
  }
  // Without $HOME the password database names the home folder.
  ScopedEnv tavixHome("TAVIX_HOME", Value{});
  ScopedEnv dataHome("XDG_DATA_HOME", Value{});
  ScopedEnv home("HOME", Value{});
  const std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder[0], '/');
  const std::string tail = "/.local/share/tavix/";
  // Strictly longer, so that a home folder really stands before the tail.
  ASSERT_GT(folder.size(), tail.size());
  EXPECT_EQ(folder.substr(folder.size() - tail.size()), tail);
  EXPECT_NE(folder, ModuleFolder());
}

struct InsideCase {
  const char* path;
  const char* folder;
  bool inside;
};

TEST(Folders, IsPathInsideTable) {
  // Paths are compared part by part after "." and ".." are resolved, so "/a/bc" is not inside
  // "/a/b", and "/a/b/x/../../b2" becomes "/a/b2", which is outside. ".." at the root stays at the
  // root. A folder is not inside itself, and a relative path on either side gives false.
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

// Shipped files: the program folder's copy wins, then the module folder's resources/.
enum class Found { Program, Resources, Refused };

struct ShippedCase {
  const char* relative;  // below a folder of this test unless refused
  bool inProgram;
  bool inResources;
  Found found;
};

TEST(Folders, FindShippedFileTable) {
  namespace fs = std::filesystem;
  const fs::path program = tavix::test::MakeTempDir("program");
  ScopedEnv env("TAVIX_HOME", program.string());
  // The module folder of a test is the build's tests folder; a folder of this process
  // below its resources/ keeps parallel test processes apart.
  const std::string stem = "folders-test-" + std::to_string(::getpid());
  const fs::path resources = fs::path(ModuleFolder()) / "resources";
  struct Cleanup {
    fs::path path;
    // Runs also when a failed ASSERT leaves the test early. The overload with an error code
    // reports failure without throwing, which a destructor must not do.
    ~Cleanup() {
      std::error_code error;
      fs::remove_all(path, error);
    }
  } cleanup{resources / stem};

  // The row "neither.ini" shows that a file found nowhere still gives its path in the program
  // folder, so a result that is not empty does not prove that the file exists. Only a refused name
  // gives an empty string.
  const std::vector<ShippedCase> cases = {
      {"only-program.ini", true, false, Found::Program},
      {"only-resources.ini", false, true, Found::Resources},
      {"both.ini", true, true, Found::Program},
      {"neither.ini", false, false, Found::Program},
      {"Skin/Blue/only-resources.bmp", false, true, Found::Resources},
      {"Skin/Blue/both.bmp", true, true, Found::Program},
      {"Sounds/", false, true, Found::Resources},  // a whole folder
      {"Demo/", true, true, Found::Program},
      {"../escape.ini", false, false, Found::Refused},
      {"Skin/../../escape.ini", false, false, Found::Refused},
      {"Skin/..", false, false, Found::Refused},
      {"..", false, false, Found::Refused},
      {"/etc/passwd", false, false, Found::Refused},
      {"", false, false, Found::Refused},
  };
  for (const ShippedCase& c : cases) {
    SCOPED_TRACE(c.relative);
    // Refused names are passed unchanged, because a prefix would make them harmless: stem +
    // "/../escape.ini" stays below the folder, and stem + "//etc/passwd" is no longer absolute.
    const std::string relative = c.found == Found::Refused ? std::string(c.relative) : stem + "/" + c.relative;
    auto make = [&](const fs::path& path) {
      // back() needs a text that is not empty. The one empty name has both flags false, so it
      // never gets here.
      if (relative.back() == '/') return fs::create_directories(path);
      return tavix::test::WriteFile(path, "text");
    };
    if (c.inProgram) {
      ASSERT_TRUE(make(program / relative));
    }
    if (c.inResources) {
      ASSERT_TRUE(make(resources / relative));
    }
    // The expected text is built by plain joining, so a closing '/' as in "Sounds/" must survive
    // in the result.
    switch (c.found) {
      case Found::Program: EXPECT_EQ(FindShippedFile(relative), ProgramFolder() + relative); break;
      case Found::Resources: EXPECT_EQ(FindShippedFile(relative), ModuleFolder() + "resources/" + relative); break;
      case Found::Refused: EXPECT_EQ(FindShippedFile(relative), ""); break;
    }
  }

  // A program folder given explicitly wins over $TAVIX_HOME, with or without its '/'.
  const fs::path other = tavix::test::MakeTempDir("other-program");
  ASSERT_TRUE(tavix::test::WriteFile(other / "only-resources.ini", "own"));
  EXPECT_EQ(FindShippedFile("only-resources.ini", other.string()), other.string() + "/only-resources.ini");
  // The earlier loop left a copy of this file below $TAVIX_HOME too, but the given folder takes
  // the place of that one, so the search goes on straight to resources/.
  EXPECT_EQ(FindShippedFile(stem + "/both.ini", other.string() + "/"), ModuleFolder() + "resources/" + stem + "/both.ini");
  EXPECT_EQ(FindShippedFile("../escape.ini", other.string()), "");
}

}  // namespace
