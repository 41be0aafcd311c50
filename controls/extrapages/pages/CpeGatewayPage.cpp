// The CPE gateway page (type 53): registration with an access gateway, the transports of
// live view, playback and talk, and management by an ACS.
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

PlatformPageSpec CpeGatewaySpec(const PageType& row) {
  using Rec = reg::CpeGatewayRecord;
  PlatformPageSpec spec = RegistrationBase(row, sizeof(Rec));
  spec.saveId = 390;
  spec.refreshId = 323;
  spec.page.makeTemplate = [] {
    return PlatformForm(400, 230)
        .Column(8, 8, 70, 100)
        .Check(1052, "Access Enable")
        .Fields({{"GateWay IP", 207, CtrlKind::IpAddress},
                 {"GateWay Port", 1754},
                 {"UA Domain", 531},
                 {"Reg Username", 202},
                 {"Reg Password", 204, CtrlKind::Edit, CtrlStyle::Password},
                 {"Sip_Port", 1011},
                 {"Rtsp_Port", 1012},
                 {"Monitor", 310, CtrlKind::ComboDropList},
                 {"Playback", 326, CtrlKind::ComboDropList},
                 {"Talk", 311, CtrlKind::ComboDropList},
                 {"MaxConnectNum ", 1760}})
        .Column(206, 8, 82, 100)
        .Check(1053, "ACS_Enable")
        .Fields({{"Time Zone", 1752},
                 {"Tr IP", 211, CtrlKind::IpAddress},
                 {"Tr Port", 1751},
                 {"Local_Port", 1753},
                 {"ACS URL", 1756},
                 {"ACS_User", 1757},
                 {"ACS_Psw", 1758, CtrlKind::Edit, CtrlStyle::Password},
                 {"Local_UserName", 1749},
                 {"Local_Psw", 1750, CtrlKind::Edit, CtrlStyle::Password},
                 {"CpeID", 1755}})
        .Buttons(390, "Save", 323, "Refresh")
        .Take();
  };
  spec.lists = {{310, {"TCP", "UDP", "TCP&UDP"}, false},
                {326, {"TCP", "UDP", "TCP&UDP"}, false},
                {311, {"TCP", "UDP", "TCP&UDP"}, false}};
  spec.clamps = {{1760, 0, 16, true},   {1011, 0, 65535, true}, {1012, 0, 65535, true}, {1754, 0, 65535, true},
                 {1751, 0, 65535, true}, {1753, 0, 65535, true}, {1752, 0, 24, true}};
  const ui::ListMap transports{{0, 1, 2}};
  ui::RecordFields(spec.page.fields)
      .Check(1052, AT(enable), WIDTH(enable), "Access Enable")
      .DottedIp(207, AT(gateway), WIDTH(gateway), "GateWay IP")
      .Text(531, AT(uaDomain), WIDTH(uaDomain), WIDTH(uaDomain), TextFill::Zero, "UA Domain")
      .Text(202, AT(regUser), WIDTH(regUser), WIDTH(regUser), TextFill::Zero, "Reg Username")
      .Text(204, AT(regPassword), WIDTH(regPassword), WIDTH(regPassword), TextFill::Zero, "Reg Password")
      .U16(1754, AT(gatewayPort), 0, 65535, "GateWay Port")
      .U16(1011, AT(sipPort), 0, 65535, "Sip_Port")
      .U16(1012, AT(rtspPort), 0, 65535, "Rtsp_Port")
      .List(310, AT(monitor), WIDTH(monitor), transports, "Monitor")
      .List(326, AT(playback), WIDTH(playback), transports, "Playback")
      .List(311, AT(talk), WIDTH(talk), transports, "Talk")
      .U32(1760, AT(maxConnections), 0, 16, "MaxConnectNum")
      .Check(1053, AT(acsEnable), WIDTH(acsEnable), "ACS_Enable")
      .U32(1752, AT(timeZone), 0, 24, "Time Zone")
      .DottedIp(211, AT(trServer), WIDTH(trServer), "Tr IP")
      .U16(1751, AT(trPort), 0, 65535, "Tr Port")
      .U16(1753, AT(localPort), 0, 65535, "Local_Port")
      .Text(1756, AT(acsUrl), WIDTH(acsUrl), WIDTH(acsUrl), TextFill::Zero, "ACS URL")
      .Text(1757, AT(acsUser), WIDTH(acsUser), WIDTH(acsUser), TextFill::Zero, "ACS_User")
      .Text(1758, AT(acsPassword), WIDTH(acsPassword), WIDTH(acsPassword), TextFill::Zero, "ACS_Psw")
      .Text(1749, AT(localUser), WIDTH(localUser), WIDTH(localUser), TextFill::Zero, "Local_UserName")
      .Text(1750, AT(localPassword), WIDTH(localPassword), WIDTH(localPassword), TextFill::Zero, "Local_Psw")
      .Text(1755, AT(cpeId), WIDTH(cpeId), WIDTH(cpeId), TextFill::Zero, "CpeID");
  return spec;
}

#undef AT
#undef WIDTH

}  // namespace tavix::extrapages
