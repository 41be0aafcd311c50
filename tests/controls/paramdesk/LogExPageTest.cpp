// The paged log page against devsim's log (600 entries in 2025): pages of 100 with the
// device asked whether a next page exists, the detail dialog, the backup blocks and
// clearing, all through direct calls of task batches.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controls/paramdesk/pages/CLogDetailDlg.h"
#include "controls/paramdesk/pages/CLogExPage.h"
#include "platform/MessageBox.h"
#include "sdk/devproto/LogTypes.h"
#include "tests/controls/paramdesk/LogDeviceFixture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/PageDriving.h"

namespace tavix::paramdesk::test {
namespace log_ex_page_test {
namespace {

// Drives the paged log page through its own handlers and compares the list with entries read
// straight from the simulated device. SetUp opens node type 7 with one host switch on, sets the
// span to the whole of 2025 and keeps that year's entries in year_, so row r of a page starting at
// index f must show year_[f + r]. Dialogs, file choosers and message boxes run through modal_, so
// an answer or driver has to be queued before the handler that opens the box is called.
class LogExPageTest : public LogDeviceTest<CLogExPage> {
 protected:
  void SetUp() override {
    OpenSwitched(7, "FUNC_Hide_Old_LogPage");
    // A failed ASSERT leaves just the function it stands in, so page_ may still be null here;
    // without this return the next line would dereference it.
    if (HasFatalFailure()) return;
    page_->SetRange(2025, 1, 1, 0, 2025, 12, 31, 23);
    // Taken before the test body runs, so it keeps the year's entries even after a test clears the
    // device's log.
    year_ = DeviceLog().EntriesOf(2025);
  }
  std::vector<devproto::LogEntry> year_;
};

TEST_F(LogExPageTest, SearchDownDownUpUpEndsOnTheFirstPageWithOnlyPageDown) {
  // The step table relies on this number: its last page starts at 500 and its row 99 reads
  // year_[599].
  ASSERT_EQ(year_.size(), 600u);
  enum Action { kSearch, kDown, kUp };
  struct Step {
    Action action;
    int first;  // index of the page's first entry
    bool up, down;
  };
  // The last page, entries 500 to 599, is as full as the others, so a row count of 100 can't tell
  // that nothing follows; Page Down has to go grey there all the same.
  const Step steps[] = {
      {kSearch, 0, false, true}, {kDown, 100, true, true}, {kDown, 200, true, true}, {kUp, 100, true, true},
      {kUp, 0, false, true},     {kDown, 100, true, true}, {kDown, 200, true, true}, {kDown, 300, true, true},
      {kDown, 400, true, true},  {kDown, 500, true, false},
  };
  int at = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(at++);
    switch (step.action) {
      case kSearch: page_->OnSearch(); break;
      case kDown: page_->OnPageDown(); break;
      case kUp: page_->OnPageUp(); break;
    }
    // Asserted, not merely expected, because row 99 is read below.
    ASSERT_EQ(list_->GetItemCount(), 100);
    EXPECT_EQ(list_->GetItemText(0, 0), "1") << "every page counts from 1";
    EXPECT_EQ(list_->GetItemText(0, 2), year_[static_cast<size_t>(step.first)].text);
    EXPECT_EQ(list_->GetItemText(99, 2), year_[static_cast<size_t>(step.first + 99)].text);
    EXPECT_EQ(Enabled(CLogExPage::kPageUp), step.up);
    EXPECT_EQ(Enabled(CLogExPage::kPageDown), step.down);
  }
  // The history follows the depth of the page shown, not the number of moves: one search, seven
  // steps down and two up leave 1 + 7 - 2 = 6.
  EXPECT_EQ(page_->History().size(), 6u);
  for (int row = 0; row < list_->GetItemCount(); ++row) {
    // rfind from position 0 is a prefix test; rows with other texts are skipped.
    if (list_->GetItemText(row, 2).rfind("User Login:", 0) == 0) {
      EXPECT_EQ(list_->GetItemText(row, 1), "User Login");
    }
  }
  EXPECT_TRUE(Boxes().empty());
  Save(ctrl_, "log-ex-page");
}

TEST_F(LogExPageTest, ASpanBackwardsOrWithoutEntriesTellsSoAndChangesNothingElse) {
  page_->OnSearch();
  ASSERT_EQ(list_->GetItemCount(), 100);
  // The fourth and eighth arguments are hours: this span runs from 10 to 9 o'clock on the same
  // day. It is refused before any query, so the 100 rows of the first search stay.
  page_->SetRange(2025, 6, 1, 10, 2025, 6, 1, 9);
  page_->OnSearch();
  EXPECT_EQ(list_->GetItemCount(), 100) << "nothing sent";
  // The device's history begins in 2024, so this valid span is queried, finds nothing and empties
  // the list.
  page_->SetRange(2023, 1, 1, 0, 2023, 12, 31, 23);
  page_->OnSearch();
  EXPECT_EQ(list_->GetItemCount(), 0);
  EXPECT_FALSE(Enabled(CLogExPage::kBackup));
  EXPECT_FALSE(Enabled(CLogExPage::kPageDown));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"The beginning time must be less than the end time!", "No Records!"}));
}

TEST_F(LogExPageTest, TheDetailDialogStepsThroughThePageAndLeavesItsRowSelected) {
  page_->OnSearch();
  ASSERT_EQ(list_->GetItemCount(), 100);
  page_->OnMoreDetail();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"please select one record!"});
  // The last row but one, so that a single Next reaches the end of the page and a second one has
  // nowhere to go.
  list_->SetItemSelected(98, true);
  list_->setCurrentItem(list_->topLevelItem(98));
  std::vector<std::string> seen;
  // The driver runs inside the later OnMoreDetail call, while the dialog is open, and its return
  // value becomes the dialog's result.
  modal_.QueueDialogDriver([&](QDialog* dialog) {
    auto* detail = dynamic_cast<CLogDetailDlg*>(dialog);
    if (!detail) return 0;
    auto* rows = detail->Item<ui::ReportListView>(CLogDetailDlg::kList);
    // Packs one view of the dialog into a string: time, the first row's two columns, then n and p
    // for an enabled Next and Previous, or a dash.
    const auto look = [&] {
      seen.push_back(detail->GetItemText(CLogDetailDlg::kTime) + "|" + rows->GetItemText(0, 0) + "|" +
                     rows->GetItemText(0, 1) + "|" + (detail->GetDlgItem(CLogDetailDlg::kNext)->isEnabled() ? "n" : "-") +
                     (detail->GetDlgItem(CLogDetailDlg::kPrevious)->isEnabled() ? "p" : "-"));
    };
    look();
    detail->OnNext();
    look();
    detail->OnNext();  // past the last row: nothing
    look();
    tavix::test::KeepPicture(detail, "paramdesk", "log-detail");
    return static_cast<int>(QDialog::Accepted);
  });
  page_->OnMoreDetail();
  // The dialog shows the year with two digits: 2025 - 2000 gives 25.
  const auto time = [](const devproto::LogEntry& e) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-%02d %02d:%02d:%02d", e.time.year - 2000, e.time.month, e.time.day,
                  e.time.hour, e.time.minute, e.time.second);
    return std::string(text);
  };
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], time(year_[98]) + "|Event|" + year_[98].text + "|np");
  EXPECT_EQ(seen[1], time(year_[99]) + "|Event|" + year_[99].text + "|-p");
  EXPECT_EQ(seen[2], seen[1]);
  // Stepping in the dialog moves the page's own selection from 98 to 99, and it stays there once
  // the dialog is closed.
  EXPECT_EQ(page_->SelectedIndex(), 99);
  EXPECT_EQ(list_->GetSelectedRows(), std::vector<int>{99});
}

TEST_F(LogExPageTest, TheBackupWritesOneBlockARowAndClearEmptiesTheDevicesLog) {
  devsim::DeviceLog& log = DeviceLog();
  log.Clear();
  // The two types cover both forms of the Log Type line: 1280 has a name, "User Login", while 2048
  // is written as its number.
  log.Add({{2025, 3, 7, 9, 8, 7}, devproto::WireLogType(1280), "User Login: admin"});
  log.Add({{2025, 3, 7, 10, 0, 0}, devproto::WireLogType(2048), "Time Update"});
  page_->OnSearch();
  ASSERT_EQ(list_->GetItemCount(), 2);
  const auto file = tavix::test::ArtefactFolder("paramdesk") / "log-ex-backup.log";
  // The temporary stream closes at the end of this statement, so the old content is on disk before
  // the backup opens the file.
  std::ofstream(file, std::ios::binary) << "an older and longer backup that must not survive in any part\r\n";
  modal_.QueueFile(file.string());
  page_->OnBackup();
  EXPECT_EQ(tavix::test::ReadFile(file),
            "1\r\nLog Time:2025-03-07 09:08:07\r\nEvent:User Login: admin\r\nLog Type:User Login\r\nLog User:\r\n"
            "Detail Information:\r\nEvent:User Login: admin\n\r\n"
            "2\r\nLog Time:2025-03-07 10:00:00\r\nEvent:Time Update\r\nLog Type:2048\r\nLog User:\r\n"
            "Detail Information:\r\nEvent:Time Update\n\r\n");
  EXPECT_TRUE(Boxes().empty());

  modal_.QueueMessageBoxAnswer(platform::IDOK);
  page_->OnClear();
  EXPECT_EQ(list_->GetItemCount(), 0);
  EXPECT_EQ(log.size(), 0u);
  page_->OnSearch();
  // The list covers the whole test: the question before clearing, then the empty search. The
  // backup added no box.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Clear Log?", "No Records!"}));
}

}  // namespace
}  // namespace log_ex_page_test
}  // namespace tavix::paramdesk::test
