// Context help: pages of a compiled help file open from its page folder through the shell
// opener; a missing file or page, or a page outside the folder, opens nothing else.
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ShellOpen.h"
#include "tests/support/TestEnvironment.h"
#include "ui/kit/ContextHelp.h"

namespace tavix::ui {
namespace {

namespace fs = std::filesystem;

// Fully encoded, so the blanks in the temporary folder's name appear as %20, as in the address
// given to the opener.
std::string Url(const fs::path& path) {
  return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(QUrl::FullyEncoded).toStdString();
}

class ContextHelpTest : public ::testing::Test {
 protected:
  ContextHelpTest() {
    // Replaces the process launcher, so nothing is really started and the arguments land in
    // opened. The lambda holds this, so the destructor must put the previous launcher back before
    // the fixture goes away.
    previous_ = platform::SetProcessLauncher([this](const std::string& program, const std::vector<std::string>& args) {
      EXPECT_EQ(program, "xdg-open");
      opened.insert(opened.end(), args.begin(), args.end());
      return true;
    });
    EXPECT_TRUE(test::WriteFile(dir / "Help.chm", "chm"));
    EXPECT_TRUE(test::WriteFile(dir / "Help" / "InterFace.htm", "<html/>"));
    EXPECT_TRUE(test::WriteFile(dir / "lower.chm", "chm"));
    EXPECT_TRUE(test::WriteFile(dir / "lower" / "Ptz.htm", "<html/>"));
    EXPECT_TRUE(test::WriteFile(dir / "Pages" / "Ptz.htm", "<html/>"));
    // Lies beside the help files but outside their page folders, so "../secret.htm" names a file
    // that does exist.
    EXPECT_TRUE(test::WriteFile(dir / "secret.htm", "x"));
  }
  ~ContextHelpTest() override { platform::SetProcessLauncher(std::move(previous_)); }

  fs::path dir = test::MakeTempDir("help with space");
  std::vector<std::string> opened;
  platform::ProcessLauncher previous_;
};

// The page folder is the help file's path without its extension, or the path itself if that is a
// folder. A missing page falls back to the help file, but a page that leaves the folder opens
// nothing, and neither does a missing help file.
TEST_F(ContextHelpTest, APageOpensFromTheHelpFilesPageFolder) {
  struct Case {
    fs::path file;
    std::string page;
    std::string expected;  // "" opens nothing
  } cases[] = {
      {dir / "Help.chm", "InterFace.htm", Url(dir / "Help" / "InterFace.htm")},
      {dir / "lower.chm", "Ptz.htm", Url(dir / "lower" / "Ptz.htm")},
      {dir / "Pages", "Ptz.htm", Url(dir / "Pages" / "Ptz.htm")},           // the help path is the folder
      {dir / "Pages" / "", "Ptz.htm", Url(dir / "Pages" / "Ptz.htm")},
      {dir / "Help.chm", "Missing.htm", Url(dir / "Help.chm")},             // the file itself
      {dir / "Help.chm", "", Url(dir / "Help.chm")},
      {dir / "Help.chm", "../secret.htm", ""},                              // outside the page folder
      {dir / "Help.chm", "/etc/passwd", ""},
      {dir / "Missing.chm", "InterFace.htm", ""},
      {"", "InterFace.htm", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string() + " " + c.page);
    // Cleared for each case, so the comparison below also catches an address opened twice.
    opened.clear();
    EXPECT_EQ(HelpTopicAddress(c.file.string(), c.page), c.expected);
    // The return value tells whether something was opened, so it must agree with an address that
    // is not empty.
    EXPECT_EQ(ShowHelpTopic(c.file.string(), c.page), !c.expected.empty());
    EXPECT_EQ(opened, c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected});
  }
}

// The ending is compared as text: ".chm" alone counts, although std::filesystem sees no extension
// in such a name, and "chm" without the dot does not.
TEST(ContextHelpNameTest, CompiledHelpIsRecognisedInAnyCase) {
  struct Case {
    const char* path;
    bool chm;
  } cases[] = {{"a/Help.CHM", true}, {"help.chm", true}, {"x.ChM", true}, {".chm", true},
               {"help.chm.pdf", false}, {"Manual.pdf", false}, {"chm", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(IsCompiledHelpFile(c.path), c.chm) << c.path;
}

}  // namespace
}  // namespace tavix::ui
