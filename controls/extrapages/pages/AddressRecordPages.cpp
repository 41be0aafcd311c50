// Address records: NAT addresses (14), net login (15) and the management address (12),
// their addresses as dotted texts, network-order words and four octets.
#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CPlatformPage.h"
#include "controls/extrapages/pages/RegistrationPages.h"

namespace tavix::extrapages {

// Each spec function declares Rec for its own record, so the same two macros serve three layouts.
#define AT(f) offsetof(Rec, f)
#define WIDTH(f) sizeof(Rec::f)

namespace {

// The host's "Use_Send_Card" of section "PlayFunc": 1 shows the send card box.
bool SendCardOffered(CPlatformPage& page) {
  if (!page.Control()) return false;
  const std::string value = page.Control()->GetConfigValue("PlayFunc", "Use_Send_Card");
  if (value.empty()) return false;
  // std::stol throws on a text that does not begin with a number and on a number too large for a
  // long; both count as not offered. It reads the leading number only, so "1" and "1 " give true,
  // while "0", "2" and "yes" give false.
  try {
    return std::stol(value) == 1;
  } catch (...) {
    return false;
  }
}

}  // namespace

PlatformPageSpec NatAddressSpec(const PageType& row) {
  namespace c = id::natAddress;
  using Rec = reg::NatAddressRecord;
  PlatformPageSpec spec = RegistrationBase(row, sizeof(Rec));
  // The useSendCard box starts hidden and is shown by the beforeRead hook. The Company ID edit is
  // hidden too and has no entry in the field list below, so nothing there ties it to the record.
  spec.page.makeTemplate = [] {
    return ui::FormBuilder(340, 170)
        .Column(10, 10, 70, 80)
        .CheckRow(c::kEnable, "Enable")
        .CheckRow(c::kUseCdma, "useCDMA")
        .CheckRow(c::kUseSendCard, "useSendCard", CtrlStyle::Hidden)
        .Fields({{"CDMA Port", c::kCdmaPort}, {"Company ID", 1759, CtrlKind::Edit, CtrlStyle::Hidden}})
        .Column(170, 10, 70, 90)
        .Fields({{"MainServer IP", c::kMainServerIp, CtrlKind::IpAddress},
                 {"IP Port", c::kIpPort},
                 {"Server subIP", c::kServerSubIp, CtrlKind::IpAddress},
                 {"subIP port", c::kSubIpPort},
                 {"Local IP", c::kLocalIp, CtrlKind::IpAddress},
                 {"Local Port", c::kLocalPort},
                 {"Nat IP", c::kNatIp, CtrlKind::IpAddress},
                 {"Nat Port", c::kNatPort}})
        .Buttons(1, "Save", 2, "Refresh")
        .Take();
  };
  // useSendCard is bound whether or not its box is visible, so hiding it changes the form and not
  // the fields. The five ports are 16-bit values starting at 1, which leaves 0 outside the range.
  ui::RecordFields(spec.page.fields)
      .Check(c::kEnable, AT(enable), WIDTH(enable), "Enable")
      .Check(c::kUseCdma, AT(useCdma), WIDTH(useCdma), "useCDMA")
      .Check(c::kUseSendCard, AT(useSendCard), WIDTH(useSendCard), "useSendCard")
      .U16(c::kIpPort, AT(mainPort), 1, 65535, "IP Port")
      .U16(c::kSubIpPort, AT(subPort), 1, 65535, "subIP port")
      .U16(c::kLocalPort, AT(localPort), 1, 65535, "Local Port")
      .U16(c::kNatPort, AT(natPort), 1, 65535, "Nat Port")
      .DottedIp(c::kMainServerIp, AT(mainServer), WIDTH(mainServer), "MainServer IP")
      .DottedIp(c::kServerSubIp, AT(subServer), WIDTH(subServer), "Server subIP")
      .DottedIp(c::kLocalIp, AT(local), WIDTH(local), "Local IP")
      .DottedIp(c::kNatIp, AT(nat), WIDTH(nat), "Nat IP")
      .U16(c::kCdmaPort, AT(cdmaPort), 1, 65535, "CDMA Port");
  // Asked before every read, whatever the read gives.
  spec.hooks.beforeRead = [](CPlatformPage& page) { page.ShowItem(c::kUseSendCard, SendCardOffered(page)); };
  return spec;
}

PlatformPageSpec NetLoginSpec(const PageType& row) {
  namespace c = id::netLogin;
  using Rec = reg::NetLoginRecord;
  // The base gets the size of the same Rec that the offsets below are taken from, so size and
  // offsets follow together when the struct changes.
  PlatformPageSpec spec = RegistrationBase(row, sizeof(Rec));
  // The Password style concerns the edit alone; the field list binds the password just as it binds
  // the username.
  spec.page.makeTemplate = ColumnForm(spec, 300, 140,
      {{"RUVE Enable", c::kRuveEnable, CtrlKind::CheckBox},
       {"Server IP", c::kServerIp, CtrlKind::IpAddress},
       {"Server Port", c::kServerPort},
       {"Net IP ", c::kNetIp, CtrlKind::IpAddress},
       {"Net Port", c::kNetPort},
       {"Username", c::kUsername},
       {"Password", c::kPassword, CtrlKind::Edit, CtrlStyle::Password}});
  ui::RecordFields(spec.page.fields)
      .Check(c::kRuveEnable, AT(enable), WIDTH(enable), "RUVE Enable")
      .NetOrderWord(c::kServerIp, AT(server), "Server IP")
      .U32(c::kServerPort, AT(serverPort), 1, 65535, "Server Port")
      .NetOrderWord(c::kNetIp, AT(net), "Net IP")
      .U32(c::kNetPort, AT(netPort), 1, 65535, "Net Port")
      .Text(c::kUsername, AT(user), WIDTH(user), WIDTH(user) - 1, TextFill::Zero, "Username")
      .Text(c::kPassword, AT(password), WIDTH(password), WIDTH(password) - 1, TextFill::Zero, "Password");
  return spec;
}

PlatformPageSpec ManageAddressSpec(const PageType& row) {
  namespace c = id::manageAddress;
  using Rec = reg::ManageAddressRecord;
  PlatformPageSpec spec = RegistrationBase(row, sizeof(Rec));
  spec.page.makeTemplate = ColumnForm(spec, 300, 100,
      {{"Enable", c::kEnable, CtrlKind::CheckBox},
       {"Device Name", c::kDeviceName},
       {"Manage IP", c::kManageIp, CtrlKind::IpAddress},
       {"Manage Port", c::kManagePort}});
  // The name's limit of 31 is written out and not derived from the field's width as in the other
  // records, so a change of that field's size has to be followed here by hand. The address is
  // bound by its offset alone, as four octets have a fixed size.
  ui::RecordFields(spec.page.fields)
      .Check(c::kEnable, AT(enable), WIDTH(enable), "Enable")
      .Text(c::kDeviceName, AT(deviceName), WIDTH(deviceName), 31, TextFill::Zero, "Device Name")
      .Octets(c::kManageIp, AT(manage), "Manage IP")
      .U16(c::kManagePort, AT(port), 1, 65535, "Manage Port");
  return spec;
}

#undef AT
#undef WIDTH

}  // namespace tavix::extrapages
