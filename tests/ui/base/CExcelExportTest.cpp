/*
 * Takes workbooks through open, cell writes, save, show and release, with a recording launcher in
 * place of the real one, so that showing a file leaves only its arguments in a list. The tests
 * compare the return codes, 0 for done and -1 for refused, with that list and with the files on
 * disk. The launcher and the write hook are set through free functions outside the fixture, so the
 * tests put both back when they are done.
 */
#include "ui/base/CExcelExport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/ShellOpen.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Unzip.h"

namespace fs = std::filesystem;

namespace tavix {
namespace {

// Records what would be handed to the desktop's viewer; nothing is opened.
class CExcelExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda holds this fixture's address, so TearDown must put the earlier launcher back
    // before the fixture is destroyed.
    previous_ = platform::SetProcessLauncher([this](const std::string&, const std::vector<std::string>& args) {
      opened.insert(opened.end(), args.begin(), args.end());
      return launchWorks;
    });
    dir = test::MakeTempDir("export");
  }
  void TearDown() override { platform::SetProcessLauncher(std::move(previous_)); }

  std::vector<std::string> opened;
  bool launchWorks = true;
  fs::path dir;

 private:
  platform::ProcessLauncher previous_;
};

TEST_F(CExcelExportTest, StatesAndBounds) {
  CExcelExport excel;
  EXPECT_EQ(excel.SetVisible(1), -1);
  EXPECT_EQ(excel.SetCell(1, 1, "x"), -1);
  EXPECT_EQ(excel.SaveAs((dir / "closed.xlsx").string()), -1);
  EXPECT_FALSE(fs::exists(dir / "closed.xlsx"));

  EXPECT_EQ(excel.Open("", "Log", 0), 0);
  EXPECT_EQ(excel.Open("", "Other", 0), -1);  // the first workbook stays in use
  struct Cell {
    int row, column, result;
  };
  // Columns run from 1 to 255 and rows start at 1; row 70000 is taken, so rows do not end at
  // 65536.
  for (const Cell& c : std::vector<Cell>{{0, 1, -1}, {1, 0, -1}, {1, 256, -1}, {1, 255, 0}, {1, 1, 0}, {70000, 3, 0}}) {
    EXPECT_EQ(excel.SetCell(c.row, c.column, "x"), c.result) << c.row << "," << c.column;
  }
  EXPECT_EQ(excel.Release(), 0);
  EXPECT_EQ(excel.Release(), 0);
  EXPECT_EQ(excel.SetCell(1, 1, "x"), -1);
  // A closed object opens again, with a new workbook.
  EXPECT_EQ(excel.Open("/no/such/template.xlsx", "", 0), 0);
  // Not a sheet name: refused, nothing opened.
  CExcelExport other;
  EXPECT_EQ(other.Open("", "a/b", 0), -1);
  EXPECT_FALSE(other.IsOpen());
  EXPECT_TRUE(opened.empty());
}

TEST_F(CExcelExportTest, SavedWorkbookIsShownOnceWhenVisible) {
  CExcelExport excel;
  ASSERT_EQ(excel.Open("", "Log", 0), 0);
  // Text that starts with '=' must reach the sheet as an inline string, not as a formula; the XML
  // check below proves it.
  ASSERT_EQ(excel.SetCell(1, 1, "=1+1"), 0);
  const std::string path = (dir / "log.xlsx").string();
  ASSERT_EQ(excel.SaveAs(path), 0);
  EXPECT_TRUE(opened.empty());  // hidden while written
  EXPECT_EQ(excel.SetVisible(1), 0);
  EXPECT_EQ(opened, std::vector<std::string>{path});
  EXPECT_EQ(excel.SetVisible(1), 0);
  EXPECT_EQ(opened.size(), 1u);
  const std::string sheet = test::UnzipMember(path, "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("t=\"inlineStr\"><is><t>=1+1</t></is></c>"), std::string::npos) << sheet;

  launchWorks = false;
  CExcelExport noViewer;
  // Opened visible, so SaveAs itself tries the viewer; the failed launch does not change its
  // result.
  ASSERT_EQ(noViewer.Open("", "Log", 1), 0);
  EXPECT_EQ(noViewer.SaveAs((dir / "second.xlsx").string()), 0);  // written all the same
  EXPECT_TRUE(fs::exists(dir / "second.xlsx"));
  EXPECT_EQ(noViewer.SetVisible(1), -1);
}

TEST_F(CExcelExportTest, WriteFailureKeepsTheOldFileAndShowsNothing) {
  const fs::path path = dir / "kept.xlsx";
  ASSERT_TRUE(test::WriteFile(path, "earlier export"));
  CExcelExport excel;
  // Visible from the start: only then does the empty list at the end prove that a failed save
  // shows nothing.
  ASSERT_EQ(excel.Open("", "Log", 1), 0);
  ASSERT_EQ(excel.SetCell(1, 1, "new"), 0);
  // Fails the Write step alone, as a full disk would; 0 lets the other steps go on.
  platform::SetAtomicWriteHookForTesting([](platform::AtomicWriteStep step, int, const std::string&) {
    return step == platform::AtomicWriteStep::Write ? ENOSPC : 0;
  });
  EXPECT_EQ(excel.SaveAs(path.string()), -1);
  platform::SetAtomicWriteHookForTesting({});
  EXPECT_EQ(test::ReadFile(path), "earlier export");
  EXPECT_EQ(excel.SavedPath(), "");
  EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace tavix
