// The health report over the core with devsim devices on loopback: rows by device id,
// the cells of the records, refresh, the timer and spin, and the appended text export.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "View/devices/CDevHealthDlg.h"
#include "View/devices/CDevHealthDlgText.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "platform/MessageBox.h"
#include "sdk/devproto/NotifyPackets.h"
#include "sdk/netsdk/NetSdk.h"
#include "tests/View/devices/DeviceReportsFixture.h"
#include "tests/core/RecordConfigBlock.h"
#include "tests/support/Await.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

// Checks the health report from device state to list cells to exported text. Some tests let
// simulated devices feed the core through a health check or notifications; others add records
// directly, where a non-zero login handle stands for a logged-in device. The report does not
// follow the records by itself: RefreshReport, or the timer's handler, has to run before the list
// shows a change. Tests that use the dialog must call MakeReport first, while the cell table calls
// MakeRow directly with Same, which passes the English texts through untranslated.
std::string Same(const std::string& english) { return english; }

// Stands in for the report's owner and counts how often it is told that the report was hidden.
class RecordingHealthHost : public IDevHealthHost {
 public:
  void HealthReportHidden() override { ++hidden; }
  int hidden = 0;
};

class DeviceReportsHealthTest : public test::DeviceReportsFixture {
 protected:
  // The core and configuration must exist first, since the dialog is built on both.
  void MakeReport() {
    MakeReportCore();
    report_ = std::make_unique<CDevHealthDlg>(*core_, *config_, &host_);
  }
  // The dialog goes before the base class takes down the core and configuration it was built on.
  void TearDown() override {
    report_.reset();
    test::DeviceReportsFixture::TearDown();
  }
  ui::ReportListView& List() { return *report_->List(); }
  // Returns one column from top to bottom, so a single comparison checks values, row order and row
  // count.
  std::vector<std::string> Column(int column) {
    std::vector<std::string> out;
    for (int r = 0; r < List().GetItemCount(); ++r) out.push_back(List().GetItemText(r, column));
    return out;
  }

  // Declared before the report so that it is destroyed after it; the dialog holds a pointer to it.
  RecordingHealthHost host_;
  std::unique_ptr<CDevHealthDlg> report_;
};

// Two logged-in devices with one title keep a row each; the health check's recording
// states of a table of plans and schedules reach the record-state column.
TEST_F(DeviceReportsHealthTest, DevicesThatShareATitleKeepARowEachWithTheirHealth) {
  MakeReport();
  devsim::DeviceServer& gate = AddDevsimDevice(1001, "Gate", "north", 4);
  AddDevsimDevice(1002, "Gate", "south", 2);
  DeviceInfo yard;
  yard.id = 1003;
  SetText(yard.title, "Yard");
  SetText(yard.ip, "10.0.0.9");
  AddRecord(yard);

  // Tuesday noon on the device; per channel: recording in a scheme period (2), recording
  // without the scheme bit (1), a period without recordings (3), neither (0).
  const int32_t login = core_->GetDevice(1001).loginHandle;
  // The device's clock is set so that the periods below are judged at a known moment and not at
  // the time of the test run.
  const NetSdkTime noon{2026, 3, 10, 12, 0, 0};
  ASSERT_EQ(NetSdk_SetDeviceTime(login, &noon), 1);
  struct Case {
    int32_t mask;
    int32_t start[3];
    int32_t end[3];
    bool recorded;
  };
  // At noon the first three periods are running and the fourth has yet to start; the third begins
  // at exactly 12:00:00, so the start itself counts as inside. Masks 4 and 5 contain the scheme
  // bit, mask 1 does not. With the recorded flag this yields states 2, 1, 3 and 0 for channels 1
  // to 4.
  const Case cases[] = {
      {4, {11, 0, 0}, {13, 0, 0}, true},
      {1, {11, 0, 0}, {13, 0, 0}, true},
      {5, {12, 0, 0}, {23, 59, 59}, false},
      {4, {13, 0, 0}, {14, 0, 0}, false},
  };
  std::vector<test::RecordPeriod> periods;
  for (int ch = 0; ch < 4; ++ch) {
    const Case& c = cases[ch];
    periods.push_back({ch, 2, 3, c.mask, {c.start[0], c.start[1], c.start[2]}, {c.end[0], c.end[1], c.end[2]}});
    // Emptying the day is what separates a period with recordings from one without: channel 3 is
    // inside its period but has nothing recorded, which gives state 3.
    if (!c.recorded) gate.recordings().schedule().ClearDay(ch, devproto::DeviceTime{2026, 3, 10, 0, 0, 0});
  }
  gate.config().Put(5, devproto::kAllChannels, test::RecordConfigBlock(4, periods));
  // Clock, recordings and record settings must all be in place by now, because this call turns
  // them into the recording states kept in the core's record.
  core_->CheckDeviceHealth(1001);

  EXPECT_EQ(report_->RefreshReport(), 0);
  ASSERT_EQ(List().GetItemCount(), 3);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"Gate", "Gate", "Yard"}));
  EXPECT_EQ(Column(2), (std::vector<std::string>{"north", "south", ""}));
  EXPECT_EQ(Column(3), (std::vector<std::string>{"127.0.0.1", "127.0.0.1", "10.0.0.9"}));
  EXPECT_EQ(Column(4), (std::vector<std::string>{"Yes", "Yes", "No"}));
  EXPECT_EQ(List().GetItemText(0, 5), "1[\u25A0],2[\u25B2],3[\u25C7],4[\u25CB]");
  EXPECT_EQ(List().GetItemText(0, 7), devhealth::StorageText(core_->GetDevice(1001)));
  // The line above compares with the same function that formats storage, so it would also hold for
  // empty figures. This one proves that real disk numbers arrived.
  EXPECT_NE(List().GetItemText(0, 7), "0 / 0");
  // A device that is not logged in shows blanks from the record state to the last alarm column,
  // not "No Alarm" or "No Disk".
  for (int c = 5; c <= 11; ++c) EXPECT_EQ(List().GetItemText(2, c), "") << c;
  // The device id travels with the row, which is what tells the two devices named "Gate" apart.
  EXPECT_EQ(List().GetItemData(0), 1001);
  EXPECT_EQ(List().GetItemData(1), 1002);

  // A second refresh changes nothing; the header and legend carry the four symbols.
  report_->RefreshReport();
  EXPECT_EQ(Column(2), (std::vector<std::string>{"north", "south", ""}));
  EXPECT_EQ(List().GetColumnText(5),
            "Record State [\u25A0]:Secheme Record; [\u25B2]:Manual Record; [\u25CB]:No Recording; [\u25C7]:In secheme but not records;");
  EXPECT_EQ(report_->LegendText(),
            "    [\u25A0]:Secheme Record; [\u25B2]:Manual Record; [\u25CB]:No Recording; [\u25C7]:In secheme but not records;");
  SavePicture(*report_, "health_report.png");
}

// Alarms the device notifies reach the alarm columns through the core.
TEST_F(DeviceReportsHealthTest, NotifiedAlarmsShowInTheirColumns) {
  MakeReport();
  devsim::DeviceServer& gate = AddDevsimDevice(1001, "Gate", "", 4);
  for (uint8_t kind : {devproto::kind::kMotion, devproto::kind::kVideoLoss, devproto::kind::kDiskFull}) {
    // A notification reaches only those already subscribed, so sending before the core has
    // subscribed to all three kinds would lose it.
    ASSERT_TRUE(gate.WaitForSubscribers(kind, 1, 20000)) << int(kind);
  }
  // One byte per channel, counted from 0: {0, 1, 0, 1} sets channels 1 and 3, which the report
  // shows as "Channel2,4".
  EXPECT_EQ(gate.SendNotification(devproto::kind::kMotion, {0, 1, 0, 1}), 1u);
  EXPECT_EQ(gate.SendNotification(devproto::kind::kVideoLoss, {0, 0, 1, 0}), 1u);
  EXPECT_EQ(gate.SendNotification(devproto::kind::kDiskFull, {1}), 1u);
  // Bounded wait for the core to take the messages in.
  ASSERT_TRUE(test::Await([this] {
    const DeviceInfo d = core_->GetDevice(1001);
    return d.alarmState.motion[3] == 1 && d.alarmState.videoLoss[2] == 1 && d.alarmState.diskFull == 1;
  }));
  const DeviceInfo d = core_->GetDevice(1001);

  report_->RefreshReport();
  ASSERT_EQ(List().GetItemCount(), 1);
  // Two channels raised motion but the cell has room for one time, the later of the two.
  const int64_t motionTime = std::max(d.alarmState.motionTime[1], d.alarmState.motionTime[3]);
  EXPECT_EQ(List().GetItemText(0, 9), "Channel2,4Alarm/" + devhealth::LocalTimeText(motionTime));
  EXPECT_EQ(List().GetItemText(0, 10), "Channel3Alarm/" + devhealth::LocalTimeText(d.alarmState.videoLossTime[2]));
  EXPECT_EQ(List().GetItemText(0, 8), "No Alarm");
  EXPECT_EQ(List().GetItemText(0, 11), "No Alarm");
  // rfind with position 0 tests for a prefix; disk errors may follow "Disk Full" in the cell.
  EXPECT_EQ(List().GetItemText(0, 6).rfind("Disk Full", 0), 0u) << List().GetItemText(0, 6);
}

TEST(DevHealthCells, TextsOfTheRecords) {
  DeviceInfo base;
  // The base is a logged-in device with four channels and four alarm inputs, so each row edits
  // only the fields its cell depends on.
  base.loginHandle = 7;
  base.channelCount = 4;
  base.alarmInCount = 4;
  struct Case {
    const char* name;
    // A plain function pointer, so the row lambdas cannot capture anything.
    void (*edit)(DeviceInfo&);
    int column;
    std::string expected;
  };
  // Indexes count from 0 and texts from 1: disk errors at 0 and 2 read "1,3". A disk error is
  // listed even beyond the disk count (index 31 with two disks gives "32"), whereas a channel
  // alarm beyond the channel count is ignored (index 4 with four channels). A record state of 7
  // does not count as recording.
  const std::vector<Case> cases = {
      {"states", [](DeviceInfo& d) { d.recordState[0] = 2, d.recordState[1] = 0, d.recordState[2] = 1; }, 5,
       "1[\u25A0],2[\u25CB],3[\u25B2],4[\u25CB]"},
      {"no recording", [](DeviceInfo& d) { d.recordState[0] = 7; }, 5, "No Channel Recording"},
      {"full and errors", [](DeviceInfo& d) { d.alarmState.diskFull = 1, d.alarmState.diskError[0] = 1, d.alarmState.diskError[2] = 1; }, 6,
       "Disk Full;1,3"},
      {"full only", [](DeviceInfo& d) { d.alarmState.diskFull = 1; }, 6, "Disk Full"},
      {"error beyond the count", [](DeviceInfo& d) { d.diskCount = 2, d.alarmState.diskError[31] = 1; }, 6, "32"},
      {"disks fine", [](DeviceInfo& d) { d.diskCount = 2; }, 6, "Disk is no Error"},
      {"no disk", [](DeviceInfo&) {}, 6, "No Disk"},
      {"storage", [](DeviceInfo& d) { d.diskFreeMB = 250, d.diskTotalMB = 930; }, 7, "250 / 930"},
      {"outer alarm", [](DeviceInfo& d) {
         // Only the value 1 counts as an alarm, so the 2 at index 1 is left out and the text names
         // channels 1 and 4.
         d.alarmState.externalAlarm[0] = 1, d.alarmState.externalAlarm[3] = 1, d.alarmState.externalAlarm[1] = 2;
         // The times lie 30 seconds apart and the later one is shown. 1299316830 is 09:20:30 UTC,
         // so the expected 10:20:30 needs a local time zone one hour ahead of UTC.
         d.alarmState.externalAlarmTime[0] = 1299316830, d.alarmState.externalAlarmTime[3] = 1299316800;
       }, 8, "Channel1,4Alarm/2011-03-05 10:20:30"},
      {"only exact ones", [](DeviceInfo& d) { d.alarmState.motion[2] = 2; }, 9, "No Alarm"},
      {"beyond the channels", [](DeviceInfo& d) { d.alarmState.videoLoss[4] = 1; }, 10, "No Alarm"},
      {"cover", [](DeviceInfo& d) { d.alarmState.videoCover[1] = 1, d.alarmState.videoCoverTime[1] = 1299316830; }, 11,
       "Channel2Alarm/2011-03-05 10:20:30"},
      {"logged out", [](DeviceInfo& d) { d.loginHandle = 0, d.recordState[0] = 2; }, 5, ""},
      {"logged out login", [](DeviceInfo& d) { d.loginHandle = 0; }, 4, "No"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each row keeps one row's edits out of the next.
    DeviceInfo d = base;
    c.edit(d);
    EXPECT_EQ(devhealth::MakeRow(d, Same).cells[c.column], c.expected) << c.name;
  }
}

TEST_F(DeviceReportsHealthTest, RefreshDropsRemovedDevicesAndAppendsNewOnes) {
  MakeReport();
  for (int id : {1001, 1002, 1003}) {
    DeviceInfo d;
    d.id = id;
    SetText(d.title, "B" + std::to_string(id));
    AddRecord(d);
  }
  report_->RefreshReport();
  ASSERT_EQ(Column(1), (std::vector<std::string>{"B1001", "B1002", "B1003"}));
  // Both ends of the list go, leaving 1002 in the middle. The device added next has a title that
  // sorts before "B1002" but a higher id, so it must land below it, and the first column is
  // numbered again from 1.
  ASSERT_EQ(core_->Devices().RemoveDevice(1003), 0);
  ASSERT_EQ(core_->Devices().RemoveDevice(1001), 0);
  DeviceInfo first;
  first.id = 1004;
  SetText(first.title, "A first by title");
  AddRecord(first);
  // The timer's handler rebuilds as Refresh does.
  report_->OnTimer();
  EXPECT_EQ(Column(1), (std::vector<std::string>{"B1002", "A first by title"}));
  EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2"}));
}

TEST_F(DeviceReportsHealthTest, AutoRefreshAndTheSpinKeepTheIntervalWithinBounds) {
  MakeReport();
  EXPECT_FALSE(report_->TimerRunning());
  EXPECT_EQ(report_->Interval(), 15);
  report_->OnSpinStep(-1);
  EXPECT_EQ(report_->Interval(), 15);
  // The handler acts on the state of the box, so the box is set before the handler is called.
  report_->CheckDlgButton(CDevHealthDlg::kAutoRefresh, 1);
  report_->OnAutoRefresh();
  EXPECT_TRUE(report_->TimerRunning());
  EXPECT_EQ(report_->TimerIntervalMs(), 15000);
  // From 15 it takes 105 steps to reach 120; the other 95 must change nothing.
  for (int i = 0; i < 200; ++i) report_->OnSpinStep(1);
  EXPECT_EQ(report_->Interval(), 120);
  EXPECT_EQ(report_->GetDlgItemInt(CDevHealthDlg::kInterval), 120);
  EXPECT_EQ(report_->TimerIntervalMs(), 120000);
  report_->OnSpinStep(-1);
  // A step reaches the running timer at once, without switching auto refresh off and on: 119
  // seconds become 119000 ms.
  EXPECT_EQ(report_->TimerIntervalMs(), 119000);
  report_->CheckDlgButton(CDevHealthDlg::kAutoRefresh, 0);
  report_->OnAutoRefresh();
  EXPECT_FALSE(report_->TimerRunning());
  EXPECT_FALSE(report_->GetDlgItem(CDevHealthDlg::kSpin)->isEnabled());
}

// Two exports into one file append two reports; a record-state line of 256 channels (far
// over 1,023 bytes) is written whole.
TEST_F(DeviceReportsHealthTest, TwoExportsAppendTwoReportsWithLongLinesWhole) {
  MakeReport();
  DeviceInfo gate;
  gate.id = 1001;
  SetText(gate.title, "Gate");
  SetText(gate.desc, "north");
  SetText(gate.ip, "127.0.0.1");
  gate.loginHandle = 5;
  gate.channelCount = 2;
  gate.recordState[0] = 2;
  gate.diskCount = 1;
  gate.diskFreeMB = 250;
  gate.diskTotalMB = 930;
  AddRecord(gate);
  DeviceInfo wide;
  wide.id = 1002;
  SetText(wide.title, "Wide");
  SetText(wide.ip, "127.0.0.2");
  wide.loginHandle = 6;
  wide.channelCount = 256;
  // Cycles through states 0 to 3 so that the long line contains all four symbols.
  for (int i = 0; i < 256; ++i) wide.recordState[i] = static_cast<uint8_t>(i % 4);
  AddRecord(wide);
  report_->RefreshReport();

  const std::string path = (dir_ / "report.txt").string();
  // Fixes the wall time printed in the report's heading, so both exports produce the same text.
  platform::ManualClock clock(platform::MonotonicMs(), 1299316830000);  // 2011-03-05 10:20:30 local
  platform::IClockSource* previous = platform::SetClockSource(&clock);
  for (int i = 0; i < 2; ++i) {
    // Each export takes one answer for the question and then one file path, so both are queued
    // anew in every round.
    script_.QueueMessageBoxAnswer(platform::IDOK);
    script_.QueueFile(path);
    EXPECT_EQ(report_->ExportReport(), 0);
  }
  // The clock is a local of this test; the earlier source must be back before it goes out of
  // scope.
  platform::SetClockSource(previous);

  std::string wideStates;
  // Mirrors the fill above: number n shows state (n - 1) % 4. That makes 660 digits, 255 commas
  // and 256 symbols of five bytes in UTF-8, 2,195 bytes in all.
  for (int n = 1; n <= 256; ++n) wideStates += (n > 1 ? "," : "") + std::to_string(n) + devhealth::RecordStateSymbol((n - 1) % 4);
  ASSERT_GT(wideStates.size(), 1023u);
  const std::string one =
      "------------User: Print Time:2011-03-05 10:20:30-------------\r\n"
      "===========Device1============\r\n"
      "********" + Tr("Device name") + ":Gate IP:127.0.0.1*****************\r\n"
      "Desc:north\r\nLogin:Yes\r\nRecord State:1[\u25A0],2[\u25CB]\r\nHardDisk:Disk is no Error\r\n"
      "Storage(MB):250 / 930\r\nOuter Alarm:No Alarm\r\nMotion Detect:No Alarm\r\nVideo Lost:No Alarm\r\n"
      "Video Cover:No Alarm\r\n\r\n\r\n"
      "===========Device2============\r\n"
      "********" + Tr("Device name") + ":Wide IP:127.0.0.2*****************\r\n"
      "Desc:\r\nLogin:Yes\r\nRecord State:" + wideStates + "\r\nHardDisk:No Disk\r\n"
      "Storage(MB):0 / 0\r\nOuter Alarm:No Alarm\r\nMotion Detect:No Alarm\r\nVideo Lost:No Alarm\r\n"
      "Video Cover:No Alarm\r\n\r\n\r\n"
      "---------------------------------------------------------\r\n\r\n\r\n";
  // The second export must append: overwriting would leave a single copy of the text.
  EXPECT_EQ(test::ReadAll(path), one + one);
  // Each export asked first, then chose a text file.
  const std::vector<ui::ModalCall> calls = script_.Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].text, "Export device Report?");
  EXPECT_EQ(calls[1].kind, ui::ModalKind::File);
  EXPECT_EQ(calls[1].text, "Txt File(*.txt)|*.txt|");
}

// Pins the return values: 1 when either the question or the file chooser is cancelled, -1 when the
// file cannot be opened; a finished export returns 0.
TEST_F(DeviceReportsHealthTest, ExportCancelledOrUnwritableWritesNothing) {
  MakeReport();
  const std::string path = (dir_ / "none.txt").string();
  script_.QueueMessageBoxAnswer(platform::IDCANCEL);
  EXPECT_EQ(report_->ExportReport(), 1);
  script_.QueueMessageBoxAnswer(platform::IDOK);  // the chooser is cancelled (nothing queued)
  EXPECT_EQ(report_->ExportReport(), 1);
  EXPECT_FALSE(std::filesystem::exists(path));
  script_.QueueMessageBoxAnswer(platform::IDOK);
  // The folder "missing" does not exist and the export does not create it, so opening the file
  // fails.
  script_.QueueFile((dir_ / "missing" / "r.txt").string());
  EXPECT_EQ(report_->ExportReport(), -1);
}

TEST_F(DeviceReportsHealthTest, ExitHidesAndTellsTheHost) {
  MakeReport();
  report_->show();
  report_->CheckDlgButton(CDevHealthDlg::kAutoRefresh, 1);
  report_->OnAutoRefresh();
  // Goes through the button itself, so its connection to the handler is tested too; the second
  // round calls Exit directly and must have the same effect.
  qobject_cast<QAbstractButton*>(report_->GetDlgItem(CDevHealthDlg::kExit))->click();
  EXPECT_FALSE(report_->isVisible());
  EXPECT_EQ(host_.hidden, 1);
  EXPECT_TRUE(report_->TimerRunning());  // the timer keeps rebuilding while hidden
  report_->show();
  report_->Exit();
  EXPECT_FALSE(report_->isVisible());
  EXPECT_EQ(host_.hidden, 2);
}

}  // namespace
}  // namespace tavix
