// The camera settings page in the whole program: "Device Config" on Demo Camera (device
// type 20) lists "IpcCC", which shows devsim's camera settings; an edit saved there reaches
// devsim's record and the reopened window shows it.
#include <QAbstractButton>
#include <QComboBox>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "View/devices/CDevConfigDlg.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/DeviceFunctionRecords.h"
#include "tests/system/DeviceConfigFixture.h"

namespace tavix {
namespace {

using test::Await;
namespace df = devproto::devfunc;

// Edits one camera setting through the configuration window and follows it into the simulator's
// record and back into a reopened window. ShownPage finds the visible page, Child fetches typed
// controls from it, and Cameras returns the stored bytes. Both lookups give null while the page is
// not there yet, so the waiting conditions can call them repeatedly.
class DeviceConfigCameraProgramTest : public test::DeviceConfigFixture {
 protected:
  static constexpr int kExposure = 1652;
  static constexpr int kColor = 1898;
  static constexpr int kSave = 237;
  // A zero-based server index: the device opened as 1003 is index 2, as 1001 is index 0.
  static constexpr size_t kCamera = 2;  // Demo Camera

  static QWidget* ShownPage(QWidget* window, const char* className) {
    QWidget* control = window->findChild<QWidget*>("ExtrapagesCtrl");
    for (QWidget* widget : window->findChildren<QWidget*>(QString::fromLatin1(className))) {
      // A match sitting directly under the extended pages control is passed over, and without that
      // control nothing matches.
      if (widget->isVisible() && control && widget->parentWidget() != control) return widget;
    }
    return nullptr;
  }
  template <class W>
  static W* Child(QWidget* page, int id) {
    // Null also results when the id belongs to a control of another class.
    return page ? dynamic_cast<W*>(ui::CDialogControls::FindControl(page, id)) : nullptr;
  }
  std::vector<uint8_t> Cameras() {
    return demo_->server(kCamera).config().Get(df::kCameraConfig, devproto::kDeviceWide).value_or(std::vector<uint8_t>{});
  }
};

TEST_F(DeviceConfigCameraProgramTest, TheCameraPageShowsTheDeviceSettingsAndSavesAnEdit) {
  CDevConfigDlg* window = OpenConfig(1003);
  ASSERT_NE(window, nullptr);
  QWidget* page = nullptr;
  ASSERT_TRUE(ShowPage(window, "IpcCC", [&] {
    // Assigned through the capture, so after the wait the outer pointer holds the page that met
    // the condition.
    page = ShownPage(window, "CCameraPage");
    auto* save = Child<QAbstractButton>(page, kSave);
    return save && save->isEnabled();
  }, "DeviceConfigNoCameraPage"));
  auto* exposure = Child<QComboBox>(page, kExposure);
  auto* color = Child<QComboBox>(page, kColor);
  ASSERT_NE(exposure, nullptr);
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(exposure->count(), 4);
  EXPECT_EQ(exposure->currentText().toStdString(), "ME_1/120");
  EXPECT_EQ(color->currentText().toStdString(), "Auto");
  Save(window, "DeviceConfigCameraPage");
  ASSERT_EQ(Cameras().size(), sizeof(df::CameraRecord));
  color->setCurrentIndex(2);
  // Qt sends activated only for a user's choice, not for setCurrentIndex, so the test emits it
  // itself.
  emit color->activated(2);
  Child<QAbstractButton>(page, kSave)->click();
  const size_t at = offsetof(df::CameraRecord, colorToBw);
  ASSERT_TRUE(Await([&] {
    // One copy serves both checks, so size and byte come from the same snapshot.
    const auto record = Cameras();
    return record.size() == sizeof(df::CameraRecord) && record[at] == 2;
  }, 15000));
  window->Close();

  window = OpenConfig(1003);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(ShowPage(window, "IpcCC", [&] {
    // Until this assignment the pointer still refers to the closed window's page.
    page = ShownPage(window, "CCameraPage");
    auto* again = Child<QComboBox>(page, kColor);
    return again && again->currentIndex() == 2;
  }, "DeviceConfigCameraPageReopened"));
  Save(window, "DeviceConfigCameraPageReopened");
  window->Close();
}

}  // namespace
}  // namespace tavix
