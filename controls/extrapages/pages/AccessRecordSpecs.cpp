// The platform access pages of one fixed record each: addresses as four octets or as
// dotted text, ports in range, texts zero-filled; bytes no field names go back as read.
#include <QLineEdit>
#include <cstdint>
#include <cstring>
#include <string>

#include "controls/extrapages/CPlatformPage.h"
#include "controls/extrapages/pages/AccessPageSpecs.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/RecordFields.h"

namespace tavix::extrapages::access {

namespace {

constexpr uint64_t kU32 = 0xFFFFFFFF;
const ui::ListMap kNoYesMap{{0, 1}, -1};

PlatformPageSpec Uplink() {  // type 6
  PlatformPageSpec spec = AccessBase(6, 172);
  spec.lists = {{1576, {"NO", "YES"}}, {1751, {"128K", "256K", "512K", "768K", "1.5M", "10M"}}};
  ui::RecordFields f(spec.page.fields);
  f.List(1576, 0, 2, kNoYesMap, "Func Enable")
      .U16(1577, 2, 0, 65535, "Max Connect")
      .Octets(1573, 4, "Server IP")
      .U16(1574, 8, 1, 65535, "Server Port")
      .Text(1451, 12, 24, 23, ui::TextFill::Zero, "Username")
      .Text(1452, 36, 32, 31, ui::TextFill::Zero, "Password")
      .Text(1575, 68, 32, 31, ui::TextFill::Zero, "Device ID")
      .U16(1749, 100, 1, 65535, "Listen Port")
      .U16(1013, 102, 1, 65535, "FTP Port")
      // A bandwidth no entry stands for selects nothing and is kept.
      .List(1751, 104, 4, {{128, 256, 512, 768, 1536, 10240}, -1}, "NetBandUp");
  return spec;
}

PlatformPageSpec Gateway() {  // type 7
  PlatformPageSpec spec = AccessBase(7, 252);
  ui::RecordFields f(spec.page.fields);
  f.Check(261, 0, 4, "QrvEnable")
      .Text(288, 4, 64, 63, ui::TextFill::Zero, "Server Name")
      .Octets(289, 68, "Server IP")
      .U32(1623, 72, 1, 65535, "Server Port")
      .Text(285, 76, 64, 63, ui::TextFill::Zero, "User Name")
      .Text(286, 140, 64, 63, ui::TextFill::Zero, "Password")
      .Check(273, 204, 4, "Anonymity")
      .U32(1753, 208, 1, 65535, "Local Port")
      .U32(1012, 212, 1, 65535, "Local Rtsp Port")
      .U32(1013, 216, 1, 65535, "Local Ftp Port")
      .Text(1008, 220, 32, 31, ui::TextFill::Zero, "Device ID");
  return spec;
}

PlatformPageSpec Puid() {  // type 40
  PlatformPageSpec spec = AccessBase(40, 236);
  ui::RecordFields f(spec.page.fields);
  f.Check(1722, 0, 4, "Enable")
      .Octets(221, 4, "Server IP")
      .U32(1623, 8, 0, kU32, "Server Port")
      .Text(1639, 12, 64, 64, ui::TextFill::Zero, "PUid")
      .Text(1451, 76, 32, 32, ui::TextFill::Zero, "Username")
      .Text(1452, 108, 64, 64, ui::TextFill::Zero, "Password");
  // The texts may fill their fields; longer ones are refused with the page's box.
  spec.hooks.beforeSave = [](CPlatformPage& page) {
    const std::pair<int, size_t> limits[] = {{1639, 64}, {1451, 32}, {1452, 64}};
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
  PlatformPageSpec spec = AccessBase(10, 152);
  ui::RecordFields f(spec.page.fields);
  f.U16(1747, 4, 1, 65535, "Server Port")
      .DottedIp(209, 6, 32, "Server IP")
      .Text(1013, 38, 32, 31, ui::TextFill::Zero, "Device Name")
      .Text(202, 70, 32, 31, ui::TextFill::Zero, "Username")
      .Text(204, 102, 50, 49, ui::TextFill::Zero, "Password");
  return spec;
}

PlatformPageSpec SipId() {  // type 8
  PlatformPageSpec spec = AccessBase(8, 124);
  ui::RecordFields f(spec.page.fields);
  f.DottedIp(221, 0, 16, "Server IP")
      .Text(2070, 16, 32, 31, ui::TextFill::Zero, "Server ID")
      .Text(1008, 48, 32, 31, ui::TextFill::Zero, "Device ID")
      .Text(1593, 80, 32, 31, ui::TextFill::Zero, "Device Name")
      .U16(1011, 112, 1, 65535, "SIP Port")
      .U16(1012, 114, 1, 65535, "RTSP Port")
      .U16(1013, 116, 1, 65535, "FTP Port");
  return spec;
}

PlatformPageSpec FrontDevice() {  // type 9
  PlatformPageSpec spec = AccessBase(9, 172);
  spec.lists = {{1580, {"No", "Yes"}}};
  ui::RecordFields f(spec.page.fields);
  f.List(1580, 0, 4, kNoYesMap, "Func Enable")
      .I32(1577, 4, INT32_MIN, INT32_MAX, "Company ID")
      .DottedIp(213, 8, 16, "Server IP")
      .U32(1574, 24, 0, kU32, "Server Port")
      .Text(1628, 28, 20, 19, ui::TextFill::Zero, "FD ID")
      .Text(1629, 48, 68, 67, ui::TextFill::Zero, "FD Name")
      .Text(1630, 116, 20, 19, ui::TextFill::Zero, "FD Password");
  return spec;
}

PlatformPageSpec DeviceNumber() {  // type 13
  PlatformPageSpec spec = AccessBase(13, 120);
  ui::RecordFields f(spec.page.fields);
  f.Check(1052, 0, 4, "Enable")
      .U16(1747, 6, 1, 65535, "Server Port")
      .DottedIp(221, 8, 16, "Server IP")
      .Text(1758, 24, 32, 31, ui::TextFill::Zero, "Device NO.");
  return spec;
}

constexpr size_t kRecord = 348;

PlatformPageSpec Upload() {  // type 39: read into 1024 bytes, its 348 saved
  PlatformPageSpec spec = AccessBase(39, kRecord);
  spec.readSize = 1024;
  spec.decode = [](std::span<const uint8_t> read, ui::RecordBytes& working) {
    working.assign(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(std::min(read.size(), kRecord)));
    working.resize(kRecord, 0);
    return true;
  };
  spec.encode = [](const ui::RecordBytes& working) { return working; };
  spec.clamps = {{1415, 1, 65535, true}, {418, 0, 15359, true}};
  ui::RecordFields f(spec.page.fields);
  f.Check(1722, 0, 4, "Enable")
      .Text(419, 4, 64, 63, ui::TextFill::Zero, "Device ID")
      .DottedIp(1007, 68, 16, "CSIP")
      .U32(1415, 84, 1, 65535, "CS Port")
      .U32(418, 88, 0, 15359, "Upload Interval");
  return spec;
}

PlatformPageSpec NetDns() {  // type 5
  PlatformPageSpec spec = AccessBase(5, 180);
  spec.lists = {{1633, {"No", "Yes"}}, {1632, {"No", "Yes"}}, {1636, {"No", "Yes"}}, {1634, {"No", "Yes"}}};
  ui::RecordFields f(spec.page.fields);
  f.List(1633, 0, 4, kNoYesMap, "Func Enable")
      .U32(1574, 4, 1, 65535, "Server Port")
      .DottedIp(230, 8, 16, "Server IP")
      .List(1632, 24, 4, kNoYesMap, "Net Enable")
      .U32(1635, 28, 1, 65535, "Net Port")
      .DottedIp(219, 32, 16, "Net IP")
      .List(1636, 48, 4, kNoYesMap, "DNS Enable")
      .U32(1638, 52, 1, 65535, "DNS Port")
      .DottedIp(217, 56, 16, "DNS IP")
      .Text(1639, 72, 36, 35, ui::TextFill::Zero, "PU ID")
      .Text(1452, 108, 36, 35, ui::TextFill::Zero, "Password")
      .List(1634, 144, 4, kNoYesMap, "Nat Enable");
  return spec;
}

PlatformPageSpec InitialServer() {  // type 44
  PlatformPageSpec spec = AccessBase(44, 240);
  ui::RecordFields f(spec.page.fields);
  f.Check(1052, 0, 4, "Enable")
      .Text(440, 4, 32, 31, ui::TextFill::Zero, "Access PassWord")
      .Text(442, 36, 128, 128, ui::TextFill::Zero, "Initial ServerIP")
      .U32(441, 164, 0, kU32, "Initial Port")
      .Text(1767, 168, 64, 64, ui::TextFill::Zero, "Device ID")
      .U32(1768, 232, 0, kU32, "Debug Info")
      .U32(1769, 236, 0, kU32, "Reserve");
  return spec;
}

PlatformPageSpec MobileId() {  // type 45
  PlatformPageSpec spec = AccessBase(45, 284);
  spec.lists = {{512, {"Long type", "Short type"}}};
  ui::RecordFields f(spec.page.fields);
  f.Check(1722, 0, 4, "Enable")
      .List(512, 4, 4, {{0, 1}, -1}, "Connect type")
      .Text(443, 8, 20, 20, ui::TextFill::Zero, "MDN")
      .Text(446, 28, 20, 20, ui::TextFill::Zero, "IMSI")
      .Text(447, 48, 12, 12, ui::TextFill::Zero, "UIM ID")
      .Text(449, 60, 12, 12, ui::TextFill::Zero, "ESN")
      .Text(451, 72, 32, 32, ui::TextFill::Zero, "PU number");
  spec.hooks.init = [](CPlatformPage& page) { page.SetCurSel(512, 1); };  // "Short type"
  return spec;
}

}  // namespace

std::optional<PlatformPageSpec> RecordPageSpec(int type) {
  switch (type) {
    case 5: return NetDns();
    case 6: return Uplink();
    case 7: return Gateway();
    case 8: return SipId();
    case 9: return FrontDevice();
    case 10: return DeviceName();
    case 13: return DeviceNumber();
    case 39: return Upload();
    case 40: return Puid();
    case 44: return InitialServer();
    case 45: return MobileId();
    default: return std::nullopt;
  }
}

}  // namespace tavix::extrapages::access
