/*
 * Drives ExportLogToExcel through its outside effects: a scripted modal service answers the file
 * chooser and the message box, and a replaced process launcher records the command that would open
 * the result. The fixture fills a list with four columns and three rows; the tests export it, or a
 * list without rows or columns, and compare the return code with the dialogs shown, the file
 * written and the command launched. Answers must be queued before the export that consumes them.
 * The codes checked are 0 for a written file, -1 when nothing was exported and -2 when writing
 * failed.
 */
#include "ui/LogExcelExport.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/ShellOpen.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Unzip.h"
#include "ui/kit/ReportListView.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace fs = std::filesystem;

namespace tavix {
namespace {

// Matches do not overlap, because the search resumes what.size() characters after a hit: "aa" in
// "aaaa" counts 2. The searched text must not be empty, or the position would never advance.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class LogExcelExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Program and arguments go into one flat vector, so opening a file reads as {"xdg-open",
    // path}. Returning true reports a successful launch without starting a program.
    previous_ = platform::SetProcessLauncher([this](const std::string& program, const std::vector<std::string>& args) {
      launched.push_back(program);
      launched.insert(launched.end(), args.begin(), args.end());
      return true;
    });
    dir = test::MakeTempDir("logexport");
    for (const char* heading : {"Time", "User", "Type", "Content"}) list.InsertColumn(list.GetColumnCount(), heading);
    const std::vector<std::vector<std::string>> rows = {
        {"2026-12-17 08:00:01", "admin", "Login", "Login"},
        {"2026-12-17 08:03:12", "admin", "Alarm", "=1+1"},
        {"2026-12-17 08:05:40", "op", "Device", "Recorder 5 <lobby> & gate"},
    };
    for (size_t r = 0; r < rows.size(); ++r) {
      const int row = list.InsertItem(static_cast<int>(r), rows[r][0]);
      for (int c = 1; c < 4; ++c) list.SetItemText(row, c, rows[r][static_cast<size_t>(c)]);
    }
  }
  // The recording lambda holds this fixture's this pointer, so the former launcher must be back
  // before the fixture is destroyed.
  void TearDown() override { platform::SetProcessLauncher(std::move(previous_)); }

  ui::ScriptedModalService script;
  // Takes a pointer to script, which is declared first and therefore destroyed later.
  ui::ScopedModalService scoped{&script};
  QWidget owner;
  ui::ReportListView list;
  std::vector<std::string> launched;
  fs::path dir;

 private:
  platform::ProcessLauncher previous_;
};

TEST_F(LogExcelExportTest, ThreeRowsOfFourColumnsBecomeSheetLog) {
  ASSERT_TRUE(test::HaveUnzip());
  const std::string path = (dir / "log.xlsx").string();
  script.QueueFile(path);
  EXPECT_EQ(ExportLogToExcel(&owner, &list), 0);

  const std::vector<ui::ModalCall> calls = script.Calls();
  ASSERT_EQ(calls.size(), 1u);  // the save chooser, no box
  EXPECT_EQ(calls[0].kind, ui::ModalKind::File);
  EXPECT_FALSE(calls[0].open);
  EXPECT_EQ(calls[0].text, "Excel File (*.xlsx)|*.xlsx||");
  EXPECT_EQ(launched, (std::vector<std::string>{"xdg-open", path}));

  EXPECT_NE(test::UnzipMember(path, "xl/workbook.xml").find("<sheet name=\"Log\""), std::string::npos);
  const std::string sheet = test::UnzipMember(path, "xl/worksheets/sheet1.xml");
  // Columns A to D, and one heading row plus three data rows, give A1:D4.
  EXPECT_NE(sheet.find("<dimension ref=\"A1:D4\"/>"), std::string::npos) << sheet;
  const std::vector<std::pair<std::string, std::string>> cells = {
      {"A1", "Time"}, {"B1", "User"}, {"C1", "Type"}, {"D1", "Content"},
      {"A2", "2026-12-17 08:00:01"}, {"D3", "=1+1"}, {"D4", "Recorder 5 &lt;lobby&gt; &amp; gate"},
  };
  for (const auto& [cell, text] : cells) {
    const std::string expected = "<c r=\"" + cell + "\" s=\"1\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
    EXPECT_NE(sheet.find(expected), std::string::npos) << expected << "\n" << sheet;
  }
  // Four columns times four rows make 16 text cells; no formula element means "=1+1" was stored as
  // text.
  EXPECT_EQ(Count(sheet, "t=\"inlineStr\""), 16);
  EXPECT_EQ(Count(sheet, "<f>"), 0);
}

TEST_F(LogExcelExportTest, NothingToExportOrCancelled) {
  ui::ReportListView empty;
  empty.InsertColumn(0, "Time");
  EXPECT_EQ(ExportLogToExcel(&owner, &empty), -1);
  ui::ReportListView noColumns;
  EXPECT_EQ(ExportLogToExcel(&owner, &noColumns), -1);
  EXPECT_EQ(ExportLogToExcel(&owner, nullptr), -1);
  EXPECT_EQ(script.CallCount(), 0u);  // no chooser for an empty list

  script.QueueFile("");  // cancelled
  EXPECT_EQ(ExportLogToExcel(&owner, &list), -1);
  EXPECT_EQ(script.CallCount(), 1u);
  EXPECT_TRUE(launched.empty());
  // A cancelled chooser must not leave a file behind either.
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(LogExcelExportTest, NameWithoutExtensionGetsOne) {
  script.QueueFile((dir / "morning").string());
  EXPECT_EQ(ExportLogToExcel(&owner, &list), 0);
  EXPECT_TRUE(fs::exists(dir / "morning.xlsx"));
  EXPECT_EQ(launched, (std::vector<std::string>{"xdg-open", (dir / "morning.xlsx").string()}));
}

TEST_F(LogExcelExportTest, WriteFailureIsToldAndNothingOpened) {
  // The parent folder does not exist, which makes the write fail.
  const std::string path = (dir / "missing folder" / "log.xlsx").string();
  script.QueueFile(path);
  script.QueueMessageBoxAnswer(platform::IDOK);
  EXPECT_EQ(ExportLogToExcel(&owner, &list), -2);
  const std::vector<ui::ModalCall> boxes = script.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(boxes[0].defaulted);
  EXPECT_EQ(boxes[0].text, "Export to file " + path + " failed!");
  EXPECT_EQ(boxes[0].caption, "System Prompt");
  EXPECT_EQ(boxes[0].type, platform::MB_OK | platform::MB_ICONEXCLAMATION);
  EXPECT_TRUE(launched.empty());
  EXPECT_FALSE(fs::exists(dir / "missing folder"));
}

}  // namespace
}  // namespace tavix
