// The log page against devsim's log (its history of 2024 and 2025): a search lists the
// device's entries of the span, categories follow the wire codes, pages of 1,024 entries,
// the backup file and clearing the device's log.
#include <QLocale>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controls/paramdesk/pages/CLogPage.h"
#include "controls/paramdesk/pages/LogPageParts.h"
#include "ui/kit/DateTimePicker.h"
#include "platform/MessageBox.h"
#include "sdk/devproto/LogTypes.h"
#include "tests/controls/paramdesk/LogDeviceFixture.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::paramdesk::test {
namespace log_page_test {
namespace {

// Runs searches on the log page and checks rows, serial numbers, page label and buttons against
// the device's own log. RunQuery takes a direction: 0 starts a new search, 1 goes to the next page
// and -1 to the previous one. Events() and DeviceTexts() give the two sides of a comparison, both
// in order, so a wrong order fails as much as a missing entry. SetUp fixes the locale before the
// page is opened because the expected dates are written month first, and TearDown gives the
// system's locale back.
class LogPageTest : public LogDeviceTest<CLogPage> {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));  // dates month first
    Open(6);
    if (HasFatalFailure()) return;
  }
  void TearDown() override {
    // The base class is torn down while the test's locale still holds. The default locale belongs
    // to the whole process, so leaving it set would change the date format for later tests.
    LogDeviceTest::TearDown();
    QLocale::setDefault(QLocale::system());
  }
  std::vector<std::string> Events() const {
    std::vector<std::string> events;
    // Column 2 holds the event text; column 0 is the serial number.
    for (int row = 0; row < list_->GetItemCount(); ++row) events.push_back(list_->GetItemText(row, 2));
    return events;
  }
  // The texts of devsim's entries of a year, of one wire category (0: all).
  std::vector<std::string> DeviceTexts(int year, uint32_t category = 0) {
    std::vector<std::string> texts;
    for (const auto& e : DeviceLog().EntriesOf(year)) {
      if (category == 0 || devproto::WireLogCategory(e.type) == category) texts.push_back(e.text);
    }
    return texts;
  }
  // Counts the boxes since the test began, so a later check includes the earlier ones.
  size_t BoxCount() const { return Boxes().size(); }
};

TEST_F(LogPageTest, ASearchOverAYearListsExactlyTheDevicesEntriesOfThatYear) {
  EXPECT_TRUE(page_->GetDlgItem(CLogPage::kSearch2)->isVisible());
  EXPECT_FALSE(page_->GetDlgItem(CLogPage::kSearch)->isVisible());
  page_->SetRange(2025, 1, 1, 2025, 12, 31);
  page_->RunQuery(0);
  const std::vector<std::string> expected = DeviceTexts(2025);
  // Asserted first, since two empty lists would compare equal below.
  ASSERT_EQ(expected.size(), devsim::DeviceLog::kHistory2025);
  EXPECT_EQ(Events(), expected);
  EXPECT_EQ(list_->GetItemText(0, 0), "000001");
  // Serial numbers count from 1 and are padded to six digits, so row 599 reads 000600.
  EXPECT_EQ(list_->GetItemText(599, 0), "000600");
  EXPECT_EQ(page_->GetItemText(CLogPage::kPageLabel), "Page:001");
  // 600 entries fit into one page of 1,024, so there is nowhere to go in either direction.
  EXPECT_FALSE(Enabled(CLogPage::kPageUp));
  EXPECT_FALSE(Enabled(CLogPage::kPageDown));
  EXPECT_EQ(BoxCount(), 0u);
  Save(ctrl_, "log-page");
}

TEST_F(LogPageTest, EachReloadSpansTodayFromItsFirstMomentToNow) {
  const auto picked = [this](int id) { return page_->Item<ui::DateTimePicker>(id)->GetDate(); };
  // A span that differs from today's, so the checks below fail if the reload leaves the old one in
  // place.
  page_->SetRange(2025, 1, 1, 2025, 12, 31);
  // Another page, then the log again: the page is read again and the span is today's.
  const QList<QTreeWidgetItem*> version = ctrl_->Tree()->findItems("VERSION", Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(version.size(), 1);
  ctrl_->Tree()->setCurrentItem(version[0]);
  const QList<QTreeWidgetItem*> log = ctrl_->Tree()->findItems("LOG", Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(log.size(), 1);
  // The two clock readings enclose the reload, and the end time the page picks has to lie between
  // them.
  const QDateTime before = QDateTime::currentDateTime();
  ctrl_->Tree()->setCurrentItem(log[0]);
  // The first load took place in SetUp; waiting for the second keeps the test from reading the
  // pickers too early.
  ASSERT_TRUE(tavix::test::Await([&] { return page_->Loads() == 2; }));
  const QDateTime after = QDateTime::currentDateTime();
  // If midnight passes between the two readings, "today" is ambiguous and the comparisons below
  // would mean nothing.
  if (before.date() != after.date()) GTEST_SKIP() << "the day changed while the page was read";
  EXPECT_EQ(picked(CLogPage::kStartDate).date(), before.date());
  EXPECT_EQ(picked(CLogPage::kStartTime).time(), QTime(0, 0, 0));
  EXPECT_EQ(picked(CLogPage::kEndDate).date(), before.date());
  const QTime end = picked(CLogPage::kEndTime).time();
  // The picker drops milliseconds, so the lower bound does too: with a reading of 10:15:30.700 the
  // picker may hold 10:15:30, which is earlier than the reading but not than 10:15:30.000.
  EXPECT_GE(end, before.time().addMSecs(-before.time().msec())) << "seconds are what the picker keeps";
  EXPECT_LE(end, after.time());
}

TEST_F(LogPageTest, CategoriesSelectTheEntriesOfTheirWireCategory) {
  page_->SetRange(2025, 1, 1, 2025, 12, 31);
  page_->RunQuery(0);
  ASSERT_EQ(list_->GetItemCount(), static_cast<int>(devsim::DeviceLog::kHistory2025));
  // Positions of the type list (playback is not offered): the category searched and shown.
  for (int position = 1; position <= 7; ++position) {
    SCOPED_TRACE(position);
    const std::vector<std::string> expected = DeviceTexts(2025, static_cast<uint32_t>(position));
    // A category without entries would let the comparisons pass on two empty lists.
    ASSERT_FALSE(expected.empty());
    // Changing the type filters what was fetched...
    page_->SetCurSel(CLogPage::kType, position);
    page_->OnTypeChanged();
    EXPECT_EQ(Events(), expected);
    EXPECT_FALSE(Enabled(CLogPage::kClear)) << "clear offered under all only";
    // ...and a search asks the device for that category alone.
    page_->RunQuery(0);
    EXPECT_EQ(Events(), expected);
    // Changing the type filters what was last fetched, and that is now one category. Going back to
    // all and searching again gives the next position the whole year to filter.
    page_->SetCurSel(CLogPage::kType, 0);
    page_->OnTypeChanged();
    page_->RunQuery(0);
  }
  EXPECT_EQ(BoxCount(), 0u);
}

TEST_F(LogPageTest, PagesOf1024EntriesWalkDownAndBack) {
  page_->SetRange(2024, 1, 1, 2025, 12, 31);
  // 1,080 entries make two pages: 1,024 rows and then the remaining 56.
  const int total = static_cast<int>(devsim::DeviceLog::kHistory2024 + devsim::DeviceLog::kHistory2025);
  struct Step {
    int direction;
    int rows;
    const char* firstSerial;
    const char* label;
    bool up, down;
  };
  // Serial numbers run on across pages, so the second page starts at 001025. Going back from the
  // first page shows it again without a message.
  const Step steps[] = {
      {0, 1024, "000001", "Page:001", false, true},
      {1, total - 1024, "001025", "Page:002", true, false},
      {-1, 1024, "000001", "Page:001", false, true},
      {-1, 1024, "000001", "Page:001", false, true},  // the first page again
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.direction);
    page_->RunQuery(step.direction);
    EXPECT_EQ(list_->GetItemCount(), step.rows);
    EXPECT_EQ(list_->GetItemText(0, 0), step.firstSerial);
    EXPECT_EQ(page_->GetItemText(CLogPage::kPageLabel), step.label);
    EXPECT_EQ(Enabled(CLogPage::kPageUp), step.up);
    EXPECT_EQ(Enabled(CLogPage::kPageDown), step.down);
  }
  EXPECT_EQ(BoxCount(), 0u);
}

TEST_F(LogPageTest, TheBackupHoldsTheRowsAndAFailedWriteIsReported) {
  devsim::DeviceLog& log = DeviceLog();
  log.Clear();
  log.Add({{2025, 3, 7, 9, 8, 7}, devproto::WireLogType(1280), "User Login: admin"});
  // The bytes C3 A9 are the letter é in UTF-8; the file has to hold them unchanged.
  log.Add({{2025, 3, 7, 10, 0, 0}, devproto::WireLogType(2048), "Time Update \xC3\xA9t\xC3\xA9"});
  page_->SetRange(2025, 1, 1, 2025, 12, 31);
  page_->RunQuery(0);
  ASSERT_EQ(list_->GetItemCount(), 2);

  const auto folder = tavix::test::ArtefactFolder("paramdesk");
  const auto file = folder / "log-backup.log";
  std::ofstream(file, std::ios::binary) << "an older and longer backup that must not survive in part\r\n";
  modal_.QueueFile(file.string());
  page_->OnBackup();
  // Columns are separated by tabs, with one more tab before the line end. The dates rely on the
  // locale set in SetUp.
  const std::string golden =
      "000001\t03-07-2025 09:08:07\tUser Login: admin\t\r\n"
      "000002\t03-07-2025 10:00:00\tTime Update \xC3\xA9t\xC3\xA9\t\r\n";
  EXPECT_EQ(tavix::test::ReadFile(file), golden);
  // This also makes the later count of exactly one box belong to the failed write alone.
  ASSERT_EQ(BoxCount(), 0u);
  // The chooser starts from the working folder, the date and time, and the shown type.
  const auto choosers = modal_.CallsOf(ui::ModalKind::File);
  ASSERT_EQ(choosers.size(), 1u);
  const std::string name = choosers[0].initialPath;
  // rfind from position 0 tests that the path begins with the working folder.
  EXPECT_EQ(name.rfind(std::filesystem::current_path().string() + "/", 0), 0u) << name;
  const std::string type = page_->GetItemText(CLogPage::kType);
  ASSERT_FALSE(type.empty());
  // Tests that the name ends in the type in brackets. The size check comes first because the
  // unsigned subtraction would wrap round for a name shorter than the type and its two brackets.
  EXPECT_TRUE(name.size() > type.size() + 2 && name.compare(name.size() - type.size() - 2, std::string::npos, "(" + type + ")") == 0)
      << name;
  // Characters that would break a file name become underscores: the time reads 09_08_07 and
  // Alarm/IO turns into Alarm_IO, while the slashes of the folder stay.
  EXPECT_EQ(logparts::BackupName("/logs/", "03-07-2025", 9, 8, 7, "Alarm/IO"), "/logs/03-07-2025 09_08_07(Alarm_IO)");

  // A file can't be created in a folder that doesn't exist, so the write fails when the file is
  // opened.
  modal_.QueueFile((folder / "no-such-folder" / "x.log").string());
  page_->OnBackup();
  const auto boxes = modal_.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Failed to write the file!");
  EXPECT_EQ(tavix::test::ReadFile(file), golden) << "the earlier backup is untouched";
}

TEST_F(LogPageTest, ClearEmptiesTheDevicesLogOnlyWhenConfirmed) {
  page_->SetRange(2025, 1, 1, 2025, 12, 31);
  page_->RunQuery(0);
  ASSERT_GT(list_->GetItemCount(), 0);
  const size_t before = DeviceLog().size();
  // The refusal comes first, while there is still a log to lose: both the device's entries and the
  // rows shown have to survive it.
  modal_.QueueMessageBoxAnswer(platform::IDCANCEL);
  page_->OnClear();
  EXPECT_EQ(DeviceLog().size(), before);
  EXPECT_GT(list_->GetItemCount(), 0);
  modal_.QueueMessageBoxAnswer(platform::IDOK);
  page_->OnClear();
  EXPECT_EQ(list_->GetItemCount(), 0);
  EXPECT_EQ(DeviceLog().size(), 0u);
  EXPECT_EQ(BoxCount(), 2u) << "two questions, no failure box";
  // A search on the emptied device still counts as page 1.
  page_->RunQuery(0);
  EXPECT_EQ(list_->GetItemCount(), 0);
  EXPECT_EQ(page_->GetItemText(CLogPage::kPageLabel), "Page:001");
}

}  // namespace
}  // namespace log_page_test
}  // namespace tavix::paramdesk::test

namespace tavix::paramdesk::test {
namespace log_page_test {
namespace {

// Opens the same page with the host switch that makes it use the compact form. It doesn't set the
// locale, as no date is compared here.
class CompactLogPageTest : public LogDeviceTest<CLogPage> {
 protected:
  void SetUp() override { OpenSwitched(6, "FUNC_New_Log_Format"); }
};

TEST_F(CompactLogPageTest, CompactEntriesShowTheTextsOfTheirCodesNewestFirst) {
  ASSERT_TRUE(page_->CompactForm());
  devsim::DeviceLog& log = DeviceLog();
  log.Clear();
  // Added oldest first, while the list is expected newest first.
  log.Add({{2025, 3, 7, 9, 0, 0}, devproto::WireLogType(1280), "admin"});
  log.Add({{2025, 3, 7, 10, 0, 0}, devproto::WireLogType(776), "eth0"});
  log.Add({{2025, 3, 7, 11, 0, 0}, devproto::WireLogType(932), ""});
  // This code has no text, so the entry is left out: four are stored and three are listed.
  log.Add({{2025, 3, 7, 12, 0, 0}, devproto::WireLogType(775), "no text for this code"});
  // No span is set before this search, yet the entries of March 2025 are expected.
  page_->RunQuery(0);
  // The text comes from the code, not from what was stored: 932 came with an empty text, and the
  // "eth0" of 776 isn't shown. For 1280 the stored "admin" is appended.
  const std::vector<std::string> all = {":SD card inserted", ":Network Disconnect", ":User Login: admin"};
  std::vector<std::string> events;
  for (int row = 0; row < list_->GetItemCount(); ++row) events.push_back(list_->GetItemText(row, 2));
  EXPECT_EQ(events, all);
  page_->SetCurSel(CLogPage::kType, 6);  // account
  page_->OnTypeChanged();
  ASSERT_EQ(list_->GetItemCount(), 1);
  EXPECT_EQ(list_->GetItemText(0, 2), ":User Login: admin");
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace log_page_test
}  // namespace tavix::paramdesk::test
