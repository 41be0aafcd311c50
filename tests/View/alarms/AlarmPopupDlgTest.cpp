// The alarm pop-up: the rows of the recent alarms (newest on top, serials from the bottom,
// two day bands), the six kind filters, the device choice following the logins, refresh
// on showing and on timer 9 only, and pictures of the window.
#include <QAbstractButton>
#include <QComboBox>

#include "core/AlarmPopupRows.h"
#include "View/alarms/CDeviceAlarmPopupDlg.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "tests/View/alarms/AlarmPopupPlanFixture.h"
#include "ui/kit/ReportListView.h"

namespace tavix::test {
namespace alarm_popup_dlg_test {
namespace {

using P = CDeviceAlarmPopupDlg;

// Local noon of the day n days before the clock's day.
time_t Noon(int daysBefore) {
  // The day comes from the platform clock, so inside the fixture it is the day of the test's own
  // clock. A day of the month that falls below 1 is carried by mktime into the month before, and
  // an unknown DST flag (-1) makes mktime settle it for that date, so the result is 12:00 local
  // even across a change.
  const time_t now = platform::WallTime();
  struct tm local {};
  localtime_r(&now, &local);
  local.tm_hour = 12;
  local.tm_min = 0;
  local.tm_sec = 0;
  local.tm_mday -= daysBefore;
  local.tm_isdst = -1;
  return mktime(&local);
}

// Puts a popup on the fixture's doubles under a clock that stands still. Tests set logins and
// alarms, call Show(), work the controls and read the list back as plain texts, so an expectation
// covers both the rows and their order.
class AlarmPopupDlgTest : public AlarmPopupPlanFixture {
 public:
  // The clock is installed before Noon(0) is asked, because Noon reads the day from it. The wall
  // time then moves to 13:00 local: alarms at Noon(0) + 60 are already past, and no test slips
  // over midnight, whatever the time zone.
  AlarmPopupDlgTest() {
    platform::SetClockSource(&clock_);
    clock_.SetWallMs(static_cast<int64_t>(Noon(0) + 3600) * 1000);
  }
  // The dialog goes first, while its clock and the core double still exist. The clock source must
  // be put back before clock_ is destroyed, or the platform would keep a dangling pointer.
  ~AlarmPopupDlgTest() override {
    dlg_.reset();
    platform::SetClockSource(nullptr);
  }
  // Built on first use, so a test can fill the logins and alarms beforehand. Later calls return
  // the same dialog, which is what lets a test see what survives hiding. The attribute lets show()
  // make it visible to Qt without a window on the screen.
  P& Dlg() {
    if (!dlg_) {
      dlg_ = std::make_unique<P>(alarms, Config());
      dlg_->setAttribute(Qt::WA_DontShowOnScreen);
    }
    return *dlg_;
  }
  // The owner's way of bringing it up: hidden, then shown.
  P& Show() {
    // Showing a widget that is already visible does nothing in Qt, so it is hidden first to make
    // sure a real showing takes place.
    Dlg().hide();
    Dlg().show();
    return Dlg();
  }
  // Texts of one column from the top row down, so the newest alarm comes first.
  std::vector<std::string> Column(int column) {
    std::vector<std::string> texts;
    ui::ReportListView* list = Dlg().List();
    for (int r = 0; r < list->GetItemCount(); ++r) texts.push_back(list->GetItemText(r, column));
    return texts;
  }
  std::vector<std::string> Devices() { return ComboTexts(Dlg(), P::kDevices); }
  // Gives control ids, not indexes, and collects every checked button of the six: a filter that
  // failed to release the previous one would show up as two entries.
  std::vector<int> Pressed() {
    std::vector<int> pressed;
    for (int i = 0; i < 6; ++i) {
      if (Dlg().IsDlgButtonChecked(P::kFirstKind + i) == 1) pressed.push_back(P::kFirstKind + i);
    }
    return pressed;
  }

  platform::ManualClock clock_{1000, 1772452800000};  // March 2026

 private:
  std::unique_ptr<P> dlg_;
};

TEST(AlarmPopupRowsTest, EachKindButtonAsksForItsList) {
  // Index 0 asks for all alarms (-1), 1 to 4 for one alarm code each, and 5 for selector 0, the
  // remaining codes. Indexes outside 0 to 5 fall back to -1, the same as "all".
  const std::vector<std::pair<int, int>> table = {{0, -1}, {1, 8449}, {2, 8450}, {3, 8451},
                                                  {4, 8452}, {5, 0},    {6, -1},   {-1, -1}};
  for (const auto& [index, selector] : table) EXPECT_EQ(AlarmPopupRows::SelectorOf(index), selector) << index;
}

TEST(AlarmPopupRowsTest, NewestOnTopNumberedFromTheBottomWithABandPerDay) {
  // Noon of a fixed day: the minute before "yesterday" stays on yesterday whenever it runs.
  struct tm noon {};
  // struct tm counts years from 1900 and months from 0, so this is 4 March 2026.
  noon.tm_year = 2026 - 1900;
  noon.tm_mon = 2;
  noon.tm_mday = 4;
  noon.tm_hour = 12;
  noon.tm_isdst = -1;
  const time_t now = mktime(&noon);
  auto at = [](time_t t, const char* text) {
    AlarmInfoRecord r;
    r.time = t;
    r.timeText = text;
    r.description = text;
    return r;
  };
  // Oldest first, as the list gives them: two days ago, yesterday twice, today.
  const std::vector<AlarmInfoRecord> records = {at(now - 2 * 86400, "a"), at(now - 86400 - 60, "b"),
                                                at(now - 86400, "c"), at(now, "d")};
  // With now at 4 March 12:00, the records lie on 2 March, 3 March 11:59, 3 March 12:00 and 4
  // March. Reversed, they get serials 4 to 1, and the band flips at each change of day: 0 for the
  // 4th, 1 for both of the 3rd, and 0 again for the 2nd.
  const std::vector<AlarmPopupRows::Row> rows = AlarmPopupRows::RowsOf(records, now);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (AlarmPopupRows::Row{4, "d", "d", 0}));
  EXPECT_EQ(rows[1], (AlarmPopupRows::Row{3, "c", "c", 1}));
  EXPECT_EQ(rows[2], (AlarmPopupRows::Row{2, "b", "b", 1}));
  EXPECT_EQ(rows[3], (AlarmPopupRows::Row{1, "a", "a", 0}));
  // Only yesterday's: the first row already flips.
  const std::vector<AlarmPopupRows::Row> old = AlarmPopupRows::RowsOf({records[1]}, now);
  ASSERT_EQ(old.size(), 1u);
  // The banding starts from the day of `now`, not from the first row, so a list without alarms of
  // today begins in band 1.
  EXPECT_EQ(old[0].dayGroup, 1);
}

TEST(AlarmPopupRowsTest, DeviceListFollowsTheLoginsAndDropsAGoneChoice) {
  auto device = [](int id, const char* title) {
    DeviceInfo d;
    d.id = id;
    std::snprintf(d.title, sizeof d.title, "%s", title);
    return d;
  };
  using Item = AlarmPopupRows::DeviceItem;
  // `selected` goes in as the chosen device and comes out as 0, meaning all devices, when that
  // device is no longer logged in. Here 1002 is gone, so it is dropped from the list, and the new
  // 1003 is appended.
  int selected = 1002;
  const std::vector<Item> listed = {{1001, "Gate"}, {1002, "Hall"}};
  EXPECT_EQ(AlarmPopupRows::SyncDevices(listed, {device(1001, "Gate"), device(1003, "Dock")}, selected),
            (std::vector<Item>{{1001, "Gate"}, {1003, "Dock"}}));
  EXPECT_EQ(selected, 0);
  selected = 1001;
  EXPECT_TRUE(AlarmPopupRows::SyncDevices(listed, {}, selected).empty());
  EXPECT_EQ(selected, 0);
  selected = 1001;
  // The logins arrive in the other order, yet the result equals `listed`: entries that stay keep
  // their places, and so does the choice.
  EXPECT_EQ(AlarmPopupRows::SyncDevices(listed, {device(1002, "Hall"), device(1001, "Gate")}, selected), listed);
  EXPECT_EQ(selected, 1001);
}

TEST_F(AlarmPopupDlgTest, AMotionAlarmIsOneMotionDetectRow) {
  alarms.loggedIn = {1001};
  alarms.Alarm(1001, 1, 8450, Noon(0), "[Gate][Yard] Motion Detect");
  alarms.Alarm(1001, 0, 8449, Noon(0) + 60, "[Gate][Door] Outer Alarm");
  Show();
  // The first button, id 3141, is pressed from the start and lists all kinds.
  EXPECT_EQ(Pressed(), std::vector<int>{3141});
  EXPECT_EQ(Column(0), (std::vector<std::string>{"2", "1"}));
  Press(Dlg(), P::kFirstKind + 2);
  EXPECT_EQ(Dlg().FilterIndex(), 2);
  EXPECT_EQ(Pressed(), std::vector<int>{3143});
  // Serials count the rows shown, not the stored alarms: the motion alarm is 1 of 1 here.
  EXPECT_EQ(Column(0), std::vector<std::string>{"1"});
  EXPECT_EQ(Column(2), std::vector<std::string>{"[Gate][Yard] Motion Detect"});
  ASSERT_EQ(Column(1).size(), 1u);
  // The first 11 characters are the date and a space ("2026-03-02 "), which leaves the time of
  // day.
  EXPECT_EQ(Column(1)[0].substr(11), "12:00:00");
  // The filter survives hiding; the device choice does not.
  Dlg().hide();
  Show();
  EXPECT_EQ(Dlg().FilterIndex(), 2);
  EXPECT_EQ(Column(0), std::vector<std::string>{"1"});
}

TEST_F(AlarmPopupDlgTest, EveryKindButtonShowsItsRecords) {
  alarms.loggedIn = {1001};
  const std::vector<int> codes = {8449, 8450, 8450, 8451, 8452, 8453, 8454};
  for (size_t i = 0; i < codes.size(); ++i) {
    // Each alarm starts a second after the one before, so the list under "all" must be the codes
    // in reverse.
    alarms.Alarm(1001, 0, codes[i], Noon(0) + static_cast<time_t>(i), "code " + std::to_string(codes[i]));
  }
  Show();
  const std::vector<std::pair<int, std::vector<std::string>>> table = {
      {3141, {"code 8454", "code 8453", "code 8452", "code 8451", "code 8450", "code 8450", "code 8449"}},
      {3142, {"code 8449"}},
      {3143, {"code 8450", "code 8450"}},
      {3144, {"code 8451"}},
      {3145, {"code 8452"}},
      {3146, {"code 8454", "code 8453"}},
  };
  // 8453 and 8454 have no button of their own and appear together under the last one, 3146. The
  // presses run on one dialog, so each must also release the button before it.
  for (const auto& [button, texts] : table) {
    SCOPED_TRACE(button);
    Press(Dlg(), button);
    EXPECT_EQ(Pressed(), std::vector<int>{button});
    EXPECT_EQ(Column(2), texts);
  }
}

TEST_F(AlarmPopupDlgTest, TodayAndYesterdayInTwoBandsAndAShrunkListNumberedAnew) {
  alarms.loggedIn = {1001, 1002};
  // Alarms are added oldest first. Noon(1) - 1800 is 11:30 yesterday, so from the top the list
  // holds three rows of today and two of yesterday.
  alarms.Alarm(1002, 0, 8451, Noon(1) - 1800, "[Hall][Lobby] Video Lost");
  alarms.Alarm(1001, 1, 8450, Noon(1), "[Gate][Yard] Motion Detect");
  alarms.Alarm(1001, 2, 8452, Noon(0) - 600, "[Gate][Lane] Video Cover");
  alarms.Alarm(1001, 1, 8450, Noon(0), "[Gate][Yard] Motion Detect");
  alarms.Alarm(1002, 1, 8449, Noon(0) + 60, "[Hall][Stairs] Outer Alarm");
  P& dlg = Show();
  EXPECT_EQ(dlg.DayGroups(), (std::vector<int>{0, 0, 0, 1, 1}));
  EXPECT_EQ(Column(0), (std::vector<std::string>{"5", "4", "3", "2", "1"}));
  const SkinListViewColors& colours = Config().ListViewColors;
  QTreeWidgetItem* today = dlg.List()->topLevelItem(0);
  QTreeWidgetItem* yesterday = dlg.List()->topLevelItem(4);
  // Pending layout and paint events are handled before the picture is taken, since the colours are
  // read from its pixels.
  QApplication::processEvents();
  const QImage image = GrabShaped(dlg);
  const fs::path shot = ArtefactFolder("alarms") / "alarm_popup_two_days.png";
  ASSERT_TRUE(image.save(QString::fromStdString(shot.string()), "PNG"));
  // The bands as drawn: a pixel of the information column of the first and the last row.
  auto drawn = [&](QTreeWidgetItem* item) {
    // The cell lies in viewport coordinates while the picture covers the whole dialog, hence the
    // mapping. The mask drops the alpha byte so that only the colour is compared.
    const QRect cell = dlg.List()->visualRect(dlg.List()->indexFromItem(item, 0));
    const QPoint at = dlg.List()->viewport()->mapTo(&dlg, QPoint(cell.left() + 2, cell.center().y()));
    return image.pixel(at) & 0xFFFFFFu;
  };
  // COLORREF keeps red in the low byte and QRgb keeps blue there, so the channels are taken apart
  // and put together again.
  auto rgb = [](COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFFu; };
  EXPECT_EQ(drawn(today), rgb(colours.ListView_ColorRow_1_Back));
  EXPECT_EQ(drawn(yesterday), rgb(colours.ListView_ColorRow_2_Back));

  // Fewer records (one kind): rebuilt, numbered from 1 at the bottom.
  Press(dlg, P::kFirstKind + 2);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(dlg.DayGroups(), (std::vector<int>{0, 1}));
  // Only today's alarms: one band in the first colour.
  Press(dlg, P::kFirstKind + 4);
  // Kind 4 is code 8452, whose single alarm is from 11:50 today.
  EXPECT_EQ(dlg.DayGroups(), std::vector<int>{0});
}

TEST_F(AlarmPopupDlgTest, DevicesFollowTheLoginsAndAChoiceRestrictsTheList) {
  alarms.loggedIn = {};
  alarms.Alarm(1001, 1, 8450, Noon(0), "gate motion");
  alarms.Alarm(1002, 0, 8450, Noon(0) + 1, "hall motion");
  P& dlg = Show();
  EXPECT_EQ(Devices(), std::vector<std::string>{Translated("All Device")});
  // The setting is in seconds, the timer period in milliseconds.
  EXPECT_EQ(dlg.TimerPeriodMs(), Config().AlarmRecRefashInterval * 1000);

  alarms.loggedIn = {1001, 1002};
  // The timer handler is called directly, so a refresh happens at a known point without waiting
  // for the interval.
  dlg.OnTimer(P::kRefreshTimer);
  EXPECT_EQ(Devices(), (std::vector<std::string>{Translated("All Device"), "Gate", "Hall"}));
  Choose(dlg, P::kDevices, 1002);
  EXPECT_EQ(dlg.SelectedDeviceId(), 1002);
  EXPECT_EQ(Column(2), std::vector<std::string>{"hall motion"});
  dlg.OnTimer(P::kRefreshTimer);
  EXPECT_EQ(Column(2), std::vector<std::string>{"hall motion"}) << "the choice stays over refreshes";

  // The chosen device logs out: gone at the next refresh, back to every device; its
  // records stay under "All Device".
  alarms.loggedIn = {1001};
  dlg.OnTimer(P::kRefreshTimer);
  EXPECT_EQ(Devices(), (std::vector<std::string>{Translated("All Device"), "Gate"}));
  EXPECT_EQ(dlg.SelectedDeviceId(), 0);
  // Logging out removes the device from the choices but not its alarms, so both rows are back,
  // newest first.
  EXPECT_EQ(Column(2), (std::vector<std::string>{"hall motion", "gate motion"}));

  // A new showing starts from "All Device" again.
  Choose(dlg, P::kDevices, 1001);
  EXPECT_EQ(Column(2), std::vector<std::string>{"gate motion"});
  Show();
  EXPECT_EQ(dlg.SelectedDeviceId(), 0);
  EXPECT_EQ(Column(2).size(), 2u);
}

TEST_F(AlarmPopupDlgTest, OnlyAVisiblePopupRefreshesAndCloseHidesIt) {
  alarms.loggedIn = {1001};
  P& dlg = Show();
  EXPECT_TRUE(Column(0).empty());
  Press(dlg, P::kClose);
  EXPECT_FALSE(dlg.isVisible());
  // Hiding stops the timer, which reads as a period of 0.
  EXPECT_EQ(dlg.TimerPeriodMs(), 0);
  alarms.Alarm(1001, 1, 8450, Noon(0), "late");
  // Even a tick that still arrives after hiding must leave the list alone, so the handler is
  // called by hand here. The next showing then loads the alarm without a tick.
  dlg.OnTimer(P::kRefreshTimer);
  EXPECT_TRUE(Column(0).empty()) << "no refresh while hidden";
  Show();
  EXPECT_EQ(Column(2), std::vector<std::string>{"late"});
}

}  // namespace
}  // namespace alarm_popup_dlg_test
}  // namespace tavix::test
