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

// Each page function declares its own Rec for these two macros, so the same field name, such as
// serverIp, resolves to a different offset and width on each page.
#define AT(f) offsetof(Rec, f)
#define WIDTH(f) sizeof(Rec::f)

// Held in 64 bits so that the largest unsigned 32-bit value stays a plain positive limit.
constexpr uint64_t kU32 = 0xFFFFFFFF;
// Position and stored value are the same here, 0 for no and 1 for yes; another stored value
// selects nothing.
const ui::ListMap kNoYesMap{{0, 1}, -1};

// The page functions share one signature because RecordSpec calls them through a plain function
// pointer. They receive a spec that already has its frame and add only what is particular to the
// page.
void Uplink(PlatformPageSpec& spec, ui::RecordFields& f) {  // type 6
  namespace c = id::uplink;
  using Rec = layout::UplinkRecord;
  // The six bandwidth texts pair by position with the kilobit values in the map below: "512K" is
  // 512, "1.5M" is 1536 and "10M" is 10240. The two lists have to change together.
  spec.lists = {{c::kFuncEnable, {"NO", "YES"}}, {c::kNetBandUp, {"128K", "256K", "512K", "768K", "1.5M", "10M"}}};
  // The ports that must name a real port start at 1, while Max Connect may be 0. The text limits
  // keep the last byte of each field for the terminating zero.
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
}

// The spec parameter is unnamed because this page needs only fields, yet it must stay for the
// signature RecordSpec expects.
void Gateway(PlatformPageSpec&, ui::RecordFields& f) {  // type 7
  namespace c = id::gateway;
  using Rec = layout::GatewayRecord;
  // The ports are 32-bit fields in this record, so the limit of 65535 is what keeps them to port
  // numbers; the field width alone would let larger values through.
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
}

// Unlike most pages here, the three texts may use their full width, so a text that fills its field
// is stored without a terminating zero. Code reading the record has to go by the width and not
// look for a zero.
void Puid(PlatformPageSpec& spec, ui::RecordFields& f) {  // type 40
  namespace c = id::puid;
  using Rec = layout::PuidRecord;
  // The server port takes the whole 32-bit range on this page, 0 included, and is not cut to
  // 65535.
  f.Check(c::kEnable, AT(enable), WIDTH(enable), "Enable")
      .Octets(c::kServerIp, AT(serverIp), "Server IP")
      .U32(c::kServerPort, AT(serverPort), 0, kU32, "Server Port")
      .Text(c::kPuid, AT(puid), WIDTH(puid), WIDTH(puid), ui::TextFill::Zero, "PUid")
      .Text(c::kUsername, AT(user), WIDTH(user), WIDTH(user), ui::TextFill::Zero, "Username")
      .Text(c::kPassword, AT(password), WIDTH(password), WIDTH(password), ui::TextFill::Zero, "Password");
  // The texts may fill their fields; longer ones are refused with the page's box.
  spec.hooks.beforeSave = [](CPlatformPage& page) {
    // The limits come from the same WIDTH values as the fields above, so a change in the layout
    // struct reaches both. The lambda needs no capture, since Rec and c are only names known at
    // compile time.
    const std::pair<int, size_t> limits[] = {
        {c::kPuid, WIDTH(puid)}, {c::kUsername, WIDTH(user)}, {c::kPassword, WIDTH(password)}};
    for (const auto& [id, limit] : limits) {
      // The comparison is strict: a text exactly as long as its field passes, and one character
      // more is refused.
      if (page.GetItemText(id).size() > limit) {
        // The first text found too long raises the box and returns false at once, so the user sees
        // one message even when several texts are too long.
        ui::ModalMessageBox(&page, page.Tr("Input is too long, check it."), page.Tr("Error!"),
                            platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
      }
    }
    return true;
  };
}

void DeviceName(PlatformPageSpec&, ui::RecordFields& f) {  // type 10
  namespace c = id::deviceName;
  using Rec = layout::DeviceNameRecord;
  // The address is kept as dotted text within the width of its field, unlike the four octets of
  // the gateway page, so the two kinds of field cannot be exchanged without changing the record.
  f.U16(c::kServerPort, AT(serverPort), 1, 65535, "Server Port")
      .DottedIp(c::kServerIp, AT(serverIp), WIDTH(serverIp), "Server IP")
      .Text(c::kDeviceName, AT(deviceName), WIDTH(deviceName), WIDTH(deviceName) - 1, ui::TextFill::Zero, "Device Name")
      .Text(c::kUsername, AT(user), WIDTH(user), WIDTH(user) - 1, ui::TextFill::Zero, "Username")
      .Text(c::kPassword, AT(password), WIDTH(password), WIDTH(password) - 1, ui::TextFill::Zero, "Password");
}

void SipId(PlatformPageSpec&, ui::RecordFields& f) {  // type 8
  namespace c = id::sipId;
  using Rec = layout::SipIdRecord;
  // The three ports are 16-bit fields here and refuse 0; the other entries are texts that leave a
  // byte for the closing zero.
  f.DottedIp(c::kServerIp, AT(serverIp), WIDTH(serverIp), "Server IP")
      .Text(c::kServerId, AT(serverId), WIDTH(serverId), WIDTH(serverId) - 1, ui::TextFill::Zero, "Server ID")
      .Text(c::kDeviceId, AT(deviceId), WIDTH(deviceId), WIDTH(deviceId) - 1, ui::TextFill::Zero, "Device ID")
      .Text(c::kDeviceName, AT(deviceName), WIDTH(deviceName), WIDTH(deviceName) - 1, ui::TextFill::Zero, "Device Name")
      .U16(c::kSipPort, AT(sipPort), 1, 65535, "SIP Port")
      .U16(c::kRtspPort, AT(rtspPort), 1, 65535, "RTSP Port")
      .U16(c::kFtpPort, AT(ftpPort), 1, 65535, "FTP Port");
}

// The template shows Func Enable and Company ID disabled, but both are still fields of the record
// and are bound here like the rest.
void FrontDevice(PlatformPageSpec& spec, ui::RecordFields& f) {  // type 9
  namespace c = id::frontDevice;
  using Rec = layout::FrontDeviceRecord;
  spec.lists = {{c::kFuncEnable, {"No", "Yes"}}};
  // Company ID is the one signed number on this page and takes the full range of a 32-bit integer;
  // the server port likewise takes every unsigned 32-bit value.
  f.List(c::kFuncEnable, AT(funcEnable), WIDTH(funcEnable), kNoYesMap, "Func Enable")
      .I32(c::kCompanyId, AT(companyId), INT32_MIN, INT32_MAX, "Company ID")
      .DottedIp(c::kServerIp, AT(serverIp), WIDTH(serverIp), "Server IP")
      .U32(c::kServerPort, AT(serverPort), 0, kU32, "Server Port")
      .Text(c::kFdId, AT(fdId), WIDTH(fdId), WIDTH(fdId) - 1, ui::TextFill::Zero, "FD ID")
      .Text(c::kFdName, AT(fdName), WIDTH(fdName), WIDTH(fdName) - 1, ui::TextFill::Zero, "FD Name")
      .Text(c::kFdPassword, AT(fdPassword), WIDTH(fdPassword), WIDTH(fdPassword) - 1, ui::TextFill::Zero,
            "FD Password");
}

void DeviceNumber(PlatformPageSpec&, ui::RecordFields& f) {  // type 13
  namespace c = id::deviceNumber;
  using Rec = layout::DeviceNumberRecord;
  // The device number is bound as text although its edit takes digits, so leading zeros are kept:
  // "007" stays three characters.
  f.Check(c::kEnable, AT(enable), WIDTH(enable), "Enable")
      .U16(c::kServerPort, AT(serverPort), 1, 65535, "Server Port")
      .DottedIp(c::kServerIp, AT(serverIp), WIDTH(serverIp), "Server IP")
      .Text(c::kDeviceNo, AT(deviceNumber), WIDTH(deviceNumber), WIDTH(deviceNumber) - 1, ui::TextFill::Zero,
            "Device NO.");
}

// A constant at namespace scope can be used in the decode lambda without a capture, also where
// std::min takes it by reference.
constexpr size_t kRecord = sizeof(layout::UploadRecord);

void Upload(PlatformPageSpec& spec, ui::RecordFields& f) {  // type 39: read into 1024 bytes, its 348 saved
  namespace c = id::upload;
  using Rec = layout::UploadRecord;
  // Overrides only the read length set by AccessBase. The page's recordSize stays the size of the
  // struct, which is why the bytes read have to pass through decode.
  spec.readSize = 1024;
  spec.decode = [](std::span<const uint8_t> read, ui::RecordBytes& working) {
    // Takes no more than was read and no more than the struct holds: of 1024 bytes read the first
    // 348 are kept, and of 100 bytes read all 100.
    working.assign(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(std::min(read.size(), kRecord)));
    // Brings a short read up to full size, so the field offsets below stay inside the buffer:
    // after 100 bytes, 248 zeros follow.
    working.resize(kRecord, 0);
    // A short or even empty read is accepted, and the part that did not arrive shows as zeros.
    return true;
  };
  // The working bytes already have the size to be saved, so they go out as they are; the remainder
  // of the 1024 bytes read is not sent back.
  spec.encode = [](const ui::RecordBytes& working) { return working; };
  // These bounds repeat the ranges of the two U32 fields below, so a changed range has to be
  // changed in both places.
  spec.clamps = {{c::kCsPort, 1, 65535, true}, {c::kUploadInterval, 0, 15359, true}};
  f.Check(c::kEnable, AT(enable), WIDTH(enable), "Enable")
      .Text(c::kDeviceId, AT(deviceId), WIDTH(deviceId), WIDTH(deviceId) - 1, ui::TextFill::Zero, "Device ID")
      .DottedIp(c::kCsIp, AT(csIp), WIDTH(csIp), "CSIP")
      .U32(c::kCsPort, AT(csPort), 1, 65535, "CS Port")
      .U32(c::kUploadInterval, AT(uploadInterval), 0, 15359, "Upload Interval");
}

void NetDns(PlatformPageSpec& spec, ui::RecordFields& f) {  // type 5
  namespace c = id::netDns;
  using Rec = layout::NetDnsRecord;
  // Each of the four lists gets the same two texts in the order kNoYesMap counts on: "No" at
  // position 0, "Yes" at position 1.
  spec.lists = {{c::kFuncEnable, {"No", "Yes"}},
                {c::kNetEnable, {"No", "Yes"}},
                {c::kDnsEnable, {"No", "Yes"}},
                {c::kNatEnable, {"No", "Yes"}}};
  // Three groups of switch, port and address follow one another, for the function, net and DNS
  // parts. Their ports are 32-bit fields held to 1 to 65535 by the limits.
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
}

void InitialServer(PlatformPageSpec&, ui::RecordFields& f) {  // type 44
  namespace c = id::initialServer;
  using Rec = layout::InitialServerRecord;
  // Only the access password keeps a byte for the terminating zero. The server and device ID texts
  // may fill their fields completely, and the server is free text and not checked as a dotted
  // address.
  f.Check(c::kEnable, AT(enable), WIDTH(enable), "Enable")
      .Text(c::kAccessPassword, AT(accessPassword), WIDTH(accessPassword), WIDTH(accessPassword) - 1,
            ui::TextFill::Zero, "Access PassWord")
      .Text(c::kInitialServerIp, AT(initialServer), WIDTH(initialServer), WIDTH(initialServer), ui::TextFill::Zero,
            "Initial ServerIP")
      .U32(c::kInitialPort, AT(initialPort), 0, kU32, "Initial Port")
      .Text(c::kDeviceId, AT(deviceId), WIDTH(deviceId), WIDTH(deviceId), ui::TextFill::Zero, "Device ID")
      .U32(c::kDebugInfo, AT(debugInfo), 0, kU32, "Debug Info")
      .U32(c::kReserve, AT(reserve), 0, kU32, "Reserve");
}

void MobileId(PlatformPageSpec& spec, ui::RecordFields& f) {  // type 45
  namespace c = id::mobileId;
  using Rec = layout::MobileIdRecord;
  spec.lists = {{c::kConnectType, {"Long type", "Short type"}}};
  // The five identity texts may take their full width and then carry no terminating zero. This
  // page has no length check before saving, so the limits given here are the only ones set in its
  // spec.
  f.Check(c::kEnable, AT(enable), WIDTH(enable), "Enable")
      .List(c::kConnectType, AT(connectType), WIDTH(connectType), {{0, 1}, -1}, "Connect type")
      .Text(c::kMdn, AT(mdn), WIDTH(mdn), WIDTH(mdn), ui::TextFill::Zero, "MDN")
      .Text(c::kImsi, AT(imsi), WIDTH(imsi), WIDTH(imsi), ui::TextFill::Zero, "IMSI")
      .Text(c::kUimId, AT(uimId), WIDTH(uimId), WIDTH(uimId), ui::TextFill::Zero, "UIM ID")
      .Text(c::kEsn, AT(esn), WIDTH(esn), WIDTH(esn), ui::TextFill::Zero, "ESN")
      .Text(c::kPuNumber, AT(puNumber), WIDTH(puNumber), WIDTH(puNumber), ui::TextFill::Zero, "PU number");
  // Position 1 stands for the stored value 1 in the map above.
  spec.hooks.init = [](CPlatformPage& page) { page.SetCurSel(c::kConnectType, 1); };  // "Short type"
}

#undef AT
#undef WIDTH

}  // namespace

// A spec of a record of type Rec read whole: the frame, then the page's own part and
// fields.
template <class Rec>
PlatformPageSpec RecordSpec(int type, void (*page)(PlatformPageSpec& spec, ui::RecordFields& fields)) {
  // The record size comes from the template argument, while the page function picks its layout by
  // its own Rec alias. Nothing in the types ties the two together, so a wrong pairing would
  // compile and place fields by another struct's offsets.
  PlatformPageSpec spec = AccessBase(type, sizeof(Rec));
  // The field list is written straight into the spec, so nothing has to be copied back before the
  // spec is returned.
  ui::RecordFields fields(spec.page.fields);
  // Runs after AccessBase so that a page can replace defaults, as Upload does with its read size.
  page(spec, fields);
  return spec;
}

// Maps a type to its record and page function; both must name the same layout. A type not listed
// gives an empty result, and AccessPageSpec then asks the next family.
std::optional<PlatformPageSpec> RecordPageSpec(int type) {
  switch (type) {
    case layout::kNetDnsType: return RecordSpec<layout::NetDnsRecord>(type, NetDns);
    case layout::kUplinkType: return RecordSpec<layout::UplinkRecord>(type, Uplink);
    case layout::kGatewayType: return RecordSpec<layout::GatewayRecord>(type, Gateway);
    case layout::kSipIdType: return RecordSpec<layout::SipIdRecord>(type, SipId);
    case layout::kFrontDeviceType: return RecordSpec<layout::FrontDeviceRecord>(type, FrontDevice);
    case layout::kDeviceNameType: return RecordSpec<layout::DeviceNameRecord>(type, DeviceName);
    case layout::kDeviceNumberType: return RecordSpec<layout::DeviceNumberRecord>(type, DeviceNumber);
    case layout::kUploadType: return RecordSpec<layout::UploadRecord>(type, Upload);
    case layout::kPuidType: return RecordSpec<layout::PuidRecord>(type, Puid);
    case layout::kInitialServerType: return RecordSpec<layout::InitialServerRecord>(type, InitialServer);
    case layout::kMobileIdType: return RecordSpec<layout::MobileIdRecord>(type, MobileId);
    default: return std::nullopt;
  }
}

}  // namespace tavix::extrapages::access
