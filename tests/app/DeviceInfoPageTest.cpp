// The device information page: its lamps by the device's states and the alarm kinds of
// rows 2 and 3, and the page without a logged-in device.
#include <memory>
#include <string>

#include "app/CDeviceInfoDlg.h"
#include "core/CClientCore.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/core/QuietCoreParts.h"
#include "ui/ControlIds.h"

namespace tavix {
namespace {

namespace info = ids::deviceinfo;

std::unique_ptr<DeviceInfo> FourChannelDevice() {
  auto device = std::make_unique<DeviceInfo>();
  device->id = 7;
  device->channelCount = 4;
  device->alarmInCount = 2;
  return device;
}

TEST(DeviceInfoLamps, EachKindLightsOnlyWithinItsBound) {
  struct Case {
    const char* name;
    void (*set)(DeviceInfo&);
    int row2Kind;
    std::array<bool, 16> row2;  // lit lamps of row 2
  } cases[] = {
      {"external alarm 1", [](DeviceInfo& d) { d.alarmState.externalAlarm[1] = 1; }, 8449, {false, true}},
      {"external alarm beyond the inputs", [](DeviceInfo& d) { d.alarmState.externalAlarm[2] = 1; }, 8449, {}},
      {"motion 3", [](DeviceInfo& d) { d.alarmState.motion[3] = 1; }, 8450, {false, false, false, true}},
      {"motion beyond the channels", [](DeviceInfo& d) { d.alarmState.motion[4] = 1; }, 8450, {}},
      {"video loss 0", [](DeviceInfo& d) { d.alarmState.videoLoss[0] = 1; }, 8451, {true}},
      {"shelter 2", [](DeviceInfo& d) { d.alarmState.videoCover[2] = 1; }, 8452, {false, false, true}},
      {"sound has no bound",
       [](DeviceInfo& d) { d.alarmState.soundDetect[15] = 1; },
       8453,
       {false, false, false, false, false, false, false, false, false, false, false, false, false, false, false, true}},
      {"unknown kind", [](DeviceInfo& d) { d.alarmState.motion[0] = 1; }, 9000, {}},
  };
  for (const Case& c : cases) {
    auto device = FourChannelDevice();
    c.set(*device);
    const CDeviceInfoDlg::Lamps lamps = CDeviceInfoDlg::LampsOf(*device, c.row2Kind, 8451);
    EXPECT_EQ(lamps.rows[1], c.row2) << c.name;
  }
}

TEST(DeviceInfoLamps, DeviceLampsAndRecordRow) {
  auto device = FourChannelDevice();
  device->alarmState.diskError[31] = 1;
  device->alarmState.encoderAlarm[5] = 1;  // beyond the channel count
  device->recordState[0] = 1;
  device->recordState[1] = 2;
  device->recordState[2] = 3;
  device->recordState[6] = 1;  // beyond the channel count
  CDeviceInfoDlg::Lamps lamps = CDeviceInfoDlg::LampsOf(*device, 8451, 8452);
  EXPECT_TRUE(lamps.diskError);
  EXPECT_FALSE(lamps.diskFull);
  EXPECT_FALSE(lamps.encoderError);
  EXPECT_EQ(lamps.rows[0], (std::array<bool, 16>{true, true}));
  device->alarmState.encoderAlarm[3] = 1;
  device->alarmState.diskFull = 1;
  lamps = CDeviceInfoDlg::LampsOf(*device, 8451, 8452);
  EXPECT_TRUE(lamps.encoderError);
  EXPECT_TRUE(lamps.diskFull);
  // No device: every lamp dark.
  device->id = 0;
  EXPECT_EQ(CDeviceInfoDlg::LampsOf(*device, 8451, 8452), CDeviceInfoDlg::Lamps{});
}

class DeviceInfoPageTest : public test::ShellFixture {};

TEST_F(DeviceInfoPageTest, WithoutALoggedInDeviceTheLabelsAreEmptyAndTheLampsDark) {
  skin.Config().DevInfoShowAlarm1 = 8449;
  CClientCore clientCore(skin.Config(), test::QuietCoreParts());
  QWidget owner;
  owner.setAttribute(Qt::WA_DontShowOnScreen);
  CDeviceInfoDlg page(clientCore, skin.Config(), &owner);
  ASSERT_TRUE(page.Create());
  EXPECT_EQ(page.IntervalSeconds(), 3);
  owner.show();
  page.show();
  page.OnTimer(CDeviceInfoDlg::kRefreshTimer);
  EXPECT_EQ(page.ShownDeviceId(), 0);
  EXPECT_EQ(page.TitleText(), "");
  EXPECT_EQ(page.AddressText(), "");
  for (int id : {info::kIdeErr, info::kIdePoor, info::kEncodeErr, info::kStateRow1, info::kStateRow2 + 15}) {
    QWidget* lamp = test::Control(page, id);
    ASSERT_NE(lamp, nullptr) << id;
    EXPECT_FALSE(lamp->isEnabled()) << id;
  }
  EXPECT_TRUE(test::SaveSkinArtefact(page.grab().toImage(), "shell_deviceinfo_empty"));
}

}  // namespace
}  // namespace tavix
