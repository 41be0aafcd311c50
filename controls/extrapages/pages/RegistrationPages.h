#pragma once
// The registration family of platform access pages, each a PlatformPageSpec: registration
// records (types 50, 48, 42, 41, 51), address records (14, 15, 12), entry lists (49, 47,
// 33), per-channel identities (2, 31), registration servers (4, 36) and the CPE gateway
// (53).
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "controls/extrapages/PlatformPageSpec.h"
#include "controls/extrapages/model/PageTypes.h"
#include "sdk/devproto/RegistrationLayouts.h"
#include "ui/kit/RecordFields.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::extrapages {

// The names the family's files write their specs with.
namespace reg = devproto::registration;
using ui::CtrlKind;
using ui::CtrlStyle;
using ui::TextFill;

// The ids of the controls each page binds (one namespace a page: ids are reused between
// pages), shared by its template and its fields.
namespace id {

namespace natAddress {
inline constexpr int kEnable = 1052, kUseCdma = 1053, kUseSendCard = 357, kIpPort = 1760, kSubIpPort = 1761,
                     kLocalPort = 1748, kNatPort = 1762, kMainServerIp = 221, kServerSubIp = 224, kLocalIp = 228,
                     kNatIp = 226, kCdmaPort = 1758;
}  // namespace natAddress

namespace netLogin {
inline constexpr int kRuveEnable = 1722, kServerIp = 1007, kServerPort = 1623, kNetIp = 1108, kNetPort = 1635,
                     kUsername = 1451, kPassword = 1452;
}  // namespace netLogin

namespace manageAddress {
inline constexpr int kEnable = 1052, kDeviceName = 1013, kManageIp = 1007, kManagePort = 1766;
}  // namespace manageAddress

namespace channelUa {
inline constexpr int kFuncEnable = 1625, kProtocol = 311, kCompanyId = 1577, kServerPort = 1623, kServerIp = 213,
                     kDeviceId = 1591, kDeviceUa = 1695;
}  // namespace channelUa

namespace channelUaText {
inline constexpr int kEnable = 310, kFuncEnable = 1625, kProtocol = 311, kCompanyId = 1577, kServerPort = 1623,
                     kDelay = 317, kMainDeviceId = 522, kServerIp = 213, kTr69ServeUrl = 1948, kTr69UserName = 1007,
                     kTr69Password = 1008, kDlProtocol = 321, kMaxBitRate = 314, kQos = 328, kNetInterface = 280,
                     kDeviceId = 1591, kDeviceUa = 1695;
}  // namespace channelUaText

namespace cpeGateway {
inline constexpr int kAccessEnable = 1052, kAcsEnable = 1053, kGateWayIp = 207, kUaDomain = 531, kRegUsername = 202,
                     kRegPassword = 204, kGateWayPort = 1754, kSipPort = 1011, kRtspPort = 1012, kMonitor = 310,
                     kPlayback = 326, kTalk = 311, kMaxConnectNum = 1760, kTimeZone = 1752, kTrIp = 211,
                     kTrPort = 1751, kLocalPort = 1753, kAcsUrl = 1756, kAcsUser = 1757, kAcsPsw = 1758,
                     kLocalUserName = 1749, kLocalPsw = 1750, kCpeId = 1755;
}  // namespace cpeGateway

namespace sequenceNum {
inline constexpr int kServerPort = 1415, kServerIp = 458, kSequenceNum = 517;
}  // namespace sequenceNum

namespace serverList {
inline constexpr int kFunction = 504, kHeartbeatInterval = 318, kReportAlarmEnable = 505, kIp = 1007,
                     kCmsPort = 1415;
}  // namespace serverList

namespace channelIpList {
inline constexpr int kEnable = 1052, kListenPort = 322, kIp1 = 1007, kIp2 = 1009, kIp3 = 1010, kIp4 = 1011;
}  // namespace channelIpList

namespace registerMode {
inline constexpr int kRegisterMode = 324;
}  // namespace registerMode

namespace fixedPuid {
inline constexpr int kMupaEnable = 1580, kServerIp = 458, kServerPort = 1415, kPuid = 1639;
}  // namespace fixedPuid

namespace gpsInterval {
inline constexpr int kEnable = 507, kDeviceId = 419, kServerIp = 508, kServerPort = 509, kRegisterPassword = 510,
                     kGpsSendInterval = 513, kRegisterState = 511;
}  // namespace gpsInterval

namespace cameraId {
inline constexpr int kEnable = 438, kCompanyId = 439, kServerIp = 1947, kServerPort = 1415, kCameraId = 319;
}  // namespace cameraId

namespace autoRegister {
inline constexpr int kEnable = 376, kDeviceName = 1593, kServerAddress = 1007, kSeverPort = 1415, kPuid = 1639,
                     kPort = 360, kLoginPassword = 1452, kHeartBeatS = 474, kServerName = 469, kIpAddress = 472;
}  // namespace autoRegister

namespace encoderSerial {
inline constexpr int kEncodeSerial = 1560, kEncodeTitle = 325, kUserName = 529, kServerPsd = 530;
}  // namespace encoderSerial

}  // namespace id

PlatformPageSpec FixedPuidSpec(const PageType& row);
PlatformPageSpec GpsIntervalSpec(const PageType& row);
PlatformPageSpec CameraIdSpec(const PageType& row);
PlatformPageSpec AutoRegisterSpec(const PageType& row);
PlatformPageSpec EncoderSerialSpec(const PageType& row);
PlatformPageSpec NatAddressSpec(const PageType& row);
PlatformPageSpec NetLoginSpec(const PageType& row);
PlatformPageSpec ManageAddressSpec(const PageType& row);
PlatformPageSpec SequenceNumSpec(const PageType& row);
PlatformPageSpec ServerListSpec(const PageType& row);
PlatformPageSpec ChannelIpListSpec(const PageType& row);
PlatformPageSpec ChannelUaSpec(const PageType& row);
PlatformPageSpec ChannelUaTextSpec(const PageType& row);
PlatformPageSpec RegisterServerSpec(const PageType& row);
PlatformPageSpec RegisterModeSpec(const PageType& row);
PlatformPageSpec CpeGatewaySpec(const PageType& row);

// The ids of a page's Save and Refresh and what a save leaves.
struct SaveRow {
  int save = 1;
  int refresh = 2;
  PlatformPageSpec::AfterSave after = PlatformPageSpec::AfterSave::WaitAndReload;
};

// A page spec's frame: the row's type, dialog and class, a record of `size` bytes read whole.
PlatformPageSpec RegistrationBase(const PageType& row, size_t size, SaveRow buttons = {});
// A cx by cy template of one column of rows from (10, 10) and the page spec's Save (captioned
// `save`) and Refresh under them.
std::function<ui::DialogTemplate()> ColumnForm(const PlatformPageSpec& spec, int cx, int cy,
                                                std::vector<ui::FormField> rows, std::string save = "Save");
// "Operation failed!" captioned "Error!" (translated, information icon) after a save that
// did not go through.
void OwnFailureBox(PlatformPageSpec& spec);
// A getter of the entry a list page shows.
inline std::function<size_t()> EntryOf(const PlatformPageSpec& spec) {
  return [current = spec.current] { return *current; };
}

}  // namespace tavix::extrapages
