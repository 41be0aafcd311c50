// The GPS page in the whole program: "Device Config" on the second demonstration device
// lists "GPS" (its rule file switches it on); shown, the page subscribes devsim's reports
// and follows the position devsim reports. The camera's rule file lists the Wi-Fi hotspot
// page, which shows the device's saved hotspots.
#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "View/devices/CDevConfigDlg.h"
#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/HostRecords.h"
#include "tests/system/DeviceConfigFixture.h"

namespace tavix {
namespace {

using test::Await;

class DeviceConfigWirelessPagesProgramTest : public test::DeviceConfigFixture {
 protected:
  static constexpr int kLatitude = 363;
  static constexpr int kSpeed = 366;
  static constexpr int kHotspotList = 5174;
};

TEST_F(DeviceConfigWirelessPagesProgramTest, TheGpsPageFollowsTheReportedPosition) {
  // 45°15′N 10°0′E at 20,000 units.
  std::vector<uint8_t> status(devproto::host::kGpsStatusSize, 0);
  const double longitude = 190000000.0, latitude = 135250000.0, speed = 20000.0;
  std::memcpy(&status[80], &longitude, 8);
  std::memcpy(&status[88], &latitude, 8);
  std::memcpy(&status[112], &speed, 8);
  ASSERT_TRUE(demo_->server(1).SetGpsStatus(status));
  CDevConfigDlg* window = OpenConfig(1002);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(ShowPage(window, "GPS", [&] {
    auto* speedText = Control<QLineEdit>(window, kSpeed);
    auto* latitudeText = Control<QLineEdit>(window, kLatitude);
    return speedText && latitudeText && speedText->text() == QStringLiteral("31.64") &&
           latitudeText->text() == QString::fromUtf8("45\xC2\xB0" "15\xE2\x80\xB2" "0\xE2\x80\xB3");
  }, "DeviceConfigNoGps"));
  const auto subscription =
      demo_->server(1).config().Get(devproto::host::kGpsSubscription, devproto::kDeviceWide).value_or(std::vector<uint8_t>{});
  ASSERT_EQ(subscription.size(), 12u);
  EXPECT_EQ(devproto::ReadU32(subscription.data()), 1u);
  Save(window, "DeviceConfigGps");
  window->Close();
}

TEST_F(DeviceConfigWirelessPagesProgramTest, TheCameraListsItsSavedHotspots) {
  CDevConfigDlg* window = OpenConfig(1003);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(ShowPage(window, "Vehicle Wi-Fi", [&] {
    auto* list = Control<QTreeWidget>(window, kHotspotList);
    return list && list->topLevelItemCount() == 3;
  }, "DeviceConfigNoHotspots"));
  Save(window, "DeviceConfigHotspots");
  window->Close();
}

}  // namespace
}  // namespace tavix
