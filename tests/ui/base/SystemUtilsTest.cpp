/*
 * Exercises the system helpers against the real file system and loader, with the surroundings
 * redirected. Environment variables point the settings folders at temporary ones, and a recorder
 * collects message boxes so that their text and number can be checked. Single-instance locks are
 * followed through taking, refusal and release. Control libraries are registered from the module
 * folder, and the loader is then asked which of them stayed loaded.
 */
#include "ui/base/SystemUtils.h"

#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/Autostart.h"
#include "platform/MessageBox.h"
#include "ui/base/FileUtils.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;
using test::MakeTempDir;
using test::ReadFile;
using test::WriteFile;

using test::MessageBoxRecorder;

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  // The old value is copied into a string because the pointer from getenv may become invalid once
  // setenv changes the variable.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  // A variable that was not set before is removed again, not left as an empty string. The optional
  // keeps these two cases apart.
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Borrowed, not copied: the name must outlive the object, as the string literals used here do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SystemUtilsTest, FixedAnswers) {
  EXPECT_EQ(GetOsVersionClass(), 2);
  EXPECT_EQ(EnableDpiAwareness(), 1);
  const int order = GetDateOrder();
  EXPECT_GE(order, 0);
  EXPECT_LE(order, 2);
}

// 0 means month first, 1 day first, and 2 year first or undecided. "dd.MM" has no year and gives
// 2. "ddd" is a weekday name and not a day number, so "ddd MM yyyy" is undecided, while the single
// d in "dddd d MMMM yyyy" counts. Quoted text is skipped, including a doubled quote inside it.
TEST(SystemUtilsTest, DateOrderFromFormat) {
  struct Case {
    std::string format;
    int expected;
  } cases[] = {
      {"M/d/yy", 0},         {"MM/dd/yyyy", 0},          {"dd.MM.yyyy", 1},   {"d/M/yy", 1},
      {"yyyy-MM-dd", 2},     {"yy/M/d", 2},              {"", 2},             {"HH:mm", 2},
      {"dd.MM", 2},          {"ddd MM yyyy", 2},         {"dddd d MMMM yyyy", 1},
      {"'day' M/d/yyyy", 0}, {"'M''s' dd.MM.yyyy", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(DateOrderFromFormat(c.format), c.expected) << c.format;
}

TEST(SystemUtilsTest, AutoStartWritesAndRemovesTheUserEntry) {
  const fs::path config = MakeTempDir("xdg");
  ScopedEnv env("XDG_CONFIG_HOME", config.string());
  const std::string entry = platform::AutostartEntryPath("Tavix");
  // Stops before anything is written if the entry would not lie under the temporary folder, which
  // keeps the user's real autostart settings untouched.
  ASSERT_EQ(entry.compare(0, config.string().size(), config.string()), 0) << entry;

  EXPECT_EQ(SetAutoStart("Tavix", "/opt/tavix/tavix", 1), 0);
  ASSERT_TRUE(fs::exists(entry));
  EXPECT_NE(ReadFile(entry).find("/opt/tavix/tavix"), std::string::npos);
  EXPECT_EQ(SetAutoStart("Tavix", "/opt/tavix/tavix", 0), 0);
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_EQ(SetAutoStart("Tavix", "/opt/tavix/tavix", 0), 0);  // nothing to remove
}

TEST(SystemUtilsTest, AutoStartReportsFailure) {
  const fs::path dir = MakeTempDir();
  // A plain file stands where the configuration folder should be, so no folder can be created
  // below it, whatever rights the test runs with.
  ASSERT_TRUE(WriteFile(dir / "not-a-folder", "x"));
  ScopedEnv env("XDG_CONFIG_HOME", (dir / "not-a-folder").string());
  EXPECT_EQ(SetAutoStart("Tavix", "/opt/tavix/tavix", 1), -2);
}

TEST(SystemUtilsTest, SecondInstanceShowsTheMessage) {
  MessageBoxRecorder recorder;
  std::unique_ptr<platform::SingleInstanceLock> first, second, third;
  ASSERT_TRUE(CreateSingleInstanceMutex("tavix-test-instance", first, "Already running"));
  ASSERT_TRUE(first);
  EXPECT_TRUE(recorder.boxes.empty());

  // The first handle still holds the lock, so the second request fails within the same process
  // too, leaves its handle empty and shows one box.
  EXPECT_FALSE(CreateSingleInstanceMutex("tavix-test-instance", second, "Already running"));
  EXPECT_FALSE(second);
  ASSERT_EQ(recorder.boxes.size(), 1u);
  EXPECT_EQ(recorder.boxes[0].text, "Already running");
  EXPECT_EQ(recorder.boxes[0].caption, "Tavix");
  EXPECT_EQ(recorder.boxes[0].type, platform::MB_ICONERROR | platform::MB_OK);

  // Releasing the first handle frees the name, so the third request succeeds and the box count
  // stays at one.
  first.reset();
  EXPECT_TRUE(CreateSingleInstanceMutex("tavix-test-instance", third, "Already running"));
  EXPECT_EQ(recorder.boxes.size(), 1u);
}

TEST(SystemUtilsTest, LockThatCannotBeMadeStillStarts) {
  const fs::path dir = MakeTempDir();
  ASSERT_TRUE(WriteFile(dir / "not-a-folder", "x"));
  // With the home folder replaced by a plain file the lock cannot be made. That counts as
  // permission to start, not as a second instance.
  ScopedEnv env("TAVIX_HOME", (dir / "not-a-folder").string());
  MessageBoxRecorder recorder;
  std::unique_ptr<platform::SingleInstanceLock> handle;
  EXPECT_TRUE(CreateSingleInstanceMutex("tavix-test-nolock", handle, "Already running"));
  EXPECT_TRUE(recorder.boxes.empty());
}

// The module folder followed by enough ".." to climb back to the root.
std::string EscapeFromModuleFolder() {
  // For a module folder "/a/b/" this builds "/a/b/../..", to which an absolute path can be
  // appended directly.
  std::string path = GetModuleFolder();
  for (const auto& part : fs::path(GetModuleFolder()).relative_path()) {
    // The folder ends in a slash, which std::filesystem reports as an empty last part. It is no
    // level to climb.
    if (!part.empty()) path += "../";
  }
  return path.substr(0, path.size() - 1);
}

class RegisterControlTest : public ::testing::Test {
 protected:
  static std::string Fixture(const std::string& stem) { return GetModuleFolder() + "lib" + stem + ".so"; }
  MessageBoxRecorder recorder;
};

TEST_F(RegisterControlTest, RunsTheSelfRegistrationOfModuleFolderLibraries) {
  struct Case {
    std::string path;
    int expected;
  } cases[] = {
      {Fixture("fixture_control_ok"), 1},
      {Fixture("fixture_control_fails"), 0},
      {Fixture("fixture_control_noentry"), 0},
      {Fixture("fixture_control_missing"), 0},
  };
  for (const Case& c : cases) {
    const size_t before = recorder.boxes.size();
    EXPECT_EQ(RegisterControlFile(c.path, "Register failed"), c.expected) << c.path;
    EXPECT_EQ(recorder.boxes.size(), before + (c.expected ? 0 : 1)) << c.path;
  }
  EXPECT_EQ(recorder.boxes.back().text, "Register failed");
  EXPECT_EQ(recorder.boxes.back().type, platform::MB_ICONERROR | platform::MB_OK);
  // A successful library stays loaded; a failed one is released.
  void* ok = dlopen(Fixture("fixture_control_ok").c_str(), RTLD_NOW | RTLD_NOLOAD);
  // RTLD_NOLOAD returns a handle only if the library is already loaded. It also adds a reference,
  // which the dlclose below gives back.
  EXPECT_NE(ok, nullptr);
  if (ok) dlclose(ok);
  void* failed = dlopen(Fixture("fixture_control_fails").c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(failed, nullptr);
  if (failed) dlclose(failed);
}

TEST_F(RegisterControlTest, RefusesLibrariesOutsideTheModuleFolder) {
  const fs::path dir = MakeTempDir("controls");
  const fs::path copy = dir / "libcopied_control.so";
  // An exact copy of the library that registers successfully, so its refusal can only come from
  // where it lies.
  fs::copy_file(Fixture("fixture_control_ok"), copy);
  // A link in the module folder that leads out of it.
  const fs::path link = fs::path(GetModuleFolder()) / ("libtavix_test_link_" + std::to_string(getpid()) + ".so");
  fs::remove(link);
  fs::create_symlink(copy, link);

  const std::string refused[] = {
      "libfixture_control_ok.so",
      "./libfixture_control_ok.so",
      copy.string(),
      EscapeFromModuleFolder() + copy.string(),
      link.string(),
      "",
  };
  for (const std::string& path : refused) {
    const size_t before = recorder.boxes.size();
    EXPECT_EQ(RegisterControlFile(path, "Register failed"), 0) << path;
    EXPECT_EQ(recorder.boxes.size(), before + 1) << path;
  }
  fs::remove(link);
  // The copy must not have been loaded under any of the refused spellings, even though the
  // function reported failure for each.
  void* loaded = dlopen(copy.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(loaded, nullptr);
  if (loaded) dlclose(loaded);
}

}  // namespace
}  // namespace tavix
