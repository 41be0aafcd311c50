// The card capture pages in the whole program: "Device Config" on Demo DVR 4 lists "CARD
// OVERLAY" (its rule file's "ATM/POS"), on Demo NVR 16 "Sniffer" in the second form
// ("Insert_Sniffer_Ex"); an edit saved there reaches devsim's record and the reopened
// window shows it. Demo Camera, with neither switch, shows the first form.
#include <QAbstractButton>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "View/devices/CDevConfigDlg.h"
#include "sdk/devproto/CaptureRecords.h"
#include "sdk/devproto/ConfigPackets.h"
#include "tests/system/DeviceConfigFixture.h"

namespace tavix {
namespace {

using test::Await;
namespace capture = devproto::capture;

// Checks the card overlay and sniffer pages of three simulated devices, each picked by the id
// given to OpenConfig. Two tests make an edit, save it, poll the simulator's record until the new
// value is there, then reopen the window and wait for the widget to show it. The third only checks
// which sniffer form the camera gets. ShownPage and Child tolerate a page that has not appeared
// yet, and Record returns an empty vector when nothing is stored, so all three suit polling.
class DeviceConfigCapturePagesProgramTest : public test::DeviceConfigFixture {
 protected:
  static constexpr int kEncode = 358;
  static constexpr int kOverlaySave = 390;
  static constexpr int kSourcePort = 1496;
  static constexpr int kSnifferSave = 237;

  // The shown page of the class, in the configuration window's page area.
  static QWidget* ShownPage(QWidget* window, const char* className) {
    QWidget* control = window->findChild<QWidget*>("ExtrapagesCtrl");
    for (QWidget* widget : window->findChildren<QWidget*>(QString::fromLatin1(className))) {
      // Hidden instances are skipped, since a window can hold a page of this name that is not on
      // show, and so is a match whose direct parent is the extended pages control.
      if (widget->isVisible() && control && widget->parentWidget() != control) return widget;
    }
    return nullptr;
  }
  template <class W>
  static W* Child(QWidget* page, int id) {
    // Gives null for a null page, an unknown id or a control of another type.
    return page ? dynamic_cast<W*>(ui::CDialogControls::FindControl(page, id)) : nullptr;
  }
  // The device argument is the zero-based server index, so 1002 in OpenConfig goes with 1 here.
  // Records kept per channel or group need the last argument; the default reads the device-wide
  // one.
  std::vector<uint8_t> Record(size_t device, uint16_t command, int channel = devproto::kDeviceWide) {
    return demo_->server(device).config().Get(command, channel).value_or(std::vector<uint8_t>{});
  }
};

TEST_F(DeviceConfigCapturePagesProgramTest, TheCardOverlayPageOfTheDvrSavesItsOverlayMode) {
  CDevConfigDlg* window = OpenConfig(1001);
  ASSERT_NE(window, nullptr);
  QWidget* page = nullptr;
  ASSERT_TRUE(ShowPage(window, "CARD OVERLAY", [&] {
    page = ShownPage(window, "CCardOverlayPage");
    return page && Child<QAbstractButton>(page, kEncode) && Child<QAbstractButton>(page, kOverlaySave)->isEnabled();
  }, "DeviceConfigNoCardOverlay"));
  auto* encode = Child<QAbstractButton>(page, kEncode);
  // Inverting the current state guarantees that the save carries a change.
  const bool wanted = !encode->isChecked();
  encode->click();
  Child<QAbstractButton>(page, kOverlaySave)->click();
  const size_t at = offsetof(capture::CardOverlayRecord, overlayMode);
  ASSERT_TRUE(Await([&] {
    const auto record = Record(0, capture::kCardOverlayConfig);
    // Only the encode bit is compared, so other overlay flags in the same field may be on or off
    // without affecting the result. Comparing the masked value with 0 turns it into a bool that
    // can be matched with the wanted state.
    return record.size() == sizeof(capture::CardOverlayRecord) && ((record[at] & capture::kOverlayEncode) != 0) == wanted;
  }, 15000));
  Save(window, "DeviceConfigCardOverlay");
  window->Close();

  window = OpenConfig(1001);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(ShowPage(window, "CARD OVERLAY", [&] {
    page = ShownPage(window, "CCardOverlayPage");
    // Fetched anew on each poll, as the earlier button went with the closed window.
    auto* again = Child<QAbstractButton>(page, kEncode);
    return again && again->isChecked() == wanted;
  }, "DeviceConfigCardOverlayReopened"));
  window->Close();
}

TEST_F(DeviceConfigCapturePagesProgramTest, TheSnifferPageOfTheNvrSavesItsFirstGroup) {
  CDevConfigDlg* window = OpenConfig(1002);
  ASSERT_NE(window, nullptr);
  QWidget* page = nullptr;
  ASSERT_TRUE(ShowPage(window, "Sniffer", [&] {
    page = ShownPage(window, "CSnifferExPage");
    auto* port = Child<QLineEdit>(page, kSourcePort);
    // An empty port field counts as not yet filled, so the edit below starts only after the page
    // shows a value.
    return port && !port->text().isEmpty();
  }, "DeviceConfigNoSniffer"));
  auto* port = Child<QLineEdit>(page, kSourcePort);
  port->setText(QStringLiteral("6123"));
  // QLineEdit emits textEdited for typing but not for setText, so the signal is sent by hand to
  // make the change look like a user's.
  emit port->textEdited(port->text());
  Child<QAbstractButton>(page, kSnifferSave)->click();
  const size_t at = offsetof(capture::SnifferExGroupRecord, sourcePort);
  ASSERT_TRUE(Await([&] {
    // Channel 0 selects the first group, whose record is stored on its own.
    const auto record = Record(1, capture::kSnifferExConfig, 0);
    int32_t value = 0;
    // The port is a four-byte integer inside a byte vector, so it is copied out instead of read
    // through a cast pointer, which could be misaligned. With a missing or wrongly sized record
    // the value stays 0, which differs from 6123, and the poll goes on.
    if (record.size() == sizeof(capture::SnifferExGroupRecord)) std::memcpy(&value, &record[at], sizeof value);
    return value == 6123;
  }, 15000));
  Save(window, "DeviceConfigSnifferEx");
  window->Close();

  window = OpenConfig(1002);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(ShowPage(window, "Sniffer", [&] {
    page = ShownPage(window, "CSnifferExPage");
    auto* again = Child<QLineEdit>(page, kSourcePort);
    return again && again->text() == QStringLiteral("6123");
  }, "DeviceConfigSnifferExReopened"));
  window->Close();
}

// Neither switch on: the camera's "Sniffer" is the first form.
TEST_F(DeviceConfigCapturePagesProgramTest, TheCameraShowsTheFirstSnifferForm) {
  CDevConfigDlg* window = OpenConfig(1003);
  ASSERT_NE(window, nullptr);
  QWidget* page = nullptr;
  ASSERT_TRUE(ShowPage(window, "Sniffer", [&] {
    // Names are matched whole, so a page called CSnifferExPage would not satisfy this wait and the
    // test would fail.
    page = ShownPage(window, "CSnifferPage");
    auto* port = Child<QLineEdit>(page, kSourcePort);
    return port && !port->text().isEmpty();
  }, "DeviceConfigNoCameraSniffer"));
  Save(window, "DeviceConfigCameraSniffer");
  window->Close();
}

}  // namespace
}  // namespace tavix
