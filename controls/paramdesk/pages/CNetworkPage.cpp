/*
 * Shows and edits the device's basic network settings, which are spread over a main record and
 * smaller ones for strategy, high speed, rate, DNS and long name. Load reads the configuration
 * switches first, because they decide which records RunReads asks for, and FillPage then puts the
 * results in the controls. One set of boxes serves all interfaces: shown_ names the one displayed,
 * and StoreInterface must write it back before another is shown. OnSave collects the controls into
 * the records, saves and re-reads them in one batch, then tells the host if the connection has to
 * change. limiting_ marks text the page writes itself, which the edit handlers must ignore.
 */
#include "controls/paramdesk/pages/CNetworkPage.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/model/OemVendor.h"
#include "platform/MessageBox.h"
#include "ui/base/TextConvert.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/IpAddressEdit.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

namespace {

// Several controls share a place: the strategy row and the download rate row both lie at the same
// height. They start hidden, and ReadSettings and FillPage decide which of them appears, so a new
// control here needs its visibility settled there too.
ui::DialogTemplate NetworkTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "NETWORK";
  t.cx = 330;
  t.cy = 250;
  ui::FormBuilder f([&](const std::string& s) { return c.T(s); });
  constexpr uint32_t H = S::Hidden;
  t.controls = {
      f.Label(CNetworkPage::kInterfaceLabel, "EtherNet", {10, 10, 70}),
      f.List(CNetworkPage::kInterface, {84, 10, 100}),
      f.Check(CNetworkPage::kDhcp, "DHCP", {194, 11, 50}),
      f.Check(CNetworkPage::kPreference, "Preference", {250, 11, 70}, H),
      f.Check(CNetworkPage::kEthernet, "EtherNet", {250, 26, 60}, H),
      f.Label(CNetworkPage::kAddressLabel, "IP Address", {10, 28, 70}),
      f.Ip(CNetworkPage::kAddress, {84, 28, 100}),
      f.Label(CNetworkPage::kMaskLabel, "Subnet Mask", {10, 46, 70}),
      f.Ip(CNetworkPage::kMask, {84, 46, 100}),
      f.Label(CNetworkPage::kGatewayLabel, "Gateway", {10, 64, 70}),
      f.Ip(CNetworkPage::kGateway, {84, 64, 100}),
      f.Label(CNetworkPage::kMacLabel, "Mac Address", {10, 82, 70}),
      f.Edit(CNetworkPage::kMac, {84, 82, 100}, S::ReadOnly),
      f.Label(CNetworkPage::kLinkLabel, "Interface", {10, 100, 70}),
      f.List(CNetworkPage::kLinkMode, {84, 100, 100}),
      f.Label(CNetworkPage::kNameLabel, "DeviceName", {10, 118, 70}),
      f.Edit(CNetworkPage::kName, {84, 118, 100}),
      f.Label(CNetworkPage::kDnsLabel, "DNS", {10, 136, 70}, H),
      f.Ip(CNetworkPage::kDns, {84, 136, 100}, H),
      f.Label(CNetworkPage::kDns2Label, "Second DNS", {10, 154, 70}, H),
      f.Ip(CNetworkPage::kDns2, {84, 154, 100}, H),
      f.Label(CNetworkPage::kMaxTcpLabel, "Max TCP", {200, 28, 60}),
      f.Edit(CNetworkPage::kMaxTcp, {264, 28, 40}, S::Number),
      f.Label(CNetworkPage::kTcpLabel, "TCP Port", {200, 46, 60}),
      f.Edit(CNetworkPage::kTcpPort, {264, 46, 40}, S::Number),
      f.Label(CNetworkPage::kUdpLabel, "UDP Port", {200, 64, 60}),
      f.Edit(CNetworkPage::kUdpPort, {264, 64, 40}, S::Number),
      f.Label(CNetworkPage::kHttpLabel, "HTTP Port", {200, 82, 60}),
      f.Edit(CNetworkPage::kHttpPort, {264, 82, 40}, S::Number),
      f.Label(CNetworkPage::kHttpsLabel, "HTTPS Port", {200, 100, 60}, H),
      f.Edit(CNetworkPage::kHttpsPort, {264, 100, 40}, S::Number | H | S::Disabled),
      f.Label(CNetworkPage::kSslLabel, "SSL Port", {200, 118, 60}, H),
      f.Edit(CNetworkPage::kSslPort, {264, 118, 40}, S::Number | H | S::Disabled),
      f.Check(CNetworkPage::kStrategy, "Strategy", {10, 174, 70}, H),
      f.List(CNetworkPage::kStrategyMode, {84, 173, 100}, H),
      f.Check(CNetworkPage::kHighSpeed, "Highspeed Downloading", {10, 192, 150}, H),
      f.Label(CNetworkPage::kRateLabel, "DownloadBit", {10, 174, 70}, H),
      f.List(CNetworkPage::kRate, {84, 173, 100, 100}, H),
      // The advanced page's controls, hidden on this page.
      f.Label(CNetworkPage::kHostListLabel, "RemoteHost", {10, 10, 70}, H),
      f.List(CNetworkPage::kHostList, {84, 10, 100}, H),
      f.Check(CNetworkPage::kHostEnable, "Enable", {194, 11, 50}, H),
      f.Ip(CNetworkPage::kHostAddress, {84, 28, 100}, H),
      f.Edit(CNetworkPage::kHostPort, {84, 46, 40}, S::Number | H),
      f.Edit(CNetworkPage::kHostUser, {84, 64, 100}, H),
      f.Edit(CNetworkPage::kHostPassword, {84, 82, 100}, S::Password | H),
      f.Label(CNetworkPage::kHostExtraLabel, "11", {10, 100, 70}, H | S::NoTranslate),
      f.Edit(CNetworkPage::kHostExtra, {84, 100, 100}, H),
      f.Control(K::RadioButton, CNetworkPage::kAdapter, c.T("Network Adapter"), {10, 118, 80, 11}, H | S::GroupStart),
      f.Control(K::RadioButton, CNetworkPage::kWlan, c.T("WLAN"), {94, 118, 60, 11}, H),
      f.Control(K::PushButton, CNetworkPage::kFtpSet, c.T("Ftp Set"), {194, 46, 50, 14}, H),
      f.Label(CNetworkPage::kBitLabel, "Bit Size", {10, 210, 70}, H),
      f.List(CNetworkPage::kBitList, {84, 209, 60}, H),
      f.Edit(CNetworkPage::kBitSize, {150, 209, 40}, S::Number | H),
      f.Label(CNetworkPage::kKbpsLabel, "Kbps", {194, 210, 30}, H),
      f.Control(K::PushButton, CNetworkPage::kDefault, c.T("Default"), {162, 230, 50, 14}, H),
      f.Control(K::PushButton, CNetworkPage::kSave, c.T("Save"), {218, 230, 50, 14}),
      f.Control(K::PushButton, CNetworkPage::kRefresh, c.T("Refresh"), {274, 230, 50, 14}),
  };
  return t;
}

// These three boxes are enabled and disabled together, since DHCP or PPPoE supplies all of them at
// once.
constexpr int kAddressIds[] = {CNetworkPage::kAddress, CNetworkPage::kMask, CNetworkPage::kGateway};

// The shown interface's fields; its addresses go through the address boxes' text.
const ui::FieldBindings<netpage::InterfaceView>& NetInterfaceFields() {
  using V = netpage::InterfaceView;
  // One shared table is enough here, as it holds member pointers and no page. The table of
  // NetworkFields cannot be shared like this, because it depends on the page's device type and
  // records.
  static const ui::FieldBindings<V> fields = ui::FieldBindings<V>()
                                                 .Check(CNetworkPage::kDhcp, &V::dhcp)
                                                 .Check(CNetworkPage::kEthernet, &V::ethernet)
                                                 .Check(CNetworkPage::kPreference, &V::preferred)
                                                 .Text(CNetworkPage::kMac, &V::mac);
  return fields;
}

}  // namespace

// The name (cut to the device's width, copied to the long name where it has one), the ports
// (a value that is no port keeps the stored one) and the two switches of their own records.
ui::FieldBindings<netpage::net::NetPageRecord> CNetworkPage::NetworkFields() {
  using R = netpage::net::NetPageRecord;
  using B = ui::FieldBindings<R>;
  // Taken when the table is built, so NetworkFields has to be called anew after ReadSettings sets
  // the device type. The table also refers to this page's records and must not outlive the page.
  const size_t nameBytes = netpage::NameBytes(deviceType_);
  using Ports = netpage::net::NetPorts;
  // The ports through a copy: the record is packed.
  auto port = [](uint16_t Ports::*member) {
    return B::Access<uint64_t>{[member](const R& r) {
                                 const Ports p = r.ports;
                                 return uint64_t{p.*member};
                               },
                               [member](R& r, const uint64_t& v) {
                                 Ports p = r.ports;
                                 // The cast loses nothing, because the fields below accept 0 to
                                 // 65535: an entry of 70000 keeps the stored port and does not
                                 // wrap to 4464.
                                 p.*member = static_cast<uint16_t>(v);
                                 r.ports = p;
                               }};
  };
  // A switch of a record of its own, stored as 1 or 0.
  auto check = [](auto& record) {
    // The record argument is ignored: the switch lives in a separate record of the page, captured
    // by reference, but is bound here so that one Show and one Read cover it too.
    return B::Access<int64_t>{[&record](const R&) { return int64_t{record.enable}; },
                              [&record](R&, const int64_t& v) { record.enable = v != 0 ? 1 : 0; }};
  };
  B fields;
  fields
      .Text(kName,
            B::Access<std::string>{
                [nameBytes](const R& r) { return Utf8TruncateBytes(netpage::FieldText(r.name), nameBytes); },
                [this, nameBytes](R& r, const std::string& name) {
                  // The limit counts bytes, and both names get the same cut, so the long name
                  // never holds more than the main record's name.
                  netpage::PutText(r.name, name, nameBytes);
                  if (netpage::LongNamed(deviceType_)) netpage::PutText(longName_.name, name, nameBytes);
                }},
            nameBytes)
      .UInt(kMaxTcp, port(&Ports::maxTcp), 0, 65535).Keep()
      .UInt(kTcpPort, port(&Ports::tcp), 0, 65535).Keep()
      .UInt(kUdpPort, port(&Ports::udp), 0, 65535).Keep()
      .UInt(kHttpPort, port(&Ports::http), 0, 65535).Keep()
      .UInt(kHttpsPort, port(&Ports::https), 0, 65535).Keep()
      .UInt(kSslPort, port(&Ports::ssl), 0, 65535).Keep()
      .Check(kStrategy, check(strategy_))
      .Check(kHighSpeed, check(highSpeed_));
  return fields;
}

CNetworkPage::CNetworkPage(QWidget* parent, PageContext context)
    : CParamPage(NetworkTemplate(context), kDialogId, parent, std::move(context)) {
  // Choosing an interface is moving about, not editing, so it leaves the changed mark alone.
  IgnoreChanges(kInterface);
  LimitText(kMac, 39);
  LimitText(kMaxTcp, 2);
  for (int id : {kTcpPort, kUdpPort, kHttpPort, kHttpsPort, kSslPort}) LimitText(id, 5);
  const PageContext& c = Context();
  // These texts do not depend on the device's data, so they are added once; FillPage clears the
  // interface and link lists but not these. The item's position is the stored mode.
  for (const char* text : netpage::kStrategyTexts)
    Item<QComboBox>(kStrategyMode)->addItem(QString::fromStdString(c.T(text)));
  for (const char* text : netpage::kRateTexts) Item<QComboBox>(kRate)->addItem(QString::fromStdString(c.T(text)));
  // Focus events go to the edit itself, not to the page, so the page has to watch these two to see
  // the user leave them.
  for (int id : {kTcpPort, kUdpPort})
    if (QWidget* w = GetDlgItem(id)) w->installEventFilter(this);
  FillPage(false);
}

CNetworkPage::~CNetworkPage() {
  // The edits are torn down later than this part of the page, so the filters come off now and a
  // late focus event cannot reach a half-destroyed page.
  for (int id : {kTcpPort, kUdpPort})
    if (QWidget* w = GetDlgItem(id)) w->removeEventFilter(this);
}

void CNetworkPage::ReadSettings() {
  CCfgManager* m = Context().manager;
  // Runs once per page. Without a manager the flag stays down and a later Load tries again.
  if (settingsRead_ || !m) return;
  settingsRead_ = true;
  deviceType_ = m->GetDeviceType();
  // The name's width is known from here on. This limit counts characters, while the device counts
  // bytes, so LimitName makes the finer cut.
  LimitText(kName, static_cast<int>(netpage::NameBytes(deviceType_)));
  const std::string section = "CfgFunction";
  rateMode_ = m->GetSwitchDefaultOff(section, "FUNC_NETWORK_DownloadRate") != 0;
  const bool hideUdp = m->GetSwitchDefaultOff(section, "FUNC_NETWORK_HideUDP") != 0;
  const bool udpShown = m->GetSwitchDefaultOn(section, "FUNC_UDP_SHOW") != 0;
  const bool linkShown = m->GetSwitchDefaultOff(section, "FUNC_Netinterface") != 0;
  dhcpWithPppoe_ = m->GetSwitchDefaultOn(section, "FUNC_NET_DHCP_SYN_PPPOE") != 0;
  dhcpSwitch_ = m->GetSwitchDefaultOn(section, "Dhcp") != 0;
  const bool hideName = m->GetSwitchDefaultOff(section, "FUNC_DVR_Base_2_608") != 0;
  maxTcp_ = m->GetConfigIntOrZero(section, "FUNC_MAXTCP_NUM");
  // A missing, zero or negative setting becomes 10. The typing limit casts this value to unsigned,
  // where a negative one would turn into a huge bound.
  if (maxTcp_ <= 0) maxTcp_ = 10;
  special_ = m->GetSwitchDefaultOff(section, "FUNC_Dalmor_Special_Network") != 0;
  oem_ = IsOemVendor(m->GetVendorName(), m->GetConfigValue(kOemVendorSection, kOemVendorKey));

  // The download rate takes the strategy's row, so the strategy controls leave before it appears.
  if (rateMode_) {
    for (int id : {kStrategyMode, kStrategy, kHighSpeed}) ShowItem(id, false);
    ShowItem(kRateLabel, true);
    ShowItem(kRate, true);
    SetCurSel(kRate, 0);
  }
  if (hideUdp) {
    GetDlgItem(kMaxTcpLabel)->setGeometry(GetDlgItem(kUdpLabel)->geometry());
    GetDlgItem(kMaxTcp)->setGeometry(GetDlgItem(kUdpPort)->geometry());
    ShowItem(kUdpLabel, false);
    ShowItem(kUdpPort, false);
  }
  ShowItem(kUdpLabel, udpShown);
  ShowItem(kUdpPort, udpShown);
  ShowItem(kLinkLabel, linkShown);
  ShowItem(kLinkMode, linkShown);
  // The DNS rows belong to the one vendor variant whose DNS record RunReads also asks for.
  for (int id : {kDnsLabel, kDns, kDns2Label, kDns2}) ShowItem(id, oem_);
  if (hideName) {
    ShowItem(kNameLabel, false);
    ShowItem(kName, false);
  }
}

void CNetworkPage::Load() {
  ReadSettings();
  RunReads(CParamTaskDlg::kGet);
  if (loaded_) {
    // What the device had at load: OnSave compares with these to tell whether PPPoE was switched
    // or DHCP newly turned on.
    loadedFlags_ = record_.interfaces[0].flags;
    loadedPppoe_ = record_.hosts[5].enabled;
  }
  FillPage(loaded_);
  SetChanged(false);
  ShowLoaded();
}

void CNetworkPage::RunReads(int kind) {
  const PageContext& c = Context();
  // Each slot stays 0 unless its read succeeds. The batch keeps pointers to these locals, so it
  // has to run before this method returns, and if it cannot run everything counts as not read.
  int32_t strategy = 0, high = 0, longName = 0, main = 0, dns = 0, rate = 0;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    const bool get = kind == CParamTaskDlg::kGet;
    // The long name is requested just for devices that have one; longNameRead_ later keeps OnSave
    // from writing a long name that was never read.
    if (netpage::LongNamed(deviceType_))
      batch.AddTask(kind, netpage::kLongNameCommand, &longName, BytesOf(longName_), -1);
    batch.AddTask(kind, netpage::kStrategyCommand, &strategy, BytesOf(strategy_), -1);
    batch.AddTask(kind, netpage::kHighSpeedCommand, &high, BytesOf(highSpeed_), -1);
    batch.AddTask(kind, netpage::kNetworkCommand, &main, Bytes(), -1);
    // A load reads the DNS record before the rate, a refresh after it.
    if (oem_ && get) batch.AddTask(kind, netpage::kDnsCommand, &dns, BytesOf(dns_), -1);
    if (rateMode_) {
      // A refresh drops the old rate first, so that a read which brings nothing does not leave it
      // looking fresh.
      if (!get) rate_.rate = 0;
      batch.AddTask(kind, netpage::kRateCommand, &rate, BytesOf(rate_), 0);
    }
    if (oem_ && !get) batch.AddTask(kind, netpage::kDnsCommand, &dns, BytesOf(dns_), -1);
    c.runTasks(batch);
    // A load settles whether the device knows these two records. A refresh keeps that answer, so
    // one failed re-read does not make the controls vanish.
    if (get) {
      strategySupported_ = strategy != 0;
      highSpeedSupported_ = high != 0;
    }
  }
  // The main record alone decides whether the page counts as loaded; the smaller ones can fail
  // without closing the page.
  loaded_ = main != 0;
  longNameRead_ = longName != 0;
  dnsRead_ = dns != 0;
  rateRead_ = rate != 0;
}

void CNetworkPage::FillPage(bool enable) {
  // Set before the lists change, so that a selection notice during the refill cannot store the old
  // boxes into the record just read.
  shown_ = -1;
  constexpr int kLists[] = {kInterface, kLinkMode};
  ClearLists(kLists, enable);
  EnableItem(kSave, enable);
  EnableItem(kRefresh, true);
  const int count = netpage::InterfaceCount(record_);
  // A preferred interface is a choice between two, so the check is hidden for any other count.
  ShowItem(kPreference, count == 2);
  for (int id : {kStrategy, kStrategyMode}) ShowItem(id, enable && strategySupported_ && !rateMode_);
  ShowItem(kHighSpeed, enable && highSpeedSupported_ && !rateMode_);
  if (!enable) return;
  const PageContext& c = Context();
  auto* interfaces = Item<QComboBox>(kInterface);
  for (int i = 0; i < count; ++i)
    interfaces->addItem(QString::fromStdString(
        netpage::InterfaceItem(i, record_.interfaces[i].wireless == 1, [&c](const std::string& s) { return c.T(s); })));
  auto* links = Item<QComboBox>(kLinkMode);
  // An item's text is joined from two translated parts; the adapted item has just the first.
  for (int item = 0; item < netpage::kLinkItems; ++item)
    links->addItem(
        QString::fromStdString(c.T(netpage::LinkItemText(item, false)) +
                               (item == netpage::kAdapted ? std::string() : c.T(netpage::LinkItemText(item, true)))));
  // This is the device type inside the record, not deviceType_ from the configuration. Type 16
  // shows its limit but does not let it be edited.
  EnableItem(kMaxTcp, record_.deviceType != 16);
  // Showing a text raises the same notice as typing. Without this guard a stored maximum of 20
  // under a limit of 10 would be cut to 10 merely by being displayed.
  limiting_ = true;
  NetworkFields().Show(*this, record_);
  limiting_ = false;
  // The list has items for modes 0 to 2; another value has no item to select.
  if (strategy_.mode >= 0 && strategy_.mode < 3) SetCurSel(kStrategyMode, strategy_.mode);
  EnableItem(kStrategyMode, strategy_.enable != 0);
  SetCurSel(kRate, netpage::RateItemOf(rate_.rate));
  SetCurSel(kInterface, 0);
  // Called directly, with shown_ still -1, so nothing is stored before the first interface
  // appears.
  ShowInterface(0);
  if (oem_) {
    helpers::SetIpText(Item<ui::IpAddressEdit>(kDns), netpage::FieldText(dns_.primary));
    helpers::SetIpText(Item<ui::IpAddressEdit>(kDns2), netpage::FieldText(dns_.secondary));
  }
  // Host entry 5 is the PPPoE line. While it is on the dial-up supplies the address, so the
  // address boxes and the DHCP check are both locked. This comes after ShowInterface because it
  // reads the DHCP check that method has just set.
  const bool pppoe = record_.hosts[5].enabled != 0;
  for (int id : kAddressIds) EnableItem(id, !pppoe && IsDlgButtonChecked(kDhcp) != 1);
  // The check also stays locked without PPPoE when the configuration switch is off.
  EnableItem(kDhcp, dhcpWithPppoe_ && !pppoe);
}

void CNetworkPage::OnInterfaceChange() {
  const int selected = GetCurSel(kInterface);
  if (selected < 0 || selected == shown_) return;
  // Example: interface 0 is shown with a bad gateway and the user picks 1. The store fails, the
  // list goes back to 0 and the typed text stays to be corrected; the notice of that reselection
  // ends above, as 0 equals shown_.
  if (shown_ >= 0 && !StoreInterface(shown_)) {
    SetCurSel(kInterface, shown_);
    return;
  }
  ShowInterface(selected);
}

void CNetworkPage::ShowInterface(int index) {
  // Keeps the index within the interfaces the record really has, before it is used on the array.
  if (index < 0 || index >= netpage::InterfaceCount(record_)) return;
  shown_ = index;
  const netpage::InterfaceView v = netpage::ShowInterface(record_.interfaces[index]);
  ShowItem(kDhcp, v.dhcpSupported && dhcpSwitch_);
  NetInterfaceFields().Show(*this, v);
  helpers::SetIpText(Item<ui::IpAddressEdit>(kAddress), v.address);
  helpers::SetIpText(Item<ui::IpAddressEdit>(kMask), v.mask);
  helpers::SetIpText(Item<ui::IpAddressEdit>(kGateway), v.gateway);
  // The stored DHCP flag counts only if the interface supports DHCP and the configuration allows
  // it. With a flag set on an interface without DHCP, the addresses stay editable here.
  const bool byDhcp = v.dhcpSupported && dhcpSwitch_ && v.dhcp;
  const bool pppoe = record_.hosts[5].enabled != 0;
  for (int id : kAddressIds) EnableItem(id, !byDhcp && !pppoe);
  SetCurSel(kLinkMode, v.linkItem);
}

// True means refused: the user has been told, the first half-filled box has the focus and the
// caller must stop. Later boxes are not checked, so one message appears at a time.
bool CNetworkPage::RefusePartialAddress(std::initializer_list<int> ids) {
  for (int id : ids) {
    auto* box = Item<ui::IpAddressEdit>(id);
    if (!box || !box->IsPartial()) continue;
    ui::FieldError error;
    error.problem = ui::FieldProblem::NotAddress;
    ShowMessage(ui::FieldErrorText(error, [this](const std::string& s) { return Context().T(s); }),
                platform::MB_OK | platform::MB_ICONEXCLAMATION);
    box->setFocus();
    return true;
  }
  return false;
}

bool CNetworkPage::StoreInterface(int index) {
  // Under DHCP the typed addresses are not in use, so a half-filled one must not block the store.
  // Support is looked up in the record, because a checked box alone does not prove it.
  const bool byDhcp = IsDlgButtonChecked(kDhcp) == 1 && netpage::ShowInterface(record_.interfaces[index]).dhcpSupported;
  if (!byDhcp && RefusePartialAddress({kAddress, kMask, kGateway})) return false;
  netpage::InterfaceView v;
  v.address = helpers::GetIpText(Item<ui::IpAddressEdit>(kAddress));
  v.mask = helpers::GetIpText(Item<ui::IpAddressEdit>(kMask));
  v.gateway = helpers::GetIpText(Item<ui::IpAddressEdit>(kGateway));
  NetInterfaceFields().Read(*this, v);
  const int link = GetCurSel(kLinkMode);
  // With no link item selected the record's own mode is turned back into its item, so storing the
  // addresses does not alter the link.
  v.linkItem = link >= 0 ? link : netpage::LinkItemOf(record_.interfaces[index].linkMode);
  const netpage::Result result = netpage::StoreInterface(v, record_, index);
  if (result == netpage::Result::Ok) return true;
  Warn(result);
  return false;
}

void CNetworkPage::Warn(netpage::Result result) {
  const PageContext& c = Context();
  // A gateway outside the subnet gets a titled warning box of its own; other refusals use the
  // page's plain message.
  if (result == netpage::Result::GatewayOutsideSubnet) {
    ui::ModalMessageBox(this, c.T(netpage::Message(result)), c.T("Warning!"),
                        platform::MB_OK | platform::MB_ICONINFORMATION);
  } else {
    ShowMessage(c.T(netpage::Message(result)), platform::MB_OK);
  }
}

bool CNetworkPage::Collect() {
  // Values go straight into the records and are not rolled back when a later check fails. The
  // boxes still show them and OnSave sends nothing after a false return, so the user can correct
  // the entry and save again.
  NetworkFields().Read(*this, record_);
  if (GetCurSel(kStrategyMode) >= 0) strategy_.mode = GetCurSel(kStrategyMode);
  if (rateMode_ && GetCurSel(kRate) >= 0) rate_.rate = netpage::RateOfItem(GetCurSel(kRate));
  // The boxes hold the displayed interface alone; the others were stored when the user moved away
  // from them.
  if (shown_ >= 0 && !StoreInterface(shown_)) return false;
  if (oem_ && RefusePartialAddress({kDns, kDns2})) return false;
  if (oem_) {
    // 15 characters hold the longest dotted address, 255.255.255.255.
    netpage::PutText(dns_.primary, helpers::GetIpText(Item<ui::IpAddressEdit>(kDns)), 15);
    netpage::PutText(dns_.secondary, helpers::GetIpText(Item<ui::IpAddressEdit>(kDns2)), 15);
  }
  return true;
}

void CNetworkPage::OnSave() {
  if (!loaded_) return;
  // Has to be taken before Collect, which can overwrite the address it is later compared with.
  const uint32_t before = netpage::FirstAddress(record_);
  if (!Collect()) return;
  const auto& p = record_.ports;
  // Checked after Collect, so it judges the ports that would really be sent: a port box with an
  // unusable entry has fallen back to the stored value by now.
  if (!netpage::PortsDistinct(p.http, p.tcp, p.udp)) {
    Warn(netpage::Result::PortsEqual);
    return;
  }
  const PageContext& c = Context();
  // Starts as cancelled, so a page that cannot run tasks reports a failure and not a silent
  // success.
  int outcome = platform::IDCANCEL;
  if (c.calls && c.tasks && c.runTasks) {
    // Every save has its result slot: the first refused one ends the batch as failed.
    int32_t results[6] = {};
    int32_t refreshed[4] = {};
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    // Records the device did not deliver are left out here and below, because saving them would
    // send values that never came from it.
    if (strategySupported_) batch.AddTask(CParamTaskDlg::kSave, netpage::kStrategyCommand, &results[0], &strategy_, -1);
    if (highSpeedSupported_)
      batch.AddTask(CParamTaskDlg::kSave, netpage::kHighSpeedCommand, &results[1], &highSpeed_, -1);
    if (rateMode_ && rateRead_) batch.AddTask(CParamTaskDlg::kSave, netpage::kRateCommand, &results[2], &rate_, 0);
    batch.AddTask(CParamTaskDlg::kSave, netpage::kNetworkCommand, &results[3], &record_, 0);
    if (oem_ && dnsRead_) batch.AddTask(CParamTaskDlg::kSave, netpage::kDnsCommand, &results[4], &dns_, -1);
    if (netpage::LongNamed(deviceType_) && longNameRead_)
      batch.AddTask(CParamTaskDlg::kSave, netpage::kLongNameCommand, &results[5], &longName_, -1);
    // The re-reads follow the saves in the same batch, so the records end up holding what the
    // device kept. The facts below therefore describe its answer, not just what was typed.
    batch.AddTask(CParamTaskDlg::kRefresh, netpage::kStrategyCommand, &refreshed[0], BytesOf(strategy_), -1);
    batch.AddTask(CParamTaskDlg::kRefresh, netpage::kHighSpeedCommand, &refreshed[1], BytesOf(highSpeed_), -1);
    if (oem_) batch.AddTask(CParamTaskDlg::kRefresh, netpage::kDnsCommand, &refreshed[2], BytesOf(dns_), -1);
    batch.AddTask(CParamTaskDlg::kRefresh, netpage::kNetworkCommand, &refreshed[3], Bytes(), -1);
    outcome = c.runTasks(batch);
  }
  if (outcome != platform::IDOK) {
    ShowOperationFailed();
    return;
  }
  SetChanged(false);
  ShowRestartNotice();
  netpage::SaveFacts facts;
  facts.special = special_;
  facts.pppoeChanged = record_.hosts[5].enabled != loadedPppoe_;
  facts.addressChanged = netpage::FirstAddress(record_) != before;
  // True for a change from off to on alone: DHCP that was already on at load, or that has just
  // been switched off, does not count.
  facts.dhcpSwitchedOn = netpage::DhcpOn(record_.interfaces[0].flags) && !netpage::DhcpOn(loadedFlags_);
  const std::string address = netpage::AddressText(netpage::FirstAddress(record_));
  // The model picks one follow-up from the facts. The messages come before the notice, since the
  // host may act on the notice by dropping the connection.
  switch (netpage::AfterSave(facts)) {
    case netpage::FollowUp::Relogin:
      ui::ModalMessageBox(this, c.T(netpage::kDhcpMessage), c.T("Info"),
                          platform::MB_OK | platform::MB_ICONINFORMATION);
      if (c.notice) c.notice(HostNotice::ReloginNeeded, {});
      break;
    case netpage::FollowUp::ReloginQuiet:
      if (c.notice) c.notice(HostNotice::ReloginNeeded, {});
      break;
    case netpage::FollowUp::AddressChanged:
      if (c.notice) c.notice(HostNotice::AddressChanged, address);
      break;
    case netpage::FollowUp::None:
      break;
  }
}

void CNetworkPage::OnRefresh() {
  RunReads(CParamTaskDlg::kRefresh);
  // FillPage forgets the shown interface without storing it, so unsaved edits are replaced by what
  // was read. After a failed read it empties the lists and turns Save off.
  FillPage(loaded_);
  if (!loaded_) {
    ShowOperationFailed();
    return;
  }
  SetChanged(false);
}

void CNetworkPage::ClampServicePorts() {
  // The floor of 200 is applied here and on leaving a box, not while typing: the first digit of
  // 8000 is 8, which would be raised to 200 before the second could follow.
  for (int id : {kTcpPort, kUdpPort}) helpers::ClampEditNumber(Item<QLineEdit>(id), 200, 65535);
}

void CNetworkPage::LimitName() {
  if (limiting_) return;
  auto* edit = Item<QLineEdit>(kName);
  if (!edit) return;
  const std::string text = edit->text().toStdString();
  // Cuts by bytes without splitting a character. With a limit of 32, eleven characters of three
  // bytes make 33 bytes, so ten of them, 30 bytes, remain.
  const std::string cut = Utf8TruncateBytes(text, netpage::NameBytes(deviceType_));
  if (cut == text) return;
  // Replacing the text raises another edit notice; the flag ends that nested call at once.
  limiting_ = true;
  helpers::ReplaceEditText(edit, cut);
  limiting_ = false;
}

bool CNetworkPage::eventFilter(QObject* watched, QEvent* event) {
  // The event is watched, not consumed: it still goes to the base class, so the edit handles its
  // loss of focus as usual.
  if (event->type() == QEvent::FocusOut) {
    for (int id : {kTcpPort, kUdpPort})
      if (watched == GetDlgItem(id)) helpers::ClampEditNumber(Item<QLineEdit>(id), 200, 65535);
  }
  return CParamPage::eventFilter(watched, event);
}

void CNetworkPage::mouseReleaseEvent(QMouseEvent* event) {
  // A click on the bare page can leave the focus in the edit, in which case no focus event comes,
  // so both ports are clamped here as well.
  ClampServicePorts();
  CParamPage::mouseReleaseEvent(event);
}

void CNetworkPage::OnCommand(int id, int code) {
  if (code == kSelChange && id == kInterface) {
    OnInterfaceChange();
    return;
  }
  if (code == kEditChange) {
    // Texts set by FillPage or LimitName come through here too and must pass unaltered.
    if (limiting_) return;
    if (id == kMaxTcp) helpers::ClampEditNumber(Item<QLineEdit>(id), 0, static_cast<uint32_t>(maxTcp_));
    // The lower bound is 0 so that a number can be typed digit by digit; the TCP and UDP floor
    // follows when the box is left.
    if (id == kTcpPort || id == kUdpPort || id == kHttpPort) helpers::ClampEditNumber(Item<QLineEdit>(id), 0, 65535);
    if (id == kName) LimitName();
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kSave: OnSave(); break;
    case kRefresh: OnRefresh(); break;
    case kStrategy: EnableItem(kStrategyMode, IsDlgButtonChecked(kStrategy) == 1); break;
    case kDhcp: {
      // The boxes follow the check at once, before anything is stored, but unchecking DHCP does
      // not open them while PPPoE is on.
      const bool pppoe = record_.hosts[5].enabled != 0;
      for (int a : kAddressIds) EnableItem(a, !pppoe && IsDlgButtonChecked(kDhcp) != 1);
      break;
    }
    default: break;
  }
}

}  // namespace tavix::paramdesk
