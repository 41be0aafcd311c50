/*
 * Writes, reads and removes the desktop entry that starts a program at login, inside a temporary
 * configuration folder named by XDG_CONFIG_HOME. The fixture sets that variable before each test
 * body, so the user's real autostart folder is not touched. SetAutostartEntry is checked through
 * the file it leaves, IsAutostartEnabled also against entries written by hand. The last two tests
 * work without the fixture because they need an unusable or unset variable.
 */
#include "platform/Autostart.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;
using namespace tavix::platform;
using tavix::test::MakeTempDir;
using tavix::test::ReadFile;
using tavix::test::ScopedEnv;
using tavix::test::WriteFile;

namespace {

// The order of the members matters: env_ is built from config_, so config_ has to be declared
// first.
class AutostartTest : public ::testing::Test {
 protected:
  fs::path config_ = MakeTempDir("xdg");
  ScopedEnv env_{"XDG_CONFIG_HOME", config_.string()};
};

// Finds the key at a line start and skips its six characters, newline included. In "T\nExec=/t\nH"
// the match is at 1 and the next newline at 9, so 9 - 1 - 6 = 2 characters, "/t", are returned.
// Without the key the result is empty.
std::string ExecLine(const std::string& entry) {
  size_t at = entry.find("\nExec=");
  if (at == std::string::npos) return std::string();
  size_t end = entry.find('\n', at + 1);
  return entry.substr(at + 6, end - at - 6);
}

TEST_F(AutostartTest, EntryWrittenAndRemoved) {
  const fs::path entry = config_ / "autostart" / "tavix.desktop";
  EXPECT_EQ(AutostartEntryPath("Tavix"), entry.string());
  EXPECT_FALSE(IsAutostartEnabled("Tavix"));
  ASSERT_TRUE(SetAutostartEntry("Tavix", "/opt/tavix/tavix", "", true));
  EXPECT_EQ(ReadFile(entry),
            "[Desktop Entry]\nType=Application\nName=Tavix\nExec=/opt/tavix/tavix\n"
            "X-GNOME-Autostart-enabled=true\n");
  // The file name is in lower case, so both spellings of the name lead to the same entry.
  EXPECT_TRUE(IsAutostartEnabled("tavix"));
  ASSERT_TRUE(SetAutostartEntry("Tavix", "", "", false));
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_FALSE(IsAutostartEnabled("Tavix"));
  EXPECT_TRUE(SetAutostartEntry("Tavix", "", "", false));  // already gone is fine
}

struct ExecCase {
  const char* name;
  const char* program;
  const char* arguments;
  const char* exec;
};

TEST_F(AutostartTest, ExecQuoting) {
  // The value is escaped twice, first as a quoted argument, then as a string of the desktop file.
  // One backslash thus becomes two and then four, and a quote becomes two backslashes and the
  // quote. A percent sign is doubled because a single one starts a field code.
  const std::vector<ExecCase> cases = {
      {"plain", "/usr/bin/tavix", "-min", "/usr/bin/tavix -min"},
      {"blank and quote in path", "/opt/My App/ta\"vix", "", "\"/opt/My App/ta\\\\\"vix\""},
      {"backslash needs four", "/opt/a\\b", "", "\"/opt/a\\\\\\\\b\""},
      {"dollar and backtick", "/opt/$x`y", "", "\"/opt/\\\\$x\\\\`y\""},
      {"grouped argument and percent", "/t", "--min \"a b\"  50%", "/t --min \"a b\" 50%%"},
      {"empty quoted argument", "/t", "\"\"", "/t \"\""},
  };
  for (const ExecCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetAutostartEntry("Tavix", c.program, c.arguments, true));
    EXPECT_EQ(ExecLine(ReadFile(AutostartEntryPath("Tavix"))), c.exec);
  }
}

TEST_F(AutostartTest, BadNamesAndTextsRefused) {
  EXPECT_FALSE(SetAutostartEntry("", "/t", "", true));
  EXPECT_FALSE(SetAutostartEntry("a/b", "/t", "", true));
  EXPECT_FALSE(SetAutostartEntry("..", "/t", "", true));
  EXPECT_FALSE(SetAutostartEntry("a\nb", "/t", "", true));
  EXPECT_FALSE(SetAutostartEntry("Tavix", "/t\nX=1", "", true));
  EXPECT_FALSE(SetAutostartEntry("Tavix", "/t", "a\rb", true));
  // An empty program is refused only when switching on; removing an entry needs none.
  EXPECT_FALSE(SetAutostartEntry("Tavix", "", "", true));
  EXPECT_FALSE(fs::exists(config_ / "autostart" / "tavix.desktop"));
  EXPECT_EQ(AutostartEntryPath("a/b"), "");
}

TEST_F(AutostartTest, DisabledEntryNotReportedEnabled) {
  ASSERT_TRUE(WriteFile(config_ / "autostart" / "tavix.desktop",
                        "[Desktop Entry]\nType=Application\nExec=/t\nX-GNOME-Autostart-enabled=false\n"));
  EXPECT_FALSE(IsAutostartEnabled("Tavix"));
  // This entry lacks the GNOME key, so Hidden=true alone has to count as disabled.
  ASSERT_TRUE(WriteFile(config_ / "autostart" / "tavix.desktop", "[Desktop Entry]\nExec=/t\nHidden=true\n"));
  EXPECT_FALSE(IsAutostartEnabled("Tavix"));
}

TEST(Autostart, FailureReportedWhenFolderCannotBeMade) {
  fs::path blocker = MakeTempDir("xdgfile") / "not-a-folder";
  // A plain file in the place of the folder makes creating anything below it fail, even for root,
  // whom permissions would not stop.
  ASSERT_TRUE(WriteFile(blocker, "x"));
  ScopedEnv env("XDG_CONFIG_HOME", blocker.string());
  EXPECT_FALSE(SetAutostartEntry("Tavix", "/opt/tavix/tavix", "", true));
  EXPECT_FALSE(IsAutostartEnabled("Tavix"));
}

TEST(Autostart, FallsBackToHomeConfig) {
  fs::path home = MakeTempDir("home");
  ScopedEnv h("HOME", home.string());
  ScopedEnv x("XDG_CONFIG_HOME", std::optional<std::string>{});
  EXPECT_EQ(AutostartEntryPath("Tavix"), (home / ".config" / "autostart" / "tavix.desktop").string());
  // The XDG rules accept absolute paths only, so a relative value counts as unset.
  ScopedEnv relative("XDG_CONFIG_HOME", std::string("relative/dir"));
  EXPECT_EQ(AutostartEntryPath("Tavix"), (home / ".config" / "autostart" / "tavix.desktop").string());
}

}  // namespace
