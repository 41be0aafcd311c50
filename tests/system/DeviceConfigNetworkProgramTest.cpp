// The network page in the whole program: "Device Config" on "Demo DVR 4" shows devsim's
// network settings, a TCP port saved there reaches devsim's record and comes back in the
// reopened window.
#include <QAbstractButton>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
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

// Edits the first device's network settings through the page and judges the result by devsim's
// stored record, the core's device list and the window itself. OpenNetwork opens the page and
// leaves the window in window_, which the tests then use to find other controls and to watch the
// window close or return. Network reads the record afresh on each call, so it can be polled after
// a save. The three tests cover a port change, a new address and DHCP, which differ in what
// happens to the window after the save.
class DeviceConfigNetworkProgramTest : public test::DeviceConfigFixture {
 protected:
  // "Demo DVR 4" is the first demonstration device.
  net::NetworkConfigRecord Network() {
    // The record stays all zeros when devsim has none or its size differs, so a port of 0 means
    // nothing was read.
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
      // An enabled field with text in it is taken as the sign that the page has its values; tcp
      // keeps the widget found by the last poll.
      return tcp && tcp->isEnabled() && !tcp->text().isEmpty();
    }, "DeviceConfigNo_NETWORK");
    return shown ? tcp : nullptr;
  }

  CDevConfigDlg* window_ = nullptr;
};

TEST_F(DeviceConfigNetworkProgramTest, ATcpPortSavedReachesTheDeviceAndComesBack) {
  const net::NetworkConfigRecord before = Network();
  // Rules out the zeroed record, which would make the later comparisons meaningless.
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

  // The new port must differ from the stored one, or the wait after Save would pass at once: 37800
  // becomes 37801, and any other port becomes 37800.
  const uint16_t wanted = before.ports.tcp == 37800 ? 37801 : 37800;
  tcp->selectAll();
  // insert replaces the selected text, so the old digits do not stay beside the new ones.
  tcp->insert(QString::number(wanted));
  QWidget* save = Control(window_, CNetworkPage::kSave);
  ASSERT_NE(save, nullptr);
  test::editinput::Click(save, Qt::LeftButton, save->rect().center());
  ASSERT_TRUE(Await([&] { return Network().ports.tcp == wanted; }, 15000));
  net::NetworkConfigRecord expected = before;
  expected.ports.tcp = wanted;
  const net::NetworkConfigRecord after = Network();
  // Comparing the whole record also catches a save that disturbs some other setting while writing
  // the port.
  EXPECT_EQ(std::memcmp(&expected, &after, sizeof expected), 0) << "only the TCP port changed";
  window_->Close();

  tcp = OpenNetwork();
  ASSERT_NE(tcp, nullptr);
  EXPECT_TRUE(Await([&] { return tcp->text().toStdString() == std::to_string(wanted); }, 10000));
  Save(window_, "DeviceConfigNetworkReopened");
  window_->Close();
}

// A saved new address: the window closes, the device list takes the address (the file
// too), devsim answers there, and the window opens again on the device at that address.
TEST_F(DeviceConfigNetworkProgramTest, ANewAddressMovesTheDeviceAndTheWindowOpensThere) {
  ASSERT_NE(OpenNetwork(), nullptr);
  auto* address = Control<ui::IpAddressEdit>(window_, CNetworkPage::kAddress);
  ASSERT_NE(address, nullptr);
  address->setText("127.0.0.7");
  auto* gateway = Control<ui::IpAddressEdit>(window_, CNetworkPage::kGateway);
  ASSERT_NE(gateway, nullptr);
  gateway->setText("127.0.0.1");  // in the new address's subnet
  QWidget* save = Control(window_, CNetworkPage::kSave);
  ASSERT_NE(save, nullptr);
  test::editinput::Click(save, Qt::LeftButton, save->rect().center());
  const bool saved = Await([&] { return std::string(Network().interfaces[0].address) == "127.0.0.7"; }, 15000);
  // When the save did not arrive, each message box the program raised is reported as a failure,
  // which shows why the page may have refused the values.
  for (const ui::ModalCall& call : skin_.script.Calls()) {
    if (!saved) ADD_FAILURE() << "modal: " << call.text << " / " << call.caption;
  }
  ASSERT_TRUE(saved) << std::string(Network().interfaces[0].address) << " / " << Network().interfaces[0].mask << " / "
                     << Network().interfaces[0].gateway;
  ASSERT_TRUE(Await([&] { return GetText(Core().GetDevice(1001).ip) == "127.0.0.7"; }, 20000));
  EXPECT_EQ(demo_->server(0).movedAddress(), "127.0.0.7");
  // The file is read once, without polling, so it must already be written when the core's list
  // shows the new address.
  std::ifstream file(Config().ProgramDir + "device.xml");
  const std::string list((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(list.find("ip=\"127.0.0.7\""), std::string::npos) << "the device file keeps the new address";
  // The test does not call OpenConfig here: the program itself has to bring the same window back,
  // on device 1001 and with the login done again.
  ASSERT_TRUE(Await([&] {
    return window_->isVisible() && window_->DeviceShown() == 1001 && Core().GetDevice(1001).loggedIn == 1;
  }, 40000)) << "the window opens again on the device at its new address";
  Save(window_, "DeviceConfigNetworkMoved");
  window_->Close();
}

// DHCP switched on: the window closes after the message and nothing logs in again by itself.
TEST_F(DeviceConfigNetworkProgramTest, DhcpSwitchedOnClosesTheWindow) {
  ASSERT_NE(OpenNetwork(), nullptr);
  auto* dhcp = Control<QAbstractButton>(window_, CNetworkPage::kDhcp);
  ASSERT_NE(dhcp, nullptr);
  ASSERT_TRUE(dhcp->isEnabled());
  // The click toggles the box, so it has to start unchecked for the click to switch DHCP on.
  ASSERT_FALSE(dhcp->isChecked());
  test::editinput::Click(dhcp, Qt::LeftButton, dhcp->rect().center());
  ASSERT_TRUE(dhcp->isChecked());
  QWidget* save = Control(window_, CNetworkPage::kSave);
  ASSERT_NE(save, nullptr);
  test::editinput::Click(save, Qt::LeftButton, save->rect().center());
  // Only the DHCP bit is tested, so other interface flags may have any value.
  ASSERT_TRUE(Await([&] { return (Network().interfaces[0].flags & net::kInterfaceDhcpOn) != 0; }, 15000));
  ASSERT_TRUE(Await([&] { return !window_->isVisible(); }, 15000)) << "the window closes";
  EXPECT_EQ(window_->DeviceShown(), 0);
  EXPECT_EQ(GetText(Core().GetDevice(1001).ip), "127.0.0.1") << "the device list keeps its address";
  EXPECT_EQ(demo_->server(0).movedAddress(), "");
}

}  // namespace
}  // namespace tavix
