// Address records: NAT addresses (14), net login (15) and the management address (12),
// their addresses as dotted texts, network-order words and four octets.
#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CPlatformPage.h"
#include "controls/extrapages/PlatformForm.h"
#include "controls/extrapages/pages/RegistrationPages.h"
#include "sdk/devproto/RegistrationLayouts.h"
#include "ui/kit/RecordFields.h"

namespace tavix::extrapages {

namespace reg = devproto::registration;
using ui::CtrlKind;
using ui::CtrlStyle;
using ui::TextFill;

#define AT(f) offsetof(Rec, f)
#define WIDTH(f) sizeof(Rec::f)

namespace {

// The host's "Use_Send_Card" of section "PlayFunc": 1 shows the send card box.
bool SendCardOffered(CPlatformPage& page) {
  if (!page.Control()) return false;
  const std::string value = page.Control()->GetConfigValue("PlayFunc", "Use_Send_Card");
  if (value.empty()) return false;
  try {
    return std::stol(value) == 1;
  } catch (...) {
    return false;
  }
}

}  // namespace

PlatformPageSpec NatAddressSpec(const PageType& row) {
  using Rec = reg::NatAddressRecord;
  PlatformPageSpec spec = RegistrationBase(row, sizeof(Rec));
  spec.page.makeTemplate = [] {
    return PlatformForm(340, 170)
        .Column(10, 10, 70, 80)
        .Check(1052, "Enable")
        .Check(1053, "useCDMA")
        .Check(357, "useSendCard", CtrlStyle::Hidden)
        .Fields({{"CDMA Port", 1758}, {"Company ID", 1759, CtrlKind::Edit, CtrlStyle::Hidden}})
        .Column(170, 10, 70, 90)
        .Fields({{"MainServer IP", 221, CtrlKind::IpAddress},
                 {"IP Port", 1760},
                 {"Server subIP", 224, CtrlKind::IpAddress},
                 {"subIP port", 1761},
                 {"Local IP", 228, CtrlKind::IpAddress},
                 {"Local Port", 1748},
                 {"Nat IP", 226, CtrlKind::IpAddress},
                 {"Nat Port", 1762}})
        .Buttons(1, "Save", 2, "Refresh")
        .Take();
  };
  ui::RecordFields(spec.page.fields)
      .Check(1052, AT(enable), WIDTH(enable), "Enable")
      .Check(1053, AT(useCdma), WIDTH(useCdma), "useCDMA")
      .Check(357, AT(useSendCard), WIDTH(useSendCard), "useSendCard")
      .U16(1760, AT(mainPort), 1, 65535, "IP Port")
      .U16(1761, AT(subPort), 1, 65535, "subIP port")
      .U16(1748, AT(localPort), 1, 65535, "Local Port")
      .U16(1762, AT(natPort), 1, 65535, "Nat Port")
      .DottedIp(221, AT(mainServer), WIDTH(mainServer), "MainServer IP")
      .DottedIp(224, AT(subServer), WIDTH(subServer), "Server subIP")
      .DottedIp(228, AT(local), WIDTH(local), "Local IP")
      .DottedIp(226, AT(nat), WIDTH(nat), "Nat IP")
      .U16(1758, AT(cdmaPort), 1, 65535, "CDMA Port");
  // Asked before every read, whatever the read gives.
  spec.hooks.beforeRead = [](CPlatformPage& page) { page.ShowItem(357, SendCardOffered(page)); };
  return spec;
}

PlatformPageSpec NetLoginSpec(const PageType& row) {
  using Rec = reg::NetLoginRecord;
  PlatformPageSpec spec = RegistrationBase(row, sizeof(Rec));
  spec.page.makeTemplate = [] {
    return PlatformForm(300, 140)
        .Column(10, 10)
        .Check(1722, "RUVE Enable")
        .Fields({{"Server IP", 1007, CtrlKind::IpAddress},
                 {"Server Port", 1623},
                 {"Net IP ", 1108, CtrlKind::IpAddress},
                 {"Net Port", 1635},
                 {"Username", 1451},
                 {"Password", 1452, CtrlKind::Edit, CtrlStyle::Password}})
        .Buttons(1, "Save", 2, "Refresh")
        .Take();
  };
  ui::RecordFields(spec.page.fields)
      .Check(1722, AT(enable), WIDTH(enable), "RUVE Enable")
      .NetOrderWord(1007, AT(server), "Server IP")
      .U32(1623, AT(serverPort), 1, 65535, "Server Port")
      .NetOrderWord(1108, AT(net), "Net IP")
      .U32(1635, AT(netPort), 1, 65535, "Net Port")
      .Text(1451, AT(user), WIDTH(user), WIDTH(user) - 1, TextFill::Zero, "Username")
      .Text(1452, AT(password), WIDTH(password), WIDTH(password) - 1, TextFill::Zero, "Password");
  return spec;
}

PlatformPageSpec ManageAddressSpec(const PageType& row) {
  using Rec = reg::ManageAddressRecord;
  PlatformPageSpec spec = RegistrationBase(row, sizeof(Rec));
  spec.page.makeTemplate = [] {
    return PlatformForm(300, 100)
        .Column(10, 10)
        .Check(1052, "Enable")
        .Fields({{"Device Name", 1013}, {"Manage IP", 1007, CtrlKind::IpAddress}, {"Manage Port", 1766}})
        .Buttons(1, "Save", 2, "Refresh")
        .Take();
  };
  ui::RecordFields(spec.page.fields)
      .Check(1052, AT(enable), WIDTH(enable), "Enable")
      .Text(1013, AT(deviceName), WIDTH(deviceName), 31, TextFill::Zero, "Device Name")
      .Octets(1007, AT(manage), "Manage IP")
      .U16(1766, AT(port), 1, 65535, "Manage Port");
  return spec;
}

#undef AT
#undef WIDTH

}  // namespace tavix::extrapages
