// The device information page over a real core logged in to a simulated device: the
// device's alarm notifications light the lamps of the kinds the operator chose.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/CDeviceInfoDlg.h"
#include "core/CClientCore.h"
#include "sdk/devproto/NotifyPackets.h"
#include "sim/devsim/DeviceServer.h"
#include "tests/support/Await.h"
#include "tests/support/QuietCoreParts.h"
#include "tests/support/ShellTestSupport.h"
#include "ui/ControlIds.h"

namespace tavix {
namespace {

namespace info = ids::deviceinfo;
namespace kind = devproto::kind;

class DeviceInfoDevsimTest : public test::ShellFixture {
 protected:
  // The order matters: the server must be running before its port can be written to the device
  // file, and the file and settings must be in place before the core is built and logs in.
  void SetUp() override {
    devsim::DeviceProfile profile;
    profile.deviceType = 31;
    profile.channels = 4;
    profile.alarmInputs = 4;
    profile.user = "admin";
    profile.password = "12345";
    server_ = std::make_unique<devsim::DeviceServer>(devsim::DeviceServer::Settings{}, profile);
    ASSERT_TRUE(server_->Start());
    ASSERT_TRUE(test::WriteFile(skin.Config().DeviceFile,
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Organization MaxDeviceId=\"1001\">\n"
                                "<Device id=\"1001\" title=\"Gate\" ip=\"127.0.0.1\" port=\"" +
                                    std::to_string(server_->port()) +
                                    "\" user=\"admin\" password=\"12345\" logintype=\"0\"/>\n</Organization>\n"));
    skin.Config().DevInfoShowAlarm1 = 8449;  // external alarms in row 2
    skin.Config().DevInfoShowAlarm2 = 8450;  // motion in row 3
    // Only the proxy and vorn interfaces are replaced by quiet ones; the device connection itself
    // is real.
    CoreParts parts;
    parts.proxy = &test::QuietProxyApi();
    parts.vorn = &test::QuietVornApi();
    core_ = std::make_unique<CClientCore>(skin.Config(), std::move(parts));
    ASSERT_EQ(core_->LoginDevice(1001), 0);
    // Login can return before the alarm subscriptions reach the device. A notification sent
    // earlier would find no subscriber, so both kinds are awaited.
    ASSERT_TRUE(server_->WaitForSubscribers(kind::kExternalAlarm, 1, 20000));
    ASSERT_TRUE(server_->WaitForSubscribers(kind::kMotion, 1, 20000));
  }
  // The page was built on the core, so it goes first, and the server stops last. This also runs
  // when SetUp fails early, hence the check for a server.
  void TearDown() override {
    page_.reset();
    core_.reset();
    if (server_) server_->Stop();
  }

  // Reads 16 lamps with consecutive control ids starting at first; an enabled control counts as
  // lit. States {1, 0, 1, 0} give true at positions 0 and 2 and false elsewhere.
  std::array<bool, 16> Row(int first) {
    std::array<bool, 16> lit{};
    for (int i = 0; i < 16; ++i) lit[static_cast<size_t>(i)] = test::Control(*page_, first + i)->isEnabled();
    return lit;
  }

  std::unique_ptr<devsim::DeviceServer> server_;
  std::unique_ptr<CClientCore> core_;
  QWidget owner_;
  std::unique_ptr<CDeviceInfoDlg> page_;
};

TEST_F(DeviceInfoDevsimTest, TheDevicesAlarmNotificationsLightTheChosenRows) {
  owner_.setAttribute(Qt::WA_DontShowOnScreen);
  page_ = std::make_unique<CDeviceInfoDlg>(*core_, skin.Config(), &owner_);
  ASSERT_TRUE(page_->Create());
  owner_.show();
  page_->show();
  EXPECT_EQ(page_->ShownDeviceId(), 1001);
  EXPECT_EQ(page_->TitleText(), "Gate(4)");
  EXPECT_EQ(Row(info::kStateRow2), (std::array<bool, 16>{}));

  // The rows build on each other: the last one clears the external alarms lit by the first, while
  // the motion row must keep its lamps. Entries left out of lit are false.
  struct Case {
    uint8_t kind;
    std::vector<uint8_t> states;
    int row;
    std::array<bool, 16> lit;
  } cases[] = {
      {kind::kExternalAlarm, {1, 0, 1, 0}, info::kStateRow2, {true, false, true}},
      {kind::kMotion, {0, 1, 0, 1}, info::kStateRow3, {false, true, false, true}},
      {kind::kExternalAlarm, {0, 0, 0, 0}, info::kStateRow2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    ASSERT_EQ(server_->SendNotification(c.kind, c.states), 1u);
    // The notification arrives asynchronously, so the row is polled. Calling the refresh handler
    // directly on each try avoids waiting for the page's own timer.
    EXPECT_TRUE(test::Await([&] {
      page_->OnTimer(CDeviceInfoDlg::kRefreshTimer);
      return Row(c.row) == c.lit;
    }));
  }
  // The other row keeps the motion states.
  EXPECT_EQ(Row(info::kStateRow3), (std::array<bool, 16>{false, true, false, true}));
  EXPECT_TRUE(test::SaveSkinArtefact(page_->grab().toImage(), "shell_deviceinfo_devsim"));
}

}  // namespace
}  // namespace tavix
