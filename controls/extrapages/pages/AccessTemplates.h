#pragma once
// The dialog templates of the platform access pages with fixed records, channel tables,
// mobile identity and text blocks, and the control ids the pages bind. Save and Refresh
// are IDOK (1) and IDCANCEL (2) unless a page names its own.
#include "ui/kit/DialogTemplate.h"

namespace tavix::extrapages::access {

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// The template of the type's page; an empty template (no controls) for other types.
ui::DialogTemplate AccessTemplate(int type);

// The Save and Refresh buttons of the type's page.
struct SaveButtons {
  int save = kIdOk;
  int refresh = kIdCancel;
};
SaveButtons AccessButtons(int type);

// The ids of the controls the pages bind and their rules name: one namespace a page for
// the fields of its record (ids are reused between pages), the rules' own ids beside.
namespace id {
// Type 3: the mobile identity labels and edits.
inline constexpr int kMdnLabel = 442, kMdn = 443, kImsiLabel = 444, kUimLabel = 445, kImsi = 446, kUim = 447,
                     kEsnLabel = 448, kEsn = 449;
// Type 11: the channel list and the shown channel's entry.
inline constexpr int kChannelIdChannel = 1544, kChannelIdEnable = 1580, kChannelIdText = 1579;
// Type 30: the channel list and the four lists of the shown channel.
inline constexpr int kAudioChannel = 309, kAudioEncode = 303, kAudioRate = 327, kAudioBits = 304, kAudioBitRate = 305;
// Type 29: the state text and the two length hints.
inline constexpr int kStateText = 467, kPuIdLength = 468, kServerIdLength = 469;
// Type 38: the clamped channel edits.
inline constexpr int kVideoSwitch = 533, kDoorOpen = 535, kDoorClose = 536;

namespace acs {  // type 3
inline constexpr int kEnable = 1052, kRegIp = 207, kRegPort = 1754, kUsername = 202, kPassword = 204, kPuId = 1639,
                     kMonitor = 310, kPlayback = 326, kAcsEnable = 1053, kTimeZone = 1752, kTrIp = 211,
                     kTrPort = 1751, kLocalPort = 1753, kAcsUrl = 1756, kAcsUser = 1757, kAcsPsw = 1758,
                     kLocalUser = 1749, kLocalPsw = 1750;
}  // namespace acs

namespace netDns {  // type 5
inline constexpr int kFuncEnable = 1633, kServerPort = 1574, kServerIp = 230, kNetEnable = 1632, kNetPort = 1635,
                     kNetIp = 219, kDnsEnable = 1636, kDnsPort = 1638, kDnsIp = 217, kPuId = 1639, kPassword = 1452,
                     kNatEnable = 1634;
}  // namespace netDns

namespace uplink {  // type 6
inline constexpr int kFuncEnable = 1576, kMaxConnect = 1577, kServerIp = 1573, kServerPort = 1574, kUsername = 1451,
                     kPassword = 1452, kDeviceId = 1575, kListenPort = 1749, kFtpPort = 1013, kNetBandUp = 1751;
}  // namespace uplink

namespace gateway {  // type 7
inline constexpr int kQrvEnable = 261, kServerName = 288, kServerIp = 289, kServerPort = 1623, kUserName = 285,
                     kPassword = 286, kAnonymity = 273, kLocalPort = 1753, kLocalRtspPort = 1012,
                     kLocalFtpPort = 1013, kDeviceId = 1008;
}  // namespace gateway

namespace sipId {  // type 8
inline constexpr int kServerIp = 221, kServerId = 2070, kDeviceId = 1008, kDeviceName = 1593, kSipPort = 1011,
                     kRtspPort = 1012, kFtpPort = 1013;
}  // namespace sipId

namespace frontDevice {  // type 9
inline constexpr int kFuncEnable = 1580, kCompanyId = 1577, kServerIp = 213, kServerPort = 1574, kFdId = 1628,
                     kFdName = 1629, kFdPassword = 1630;
}  // namespace frontDevice

namespace deviceName {  // type 10
inline constexpr int kServerPort = 1747, kServerIp = 209, kDeviceName = 1013, kUsername = 202, kPassword = 204;
}  // namespace deviceName

namespace channelId {  // type 11
inline constexpr int kFuncEnable = 1582, kAliveEnable = 1583, kAliveInterval = 1584, kCmsIp = 1586, kCmsPort = 1587,
                     kRegPsw = 1585, kDeviceId = 1588, kUsername = 1451, kPassword = 1452;
}  // namespace channelId

namespace deviceNumber {  // type 13
inline constexpr int kEnable = 1052, kServerPort = 1747, kServerIp = 221, kDeviceNo = 1758;
}  // namespace deviceNumber

namespace sipSoap {  // type 26
inline constexpr int kSipIp = 1947, kSipPort = 1415, kSurrogate = 1006, kSoapUrl = 1948, kEnable = 1950,
                     kReserve = 1949;
}  // namespace sipSoap

namespace autoUpdate {  // type 28
inline constexpr int kEnable = 242, kCompanyId = 1577, kPuId = 1639, kServerIp = 1947, kServerPort = 1574,
                     kAutoUpdateEnable = 289, kUpdatePath = 291, kUpdateHour = 292, kDebugOnOff = 293,
                     kDebugIp = 294, kDebugPort = 295, kRtspPort = 1012;
}  // namespace autoUpdate

namespace registerState {  // type 29
inline constexpr int kEnable = 242, kServerIp = 1947, kServerPort = 1574, kDeviceId = 288, kServerId = 290,
                     kTransferMode = 275, kPlayMode = 279, kPhoneNumber = 465;
}  // namespace registerState

namespace audioChannel {  // type 30
inline constexpr int kEnable = 1722, kServerIp = 1007, kServerPort = 1623, kDeviceId = 1008, kUsername = 1451,
                     kPassword = 1452, kIntervalS = 296, kInitiative = 299, kReserve = 300;
}  // namespace audioChannel

namespace connectKey {  // type 32
inline constexpr int kConnectEnable = 1052, kConnectServerPort = 1747, kDeviceListenPort = 309,
                     kConnectServerIp = 221, kDeviceConnectKey = 308, kDeviceAddressNo = 306, kDeviceDomain = 307;
}  // namespace connectKey

namespace reportPeriod {  // type 34
inline constexpr int kEnable = 1052, kServerIp = 221, kServerPort = 349, kPuid = 350, kReportInfoPeriodS = 352;
}  // namespace reportPeriod

namespace centerServer {  // type 37
inline constexpr int kEnable = 1722, kDeviceId = 1008, kDomain = 380, kIpAddress = 385, kPort = 379, kDomain2 = 382,
                     kIpAddress2 = 384, kPort2 = 387;
}  // namespace centerServer

namespace gpsReport {  // type 38
inline constexpr int kIp = 399, kPort = 1415, kUid = 1759, kStaticGpsUpload = 405, kEnable = 1052, kDelayTime = 532,
                     kReportAck = 407, kGpsUpload = 404, kMessageRenew = 401, kMessageNew = 409,
                     kMessageInterval = 408, kMessgeFache = 410;
}  // namespace gpsReport

namespace upload {  // type 39
inline constexpr int kEnable = 1722, kDeviceId = 419, kCsIp = 1007, kCsPort = 1415, kUploadInterval = 418;
}  // namespace upload

namespace puid {  // type 40
inline constexpr int kEnable = 1722, kServerIp = 221, kServerPort = 1623, kPuid = 1639, kUsername = 1451,
                     kPassword = 1452;
}  // namespace puid

namespace initialServer {  // type 44
inline constexpr int kEnable = 1052, kAccessPassword = 440, kInitialServerIp = 442, kInitialPort = 441,
                     kDeviceId = 1767, kDebugInfo = 1768, kReserve = 1769;
}  // namespace initialServer

namespace mobileId {  // type 45
inline constexpr int kEnable = 1722, kConnectType = 512, kMdn = 443, kImsi = 446, kUimId = 447, kEsn = 449,
                     kPuNumber = 451;
}  // namespace mobileId
}  // namespace id

}  // namespace tavix::extrapages::access
