// The device information page: its lamps by the device's states and the alarm kinds of
// rows 2 and 3, and the page without a logged-in device.
#include <QImage>
#include <QMouseEvent>
#include <cstdio>
#include <memory>
#include <vector>
#include <string>

#include "app/CDeviceInfoDlg.h"
#include "core/ClientCoreViews.h"
#include "core/IDevicesCore.h"
#include "core/ISettingsCore.h"
#include "tests/support/QuietCoreParts.h"
#include "tests/support/ShellTestSupport.h"
#include "ui/ControlIds.h"

namespace tavix {
namespace {

namespace info = ids::deviceinfo;

// Gives each test a fresh device it can alter. The id must not be 0, since LampsOf treats id 0 as
// no device. The small counts leave room to set flags past them: index 4 is already beyond the
// channels and index 2 beyond the alarm inputs.
std::unique_ptr<DeviceInfo> FourChannelDevice() {
  auto device = std::make_unique<DeviceInfo>();
  device->id = 7;
  device->channelCount = 4;
  device->alarmInCount = 2;
  return device;
}

// Every case sets one flag on a new device and compares the whole row, so a lamp lit by mistake
// fails as surely as one left dark.
TEST(DeviceInfoLamps, EachKindLightsOnlyWithinItsBound) {
  struct Case {
    const char* name;
    // This is a plain function pointer, so the lambdas in the table must capture nothing.
    void (*set)(DeviceInfo&);
    int row2Kind;
    // Values not listed become false: {false, true} means that lamp 1 alone is lit, and {} means a
    // dark row.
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
    // The second argument picks what row 2 shows, which is rows[1] here; the third does the same
    // for row 3 and is not checked in this test.
    const CDeviceInfoDlg::Lamps lamps = CDeviceInfoDlg::LampsOf(*device, c.row2Kind, 8451);
    EXPECT_EQ(lamps.rows[1], c.row2) << c.name;
  }
}

TEST(DeviceInfoLamps, DeviceLampsAndRecordRow) {
  auto device = FourChannelDevice();
  // One flag at the far index 31 is enough for the disk lamp, so the device's 4 channels do not
  // bound it as they bound the encoder alarms.
  device->alarmState.diskError[31] = 1;
  device->alarmState.encoderAlarm[5] = 1;  // beyond the channel count
  device->recordState[0] = 1;
  device->recordState[1] = 2;
  // Channel 2 lies within the 4 channels but stays dark: record states 1 and 2 light a lamp, 3
  // does not. Treating any nonzero state as recording would break the row check below.
  device->recordState[2] = 3;
  device->recordState[6] = 1;  // beyond the channel count
  CDeviceInfoDlg::Lamps lamps = CDeviceInfoDlg::LampsOf(*device, 8451, 8452);
  EXPECT_TRUE(lamps.diskError);
  EXPECT_FALSE(lamps.diskFull);
  EXPECT_FALSE(lamps.encoderError);
  EXPECT_EQ(lamps.rows[0], (std::array<bool, 16>{true, true}));
  // Index 3 is the last one within 4 channels, so it turns the lamp on where index 5 could not.
  device->alarmState.encoderAlarm[3] = 1;
  device->alarmState.diskFull = 1;
  lamps = CDeviceInfoDlg::LampsOf(*device, 8451, 8452);
  EXPECT_TRUE(lamps.encoderError);
  EXPECT_TRUE(lamps.diskFull);
  // No device: every lamp dark.
  device->id = 0;
  // The alarm flags set above are still there; the id alone makes the lamps go dark.
  EXPECT_EQ(CDeviceInfoDlg::LampsOf(*device, 8451, 8452), CDeviceInfoDlg::Lamps{});
}

class DeviceInfoPageTest : public test::ShellFixture {};

TEST_F(DeviceInfoPageTest, WithoutALoggedInDeviceTheLabelsAreEmptyAndTheLampsDark) {
  skin.Config().DevInfoShowAlarm1 = 8449;
  const ClientCorePtr clientCore = MakeClientCore(skin.Config(), test::QuietCoreParts());
  const CoreViews views = ViewsOf(*clientCore);
  // Declared before the page so that it is destroyed after it: a Qt parent that goes first deletes
  // its child widgets, and the page lives on the stack.
  QWidget owner;
  owner.setAttribute(Qt::WA_DontShowOnScreen);
  CDeviceInfoDlg page(views.settings, &views.alarmPopup, skin.Config(), &owner);
  ASSERT_TRUE(page.Create());
  EXPECT_EQ(page.IntervalSeconds(), 3);
  owner.show();
  page.show();
  // The tick is delivered by a direct call, so the test does not wait out the 3 second interval.
  page.OnTimer(CDeviceInfoDlg::kRefreshTimer);
  EXPECT_EQ(page.ShownDeviceId(), 0);
  EXPECT_EQ(page.TitleText(), "");
  EXPECT_EQ(page.AddressText(), "");
  // A sample of the device lamps and of the rows, up to the last of the sixteen lamps in row 2. A
  // lit lamp is an enabled control, a dark one a disabled control.
  for (int id : {info::kIdeErr, info::kIdePoor, info::kEncodeErr, info::kStateRow1, info::kStateRow2 + 15}) {
    QWidget* lamp = test::Control(page, id);
    ASSERT_NE(lamp, nullptr) << id;
    EXPECT_FALSE(lamp->isEnabled()) << id;
  }
  EXPECT_TRUE(test::SaveSkinArtefact(page.grab().toImage(), "shell_deviceinfo_empty"));
  EXPECT_EQ(BoxCount(), 0u);  // every picture of the generated skin was found
}

// Returns void because ASSERT_EQ needs that; a failed assertion leaves this helper only, not the
// calling test. An alarmInput of -1 means no alarm, and any other value must be a valid index of
// externalAlarm.
void AddDevice(IDevicesCore& core, int id, int channels, bool loggedIn, int alarmInput = -1) {
  auto d = std::make_unique<DeviceInfo>();
  d->id = id;
  const std::string title = "dev" + std::to_string(id);
  std::snprintf(d->title, sizeof d->title, "%s", title.c_str());
  std::snprintf(d->ip, sizeof d->ip, "%s", "127.0.0.1");
  d->loggedIn = loggedIn ? 1 : 0;
  d->loginHandle = loggedIn ? id : 0;  // made up: the page only asks whether there is one
  d->channelCount = channels;
  d->alarmInCount = 4;
  if (alarmInput >= 0) d->alarmState.externalAlarm[alarmInput] = 1;
  // Any alarm also sets input 3, the last of the 4 inputs: alarmInput 1 gives flags 1 and 3.
  d->alarmState.externalAlarm[3] = alarmInput >= 0 ? 1 : 0;
  ASSERT_EQ(core.AddDevice(*d), 0);
}

// Device 1002 sits between the two others with its alarms set but no login, so neither its place
// in the table nor its alarms may bring it onto the page.
TEST_F(DeviceInfoPageTest, TheTimerRotatesThroughTheLoggedInDevicesOnly) {
  skin.Config().DevInfoShowAlarm1 = 8449;
  const ClientCorePtr clientCore = MakeClientCore(skin.Config(), test::QuietCoreParts());
  const CoreViews views = ViewsOf(*clientCore);
  AddDevice(views.devices, 1001, 4, true);
  AddDevice(views.devices, 1002, 4, false, 1);
  AddDevice(views.devices, 1003, 16, true, 1);
  QWidget owner;
  owner.setAttribute(Qt::WA_DontShowOnScreen);
  CDeviceInfoDlg page(views.settings, &views.alarmPopup, skin.Config(), &owner);
  ASSERT_TRUE(page.Create());
  owner.show();
  page.show();  // shows the first device at once
  // Showing the page gives the first entry and each of the three ticks adds one, which makes the
  // four ids compared below.
  std::vector<int> shown{page.ShownDeviceId()};
  for (int k = 0; k < 3; ++k) {
    page.OnTimer(CDeviceInfoDlg::kRefreshTimer);
    shown.push_back(page.ShownDeviceId());
    if (page.ShownDeviceId() == 1003) {
      EXPECT_EQ(page.TitleText(), "dev1003(16)");
      EXPECT_EQ(page.AddressText(), "127.0.0.1");
      for (int i = 0; i < 16; ++i) {
        // With 16 channels but 4 alarm inputs, lamps 1 and 3 light and the other fourteen stay
        // dark.
        EXPECT_EQ(test::Control(page, info::kStateRow2 + i)->isEnabled(), i == 1 || i == 3) << i;
      }
      EXPECT_TRUE(test::SaveSkinArtefact(page.grab().toImage(), "shell_deviceinfo_lamps"));
    }
  }
  EXPECT_EQ(shown, (std::vector<int>{1001, 1003, 1001, 1003}));
  // A hidden page does not move on; shown again, it moves on at once.
  page.hide();
  page.OnTimer(CDeviceInfoDlg::kRefreshTimer);
  EXPECT_EQ(page.ShownDeviceId(), 1003);
  page.show();
  EXPECT_EQ(page.ShownDeviceId(), 1001);
  // A device logged out leaves the rotation.
  DeviceInfo first = views.devices.GetDevice(1001);
  // This changes a local copy; the table learns of the logout through SetDevice.
  first.loggedIn = 0;
  first.loginHandle = 0;
  ASSERT_EQ(views.devices.SetDevice(1001, first), 0);
  // The page shows 1001 here. The first tick leaves it for 1003, and the second would return to
  // 1001 if that device were still in the rotation.
  page.OnTimer(CDeviceInfoDlg::kRefreshTimer);
  page.OnTimer(CDeviceInfoDlg::kRefreshTimer);
  EXPECT_EQ(page.ShownDeviceId(), 1003);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// Sends just the double click event, without the press and release before it. sendEvent runs the
// handlers before it returns and does not take ownership, so the event can live on the stack and
// callers can check the result at once.
void DoubleClick(QWidget* target, QPoint at) {
  QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &press);
}

// A double click on the page or on a lamp opens the alarm record dialog, made once; the
// page's outline leaves out the skin's key colour.
TEST_F(DeviceInfoPageTest, DoubleClicksOpenTheAlarmRecordsAndTheKeyColourIsCutOut) {
  // The page's picture with its top-left corner in the key colour.
  QImage picture(424, 70, QImage::Format_RGB32);
  picture.fill(qRgb(30, 34, 40));
  // The square covers pixels 0 to 5 each way, so (2, 2) falls inside it and (8, 2), on the same
  // row, outside.
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) picture.setPixel(x, y, qRgb(255, 0, 255));
  }
  // The name is appended directly, so ProgramDir has to end with a separator. BMP stores the
  // colours without loss, which an exact match of the key colour needs.
  const std::string path = skin.Config().ProgramDir + "devinfo_keyed.bmp";
  ASSERT_TRUE(picture.save(QString::fromStdString(path), "BMP"));
  skin.Config().DeviceInfoPageLook.BackImage_Up = path;
  const ClientCorePtr clientCore = MakeClientCore(skin.Config(), test::QuietCoreParts());
  const CoreViews views = ViewsOf(*clientCore);
  QWidget owner;
  owner.setAttribute(Qt::WA_DontShowOnScreen);
  CDeviceInfoDlg page(views.settings, &views.alarmPopup, skin.Config(), &owner);
  ASSERT_TRUE(page.Create());
  owner.resize(600, 200);
  // Same size as the picture, so mask points can be read as picture pixels.
  page.setGeometry(0, 0, 424, 70);
  owner.show();
  page.show();
  EXPECT_FALSE(page.mask().contains(QPoint(2, 2)));
  EXPECT_TRUE(page.mask().contains(QPoint(8, 2)));
  EXPECT_TRUE(page.mask().contains(QPoint(200, 35)));
  EXPECT_EQ(page.AlarmRecordDialog(), nullptr);
  QWidget* lamp = test::Control(page, info::kStateRow2 + 3);
  ASSERT_NE(lamp, nullptr);
  // A disabled QWidget does not handle mouse events itself, yet the double click on it must still
  // open the dialog.
  EXPECT_FALSE(lamp->isEnabled()) << "a dark lamp";
  DoubleClick(lamp, lamp->rect().center());
  QWidget* records = page.AlarmRecordDialog();
  ASSERT_NE(records, nullptr);
  EXPECT_TRUE(records->isVisible());
  records->hide();
  // Halfway down the left edge, x = 2 is clear of the cut corner. The dialog was hidden just
  // before, so this click has to show the same object again.
  DoubleClick(&page, QPoint(2, page.height() / 2));
  EXPECT_EQ(page.AlarmRecordDialog(), records);
  EXPECT_TRUE(records->isVisible());
  // Visible already: left where it is.
  page.ShowAlarmRecordsIfHidden();
  EXPECT_TRUE(records->isVisible());
}

}  // namespace
}  // namespace tavix
