// The platform access pages of one fixed record each: addresses as four octets or as
// dotted text, ports in range, texts zero-filled; bytes no field names go back as read.
#include <QLineEdit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "controls/extrapages/CPlatformPage.h"
#include "controls/extrapages/pages/AccessPageSpecs.h"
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
  using Rec = layout::UplinkRecord;
  PlatformPageSpec spec = AccessBase(layout::kUplinkType, sizeof(Rec));
  spec.lists = {{1576, {"NO", "YES"}}, {1751, {"128K", "256K", "512K", "768K", "1.5M", "10M"}}};
  ui::RecordFields f(spec.page.fields);
  f.List(1576, AT(funcEnable), WIDTH(funcEnable), kNoYesMap, "Func Enable")
      .U16(1577, AT(maxConnect), 0, 65535, "Max Connect")
      .Octets(1573, AT(serverIp), "Server IP")
      .U16(1574, AT(serverPort), 1, 65535, "Server Port")
      .Text(1451, AT(user), WIDTH(user), 23, ui::TextFill::Zero, "Username")
      .Text(1452, AT(password), WIDTH(password), 31, ui::TextFill::Zero, "Password")
      .Text(1575, AT(deviceId), WIDTH(deviceId), 31, ui::TextFill::Zero, "Device ID")
      .U16(1749, AT(listenPort), 1, 65535, "Listen Port")
      .U16(1013, AT(ftpPort), 1, 65535, "FTP Port")
      // A bandwidth no entry stands for selects nothing and is kept.
      .List(1751, AT(bandwidthKbit), WIDTH(bandwidthKbit), {{128, 256, 512, 768, 1536, 10240}, -1}, "NetBandUp");
  return spec;
}

PlatformPageSpec Gateway() {  // type 7
  using Rec = layout::GatewayRecord;
  PlatformPageSpec spec = AccessBase(layout::kGatewayType, sizeof(Rec));
  ui::RecordFields f(spec.page.fields);
  f.Check(261, AT(enable), WIDTH(enable), "QrvEnable")
      .Text(288, AT(serverName), WIDTH(serverName), 63, ui::TextFill::Zero, "Server Name")
      .Octets(289, AT(serverIp), "Server IP")
      .U32(1623, AT(serverPort), 1, 65535, "Server Port")
      .Text(285, AT(user), WIDTH(user), 63, ui::TextFill::Zero, "User Name")
      .Text(286, AT(password), WIDTH(password), 63, ui::TextFill::Zero, "Password")
      .Check(273, AT(anonymous), WIDTH(anonymous), "Anonymity")
      .U32(1753, AT(localPort), 1, 65535, "Local Port")
      .U32(1012, AT(rtspPort), 1, 65535, "Local Rtsp Port")
      .U32(1013, AT(ftpPort), 1, 65535, "Local Ftp Port")
      .Text(1008, AT(deviceId), WIDTH(deviceId), 31, ui::TextFill::Zero, "Device ID");
  return spec;
}

PlatformPageSpec Puid() {  // type 40
  using Rec = layout::PuidRecord;
  PlatformPageSpec spec = AccessBase(layout::kPuidType, sizeof(Rec));
  ui::RecordFields f(spec.page.fields);
  f.Check(1722, AT(enable), WIDTH(enable), "Enable")
      .Octets(221, AT(serverIp), "Server IP")
      .U32(1623, AT(serverPort), 0, kU32, "Server Port")
      .Text(1639, AT(puid), WIDTH(puid), WIDTH(puid), ui::TextFill::Zero, "PUid")
      .Text(1451, AT(user), WIDTH(user), WIDTH(user), ui::TextFill::Zero, "Username")
      .Text(1452, AT(password), WIDTH(password), WIDTH(password), ui::TextFill::Zero, "Password");
  // The texts may fill their fields; longer ones are refused with the page's box.
  spec.hooks.beforeSave = [](CPlatformPage& page) {
    const std::pair<int, size_t> limits[] = {{1639, WIDTH(puid)}, {1451, WIDTH(user)}, {1452, WIDTH(password)}};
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
  using Rec = layout::DeviceNameRecord;
  PlatformPageSpec spec = AccessBase(layout::kDeviceNameType, sizeof(Rec));
  ui::RecordFields f(spec.page.fields);
  f.U16(1747, AT(serverPort), 1, 65535, "Server Port")
      .DottedIp(209, AT(serverIp), WIDTH(serverIp), "Server IP")
      .Text(1013, AT(deviceName), WIDTH(deviceName), 31, ui::TextFill::Zero, "Device Name")
      .Text(202, AT(user), WIDTH(user), 31, ui::TextFill::Zero, "Username")
      .Text(204, AT(password), WIDTH(password), 49, ui::TextFill::Zero, "Password");
  return spec;
}

PlatformPageSpec SipId() {  // type 8
  using Rec = layout::SipIdRecord;
  PlatformPageSpec spec = AccessBase(layout::kSipIdType, sizeof(Rec));
  ui::RecordFields f(spec.page.fields);
  f.DottedIp(221, AT(serverIp), WIDTH(serverIp), "Server IP")
      .Text(2070, AT(serverId), WIDTH(serverId), 31, ui::TextFill::Zero, "Server ID")
      .Text(1008, AT(deviceId), WIDTH(deviceId), 31, ui::TextFill::Zero, "Device ID")
      .Text(1593, AT(deviceName), WIDTH(deviceName), 31, ui::TextFill::Zero, "Device Name")
      .U16(1011, AT(sipPort), 1, 65535, "SIP Port")
      .U16(1012, AT(rtspPort), 1, 65535, "RTSP Port")
      .U16(1013, AT(ftpPort), 1, 65535, "FTP Port");
  return spec;
}

PlatformPageSpec FrontDevice() {  // type 9
  using Rec = layout::FrontDeviceRecord;
  PlatformPageSpec spec = AccessBase(layout::kFrontDeviceType, sizeof(Rec));
  spec.lists = {{1580, {"No", "Yes"}}};
  ui::RecordFields f(spec.page.fields);
  f.List(1580, AT(funcEnable), WIDTH(funcEnable), kNoYesMap, "Func Enable")
      .I32(1577, AT(companyId), INT32_MIN, INT32_MAX, "Company ID")
      .DottedIp(213, AT(serverIp), WIDTH(serverIp), "Server IP")
      .U32(1574, AT(serverPort), 0, kU32, "Server Port")
      .Text(1628, AT(fdId), WIDTH(fdId), 19, ui::TextFill::Zero, "FD ID")
      .Text(1629, AT(fdName), WIDTH(fdName), 67, ui::TextFill::Zero, "FD Name")
      .Text(1630, AT(fdPassword), WIDTH(fdPassword), 19, ui::TextFill::Zero, "FD Password");
  return spec;
}

PlatformPageSpec DeviceNumber() {  // type 13
  using Rec = layout::DeviceNumberRecord;
  PlatformPageSpec spec = AccessBase(layout::kDeviceNumberType, sizeof(Rec));
  ui::RecordFields f(spec.page.fields);
  f.Check(1052, AT(enable), WIDTH(enable), "Enable")
      .U16(1747, AT(serverPort), 1, 65535, "Server Port")
      .DottedIp(221, AT(serverIp), WIDTH(serverIp), "Server IP")
      .Text(1758, AT(deviceNumber), WIDTH(deviceNumber), 31, ui::TextFill::Zero, "Device NO.");
  return spec;
}

constexpr size_t kRecord = sizeof(layout::UploadRecord);

PlatformPageSpec Upload() {  // type 39: read into 1024 bytes, its 348 saved
  using Rec = layout::UploadRecord;
  PlatformPageSpec spec = AccessBase(layout::kUploadType, kRecord);
  spec.readSize = 1024;
  spec.decode = [](std::span<const uint8_t> read, ui::RecordBytes& working) {
    working.assign(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(std::min(read.size(), kRecord)));
    working.resize(kRecord, 0);
    return true;
  };
  spec.encode = [](const ui::RecordBytes& working) { return working; };
  spec.clamps = {{1415, 1, 65535, true}, {418, 0, 15359, true}};
  ui::RecordFields f(spec.page.fields);
  f.Check(1722, AT(enable), WIDTH(enable), "Enable")
      .Text(419, AT(deviceId), WIDTH(deviceId), 63, ui::TextFill::Zero, "Device ID")
      .DottedIp(1007, AT(csIp), WIDTH(csIp), "CSIP")
      .U32(1415, AT(csPort), 1, 65535, "CS Port")
      .U32(418, AT(uploadInterval), 0, 15359, "Upload Interval");
  return spec;
}

PlatformPageSpec NetDns() {  // type 5
  using Rec = layout::NetDnsRecord;
  PlatformPageSpec spec = AccessBase(layout::kNetDnsType, sizeof(Rec));
  spec.lists = {{1633, {"No", "Yes"}}, {1632, {"No", "Yes"}}, {1636, {"No", "Yes"}}, {1634, {"No", "Yes"}}};
  ui::RecordFields f(spec.page.fields);
  f.List(1633, AT(funcEnable), WIDTH(funcEnable), kNoYesMap, "Func Enable")
      .U32(1574, AT(serverPort), 1, 65535, "Server Port")
      .DottedIp(230, AT(serverIp), WIDTH(serverIp), "Server IP")
      .List(1632, AT(netEnable), WIDTH(netEnable), kNoYesMap, "Net Enable")
      .U32(1635, AT(netPort), 1, 65535, "Net Port")
      .DottedIp(219, AT(netIp), WIDTH(netIp), "Net IP")
      .List(1636, AT(dnsEnable), WIDTH(dnsEnable), kNoYesMap, "DNS Enable")
      .U32(1638, AT(dnsPort), 1, 65535, "DNS Port")
      .DottedIp(217, AT(dnsIp), WIDTH(dnsIp), "DNS IP")
      .Text(1639, AT(puid), WIDTH(puid), 35, ui::TextFill::Zero, "PU ID")
      .Text(1452, AT(password), WIDTH(password), 35, ui::TextFill::Zero, "Password")
      .List(1634, AT(natEnable), WIDTH(natEnable), kNoYesMap, "Nat Enable");
  return spec;
}

PlatformPageSpec InitialServer() {  // type 44
  using Rec = layout::InitialServerRecord;
  PlatformPageSpec spec = AccessBase(layout::kInitialServerType, sizeof(Rec));
  ui::RecordFields f(spec.page.fields);
  f.Check(1052, AT(enable), WIDTH(enable), "Enable")
      .Text(440, AT(accessPassword), WIDTH(accessPassword), 31, ui::TextFill::Zero, "Access PassWord")
      .Text(442, AT(initialServer), WIDTH(initialServer), WIDTH(initialServer), ui::TextFill::Zero, "Initial ServerIP")
      .U32(441, AT(initialPort), 0, kU32, "Initial Port")
      .Text(1767, AT(deviceId), WIDTH(deviceId), WIDTH(deviceId), ui::TextFill::Zero, "Device ID")
      .U32(1768, AT(debugInfo), 0, kU32, "Debug Info")
      .U32(1769, AT(reserve), 0, kU32, "Reserve");
  return spec;
}

PlatformPageSpec MobileId() {  // type 45
  using Rec = layout::MobileIdRecord;
  PlatformPageSpec spec = AccessBase(layout::kMobileIdType, sizeof(Rec));
  spec.lists = {{512, {"Long type", "Short type"}}};
  ui::RecordFields f(spec.page.fields);
  f.Check(1722, AT(enable), WIDTH(enable), "Enable")
      .List(512, AT(connectType), WIDTH(connectType), {{0, 1}, -1}, "Connect type")
      .Text(443, AT(mdn), WIDTH(mdn), WIDTH(mdn), ui::TextFill::Zero, "MDN")
      .Text(446, AT(imsi), WIDTH(imsi), WIDTH(imsi), ui::TextFill::Zero, "IMSI")
      .Text(447, AT(uimId), WIDTH(uimId), WIDTH(uimId), ui::TextFill::Zero, "UIM ID")
      .Text(449, AT(esn), WIDTH(esn), WIDTH(esn), ui::TextFill::Zero, "ESN")
      .Text(451, AT(puNumber), WIDTH(puNumber), WIDTH(puNumber), ui::TextFill::Zero, "PU number");
  spec.hooks.init = [](CPlatformPage& page) { page.SetCurSel(512, 1); };  // "Short type"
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
