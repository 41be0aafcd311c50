// The log query over the core's log database, seeded month by month: the type tree, user
// and month filters, pages of 1,000 rows, colour bands, the fixed-width text export and
// the spreadsheet export, and close.
#include <QAbstractButton>
#include <QComboBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "View/devices/CLogQueryDlg.h"
#include "config/CLogDb.h"
#include "config/CUserStore.h"
#include "tests/View/devices/DeviceReportsFixture.h"
#include "tests/support/Unzip.h"
#include "ui/kit/DateTimePicker.h"
#include "ui/kit/MenuModel.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

using C = CLogQueryDlg;

// Takes the month from 1 to 12 and converts to what tm wants: March 2026 becomes tm_mon 2 and
// tm_year 126. With tm_isdst at -1, mktime works out daylight saving itself, so a seeded hour
// reads back as the same local hour in the expected texts.
time_t Local(int y, int mo, int d, int h = 8, int mi = 0, int s = 0) {
  tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  t.tm_isdst = -1;
  return mktime(&t);
}

class RecordingLogHost : public ILogQueryHost {
 public:
  void LogQueryClosed() override { ++closed; }
  int closed = 0;
};

class DeviceReportsLogQueryTest : public test::DeviceReportsFixture {
 protected:
  // One operator has a name and the other has none, so the user box has to show both label forms,
  // "op1 - Olga" and plain "op2".
  void SetUp() override {
    test::DeviceReportsFixture::SetUp();
    MakeReportCore();
    UserInfo op;
    op.id = "op1";
    op.name = "Olga";
    op.psw = "pw1";
    ASSERT_EQ(core_->Users().AddUser(op), 0);
    UserInfo plain;
    plain.id = "op2";
    plain.psw = "pw2";
    ASSERT_EQ(core_->Users().AddUser(plain), 0);
  }
  // The dialog was built on the core's log database, its users and the config, so it goes before
  // the base fixture tears down.
  void TearDown() override {
    query_.reset();
    test::DeviceReportsFixture::TearDown();
  }

  void LoginSuper() { ASSERT_EQ(core_->Users().Login(config_->SUser_ID, "qelvo"), 0); }

  // A row of the month of `when`; type 2 goes to the alarm file.
  void Seed(int type, int sub, const std::string& user, const std::string& info, time_t when, time_t start = 0) {
    LogEntry e;
    e.logType = type;
    e.subType = sub;
    e.userId = user;
    e.information = info;
    // A start of 0 stands for "same as `when`". The stop is always 60 seconds after the start,
    // while updateTime stays at `when`: a row logged at 08:00 with a start of 07:00 shows 08:00:00
    // in the date column and 07:00:00 -- 07:01:00 in the last one.
    e.startTime = start != 0 ? start : when;
    e.stopTime = (start != 0 ? start : when) + 60;
    e.updateTime = when;
    e.kind = type == 2 ? 1 : 0;
    ASSERT_EQ(core_->LogDb().Enqueue(e), 0);
  }
  // Enqueue only queues a row, so each test calls this after its last Seed and before Open. The
  // dialog then queries the same database object after its Close.
  void Flush() { core_->LogDb().Close(); }

  // Showing alone does not set the dialog up; Refresh does, and it has to run again after each
  // close.
  void Open() {
    query_ = std::make_unique<CLogQueryDlg>(core_->LogDb(), core_->Users(), *config_, &host_);
    query_->show();
    EXPECT_EQ(query_->Refresh(), 0);
  }
  // Changing the date runs the query by itself: some tests read the list straight after this call.
  // The result of SetDate is dropped here, so a refused month would go unnoticed.
  void Month(int y, int m) { query_->DatePicker()->SetDate(QDateTime(QDate(y, m, 1), QTime(0, 0))); }
  // Making an item current also runs the query, so callers read the list at once. A failed ASSERT
  // leaves only this helper, not the test that called it.
  void Select(uint32_t tag) {
    QTreeWidgetItem* item = query_->FindTreeItem(tag);
    ASSERT_NE(item, nullptr) << tag;
    query_->Tree()->setCurrentItem(item);
  }
  // Runs the query explicitly, so no check depends on whether an index set from code starts one.
  void SelectUser(int index) {
    auto* combo = query_->Item<QComboBox>(C::kUsers);
    combo->setCurrentIndex(index);
    query_->RunQuery(0);
  }
  ui::ReportListView& List() { return *query_->List(); }
  // Reads only the rows now in the list, which is one page at most. The columns are 0 number, 1
  // date, 2 user, 3 type, 4 description and 5 begin and end time.
  std::vector<std::string> Column(int column) {
    std::vector<std::string> out;
    for (int r = 0; r < List().GetItemCount(); ++r) out.push_back(List().GetItemText(r, column));
    return out;
  }
  bool Enabled(int id) { return query_->GetDlgItem(id)->isEnabled(); }
  // Qt ignores click() on a disabled button, so a press that should have an effect needs the
  // button enabled first.
  void Click(int id) { qobject_cast<QAbstractButton*>(query_->GetDlgItem(id))->click(); }

  // Declared before query_ so that it is destroyed after the dialog that holds its address.
  RecordingLogHost host_;
  std::unique_ptr<CLogQueryDlg> query_;
};

TEST_F(DeviceReportsLogQueryTest, PagesOfAThousandForwardAndBack) {
  LoginSuper();
  // Puts 100 rows on each day from 1 to 25 March, with seconds that wrap within a day. Row 1001
  // falls on day 11 at second 40 and row 1021 on the same day at second 0, so the expected "row
  // 1001" at the top of page two holds only if rows keep their insertion order and are not sorted
  // by time.
  for (int i = 0; i < 2500; ++i) Seed(1, 1012, "admin", "row " + std::to_string(i + 1), Local(2026, 3, 1 + i / 100, 8, 0, i % 60));
  // Lies in the same month but in another category; if it were counted, the last page would have
  // 501 rows.
  Seed(0, 0, "admin", "other type", Local(2026, 3, 2));
  Flush();
  Open();
  Month(2026, 3);
  Select(C::kCategoryBit | 1);

  struct Page {
    const char* click;  // button before the check
    int rows;
    std::string first, last, firstInfo;
    bool previous, next;
  };
  const std::vector<Page> pages = {
      {nullptr, 1000, "1", "1000", "row 1", false, true},
      {"next", 1000, "1001", "2000", "row 1001", true, true},
      {"next", 500, "2001", "2500", "row 2001", true, false},
      {"previous", 1000, "1001", "2000", "row 1001", true, true},
      {"previous", 1000, "1", "1000", "row 1", false, true},
  };
  // The steps build on each other: each click starts from the page the step before left, and the
  // first entry checks the state right after the selection.
  for (const Page& p : pages) {
    // The std::string makes this a comparison of text; two const char pointers would be compared
    // by address.
    if (p.click) Click(std::string(p.click) == "next" ? C::kNext : C::kPrevious);
    // Stops the test on a wrong count, because the checks below read row p.rows - 1.
    ASSERT_EQ(List().GetItemCount(), p.rows) << p.first;
    EXPECT_EQ(List().GetItemText(0, 0), p.first);
    EXPECT_EQ(List().GetItemText(p.rows - 1, 0), p.last);
    EXPECT_EQ(List().GetItemText(0, 4), p.firstInfo);
    EXPECT_EQ(Enabled(C::kPrevious), p.previous) << p.first;
    EXPECT_EQ(Enabled(C::kNext), p.next) << p.first;
    EXPECT_TRUE(Enabled(C::kExport));
  }
}

// Exactly 1,000 entries make one page; the 1,001st makes a second page numbered from 1001.
TEST_F(DeviceReportsLogQueryTest, APageBoundaryAtOneThousand) {
  LoginSuper();
  // Minutes and seconds both come from i, so each row has its own rising time: i = 999 gives
  // 08:16:39.
  for (int i = 0; i < 1000; ++i) Seed(1, 1012, "admin", "april", Local(2026, 4, 2, 8, i / 60, i % 60));
  for (int i = 0; i < 1001; ++i) Seed(1, 1012, "admin", "may " + std::to_string(i + 1), Local(2026, 5, 2, 8, i / 60, i % 60));
  Flush();
  Open();
  Select(C::kCategoryBit | 1);
  Month(2026, 4);
  EXPECT_EQ(List().GetItemCount(), 1000);
  EXPECT_FALSE(Enabled(C::kNext));
  Month(2026, 5);
  EXPECT_EQ(List().GetItemCount(), 1000);
  ASSERT_TRUE(Enabled(C::kNext));
  Click(C::kNext);
  ASSERT_EQ(List().GetItemCount(), 1);
  EXPECT_EQ(List().GetItemText(0, 0), "1001");
  EXPECT_EQ(List().GetItemText(0, 4), "may 1001");
  EXPECT_FALSE(Enabled(C::kNext));
  EXPECT_TRUE(Enabled(C::kPrevious));
}

TEST_F(DeviceReportsLogQueryTest, TypeSubTypeAndUserFilters) {
  LoginSuper();
  const time_t t = Local(2026, 3, 5);
  Seed(0, 0, "admin", "super in", t);
  Seed(0, 2, "op1", "config saved", t + 1);
  Seed(1, 1009, "op1", "renamed", t + 2);
  Seed(1, 1017, "admin", "vorn", t + 3);
  Seed(2, 3000, "op1", "motion", t + 4);
  Flush();
  Open();
  Month(2026, 3);
  auto* users = query_->Item<QComboBox>(C::kUsers);
  // "All User" comes first, then the super user, op1 and op2; the combo indexes in the cases below
  // rely on this order.
  ASSERT_EQ(users->count(), 4);
  EXPECT_EQ(users->itemText(0).toStdString(), "All User");
  EXPECT_EQ(users->itemText(2).toStdString(), "op1 - Olga");
  EXPECT_EQ(users->itemText(3).toStdString(), "op2");
  EXPECT_TRUE(users->isEnabled());

  struct Case {
    uint32_t tag;
    int user;  // combo index
    std::vector<std::string> info;
    std::vector<std::string> types;
  };
  const std::vector<Case> cases = {
      {C::kCategoryBit | 0, 0, {"super in", "config saved"}, {"User Login", "Config Operation"}},
      {C::kCategoryBit | 1, 0, {"renamed", "vorn"}, {"Change Channel Name", "VORNControl"}},
      {C::kSubTypeBit | 1009, 0, {"renamed"}, {"Change Channel Name"}},
      {C::kCategoryBit | 2, 0, {"motion"}, {"Motion Detect"}},
      {C::kCategoryBit | 0, 2, {"config saved"}, {"Config Operation"}},
      {C::kCategoryBit | 1, 1, {"vorn"}, {"VORNControl"}},
      {C::kSubTypeBit | 3001, 0, {}, {}},
  };
  for (const Case& c : cases) {
    // Selecting the type may still query with the user of the previous case. SelectUser queries
    // again, so the checks see both filters of this case.
    Select(c.tag);
    SelectUser(c.user);
    EXPECT_EQ(Column(4), c.info) << c.tag << " " << c.user;
    EXPECT_EQ(Column(3), c.types) << c.tag;
    EXPECT_EQ(Enabled(C::kExport), !c.info.empty());
  }
  // The root empties the list and disables the buttons.
  Select(C::kRootData);
  EXPECT_EQ(List().GetItemCount(), 0);
  EXPECT_FALSE(Enabled(C::kExport));
  EXPECT_FALSE(Enabled(C::kNext));
  EXPECT_FALSE(Enabled(C::kPrevious));
}

TEST_F(DeviceReportsLogQueryTest, AnOperatorSeesOnlyTheirOwnEntries) {
  ASSERT_EQ(core_->Users().Login("op1", "pw1"), 0);
  const time_t t = Local(2026, 3, 5);
  Seed(0, 0, "admin", "super in", t);
  Seed(0, 0, "op1", "op1 in", t + 1);
  Flush();
  Open();
  Month(2026, 3);
  Select(C::kCategoryBit | 0);
  auto* users = query_->Item<QComboBox>(C::kUsers);
  // Both rows are of the selected type and month, so only the user restriction can keep "super in"
  // out. The single, disabled entry leaves the operator no way to choose someone else.
  ASSERT_EQ(users->count(), 1);
  EXPECT_EQ(users->itemText(0).toStdString(), "op1 - Olga");
  EXPECT_FALSE(users->isEnabled());
  EXPECT_EQ(Column(4), (std::vector<std::string>{"op1 in"}));
}

// Months from 2000 to 2037 are queried; the picker holds nothing outside them.
TEST_F(DeviceReportsLogQueryTest, MonthsUpToTwoThousandThirtySeven) {
  LoginSuper();
  // Covers both ends of the range and the turn from 2020 to 2021. Each row's text names its own
  // month, so a row read from the wrong month shows up in the comparison.
  const std::vector<std::pair<int, int>> months = {{2000, 1}, {2020, 12}, {2021, 1}, {2026, 12}, {2037, 12}};
  for (const auto& [y, m] : months) Seed(0, 0, "admin", std::to_string(y) + "-" + std::to_string(m), Local(y, m, 3));
  Flush();
  Open();
  Select(C::kCategoryBit | 0);
  for (const auto& [y, m] : months) {
    Month(y, m);
    EXPECT_EQ(Column(4), (std::vector<std::string>{std::to_string(y) + "-" + std::to_string(m)})) << y;
  }
  EXPECT_FALSE(query_->DatePicker()->SetDate(QDateTime(QDate(2038, 1, 1), QTime(0, 0))));
}

TEST_F(DeviceReportsLogQueryTest, RowsOfOneStartDateShareABand) {
  LoginSuper();
  // The fifth argument is the start time. Rows a and b differ in log time but share the start date
  // 5 March, so they share a band; c and d each begin a new date and flip it.
  Seed(1, 1012, "admin", "a", Local(2026, 3, 5, 8), Local(2026, 3, 5, 7));
  Seed(1, 1012, "admin", "b", Local(2026, 3, 5, 9), Local(2026, 3, 5, 7));
  Seed(1, 1012, "admin", "c", Local(2026, 3, 6, 9), Local(2026, 3, 6, 7));
  Seed(1, 1012, "admin", "d", Local(2026, 3, 7, 9), Local(2026, 3, 7, 7));
  Flush();
  Open();
  Month(2026, 3);
  Select(C::kCategoryBit | 1);
  ASSERT_EQ(List().GetItemCount(), 4);
  std::vector<bool> bands;
  for (int r = 0; r < 4; ++r) bands.push_back((static_cast<uint32_t>(List().GetItemData(r)) & C::kBandBit) != 0);
  // The first row is not of today: it switches to band 1.
  EXPECT_EQ(bands, (std::vector<bool>{true, true, false, true}));
  EXPECT_EQ(List().GetItemText(0, 1), "2026-03-05 08:00:00");
  EXPECT_EQ(List().GetItemText(0, 5), "2026-03-05 07:00:00 -- 2026-03-05 07:01:00");
  SavePicture(*query_, "log_query.png");
}

// The width counts bytes and must not be less than the text's size: the unsigned subtraction would
// wrap to a huge length and the string constructor would throw.
std::string Pad(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }

// The text file: every column as wide as its longest text in bytes plus 5, a cell far over
// 1,023 bytes written whole; then opened with the desktop's viewer.
TEST_F(DeviceReportsLogQueryTest, TextExportIsFixedWidthWithLongCellsWhole) {
  LoginSuper();
  // 600 characters of 3 bytes: far over 1,023 bytes (the store keeps 1,023 characters).
  std::string longText;
  for (int i = 0; i < 600; ++i) longText += "\u20AC";
  Seed(1, 1009, "op1", "renamed", Local(2026, 3, 5, 8));
  Seed(1, 1012, "admin", longText, Local(2026, 3, 5, 9));
  Flush();
  Open();
  Month(2026, 3);
  Select(C::kCategoryBit | 1);
  const std::string path = (dir_ / "log.txt").string();
  script_.QueueFile(path);
  EXPECT_EQ(query_->OnExportCommand(C::kExportText), 0);
  // Widths are the longest text plus 5: "No." 3 gives 8, a date 19 gives 24, "admin" 5 gives 10,
  // "Change Channel Name" 19 gives 24, and 600 characters of 3 bytes give 1805. The last column
  // gets no padding.
  const std::string golden =
      Pad("No.", 8) + Pad("Date", 24) + Pad("User", 10) + Pad("Type", 24) + Pad("Desc", 1805) + "BeginEndTime\r\n" +
      Pad("1", 8) + Pad("2026-03-05 08:00:00", 24) + Pad("op1", 10) + Pad("Change Channel Name", 24) +
      Pad("renamed", 1805) + "2026-03-05 08:00:00 -- 2026-03-05 08:01:00\r\n" +
      Pad("2", 8) + Pad("2026-03-05 09:00:00", 24) + Pad("admin", 10) + Pad("Device Login", 24) +
      Pad(longText, 1805) + "2026-03-05 09:00:00 -- 2026-03-05 09:01:00\r\n";
  EXPECT_EQ(test::ReadAll(path), golden);
  EXPECT_EQ(launched_, (std::vector<std::string>{"xdg-open", path}));
  const std::vector<ui::ModalCall> files = script_.CallsOf(ui::ModalKind::File);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].text, "Txt File(*.txt)|*.txt|");

  // Nothing to export: no file.
  Select(C::kRootData);
  // An empty list counts as success: the call returns 0 and creates no file.
  EXPECT_EQ(C::ExportListToText(query_->List(), (dir_ / "empty.txt").string()), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "empty.txt"));
}

TEST_F(DeviceReportsLogQueryTest, SpreadsheetExportHasSheetLogWithTheListsCells) {
  ASSERT_TRUE(test::HaveUnzip());
  LoginSuper();
  std::string longText;
  for (int i = 0; i < 400; ++i) longText += "\u00E9\u20AC";  // 800 characters, 2,000 bytes
  Seed(1, 1009, "op1", "=1+1", Local(2026, 3, 5, 8));
  Seed(1, 1012, "admin", longText, Local(2026, 3, 5, 9));
  Flush();
  Open();
  Month(2026, 3);
  Select(C::kCategoryBit | 1);
  // The export menu offers the two kinds.
  script_.QueueMenuAnswer(C::kExportExcel);
  const std::string path = (dir_ / "log.xlsx").string();
  // Both answers must be queued before the click, which runs the menu and then the file dialog
  // before it returns.
  script_.QueueFile(path);
  Click(C::kExport);
  const std::vector<ui::ModalCall> menus = script_.CallsOf(ui::ModalKind::Menu);
  ASSERT_EQ(menus.size(), 1u);
  ASSERT_EQ(menus[0].menu->GetMenuItemCount(), 2);
  EXPECT_EQ(menus[0].menu->GetItem(0)->id, C::kExportText);
  EXPECT_EQ(menus[0].menu->GetItem(1)->text, "Excel File");

  EXPECT_NE(test::UnzipMember(path, "xl/workbook.xml").find("<sheet name=\"Log\""), std::string::npos);
  const std::string sheet = test::UnzipMember(path, "xl/worksheets/sheet1.xml");
  // Sheet row 1 holds the headings, so list row 0 is sheet row 2, and E is list column 4.
  for (const auto& [cell, text] : std::vector<std::pair<std::string, std::string>>{
           {"A1", "No."}, {"F1", "BeginEndTime"}, {"C2", "op1"}, {"E2", "=1+1"}, {"E3", longText}, {"D3", "Device Login"}}) {
    const std::string expected = "<c r=\"" + cell + "\" s=\"1\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
    EXPECT_NE(sheet.find(expected), std::string::npos) << cell;
  }
  // No formula element may appear: "=1+1" has to stay text, as the inline string in E2 also shows.
  EXPECT_EQ(sheet.find("<f>"), std::string::npos);
  EXPECT_EQ(launched_, (std::vector<std::string>{"xdg-open", path}));
}

TEST_F(DeviceReportsLogQueryTest, CloseForgetsTheSetUpUntilTheNextRefresh) {
  LoginSuper();
  Seed(0, 0, "admin", "in", Local(2026, 3, 5));
  Flush();
  Open();
  Month(2026, 3);
  Select(C::kCategoryBit | 0);
  ASSERT_EQ(List().GetItemCount(), 1);
  Click(C::kCancel);
  EXPECT_FALSE(query_->isVisible());
  EXPECT_FALSE(query_->Initialised());
  EXPECT_EQ(host_.closed, 1);
  EXPECT_EQ(query_->RunQuery(0), 0);  // nothing while not set up
  // One row was showing before the close, so this proves the list was emptied.
  EXPECT_EQ(List().GetItemCount(), 0);
  query_->show();
  EXPECT_EQ(query_->Refresh(), 0);
  EXPECT_TRUE(query_->Initialised());
  // Refresh puts the selection back on the root instead of the earlier type, so the list stays
  // empty and export disabled until a type is chosen.
  EXPECT_EQ(query_->Tree()->currentItem(), query_->FindTreeItem(C::kRootData));
  EXPECT_EQ(List().GetItemCount(), 0);
  EXPECT_FALSE(Enabled(C::kExport));
}

}  // namespace
}  // namespace tavix
