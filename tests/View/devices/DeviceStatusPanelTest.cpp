// The device status panel: its texts on tables, the run state following devsim's alarms and
// disks through the core's health collection, the worker's collapsing wakes and its end
// with the panel, and the panel's states (decoders, the all-devices setting, hiding).
#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "sdk/devproto/ConfigPackets.h"
#include "sim/devsim/ConfigStore.h"
#include "tests/View/devices/DeviceStatusFixture.h"

namespace tavix {
namespace {

using D = CDeviceInfoSimpleDlg;
using test::DeviceStatusFixture;

bool SaveShot(const QImage& image, const std::string& name) {
  return image.save(QString::fromStdString(test::DeviceStatusArtefactDir() + "/" + name + ".png"), "PNG");
}

std::string LocalText(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  char buffer[32] = {};
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
  return buffer;
}

// The disk block of devsim: count, then per disk total MB, free MB, state.
std::vector<uint8_t> DiskBlock(const std::vector<std::pair<int32_t, int32_t>>& disks) {
  std::vector<uint8_t> block(devsim::block::kDisksSize, 0);
  auto put = [&](size_t at, int32_t v) { std::memcpy(block.data() + at, &v, 4); };
  put(0, static_cast<int32_t>(disks.size()));
  for (size_t i = 0; i < disks.size(); ++i) {
    put(4 + i * 12, disks[i].first);
    put(8 + i * 12, disks[i].second);
  }
  return block;
}

TEST(DeviceStatusTexts, RecordStateSymbols) {
  struct Case {
    std::vector<uint8_t> codes;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{2, 0, 1}, "1[\xE2\x96\xA0],2[\xE2\x97\x8B],3[\xE2\x96\xB2]"},
      {{0, 0, 0, 0}, "No Channel Recording"},
      {{0, 3}, "1[\xE2\x97\x8B],2[\xE2\x97\x87]"},
      {{}, "No Channel Recording"},
  };
  for (const Case& c : cases) {
    DeviceInfo d;
    d.channelCount = static_cast<int32_t>(c.codes.size());
    for (size_t i = 0; i < c.codes.size(); ++i) d.recordState[i] = c.codes[i];
    EXPECT_EQ(D::FormatRecordState(d), c.expected) << c.expected;
  }
}

TEST(DeviceStatusTexts, DiskStateAndCapacity) {
  struct Case {
    int disks;
    int full;
    std::vector<int> errors;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {0, 1, {1}, "No Disk"},
      {3, 1, {1, 3}, "Disk Full;HardDisk1,3error"},
      {3, 1, {}, "Disk Full"},
      {2, 0, {2}, "HardDisk2error"},
      {2, 0, {3}, "Disk is no Error"},  // a flag beyond the disk count
      {1, 0, {}, "Disk is no Error"},
  };
  for (const Case& c : cases) {
    DeviceInfo d;
    d.diskCount = c.disks;
    d.alarmState.diskFull = c.full;
    for (int e : c.errors) d.alarmState.diskError[e - 1] = 1;
    EXPECT_EQ(D::FormatDiskState(d), c.expected) << c.expected;
  }
  EXPECT_EQ(D::FormatCapacity(1907729, 500000), "500000MB/1863GB");
  EXPECT_EQ(D::FormatCapacity(1048576, 1048577), "1024GB/1048576MB");
}

TEST(DeviceStatusTexts, AlarmStateKeepsTheLatestTime) {
  int32_t flags[6] = {1, 0, 2, 1, 0, 1};
  int64_t times[6] = {1299320430, 5, 1999999999, 1299320000, 0, 1000};
  EXPECT_EQ(D::FormatAlarmState(6, flags, times), "Channel 1,4,6Alarm [" + LocalText(1299320430) + "]");
  EXPECT_EQ(D::FormatAlarmState(3, flags, times), "Channel 1Alarm [" + LocalText(1299320430) + "]");
  int32_t zeroTimes[2] = {1, 1};
  int64_t none[2] = {0, 0};
  EXPECT_EQ(D::FormatAlarmState(2, zeroTimes, none), "Channel 1,2Alarm [" + LocalText(0) + "]");
  int32_t off[2] = {0, 0};
  EXPECT_EQ(D::FormatAlarmState(2, off, none), "No Alarm");
  EXPECT_EQ(D::FormatAlarmState(0, zeroTimes, none), "No Alarm");
  const std::vector<std::pair<int, const char*>> logins = {
      {2, "Initiative Login"}, {3, "Group BroadCast"}, {4, "NetWork Type UDP"}, {0, "NetWork Type TCP"}, {9, "NetWork Type TCP"}};
  for (const auto& [type, text] : logins) EXPECT_EQ(D::LoginTypeText(type), text) << type;
}

class DeviceStatusPanelTest : public DeviceStatusFixture {};

TEST_F(DeviceStatusPanelTest, TheRunStateFollowsTheDevicesAlarmsAndDisks) {
  devsim::DeviceServer& device = LoginDevice();
  device.config().Put(devsim::block::kDisks, devproto::kDeviceWide, DiskBlock({{1907729, 1000}, {10, 499000}}));
  MakePanel();
  panel_->ShowDevice(kDevice, "");
  EXPECT_EQ(Field(D::kTitle), "Gate");
  EXPECT_EQ(Desc(), "North entrance");
  EXPECT_EQ(Field(D::kAddress), "127.0.0.1");
  EXPECT_EQ(Field(D::kCardSn), "SN-77");
  EXPECT_EQ(Field(D::kLoginType), "NetWork Type TCP");
  EXPECT_EQ(Field(D::kLoginState), "Already Login");
  EXPECT_TRUE(panel_->TimerActive());
  EXPECT_EQ(panel_->Worker(), nullptr);

  // The first switch to the large layout starts the worker; a tick collects the health.
  ClickRunState();
  ASSERT_NE(panel_->Worker(), nullptr);
  EXPECT_EQ(panel_->size(), panel_->LayoutSize(1));
  panel_->OnTimer();
  panel_->Worker()->WaitIdle();
  EXPECT_EQ(host_.ids, std::vector<int>{kDevice});
  panel_->OnTimer();
  EXPECT_EQ(Field(D::kCapacity), "500000MB/1863GB");
  EXPECT_EQ(Field(D::kDisk), "Disk is no Error");
  const DeviceInfo record = core_->GetDevice(kDevice);
  EXPECT_EQ(Field(D::kRecordState), D::FormatRecordState(record));
  for (int ch = 0; ch < 4; ++ch) EXPECT_GE(record.recordState[ch], 2) << ch;  // every channel in its schedule
  EXPECT_EQ(Field(D::kMotion), "No Alarm");

  // Alarms of the device at a known wall time.
  clock_.SetWallSeconds(1893460000);
  ASSERT_EQ(device.SendNotification(devproto::kind::kMotion, {0, 1, 0, 1}), 1u);
  ASSERT_TRUE(AwaitRecord([](const DeviceInfo& d) { return d.alarmState.motion[3] == 1; }));
  clock_.SetWallSeconds(1893460100);
  ASSERT_EQ(device.SendNotification(devproto::kind::kExternalAlarm, {0, 0, 1, 0}), 1u);
  ASSERT_EQ(device.SendNotification(devproto::kind::kDiskFull, {1}), 1u);
  ASSERT_EQ(device.SendNotification(devproto::kind::kDiskError, {0, 1}), 1u);
  ASSERT_TRUE(AwaitRecord([](const DeviceInfo& d) { return d.alarmState.diskError[1] == 1; }));
  panel_->OnTimer();
  EXPECT_EQ(Field(D::kMotion), "Channel 2,4Alarm [" + LocalText(1893460000) + "]");
  EXPECT_EQ(Field(D::kOuterAlarm), "Channel 3Alarm [" + LocalText(1893460100) + "]");
  EXPECT_EQ(Field(D::kVideoLost), "No Alarm");
  EXPECT_EQ(Field(D::kDisk), "Disk Full;HardDisk2error");

  // The alarms end; a lost device shows "Not Login" with empty fields, the timer runs on.
  ASSERT_EQ(device.SendNotification(devproto::kind::kMotion, {0, 0, 0, 0}), 1u);
  ASSERT_TRUE(AwaitRecord([](const DeviceInfo& d) { return d.alarmState.motion[3] == 0; }));
  panel_->OnTimer();
  EXPECT_EQ(Field(D::kMotion), "No Alarm");
  ASSERT_EQ(core_->LogoutDevice(kDevice, 1), 0);
  panel_->OnTimer();
  EXPECT_EQ(Field(D::kLoginState), "Not Login");
  EXPECT_EQ(Field(D::kRecordState), "");
  EXPECT_EQ(Field(D::kCapacity), "");
  EXPECT_TRUE(panel_->TimerActive());
  EXPECT_TRUE(SaveShot(panel_->grab().toImage(), "device_status_not_logged_in"));
}

TEST_F(DeviceStatusPanelTest, WakesDuringACollectionCollapseIntoOne) {
  AddDevice();
  host_.passThrough = false;
  MakePanel();
  panel_->ShowDevice(kDevice, "");
  ClickRunState();
  ASSERT_NE(panel_->Worker(), nullptr);
  host_.Hold();
  panel_->OnTimer();
  ASSERT_TRUE(host_.AwaitStarted(1));
  for (int i = 0; i < 5; ++i) panel_->OnTimer();
  host_.Release();
  panel_->Worker()->WaitIdle();
  EXPECT_EQ(host_.Started(), 2);
  EXPECT_EQ(panel_->Worker()->Collections(), 2u);
  // Each later tick asks once more.
  panel_->OnTimer();
  panel_->Worker()->WaitIdle();
  EXPECT_EQ(host_.Started(), 3);
  // Unticking hides the rows but the worker keeps collecting on each tick.
  ClickRunState();
  EXPECT_EQ(panel_->size(), panel_->LayoutSize(0));
  panel_->OnTimer();
  panel_->Worker()->WaitIdle();
  EXPECT_EQ(host_.Started(), 4);
  EXPECT_EQ(host_.ids, (std::vector<int>{kDevice, kDevice, kDevice, kDevice}));
}

TEST_F(DeviceStatusPanelTest, DestroyingThePanelJoinsTheWorker) {
  AddDevice();
  host_.passThrough = false;
  MakePanel();
  panel_->ShowDevice(kDevice, "");
  ClickRunState();
  host_.Hold();
  panel_->OnTimer();
  ASSERT_TRUE(host_.AwaitStarted(1));
  panel_->OnTimer();  // pending: dropped by the stop
  // The running collection ends only once the stop was asked for; the destructor waits.
  panel_->Worker()->SetStopHook([this] { host_.Release(); });
  panel_.reset();
  // The collection ran to its end and the worker's thread is gone when the destructor returns.
  EXPECT_EQ(host_.Finished(), 1);
  EXPECT_EQ(host_.threadsExited.load(), 1);
  EXPECT_EQ(host_.Started(), 1);
}

TEST(DeviceHealthWorker, StopsWhenIdleAndRefusesLaterWakes) {
  std::atomic<int> runs{0};
  CDeviceHealthWorker worker([&](int) { runs.fetch_add(1); });
  worker.Wake();  // not started: nothing
  ASSERT_TRUE(worker.Start());
  worker.Wake();
  worker.WaitIdle();
  EXPECT_EQ(runs.load(), 1);
  worker.Stop();
  EXPECT_FALSE(worker.Running());
  worker.Wake();
  worker.Stop();
  EXPECT_EQ(runs.load(), 1);
}

TEST_F(DeviceStatusPanelTest, DecodersServersAndTheAllDevicesSetting) {
  AddDevice();
  MakePanel();
  EXPECT_EQ(panel_->size(), panel_->LayoutSize(0));
  EXPECT_FALSE(panel_->GetDlgItem(D::kLoginState)->isVisible());
  panel_->ShowDevice(kDevice, "");
  EXPECT_EQ(Field(D::kLoginState), "Not Login");
  // The small layout hides every run-state row, so none shows half under OK.
  for (int id : {D::kCapacity, D::kCapacityLabel, D::kVideoLost, D::kVideoLostLabel, D::kLegend}) {
    EXPECT_FALSE(panel_->GetDlgItem(id)->isVisible()) << id;
  }
  ClickRunState();
  EXPECT_EQ(panel_->size(), panel_->LayoutSize(1));
  EXPECT_TRUE(panel_->GetDlgItem(D::kLoginState)->isVisible());
  for (int id : {D::kCapacity, D::kCapacityLabel, D::kVideoLost, D::kVideoLostLabel, D::kLegend}) {
    EXPECT_TRUE(panel_->GetDlgItem(id)->isVisible()) << id;
  }

  struct Case {
    int id;
    const char* kind;
    std::string title, address;
  };
  const std::vector<Case> cases = {{kDecoder, "NVD", "Wall A", "127.0.0.9"}, {kServer, "VORN", "Vorn 1", "127.0.0.8"},
                                   {4242, "NVD", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind + std::to_string(c.id));
    panel_->ShowDevice(kDevice, "");
    ASSERT_TRUE(panel_->TimerActive());
    panel_->ShowDevice(c.id, c.kind);
    EXPECT_EQ(Field(D::kTitle), c.title);
    EXPECT_EQ(Field(D::kAddress), c.address);
    EXPECT_EQ(Field(D::kLoginType), "");
    EXPECT_FALSE(panel_->GetDlgItem(D::kShowRunState)->isVisible());
    EXPECT_FALSE(panel_->TimerActive());
    EXPECT_EQ(panel_->size(), panel_->LayoutSize(0));
    EXPECT_EQ(panel_->DeviceId(), kDevice);  // the decoder's id is not stored
  }
  // A configuration change shows the device again, in the size its flag asks for.
  panel_->Refresh();
  EXPECT_EQ(Field(D::kTitle), "Gate");
  EXPECT_EQ(panel_->size(), panel_->LayoutSize(1));
  EXPECT_TRUE(panel_->GetDlgItem(D::kShowRunState)->isVisible());

  // With every device's health shown elsewhere: identity only, no timer, no collection.
  config_->Tavix_ShowAllDevHealthDlg = 1;
  panel_->ShowDevice(kDevice, "");
  EXPECT_FALSE(panel_->GetDlgItem(D::kShowRunState)->isVisible());
  EXPECT_FALSE(panel_->TimerActive());
  EXPECT_EQ(panel_->size(), panel_->LayoutSize(0));

  // An id not in the table leaves every field empty.
  config_->Tavix_ShowAllDevHealthDlg = 0;
  panel_->ShowDevice(999, "");
  EXPECT_EQ(Field(D::kTitle), "");
  EXPECT_EQ(Field(D::kLoginState), "");
}

TEST_F(DeviceStatusPanelTest, HidingKeepsTheStateAndStopsTheTimer) {
  AddDevice();
  MakePanel();
  panel_->ShowDevice(kDevice, "");
  // Escape leaves the panel open; Enter, OK and the close box hide it.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(panel_.get(), &escape);
  EXPECT_TRUE(panel_->isVisible());
  panel_->close();
  EXPECT_FALSE(panel_->isVisible());
  EXPECT_EQ(host_.hidden, 1);
  EXPECT_TRUE(panel_->TimerActive());
  panel_->OnTimer();  // the first tick while hidden stops the timer
  EXPECT_FALSE(panel_->TimerActive());
  panel_->Refresh();  // hidden: nothing
  EXPECT_FALSE(panel_->TimerActive());
  panel_->show();
  panel_->Item<QAbstractButton>(D::kOk)->click();
  EXPECT_FALSE(panel_->isVisible());
  EXPECT_EQ(host_.hidden, 2);
  EXPECT_EQ(panel_->DeviceId(), kDevice);
  EXPECT_EQ(Field(D::kTitle), "Gate");
}

TEST_F(DeviceStatusPanelTest, Screenshots) {
  AddDevice();
  // A second device as a logged-in record with every run-state field set.
  DeviceInfo d = core_->GetDevice(kDevice);
  d.id = kDevice + 1;
  SetText(d.title, "Warehouse");
  d.loginHandle = 7;
  d.loggedIn = 1;
  d.loginType = 2;
  d.channelCount = 4;
  d.alarmInCount = 4;
  d.diskCount = 2;
  d.diskTotalMB = 1907729;
  d.diskFreeMB = 500000;
  const uint8_t codes[4] = {2, 0, 1, 3};
  for (int i = 0; i < 4; ++i) d.recordState[i] = codes[i];
  d.alarmState.motion[1] = 1;
  d.alarmState.motionTime[1] = 1893460000;
  d.alarmState.externalAlarm[3] = 1;
  d.alarmState.externalAlarmTime[3] = 1893460100;
  d.alarmState.diskError[1] = 1;
  ASSERT_EQ(core_->Devices().AddDevice(d), 0);
  MakePanel();
  panel_->ShowDevice(kDevice, "");
  EXPECT_TRUE(SaveShot(panel_->grab().toImage(), "device_status_small"));
  host_.passThrough = false;
  ClickRunState();
  panel_->ShowDevice(kDevice + 1, "");
  EXPECT_EQ(Field(D::kLoginState), "Already Login");
  EXPECT_EQ(Field(D::kLoginType), "Initiative Login");
  EXPECT_EQ(Field(D::kRecordState), "1[\xE2\x96\xA0],2[\xE2\x97\x8B],3[\xE2\x96\xB2],4[\xE2\x97\x87]");
  EXPECT_EQ(Field(D::kCapacity), "500000MB/1863GB");
  EXPECT_TRUE(SaveShot(panel_->grab().toImage(), "device_status_large"));
  // Every run-state row lies inside the large window.
  for (int id : {D::kVideoLost, D::kLegend, D::kOk}) {
    EXPECT_TRUE(panel_->rect().contains(panel_->GetDlgItem(id)->geometry())) << id;
  }
}

}  // namespace
}  // namespace tavix
