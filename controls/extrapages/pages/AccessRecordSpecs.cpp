// The platform access pages of one fixed record each: addresses as four octets or as
// dotted text, ports in range, texts zero-filled; bytes no field names go back as read.
#include <QLineEdit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "controls/extrapages/CPlatformPage.h"
#include "controls/extrapages/pages/AccessPageSpecs.h"
#include "controls/extrapages/pages/AccessTemplates.h"
#include "sdk/devproto/AccessLayouts.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/RecordFields.h"

namespace tavix::extrapages::access {

namespace {

namespace layout = devproto::access;

#define AT(f) offsetof(Rec, f)
#define WIDTH(f) sizeof(Rec::f)

constexpr uint64_t kU32 = 0xFFFFFFFF;
const ui::ListMap kNoYesMap{{0, 1}, -1};

PlatformPageSpec Uplink() {  // type 6
  namespace c = id::uplink;
  using Rec = layout::UplinkRecord;
  PlatformPageSpec spec = AccessBase(layout::kUplinkType, sizeof(Rec));
  spec.lists = {{c::kFuncEnable, {"NO", "YES"}}, {c::kNetBandUp, {"128K", "256K", "512K", "768K", "1.5M", "10M"}}};
  ui::RecordFields f(spec.page.fields);
  f.List(c::kFuncEnable, AT(funcEnable), WIDTH(funcEnable), kNoYesMap, "Func Enable")
      .U16(c::kMaxConnect, AT(maxConnect), 0, 65535, "Max Connect")
      .Octets(c::kServerIp, AT(serverIp), "Server IP")
      .U16(c::kServerPort, AT(serverPort), 1, 65535, "Server Port")
      .Text(c::kUsername, AT(user), WIDTH(user), WIDTH(user) - 1, ui::TextFill::Zero, "Username")
      .Text(c::kPassword, AT(password), WIDTH(password), WIDTH(password) - 1, ui::TextFill::Zero, "Password")
      .Text(c::kDeviceId, AT(deviceId), WIDTH(deviceId), WIDTH(deviceId) - 1, ui::TextFill::Zero, "Device ID")
      .U16(c::kListenPort, AT(listenPort), 1, 65535, "Listen Port")
      .U16(c::kFtpPort, AT(ftpPort), 1, 65535, "FTP Port")
      // A bandwidth no entry stands for selects nothing and is kept.
      .List(c::kNetBandUp, AT(bandwidthKbit), WIDTH(bandwidthKbit), {{128, 256, 512, 768, 1536, 10240}, -1},
            "NetBandUp");
  return spec;
}

PlatformPageSpec Gateway() {  // type 7
  namespace c = id::gateway;
  using Rec = layout::GatewayRecord;
  PlatformPageSpec spec = AccessBase(layout::kGatewayType, sizeof(Rec));
  ui::RecordFields f(spec.page.fields);
  f.Check(c::kQrvEnable, AT(enable), WIDTH(enable), "QrvEnable")
      .Text(c::kServerName, AT(serverName), WIDTH(serverName), WIDTH(serverName) - 1, ui::TextFill::Zero, "Server Name")
      .Octets(c::kServerIp, AT(serverIp), "Server IP")
      .U32(c::kServerPort, AT(serverPort), 1, 65535, "Server Port")
      .Text(c::kUserName, AT(user), WIDTH(user), WIDTH(user) - 1, ui::TextFill::Zero, "User Name")
      .Text(c::kPassword, AT(password), WIDTH(password), WIDTH(password) - 1, ui::TextFill::Zero, "Password")
      .Check(c::kAnonymity, AT(anonymous), WIDTH(anonymous), "Anonymity")
      .U32(c::kLocalPort, AT(localPort), 1, 65535, "Local Port")
      .U32(c::kLocalRtspPort, AT(rtspPort), 1, 65535, "Local Rtsp Port")
      .U32(c::kLocalFtpPort, AT(ftpPort), 1, 65535, "Local Ftp Port")
      .Text(c::kDeviceId, AT(deviceId), WIDTH(deviceId), WIDTH(deviceId) - 1, ui::TextFill::Zero, "Device ID");
  return spec;
}

PlatformPageSpec Puid() {  // type 40
  namespace c = id::puid;
  using Rec = layout::PuidRecord;
  PlatformPageSpec spec = AccessBase(layout::kPuidType, sizeof(Rec));
  ui::RecordFields f(spec.page.fields);
  f.Check(c::kEnable, AT(enable), WIDTH(enable), "Enable")
      .Octets(c::kServerIp, AT(serverIp), "Server IP")
      .U32(c::kServerPort, AT(serverPort), 0, kU32, "Server Port")
      .Text(c::kPuid, AT(puid), WIDTH(puid), WIDTH(puid), ui::TextFill::Zero, "PUid")
      .Text(c::kUsername, AT(user), WIDTH(user), WIDTH(user), ui::TextFill::Zero, "Username")
      .Text(c::kPassword, AT(password), WIDTH(password), WIDTH(password), ui::TextFill::Zero, "Password");
  // The texts may fill their fields; longer ones are refused with the page's box.
  spec.hooks.beforeSave = [](CPlatformPage& page) {
    const std::pair<int, size_t> limits[] = {
        {c::kPuid, WIDTH(puid)}, {c::kUsername, WIDTH(user)}, {c::kPassword, WIDTH(password)}};
    for (const auto& [id, limit] : limits) {
      if (page.GetItemText(id).size() > limit) {
        ui::ModalMessageBox(&page, page.Tr("Input is too long, check it."), page.Tr("Error!"),
                            platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
      }
    }
    return true;
  };
  return spec;
}

PlatformPageSpec DeviceName() {  // type 10
  namespace c = id::deviceName;
  using Rec = layout::DeviceNameRecord;
  PlatformPageSpec spec = AccessBase(layout::kDeviceNameType, sizeof(Rec));
  ui::RecordFields f(spec.page.fields);
  f.U16(c::kServerPort, AT(serverPort), 1, 65535, "Server Port")
      .DottedIp(c::kServerIp, AT(serverIp), WIDTH(serverIp), "Server IP")
      .Text(c::kDeviceName, AT(deviceName), WIDTH(deviceName), WIDTH(deviceName) - 1, ui::TextFill::Zero, "Device Name")
      .Text(c::kUsername, AT(user), WIDTH(user), WIDTH(user) - 1, ui::TextFill::Zero, "Username")
      .Text(c::kPassword, AT(password), WIDTH(password), WIDTH(password) - 1, ui::TextFill::Zero, "Password");
  return spec;
}

PlatformPageSpec SipId() {  // type 8
  namespace c = id::sipId;
  using Rec = layout::SipIdRecord;
  PlatformPageSpec spec = AccessBase(layout::kSipIdType, sizeof(Rec));
  ui::RecordFields f(spec.page.fields);
  f.DottedIp(c::kServerIp, AT(serverIp), WIDTH(serverIp), "Server IP")
      .Text(c::kServerId, AT(serverId), WIDTH(serverId), WIDTH(serverId) - 1, ui::TextFill::Zero, "Server ID")
      .Text(c::kDeviceId, AT(deviceId), WIDTH(deviceId), WIDTH(deviceId) - 1, ui::TextFill::Zero, "Device ID")
      .Text(c::kDeviceName, AT(deviceName), WIDTH(deviceName), WIDTH(deviceName) - 1, ui::TextFill::Zero, "Device Name")
      .U16(c::kSipPort, AT(sipPort), 1, 65535, "SIP Port")
      .U16(c::kRtspPort, AT(rtspPort), 1, 65535, "RTSP Port")
      .U16(c::kFtpPort, AT(ftpPort), 1, 65535, "FTP Port");
  return spec;
}

PlatformPageSpec FrontDevice() {  // type 9
  namespace c = id::frontDevice;
  using Rec = layout::FrontDeviceRecord;
  PlatformPageSpec spec = AccessBase(layout::kFrontDeviceType, sizeof(Rec));
  spec.lists = {{c::kFuncEnable, {"No", "Yes"}}};
  ui::RecordFields f(spec.page.fields);
  f.List(c::kFuncEnable, AT(funcEnable), WIDTH(funcEnable), kNoYesMap, "Func Enable")
      .I32(c::kCompanyId, AT(companyId), INT32_MIN, INT32_MAX, "Company ID")
      .DottedIp(c::kServerIp, AT(serverIp), WIDTH(serverIp), "Server IP")
      .U32(c::kServerPort, AT(serverPort), 0, kU32, "Server Port")
      .Text(c::kFdId, AT(fdId), WIDTH(fdId), WIDTH(fdId) - 1, ui::TextFill::Zero, "FD ID")
      .Text(c::kFdName, AT(fdName), WIDTH(fdName), WIDTH(fdName) - 1, ui::TextFill::Zero, "FD Name")
      .Text(c::kFdPassword, AT(fdPassword), WIDTH(fdPassword), WIDTH(fdPassword) - 1, ui::TextFill::Zero,
            "FD Password");
  return spec;
}

PlatformPageSpec DeviceNumber() {  // type 13
  namespace c = id::deviceNumber;
  using Rec = layout::DeviceNumberRecord;
  PlatformPageSpec spec = AccessBase(layout::kDeviceNumberType, sizeof(Rec));
  ui::RecordFields f(spec.page.fields);
  f.Check(c::kEnable, AT(enable), WIDTH(enable), "Enable")
      .U16(c::kServerPort, AT(serverPort), 1, 65535, "Server Port")
      .DottedIp(c::kServerIp, AT(serverIp), WIDTH(serverIp), "Server IP")
      .Text(c::kDeviceNo, AT(deviceNumber), WIDTH(deviceNumber), WIDTH(deviceNumber) - 1, ui::TextFill::Zero,
            "Device NO.");
  return spec;
}

constexpr size_t kRecord = sizeof(layout::UploadRecord);

PlatformPageSpec Upload() {  // type 39: read into 1024 bytes, its 348 saved
  namespace c = id::upload;
  using Rec = layout::UploadRecord;
  PlatformPageSpec spec = AccessBase(layout::kUploadType, kRecord);
  spec.readSize = 1024;
  spec.decode = [](std::span<const uint8_t> read, ui::RecordBytes& working) {
    working.assign(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(std::min(read.size(), kRecord)));
    working.resize(kRecord, 0);
    return true;
  };
  spec.encode = [](const ui::RecordBytes& working) { return working; };
  spec.clamps = {{c::kCsPort, 1, 65535, true}, {c::kUploadInterval, 0, 15359, true}};
  ui::RecordFields f(spec.page.fields);
  f.Check(c::kEnable, AT(enable), WIDTH(enable), "Enable")
      .Text(c::kDeviceId, AT(deviceId), WIDTH(deviceId), WIDTH(deviceId) - 1, ui::TextFill::Zero, "Device ID")
      .DottedIp(c::kCsIp, AT(csIp), WIDTH(csIp), "CSIP")
      .U32(c::kCsPort, AT(csPort), 1, 65535, "CS Port")
      .U32(c::kUploadInterval, AT(uploadInterval), 0, 15359, "Upload Interval");
  return spec;
}

PlatformPageSpec NetDns() {  // type 5
  namespace c = id::netDns;
  using Rec = layout::NetDnsRecord;
  PlatformPageSpec spec = AccessBase(layout::kNetDnsType, sizeof(Rec));
  spec.lists = {{c::kFuncEnable, {"No", "Yes"}},
                {c::kNetEnable, {"No", "Yes"}},
                {c::kDnsEnable, {"No", "Yes"}},
                {c::kNatEnable, {"No", "Yes"}}};
  ui::RecordFields f(spec.page.fields);
  f.List(c::kFuncEnable, AT(funcEnable), WIDTH(funcEnable), kNoYesMap, "Func Enable")
      .U32(c::kServerPort, AT(serverPort), 1, 65535, "Server Port")
      .DottedIp(c::kServerIp, AT(serverIp), WIDTH(serverIp), "Server IP")
      .List(c::kNetEnable, AT(netEnable), WIDTH(netEnable), kNoYesMap, "Net Enable")
      .U32(c::kNetPort, AT(netPort), 1, 65535, "Net Port")
      .DottedIp(c::kNetIp, AT(netIp), WIDTH(netIp), "Net IP")
      .List(c::kDnsEnable, AT(dnsEnable), WIDTH(dnsEnable), kNoYesMap, "DNS Enable")
      .U32(c::kDnsPort, AT(dnsPort), 1, 65535, "DNS Port")
      .DottedIp(c::kDnsIp, AT(dnsIp), WIDTH(dnsIp), "DNS IP")
      .Text(c::kPuId, AT(puid), WIDTH(puid), WIDTH(puid) - 1, ui::TextFill::Zero, "PU ID")
      .Text(c::kPassword, AT(password), WIDTH(password), WIDTH(password) - 1, ui::TextFill::Zero, "Password")
      .List(c::kNatEnable, AT(natEnable), WIDTH(natEnable), kNoYesMap, "Nat Enable");
  return spec;
}

PlatformPageSpec InitialServer() {  // type 44
  namespace c = id::initialServer;
  using Rec = layout::InitialServerRecord;
  PlatformPageSpec spec = AccessBase(layout::kInitialServerType, sizeof(Rec));
  ui::RecordFields f(spec.page.fields);
  f.Check(c::kEnable, AT(enable), WIDTH(enable), "Enable")
      .Text(c::kAccessPassword, AT(accessPassword), WIDTH(accessPassword), WIDTH(accessPassword) - 1,
            ui::TextFill::Zero, "Access PassWord")
      .Text(c::kInitialServerIp, AT(initialServer), WIDTH(initialServer), WIDTH(initialServer), ui::TextFill::Zero,
            "Initial ServerIP")
      .U32(c::kInitialPort, AT(initialPort), 0, kU32, "Initial Port")
      .Text(c::kDeviceId, AT(deviceId), WIDTH(deviceId), WIDTH(deviceId), ui::TextFill::Zero, "Device ID")
      .U32(c::kDebugInfo, AT(debugInfo), 0, kU32, "Debug Info")
      .U32(c::kReserve, AT(reserve), 0, kU32, "Reserve");
  return spec;
}

PlatformPageSpec MobileId() {  // type 45
  namespace c = id::mobileId;
  using Rec = layout::MobileIdRecord;
  PlatformPageSpec spec = AccessBase(layout::kMobileIdType, sizeof(Rec));
  spec.lists = {{c::kConnectType, {"Long type", "Short type"}}};
  ui::RecordFields f(spec.page.fields);
  f.Check(c::kEnable, AT(enable), WIDTH(enable), "Enable")
      .List(c::kConnectType, AT(connectType), WIDTH(connectType), {{0, 1}, -1}, "Connect type")
      .Text(c::kMdn, AT(mdn), WIDTH(mdn), WIDTH(mdn), ui::TextFill::Zero, "MDN")
      .Text(c::kImsi, AT(imsi), WIDTH(imsi), WIDTH(imsi), ui::TextFill::Zero, "IMSI")
      .Text(c::kUimId, AT(uimId), WIDTH(uimId), WIDTH(uimId), ui::TextFill::Zero, "UIM ID")
      .Text(c::kEsn, AT(esn), WIDTH(esn), WIDTH(esn), ui::TextFill::Zero, "ESN")
      .Text(c::kPuNumber, AT(puNumber), WIDTH(puNumber), WIDTH(puNumber), ui::TextFill::Zero, "PU number");
  spec.hooks.init = [](CPlatformPage& page) { page.SetCurSel(c::kConnectType, 1); };  // "Short type"
  return spec;
}

#undef AT
#undef WIDTH

}  // namespace

std::optional<PlatformPageSpec> RecordPageSpec(int type) {
  switch (type) {
    case layout::kNetDnsType: return NetDns();
    case layout::kUplinkType: return Uplink();
    case layout::kGatewayType: return Gateway();
    case layout::kSipIdType: return SipId();
    case layout::kFrontDeviceType: return FrontDevice();
    case layout::kDeviceNameType: return DeviceName();
    case layout::kDeviceNumberType: return DeviceNumber();
    case layout::kUploadType: return Upload();
    case layout::kPuidType: return Puid();
    case layout::kInitialServerType: return InitialServer();
    case layout::kMobileIdType: return MobileId();
    default: return std::nullopt;
  }
}

}  // namespace tavix::extrapages::access
