// The encode page in the whole program: "Device Config" on a demonstration device, the
// ENCODE node, a main bit rate chosen and saved reaches the device's encode record, and the
// reopened window shows it.
#include <QComboBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <vector>

#include "View/devices/CDevConfigDlg.h"
#include "sdk/devproto/ConfigPackets.h"
#include "tests/system/DeviceConfigFixture.h"

namespace tavix {
namespace {

using test::Await;

class DeviceConfigEncodeProgramTest : public test::DeviceConfigFixture {
 protected:
  static constexpr int kChannel = 501;
  static constexpr int kMainBitRate = 1572;
  static constexpr int kSave = 270;
  static constexpr size_t kEntry = 340;

  // Opens the window from the device tree and shows the encode page with its bit rates.
  QWidget* OpenEncode() {
    CDevConfigDlg* window = OpenConfig();
    if (!window) return nullptr;
    const bool shown = ShowPage(window, "ENCODE", [&] {
      auto* rates = Control<QComboBox>(window, kMainBitRate);
      return rates && rates->count() > 0;
    }, "DeviceConfigNoEncode");
    return shown ? window : nullptr;
  }
  int StoredMainBitRate(int channel) {
    const auto record = demo_->server(0).config().Get(3, devsim::DeviceServer::RecordChannel(3, devproto::kAllChannels));
    const size_t at = kEntry * static_cast<size_t>(channel) + 36 + 6;
    if (!record || record->size() < at + 2) return -1;
    return (*record)[at] | (*record)[at + 1] << 8;
  }
};

TEST_F(DeviceConfigEncodeProgramTest, AMainBitRateSavedOnTheEncodePageReachesTheDeviceAndComesBack) {
  QWidget* window = OpenEncode();
  ASSERT_NE(window, nullptr);
  auto* rates = Control<QComboBox>(window, kMainBitRate);
  ASSERT_NE(rates, nullptr);
  const int wanted = StoredMainBitRate(0) == 1024 ? 1280 : 1024;
  const int item = rates->findData(wanted);
  ASSERT_GE(item, 0);
  rates->setCurrentIndex(item);
  emit rates->activated(item);
  QWidget* save = Control(window, kSave);
  ASSERT_NE(save, nullptr);
  test::editinput::Click(save, Qt::LeftButton, save->rect().center());
  ASSERT_TRUE(Await([&] { return StoredMainBitRate(0) == wanted; }, 15000)) << StoredMainBitRate(0);
  Save(window, "DeviceConfigEncode");
  static_cast<CDevConfigDlg*>(window)->Close();

  window = OpenEncode();
  ASSERT_NE(window, nullptr);
  rates = Control<QComboBox>(window, kMainBitRate);
  ASSERT_NE(rates, nullptr);
  EXPECT_TRUE(Await([&] { return rates->currentData().toInt() == wanted; }, 10000)) << rates->currentText().toStdString();
  static_cast<CDevConfigDlg*>(window)->Close();
}

}  // namespace
}  // namespace tavix
