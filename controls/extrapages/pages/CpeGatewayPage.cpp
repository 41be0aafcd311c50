// The CPE gateway page (type 53): registration with an access gateway, the transports of
// live view, playback and talk, and management by an ACS.
#include "controls/extrapages/CPlatformPage.h"
#include "controls/extrapages/pages/RegistrationPages.h"

namespace tavix::extrapages {

#define AT(f) offsetof(Rec, f)
#define WIDTH(f) sizeof(Rec::f)

PlatformPageSpec CpeGatewaySpec(const PageType& row) {
  namespace c = id::cpeGateway;
  using Rec = reg::CpeGatewayRecord;
  PlatformPageSpec spec = RegistrationBase(row, sizeof(Rec), {390, 323});
  spec.page.makeTemplate = [] {
    return ui::FormBuilder(400, 230)
        .Column(8, 8, 70, 100)
        .CheckRow(c::kAccessEnable, "Access Enable")
        .Fields({{"GateWay IP", c::kGateWayIp, CtrlKind::IpAddress},
                 {"GateWay Port", c::kGateWayPort},
                 {"UA Domain", c::kUaDomain},
                 {"Reg Username", c::kRegUsername},
                 {"Reg Password", c::kRegPassword, CtrlKind::Edit, CtrlStyle::Password},
                 {"Sip_Port", c::kSipPort},
                 {"Rtsp_Port", c::kRtspPort},
                 {"Monitor", c::kMonitor, CtrlKind::ComboDropList},
                 {"Playback", c::kPlayback, CtrlKind::ComboDropList},
                 {"Talk", c::kTalk, CtrlKind::ComboDropList},
                 {"MaxConnectNum ", c::kMaxConnectNum}})
        .Column(206, 8, 82, 100)
        .CheckRow(c::kAcsEnable, "ACS_Enable")
        .Fields({{"Time Zone", c::kTimeZone},
                 {"Tr IP", c::kTrIp, CtrlKind::IpAddress},
                 {"Tr Port", c::kTrPort},
                 {"Local_Port", c::kLocalPort},
                 {"ACS URL", c::kAcsUrl},
                 {"ACS_User", c::kAcsUser},
                 {"ACS_Psw", c::kAcsPsw, CtrlKind::Edit, CtrlStyle::Password},
                 {"Local_UserName", c::kLocalUserName},
                 {"Local_Psw", c::kLocalPsw, CtrlKind::Edit, CtrlStyle::Password},
                 {"CpeID", c::kCpeId}})
        .Buttons(390, "Save", 323, "Refresh")
        .Take();
  };
  spec.lists = {{c::kMonitor, {"TCP", "UDP", "TCP&UDP"}, false},
                {c::kPlayback, {"TCP", "UDP", "TCP&UDP"}, false},
                {c::kTalk, {"TCP", "UDP", "TCP&UDP"}, false}};
  spec.clamps = {{c::kMaxConnectNum, 0, 16, true},  {c::kSipPort, 0, 65535, true}, {c::kRtspPort, 0, 65535, true},
                 {c::kGateWayPort, 0, 65535, true}, {c::kTrPort, 0, 65535, true},  {c::kLocalPort, 0, 65535, true},
                 {c::kTimeZone, 0, 24, true}};
  const ui::ListMap transports{{0, 1, 2}};
  ui::RecordFields(spec.page.fields)
      .Check(c::kAccessEnable, AT(enable), WIDTH(enable), "Access Enable")
      .DottedIp(c::kGateWayIp, AT(gateway), WIDTH(gateway), "GateWay IP")
      .Text(c::kUaDomain, AT(uaDomain), WIDTH(uaDomain), WIDTH(uaDomain), TextFill::Zero, "UA Domain")
      .Text(c::kRegUsername, AT(regUser), WIDTH(regUser), WIDTH(regUser), TextFill::Zero, "Reg Username")
      .Text(c::kRegPassword, AT(regPassword), WIDTH(regPassword), WIDTH(regPassword), TextFill::Zero, "Reg Password")
      .U16(c::kGateWayPort, AT(gatewayPort), 0, 65535, "GateWay Port")
      .U16(c::kSipPort, AT(sipPort), 0, 65535, "Sip_Port")
      .U16(c::kRtspPort, AT(rtspPort), 0, 65535, "Rtsp_Port")
      .List(c::kMonitor, AT(monitor), WIDTH(monitor), transports, "Monitor")
      .List(c::kPlayback, AT(playback), WIDTH(playback), transports, "Playback")
      .List(c::kTalk, AT(talk), WIDTH(talk), transports, "Talk")
      .U32(c::kMaxConnectNum, AT(maxConnections), 0, 16, "MaxConnectNum")
      .Check(c::kAcsEnable, AT(acsEnable), WIDTH(acsEnable), "ACS_Enable")
      .U32(c::kTimeZone, AT(timeZone), 0, 24, "Time Zone")
      .DottedIp(c::kTrIp, AT(trServer), WIDTH(trServer), "Tr IP")
      .U16(c::kTrPort, AT(trPort), 0, 65535, "Tr Port")
      .U16(c::kLocalPort, AT(localPort), 0, 65535, "Local_Port")
      .Text(c::kAcsUrl, AT(acsUrl), WIDTH(acsUrl), WIDTH(acsUrl), TextFill::Zero, "ACS URL")
      .Text(c::kAcsUser, AT(acsUser), WIDTH(acsUser), WIDTH(acsUser), TextFill::Zero, "ACS_User")
      .Text(c::kAcsPsw, AT(acsPassword), WIDTH(acsPassword), WIDTH(acsPassword), TextFill::Zero, "ACS_Psw")
      .Text(c::kLocalUserName, AT(localUser), WIDTH(localUser), WIDTH(localUser), TextFill::Zero, "Local_UserName")
      .Text(c::kLocalPsw, AT(localPassword), WIDTH(localPassword), WIDTH(localPassword), TextFill::Zero, "Local_Psw")
      .Text(c::kCpeId, AT(cpeId), WIDTH(cpeId), WIDTH(cpeId), TextFill::Zero, "CpeID");
  return spec;
}

#undef AT
#undef WIDTH

}  // namespace tavix::extrapages
