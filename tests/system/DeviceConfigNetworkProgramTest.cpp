// The network page in the whole program: "Device Config" on "Demo DVR 4" shows devsim's
// network settings, a TCP port saved there reaches devsim's record and comes back in the
// reopened window.
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "View/devices/CDevConfigDlg.h"
#include "controls/paramdesk/pages/CNetworkPage.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/NetworkLayouts.h"
#include "tests/system/DeviceConfigFixture.h"
#include "ui/kit/IpAddressEdit.h"

namespace tavix {
namespace {

using paramdesk::CNetworkPage;
using test::Await;
namespace net = devproto::net;

class DeviceConfigNetworkProgramTest : public test::DeviceConfigFixture {
 protected:
  // "Demo DVR 4" is the first demonstration device.
  net::NetworkConfigRecord Network() {
    net::NetworkConfigRecord r{};
    const auto bytes = demo_->server(0).config().Get(net::kNetworkConfig, devproto::kDeviceWide).value_or(std::vector<uint8_t>{});
    if (bytes.size() == sizeof r) std::memcpy(&r, bytes.data(), sizeof r);
    return r;
  }
  QLineEdit* OpenNetwork() {
    window_ = OpenConfig();
    if (!window_) return nullptr;
    QLineEdit* tcp = nullptr;
    const bool shown = ShowPage(window_, "NETWORK", [&] {
      tcp = Control<QLineEdit>(window_, CNetworkPage::kTcpPort);
      return tcp && tcp->isEnabled() && !tcp->text().isEmpty();
    }, "DeviceConfigNo_NETWORK");
    return shown ? tcp : nullptr;
  }

  CDevConfigDlg* window_ = nullptr;
};

TEST_F(DeviceConfigNetworkProgramTest, ATcpPortSavedReachesTheDeviceAndComesBack) {
  const net::NetworkConfigRecord before = Network();
  ASSERT_NE(before.ports.tcp, 0);
  QLineEdit* tcp = OpenNetwork();
  ASSERT_NE(tcp, nullptr);
  EXPECT_EQ(tcp->text().toStdString(), std::to_string(before.ports.tcp));
  auto* address = Control<ui::IpAddressEdit>(window_, CNetworkPage::kAddress);
  ASSERT_NE(address, nullptr);
  auto* name = Control<QLineEdit>(window_, CNetworkPage::kName);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text().toStdString(), std::string(before.name));
  Save(window_, "DeviceConfigNetwork");

  const uint16_t wanted = before.ports.tcp == 37800 ? 37801 : 37800;
  tcp->selectAll();
  tcp->insert(QString::number(wanted));
  QWidget* save = Control(window_, CNetworkPage::kSave);
  ASSERT_NE(save, nullptr);
  test::editinput::Click(save, Qt::LeftButton, save->rect().center());
  ASSERT_TRUE(Await([&] { return Network().ports.tcp == wanted; }, 15000));
  net::NetworkConfigRecord expected = before;
  expected.ports.tcp = wanted;
  const net::NetworkConfigRecord after = Network();
  EXPECT_EQ(std::memcmp(&expected, &after, sizeof expected), 0) << "only the TCP port changed";
  window_->Close();

  tcp = OpenNetwork();
  ASSERT_NE(tcp, nullptr);
  EXPECT_TRUE(Await([&] { return tcp->text().toStdString() == std::to_string(wanted); }, 10000));
  Save(window_, "DeviceConfigNetworkReopened");
  window_->Close();
}

}  // namespace
}  // namespace tavix
