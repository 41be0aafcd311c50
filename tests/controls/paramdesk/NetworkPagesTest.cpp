// The network, advanced network and e-mail pages through the real manager, the host's
// command table and devsim on loopback: a Save of what was read leaves devsim's records as
// they were and writes only the page's records; each save's refusal, the port and subnet
// checks, the host's notices and the mail test.
#include <QAbstractButton>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTreeWidgetItemIterator>

#include <cstring>
#include <map>
#include <optional>

#include "controls/paramdesk/pages/CEmailPage.h"
#include "controls/paramdesk/pages/CNetAdvancedPage.h"
#include "controls/paramdesk/pages/CNetworkPage.h"
#include "controls/paramdesk/PageHelpers.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/devproto/NetworkLayouts.h"
#include "sim/devsim/HostRecordDefaults.h"
#include "tests/BuildPaths.h"
#include "tests/controls/paramdesk/DeviceControlFixture.h"
#include "tests/support/PageDriving.h"
#include "ui/kit/IpAddressEdit.h"

namespace tavix::paramdesk::test {
namespace network_pages_test {
namespace {

using namespace tavix::test::operate;

namespace net = devproto::net;

// Opens the settings pages against a simulated device, changes their fields as an operator would
// and checks what reaches the device. A test calls Start with a profile, host values and sometimes
// a change to the stored records, then Open to select the page's node and wait for its load. It
// then edits and clicks, and compares the stored records, the count of writes per command, the
// message boxes and the notices to the host. Tests that go through several devices call TearDown
// at the end of each pass. The write trace has to be cleared before the action whose writes are
// counted.
const uint16_t kHealthText = static_cast<uint16_t>(devproto::json::kCommandBase + devproto::json::IndexOf("HealthMail"));

// The base device of these tests. Level 5 makes the advanced page offer multicast and no DDNS
// entry; a test that needs the other list passes 4.
devsim::DeviceProfile Device(uint8_t interfaces, uint32_t level = 5) {
  devsim::DeviceProfile p = tavix::test::ConfigPageHost::DefaultProfile();
  p.deviceType = 5;
  p.netInterfaces = interfaces;
  p.protocolLevel = level;
  p.functionEntries[1] = 5;  // e-mail with the health mail
  return p;
}

// Adds to the control fixture the opening of a page by its node type and direct reading of the
// device's records, past the pages themselves.
class NetworkPagesTest : public HostValueControlTest {
 protected:
  // The page of the node of the type (two nodes read "ADVANCED" in English).
  template <class Page>
  Page* Open(const char*, int type) {
    // Builds the tree afresh, so the nodes match the device and host values of the current Start.
    ctrl_->UpdateTreeview(0, 0);
    QTreeWidgetItem* node = nullptr;
    // Looks for the number and ignores the name passed in; that one just makes the calls readable.
    for (QTreeWidgetItemIterator it(ctrl_->Tree()); *it; ++it)
      if (CTreeView::TypeOf(*it) == type) node = *it;
    if (!node) return nullptr;
    // Selecting the node is what creates the page and starts its load, so it has to come before
    // the lookup below.
    ctrl_->Tree()->setCurrentItem(node);
    auto* page = dynamic_cast<Page*>(ctrl_->Pages().Existing(type));
    // Null stands for any failure on the way: no such node, a page of another class, or one not
    // loaded and visible in time. Callers therefore assert the result.
    if (!page || !tavix::test::Await([&] { return page->Loads() > 0 && page->isVisible(); })) return nullptr;
    return page;
  }
  std::optional<std::vector<uint8_t>> Config(uint16_t command, int channel = devproto::kDeviceWide) {
    return device_->device().config().Get(command, channel);
  }
  net::NetworkConfigRecord Network() {
    net::NetworkConfigRecord r{};
    // A missing record becomes an empty one, so it is reported as a wrong size instead of
    // throwing. The caller then gets a zeroed record.
    const auto bytes = Config(net::kNetworkConfig).value_or(std::vector<uint8_t>{});
    EXPECT_EQ(bytes.size(), sizeof r);
    if (bytes.size() == sizeof r) std::memcpy(&r, bytes.data(), sizeof r);
    return r;
  }
  // Every record these pages read or write, and the login road's blocks of the same
  // numbers, by (command, channel).
  std::map<std::pair<uint16_t, int>, std::optional<std::vector<uint8_t>>> Records() {
    // The optional is kept in the map, so a record that appears or vanishes counts as a difference
    // just as changed bytes do.
    std::map<std::pair<uint16_t, int>, std::optional<std::vector<uint8_t>>> all;
    for (uint16_t command : {net::kNetworkConfig, net::kLongName, net::kTransferStrategy, net::kHighSpeedDownload,
                             net::kDownloadRate, net::kMailConfig, kHealthText})
      all[{command, devproto::kDeviceWide}] = Config(command);
    all[{net::kDnsConfig, devproto::kAllChannels}] = Config(net::kDnsConfig, devproto::kAllChannels);
    for (uint16_t block : {uint16_t{15}, uint16_t{28}}) all[{block, 0}] = Config(block, 0);
    return all;
  }
  std::string LastBox() {
    const auto calls = modal_.CallsOf(ui::ModalKind::MessageBox);
    // An empty text when no box was shown, so a comparison fails plainly and nothing is read from
    // an empty list.
    return calls.empty() ? std::string() : calls.back().text;
  }
};

// --- round trips ---

TEST_F(NetworkPagesTest, SavingWhatWasReadLeavesEveryRecordAsItWas) {
  struct PageRow {
    const char* node;
    int type;
    int save;
    std::map<std::string, std::string> values;
    // Command number to number of writes. The whole map is compared, so a write to some other
    // record fails the test as well.
    std::map<int, int> writes;
  };
  const int health = kHealthText;
  // The second row repeats the network page with the download rate switched on by the host; this
  // adds exactly one record, 49, to what a save writes.
  const PageRow pages[] = {
      {"NETWORK", 15, CNetworkPage::kSave, {}, {{2, 1}, {18, 1}, {19, 1}}},
      {"NETWORK", 15, CNetworkPage::kSave, {{"CfgFunction/FUNC_NETWORK_DownloadRate", "1"}}, {{2, 1}, {18, 1}, {19, 1}, {49, 1}}},
      {"Advance", 16, CNetAdvancedPage::kSave, {}, {{2, 1}}},
      {"EMAIL", 19, CEmailPage::kSave, {}, {{27, 1}, {health, 1}}},
  };
  for (uint8_t interfaces : {uint8_t{1}, uint8_t{2}}) {
    for (const PageRow& row : pages) {
      SCOPED_TRACE(std::string(row.node) + " / interfaces " + std::to_string(interfaces) + " / " +
                   (row.values.empty() ? "" : row.values.begin()->first));
      Start(Device(interfaces), row.values);
      if (HasFatalFailure()) return;
      const auto before = Records();
      // Cleared before the page is opened, so a write made by the load alone would be counted too.
      device_->device().ClearTrace();
      auto* page = Open<CParamPage>(row.node, row.type);
      ASSERT_NE(page, nullptr);
      Save(page, std::string("network-round-trip-") + std::to_string(row.type) + "-" + std::to_string(interfaces));
      Click(*page, row.save);
      EXPECT_EQ(Boxes("Operation failed!"), 0u);
      EXPECT_EQ(Records(), before);
      EXPECT_EQ(Writes(), row.writes);
      EXPECT_TRUE(ctrl_->Notices().empty());
      // Ends this pass so that the next Start begins with a new device. GoogleTest calls TearDown
      // once more after the body, so it has to bear being run twice.
      TearDown();
    }
  }
}

TEST_F(NetworkPagesTest, TheOemVendorsDnsRecordGoesBackAsReadBesideTheLoginRoadsBlock) {
  Start(Device(1), {}, [](devsim::DeviceServer& server) {
    // Zero-filled, so the eight letters copied in are followed by zeros. The record is in place
    // before the page reads the vendor.
    std::vector<uint8_t> vendor(devsim::kVendorSize, 0);
    std::memcpy(vendor.data(), "Calvisto", 8);
    server.config().Put(devsim::BlockCommand(devsim::kVendorBlock), devproto::kDeviceWide, vendor);
  });
  const auto before = Records();
  auto* page = Open<CNetworkPage>("NETWORK", 15);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->OemVendor());
  EXPECT_TRUE(Shown(*page, CNetworkPage::kDns));
  EXPECT_EQ(helpers::GetIpText(page->Item<ui::IpAddressEdit>(CNetworkPage::kDns2)), "192.168.1.2");
  device_->device().ClearTrace();
  Click(*page, CNetworkPage::kSave);
  EXPECT_EQ(Records(), before);
  // The DNS rows are shown for this vendor, so the save also writes 28; the other three are the
  // page's usual writes.
  EXPECT_EQ(Writes(), (std::map<int, int>{{2, 1}, {18, 1}, {19, 1}, {28, 1}}));
  helpers::SetIpText(page->Item<ui::IpAddressEdit>(CNetworkPage::kDns2), "192.168.1.53");
  Click(*page, CNetworkPage::kSave);
  const auto dns = Config(net::kDnsConfig, devproto::kAllChannels).value();
  // The record holds its addresses as text, and the second one starts at byte 16.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dns.data()) + 16), "192.168.1.53");
  // Two records go by number 28: the page's own is stored for all channels, the other under
  // channel 0. A write that missed the difference would change this one.
  EXPECT_EQ(Config(28, 0), before.at({28, 0})) << "the login road's block stays";
}

// The OEM vendor text is a setting: unset it is "Calvisto"; set, only a device of that
// vendor text shows the DNS rows.
TEST_F(NetworkPagesTest, TheOemVendorTextIsASetting) {
  struct Case {
    const char* vendor;
    const char* setting;  // null: unset
    bool oem;
  };
  // The last row matters: an empty setting matches nothing, not even a device whose vendor text is
  // empty as well.
  const Case cases[] = {
      {"Calvisto", nullptr, true}, {"Brivaro", nullptr, false}, {"Brivaro", "Brivaro", true},
      {"Calvisto", "Brivaro", false}, {"", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.vendor) + " / " + (c.setting ? c.setting : "unset"));
    devsim::DeviceProfile profile = Device(1);
    profile.vendor = c.vendor;
    std::map<std::string, std::string> values;
    // An unset value is left out of the map altogether, which is not the same as one set to an
    // empty text.
    if (c.setting) values["CfgFunction/OEM_Vendor"] = c.setting;
    Start(profile, values);
    auto* page = Open<CNetworkPage>("NETWORK", 15);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->OemVendor(), c.oem);
    EXPECT_EQ(Shown(*page, CNetworkPage::kDns), c.oem);
    TearDown();
  }
}

// A partly typed address is refused with the kit's address prompt before the subnet check,
// and nothing is sent; a whole one goes on to the page's own checks.
TEST_F(NetworkPagesTest, APartlyTypedAddressIsRefusedBeforeTheSubnetCheck) {
  devsim::DeviceProfile profile = Device(1);
  profile.vendor = "Calvisto";  // the DNS rows too
  Start(profile);
  auto* page = Open<CNetworkPage>("NETWORK", 15);
  ASSERT_NE(page, nullptr);
  const auto before = Records();
  for (int id : {CNetworkPage::kAddress, CNetworkPage::kGateway, CNetworkPage::kDns2}) {
    SCOPED_TRACE(id);
    // Boxes and writes of the previous field are dropped, so the checks below speak of this field
    // alone.
    modal_.ClearCalls();
    device_->device().ClearTrace();
    auto* box = page->Item<ui::IpAddressEdit>(id);
    const QString was = box->text();
    // Three of four parts. The address prompt has to come before the subnet check, which needs
    // whole addresses to compare.
    box->setText("1.2.3");
    Click(*page, CNetworkPage::kSave);
    EXPECT_EQ(LastBox(), "Please enter a valid IP address.");
    EXPECT_EQ(Boxes("IP and GatWay not in same griding!"), 0u);
    EXPECT_TRUE(Writes().empty());
    // Puts the whole address back, so that the next pass has a single incomplete field.
    box->setText(was);
  }
  EXPECT_EQ(Records(), before);
}

TEST_F(NetworkPagesTest, ALongNamedDeviceKeepsItsNameInTheLongNameRecord) {
  devsim::DeviceProfile profile = Device(1);
  // For this type the page takes the name from the long name record, hence the additional write of
  // 74 below.
  profile.deviceType = 22;
  profile.name = "Gatehouse recorder with a long name";
  Start(profile);
  const auto before = Records();
  auto* page = Open<CNetworkPage>("NETWORK", 15);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetItemText(CNetworkPage::kName), "Gatehouse recorder with a long name");
  device_->device().ClearTrace();
  Click(*page, CNetworkPage::kSave);
  EXPECT_EQ(Records(), before);
  EXPECT_EQ(Writes(), (std::map<int, int>{{2, 1}, {18, 1}, {19, 1}, {74, 1}}));
  // 62 letters and one two-byte character make 64 bytes, one more than fits. Cutting at 63 would
  // split the character, so it is dropped whole and 62 bytes remain.
  TypeOver(*page, CNetworkPage::kName, std::string(62, 'n') + "\xC3\xA9");
  EXPECT_EQ(page->GetItemText(CNetworkPage::kName), std::string(62, 'n')) << "63 bytes, the character kept whole";
  Click(*page, CNetworkPage::kSave);
  const auto longName = Config(net::kLongName).value();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(longName.data())), std::string(62, 'n'));
  // The name takes the first 64 bytes of the record; what follows isn't the page's to change and
  // has to go back as it was read.
  EXPECT_EQ(std::vector<uint8_t>(longName.begin() + 64, longName.end()),
            std::vector<uint8_t>(before.at({net::kLongName, -1})->begin() + 64, before.at({net::kLongName, -1})->end()));
  EXPECT_EQ(Config(net::kNetworkConfig), before.at({net::kNetworkConfig, -1})) << "the network record's own name stays";
}

TEST_F(NetworkPagesTest, AFailedLoadDisablesSaveAndARefreshThatWorksEnablesIt) {
  struct PageRow {
    const char* node;
    int type, save, refresh;
    uint16_t record;
    size_t size;
    // The network pages report a failed refresh, the e-mail page stays silent.
    size_t refreshBoxes;  // "Operation failed!" after a refresh that fails
  };
  const PageRow pages[] = {
      {"NETWORK", 15, CNetworkPage::kSave, CNetworkPage::kRefresh, net::kNetworkConfig, sizeof(net::NetworkConfigRecord), 1},
      {"Advance", 16, CNetAdvancedPage::kSave, CNetAdvancedPage::kRefresh, net::kNetworkConfig,
       sizeof(net::NetworkConfigRecord), 1},
      {"EMAIL", 19, CEmailPage::kSave, CEmailPage::kRefresh, net::kMailConfig, sizeof(net::MailRecord), 0},
  };
  for (const PageRow& row : pages) {
    SCOPED_TRACE(row.node);
    std::vector<uint8_t> good;
    // A record of another size: the host refuses what the device answers.
    Start(Device(1), {}, [&](devsim::DeviceServer& server) {
      // The proper record is kept aside before four bytes replace it; it goes back later to let
      // the refresh succeed.
      good = server.config().Get(row.record, devproto::kDeviceWide).value();
      server.config().Put(row.record, devproto::kDeviceWide, {1, 2, 3, 4});
    });
    if (HasFatalFailure()) return;
    auto* page = Open<CParamPage>(row.node, row.type);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->GetDlgItem(row.save)->isEnabled());
    EXPECT_TRUE(page->GetDlgItem(row.refresh)->isEnabled());
    EXPECT_EQ(Boxes("Operation failed!"), 0u) << "a load says nothing";
    device_->device().ClearTrace();
    // Clicking the disabled button must have no effect: a save now would send values that were
    // never read from the device.
    Click(*page, row.save);
    EXPECT_EQ(Writes(), (std::map<int, int>{}));
    Click(*page, row.refresh);
    EXPECT_EQ(Boxes("Operation failed!"), row.refreshBoxes);
    device_->device().config().Put(row.record, devproto::kDeviceWide, good);
    // One successful refresh is enough to enable Save again, without opening the page anew.
    Click(*page, row.refresh);
    EXPECT_TRUE(page->GetDlgItem(row.save)->isEnabled());
    TearDown();
  }
}

// --- network page ---

TEST_F(NetworkPagesTest, ShowsTheDevicesValuesAndHoldsTheServicePortsOnFocusLoss) {
  Start(Device(2));
  auto* page = Open<CNetworkPage>("NETWORK", 15);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Items(*page, CNetworkPage::kInterface), (std::vector<std::string>{"Port 01", "Port 02(Wireless)"}));
  EXPECT_TRUE(Shown(*page, CNetworkPage::kPreference));
  EXPECT_EQ(helpers::GetIpText(page->Item<ui::IpAddressEdit>(CNetworkPage::kAddress)), "192.168.1.108");
  EXPECT_EQ(page->GetItemText(CNetworkPage::kTcpPort), "37777");
  EXPECT_EQ(page->GetItemText(CNetworkPage::kName), "Simulated DVR");
  EXPECT_TRUE(Shown(*page, CNetworkPage::kStrategy));
  Save(page, "network-page");
  // The same number goes into two ports to show that their lower limits differ: TCP is raised to
  // 200, HTTP keeps 150.
  TypeOver(*page, CNetworkPage::kTcpPort, "150");
  TypeOver(*page, CNetworkPage::kHttpPort, "150");
  // The lower limit applies when the field loses focus, not while typing, since 150 may be the
  // beginning of a longer number.
  LeaveFocus(*page, CNetworkPage::kTcpPort);
  LeaveFocus(*page, CNetworkPage::kHttpPort);
  EXPECT_EQ(page->GetItemText(CNetworkPage::kTcpPort), "200");
  EXPECT_EQ(page->GetItemText(CNetworkPage::kHttpPort), "150");
  // The upper limit applies at once: 70000 turns into 65535 without the focus leaving the field.
  TypeOver(*page, CNetworkPage::kUdpPort, "70000");
  EXPECT_EQ(page->GetItemText(CNetworkPage::kUdpPort), "65535");
  Click(*page, CNetworkPage::kSave);
  // The device has to receive the corrected numbers, not the ones typed.
  EXPECT_EQ(Network().ports.tcp, 200);
  EXPECT_EQ(Network().ports.http, 150);
  EXPECT_EQ(Network().ports.udp, 65535);

  // The same fields now show the second interface, which has an address of its own.
  Choose(*page, CNetworkPage::kInterface, 1);
  EXPECT_EQ(helpers::GetIpText(page->Item<ui::IpAddressEdit>(CNetworkPage::kAddress)), "10.0.0.108");
  Save(page, "network-page-wireless");
}

TEST_F(NetworkPagesTest, RefusalsSendNothing) {
  struct Case {
    const char* what;
    // A plain function pointer, so the edits in the table can't capture anything and work on the
    // page they are given.
    void (*edit)(CNetworkPage&);
    const char* message;
  };
  // The port cases type the device's own TCP port, 37777, into another field, so the clash arises
  // without touching TCP.
  const Case cases[] = {
      {"gateway outside the subnet",
       [](CNetworkPage& p) { helpers::SetIpText(p.Item<ui::IpAddressEdit>(CNetworkPage::kGateway), "192.168.9.1"); },
       netpage::kGatewayMessage},
      {"HTTP port equal to TCP port", [](CNetworkPage& p) { TypeOver(p, CNetworkPage::kHttpPort, "37777"); }, netpage::kPortsMessage},
      {"UDP port equal to TCP port", [](CNetworkPage& p) { TypeOver(p, CNetworkPage::kUdpPort, "37777"); }, netpage::kPortsMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(Device(1));
    if (HasFatalFailure()) return;
    auto* page = Open<CNetworkPage>("NETWORK", 15);
    ASSERT_NE(page, nullptr);
    const auto before = Records();
    device_->device().ClearTrace();
    c.edit(*page);
    Click(*page, CNetworkPage::kSave);
    EXPECT_EQ(LastBox(), c.message);
    EXPECT_EQ(Writes(), (std::map<int, int>{}));
    // The trace shows that nothing was sent; this shows that nothing was changed either.
    EXPECT_EQ(Records(), before);
    TearDown();
  }
}

TEST_F(NetworkPagesTest, AGatewayOutsideTheSubnetKeepsTheInterfaceShown) {
  Start(Device(2));
  auto* page = Open<CNetworkPage>("NETWORK", 15);
  ASSERT_NE(page, nullptr);
  helpers::SetIpText(page->Item<ui::IpAddressEdit>(CNetworkPage::kGateway), "192.168.9.1");
  // Changing the interface first checks the values of the one being left, since the fields are
  // about to be reused for the other.
  Choose(*page, CNetworkPage::kInterface, 1);
  EXPECT_EQ(LastBox(), netpage::kGatewayMessage);
  EXPECT_EQ(page->ShownInterface(), 0);
  // The list has to go back as well: if it stayed on entry 1, it would name one interface while
  // the fields showed the other.
  EXPECT_EQ(page->GetCurSel(CNetworkPage::kInterface), 0);
}

TEST_F(NetworkPagesTest, OnlyAnAddressChangeOfInterfaceOneIsAnnounced) {
  Start(Device(2));
  auto* page = Open<CNetworkPage>("NETWORK", 15);
  ASSERT_NE(page, nullptr);
  // The address field now shows 10.0.0.108. Comparing that with interface 1's address would look
  // like a change, which is what this first save guards against.
  Choose(*page, CNetworkPage::kInterface, 1);
  Click(*page, CNetworkPage::kSave);
  EXPECT_TRUE(ctrl_->Notices().empty()) << "showing interface 2 changes no address";
  Choose(*page, CNetworkPage::kInterface, 0);
  helpers::SetIpText(page->Item<ui::IpAddressEdit>(CNetworkPage::kAddress), "192.168.1.77");
  Click(*page, CNetworkPage::kSave);
  // The first save added no notice, so this single one belongs to the edited address.
  ASSERT_EQ(ctrl_->Notices().size(), 1u);
  EXPECT_EQ(ctrl_->Notices()[0].first, HostNotice::AddressChanged);
  EXPECT_EQ(ctrl_->Notices()[0].second, "192.168.1.77");
  EXPECT_EQ(std::string(Network().interfaces[0].address), "192.168.1.77");
  EXPECT_EQ(Boxes(netpage::kDhcpMessage), 0u);
}

TEST_F(NetworkPagesTest, SwitchingDhcpOnAsksForANewLogin) {
  Start(Device(1));
  auto* page = Open<CNetworkPage>("NETWORK", 15);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(Shown(*page, CNetworkPage::kDhcp));
  Click(*page, CNetworkPage::kDhcp);
  // The address is locked as soon as the box is ticked, before anything is saved.
  EXPECT_FALSE(page->GetDlgItem(CNetworkPage::kAddress)->isEnabled());
  Click(*page, CNetworkPage::kSave);
  EXPECT_EQ(Boxes(netpage::kDhcpMessage), 1u);
  // The host gets the request for a new login alone, with no notice of a changed address beside
  // it.
  ASSERT_EQ(ctrl_->Notices().size(), 1u);
  EXPECT_EQ(ctrl_->Notices()[0].first, HostNotice::ReloginNeeded);
  EXPECT_EQ(Network().interfaces[0].flags, net::kInterfaceActive | net::kInterfaceDhcpOn | net::kInterfaceDhcpSupported);
}

TEST_F(NetworkPagesTest, ARefusedSaveOfAnyRecordIsReported) {
  // Refuses one of the save's records at a time, so a failure counts wherever in the sequence it
  // happens.
  for (uint16_t refused : {net::kTransferStrategy, net::kHighSpeedDownload, net::kNetworkConfig}) {
    SCOPED_TRACE(refused);
    Start(Device(1));
    if (HasFatalFailure()) return;
    auto* page = Open<CNetworkPage>("NETWORK", 15);
    ASSERT_NE(page, nullptr);
    device_->device().config().RefuseWrites(refused, true);
    TypeOver(*page, CNetworkPage::kTcpPort, "4000");
    Click(*page, CNetworkPage::kSave);
    // A save writes several records, yet the operator sees one message for the whole of it.
    EXPECT_EQ(Boxes("Operation failed!"), 1u);
    // With a write refused, the host must not be told of a change.
    EXPECT_TRUE(ctrl_->Notices().empty());
    EXPECT_EQ(page->GetItemText(CNetworkPage::kTcpPort), "4000") << "the operator's value stays";
    TearDown();
  }
}

// --- advanced network page ---

TEST_F(NetworkPagesTest, TheProtocolLevelAndBroadcastChooseTheRemoteHosts) {
  struct Case {
    uint32_t level;
    std::map<std::string, std::string> values;
    std::vector<std::string> items;
  };
  // Level 4 offers DDNS in the second place, level 5 multicast in the first. Broadcast set to "0"
  // takes multicast away and leaves PPPoE alone.
  const Case cases[] = {
      {4, {}, {"PPPoE", "DDNS Server"}},
      {5, {}, {"Multicast", "PPPoE"}},
      {5, {{"CfgFunction/FUNC_Broadcast", "0"}}, {"PPPoE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Start(Device(1, c.level), c.values);
    if (HasFatalFailure()) return;
    auto* page = Open<CNetAdvancedPage>("Advance", 16);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Items(*page, CNetAdvancedPage::kHostList), c.items);
    if (c.level == 4) {
      Choose(*page, CNetAdvancedPage::kHostList, 1);
      EXPECT_EQ(page->GetItemText(CNetAdvancedPage::kExtra), "demo-dvr.ddns.example");
      Save(page, "net-advanced-ddns");
    }
    TearDown();
  }
}

TEST_F(NetworkPagesTest, AHostPortOutsideItsRangeIsRefused) {
  Start(Device(1));
  auto* page = Open<CNetAdvancedPage>("Advance", 16);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->ShownKind(), netadv::kMulticast);
  EXPECT_EQ(page->GetItemText(CNetAdvancedPage::kPort), "36666");
  Save(page, "net-advanced-multicast");
  device_->device().ClearTrace();
  // Unlike the ports of the network page, this one isn't corrected while typing: 70000 stays in
  // the field, and the save refuses it.
  TypeOver(*page, CNetAdvancedPage::kPort, "70000");
  Click(*page, CNetAdvancedPage::kSave);
  EXPECT_EQ(LastBox(), "Please enter an integer between 1 and 65500.");
  EXPECT_EQ(Writes(), (std::map<int, int>{}));
  // The upper end of the range itself is accepted. Multicast is kept in entry 3 of the record's
  // hosts.
  TypeOver(*page, CNetAdvancedPage::kPort, "65500");
  Click(*page, CNetAdvancedPage::kSave);
  EXPECT_EQ(Network().hosts[3].port, 65500);
}

TEST_F(NetworkPagesTest, PppoeKeepsWhatWasTypedAcrossKindsAndSavesItsAccount) {
  Start(Device(1), {{"CfgFunction/FUNC_PPPOE_Enable", "1"}});
  auto* page = Open<CNetAdvancedPage>("Advance", 16);
  ASSERT_NE(page, nullptr);
  // At level 5 the list reads multicast, then PPPoE, so entry 1 is the one wanted.
  Choose(*page, CNetAdvancedPage::kHostList, 1);
  ASSERT_EQ(page->ShownKind(), netadv::kPppoe);
  EXPECT_TRUE(Shown(*page, CNetAdvancedPage::kWlan));
  EXPECT_FALSE(Shown(*page, CNetAdvancedPage::kPort));
  EXPECT_TRUE(page->Item<QLineEdit>(CNetAdvancedPage::kExtra)->isReadOnly());
  EXPECT_EQ(page->GetItemText(CNetAdvancedPage::kUser), "pppoe-user");
  TypeOver(*page, CNetAdvancedPage::kUser, "dial-in");
  Click(*page, CNetAdvancedPage::kWlan);
  Save(page, "net-advanced-pppoe");
  // Goes to the other kind and back without saving. Both use the same fields, so the page has to
  // put the typed values aside before it fills them anew.
  Choose(*page, CNetAdvancedPage::kHostList, 0);
  Choose(*page, CNetAdvancedPage::kHostList, 1);
  EXPECT_EQ(page->GetItemText(CNetAdvancedPage::kUser), "dial-in");
  EXPECT_EQ(page->IsDlgButtonChecked(CNetAdvancedPage::kWlan), 1);
  Click(*page, CNetAdvancedPage::kSave);
  // PPPoE is kept in entry 5 of the hosts; the ticked box is stored there as interfaceUsed 1.
  EXPECT_EQ(std::string(Network().hosts[5].user), "dial-in");
  EXPECT_EQ(Network().hosts[5].interfaceUsed, 1);
}

TEST_F(NetworkPagesTest, DroppingALivePppoeLinkTellsTheHost) {
  Start(Device(1), {}, [](devsim::DeviceServer& server) {
    // The record is read, changed in two places and put back, so that the rest keeps the device's
    // values.
    auto bytes = server.config().Get(net::kNetworkConfig, devproto::kDeviceWide).value();
    net::NetworkConfigRecord r{};
    std::memcpy(&r, bytes.data(), sizeof r);
    // Enabled together with an address makes the link count as live when the page loads.
    r.hosts[5].enabled = 1;
    std::strcpy(r.pppoeAddress, "10.9.8.7");
    std::memcpy(bytes.data(), &r, sizeof r);
    server.config().Put(net::kNetworkConfig, devproto::kDeviceWide, bytes);
  });
  auto* page = Open<CNetAdvancedPage>("Advance", 16);
  ASSERT_NE(page, nullptr);
  Choose(*page, CNetAdvancedPage::kHostList, 1);
  EXPECT_EQ(page->GetItemText(CNetAdvancedPage::kExtra), "10.9.8.7");
  // The device drops the link as the save switches PPPoE off: the save is not answered.
  device_->device().config().RefuseWrites(net::kNetworkConfig, true);
  // PPPoE was on, so this click switches it off. An unanswered save then means that the link has
  // gone, not that the save has failed.
  Click(*page, CNetAdvancedPage::kEnable);
  Click(*page, CNetAdvancedPage::kSave);
  EXPECT_EQ(LastBox(), netadv::kPppoeStopped);
  ASSERT_EQ(ctrl_->Notices().size(), 1u);
  EXPECT_EQ(ctrl_->Notices()[0].first, HostNotice::PppoeStopped);
  // Switches PPPoE on again while writes are still refused. Now the missing answer is an ordinary
  // failure, and the count of notices stays at one.
  Click(*page, CNetAdvancedPage::kEnable);
  Click(*page, CNetAdvancedPage::kSave);
  EXPECT_EQ(LastBox(), "Operation failed!") << "PPPoE still on: a plain failure";
  EXPECT_EQ(ctrl_->Notices().size(), 1u);
}

// --- e-mail page ---

TEST_F(NetworkPagesTest, TheMailTestReportsTheDevicesAnswer) {
  Start(Device(1));
  auto* page = Open<CEmailPage>("EMAIL", 19);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetItemText(CEmailPage::kReceiver3), "night@example.com");
  EXPECT_TRUE(page->HealthOffered());
  EXPECT_EQ(page->GetItemText(CEmailPage::kHealthInterval), "60");
  Save(page, "email-page");
  // The device answers 0 for success; 1 stands for a failure.
  for (const auto& [result, text] : std::vector<std::pair<uint32_t, std::string>>{{0, "test succeed!"}, {1, "test failed!"}}) {
    device_->device().SetMailTestResult(result);
    Click(*page, CEmailPage::kTest);
    EXPECT_EQ(LastBox(), text) << result;
    EXPECT_EQ(modal_.CallsOf(ui::ModalKind::MessageBox).back().caption, "Info");
  }
}

TEST_F(NetworkPagesTest, AnSmtpServerOverSixtyFourCharactersIsRefused) {
  Start(Device(1));
  auto* page = Open<CEmailPage>("EMAIL", 19);
  ASSERT_NE(page, nullptr);
  device_->device().ClearTrace();
  // One character over the limit is refused before anything is sent; the 64 typed afterwards are
  // accepted.
  TypeOver(*page, CEmailPage::kServer, std::string(65, 'm'));
  Click(*page, CEmailPage::kSave);
  EXPECT_EQ(LastBox(), "Please enter no more than 64 characters.");
  EXPECT_EQ(Writes(), (std::map<int, int>{}));
  TypeOver(*page, CEmailPage::kServer, std::string(64, 'm'));
  Click(*page, CEmailPage::kSave);
  const auto mail = Config(net::kMailConfig).value();
  // The server name is the first field of the record. Reading it as a terminated text shows that a
  // zero still follows the 64 characters.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(mail.data())), std::string(64, 'm'));
}

TEST_F(NetworkPagesTest, TheHealthIntervalIsHeldToItsRangeHalfASecondAfterTheLastChange) {
  Start(Device(1));
  auto* page = Open<CEmailPage>("EMAIL", 19);
  ASSERT_NE(page, nullptr);
  TypeOver(*page, CEmailPage::kHealthInterval, "20");
  // The value below the range stays for now, so that the operator can go on typing.
  EXPECT_EQ(page->GetItemText(CEmailPage::kHealthInterval), "20");
  EXPECT_TRUE(page->HealthTimerActive());
  EXPECT_EQ(page->HealthTimerInterval(), 500);
  // Runs the timer's action directly, which spares the test the half second. It raises 20 to the
  // lower limit of 30 and stops the timer.
  page->FireHealthTimer();
  EXPECT_EQ(page->GetItemText(CEmailPage::kHealthInterval), "30");
  EXPECT_FALSE(page->HealthTimerActive());
}

TEST_F(NetworkPagesTest, PasswordsAreNeverShownInClear) {
  Start(Device(1));
  auto* network = Open<CNetworkPage>("NETWORK", 15);
  ASSERT_NE(network, nullptr);
  // In this mode the field shows placeholders for the characters. The three pages are opened one
  // after another in the same control.
  EXPECT_EQ(network->Item<QLineEdit>(CNetworkPage::kHostPassword)->echoMode(), QLineEdit::Password);
  auto* advanced = Open<CNetAdvancedPage>("Advance", 16);
  ASSERT_NE(advanced, nullptr);
  EXPECT_EQ(advanced->Item<QLineEdit>(CNetAdvancedPage::kPassword)->echoMode(), QLineEdit::Password);
  auto* email = Open<CEmailPage>("EMAIL", 19);
  ASSERT_NE(email, nullptr);
  EXPECT_EQ(email->Item<QLineEdit>(CEmailPage::kPassword)->echoMode(), QLineEdit::Password);
}

}  // namespace
}  // namespace network_pages_test
}  // namespace tavix::paramdesk::test
