#include "controls/extrapages/model/PageTypes.h"

#include <array>

namespace tavix::extrapages {

namespace {

constexpr std::array kTypes = {
    // Platform access pages (command 16, the type as the channel).
    PageType{2, 212, "CChannelUaAccessPage", false},
    PageType{3, 215, "CAcsAccessPage", false},
    PageType{4, 302, "CRegisterServerAccessPage", false},
    PageType{5, 214, "CNetDnsAccessPage", false},
    PageType{6, 205, "CUplinkAccessPage", false},
    PageType{7, 250, "CGatewayAccessPage", false},
    PageType{8, 225, "CSipIdAccessPage", false},
    PageType{9, 222, "CFrontDeviceAccessPage", false},
    PageType{10, 301, "CDeviceNameAccessPage", false},
    PageType{11, 210, "CChannelIdAccessPage", false},
    PageType{12, 234, "CManageAddressAccessPage", false},
    PageType{13, 229, "CDeviceNumberAccessPage", false},
    PageType{14, 231, "CNatAddressAccessPage", false},
    PageType{15, 227, "CNetLoginAccessPage", false},
    PageType{26, 223, "CSipSoapAccessPage", false},
    PageType{28, 264, "CAutoUpdateAccessPage", false},
    PageType{29, 262, "CRegisterStateAccessPage", false},
    PageType{30, 266, "CAudioChannelAccessPage", false},
    PageType{31, 268, "CChannelUaTextAccessPage", false},
    PageType{32, 270, "CConnectKeyAccessPage", false},
    PageType{33, 247, "CChannelIpListAccessPage", false},
    PageType{34, 260, "CReportPeriodAccessPage", false},
    PageType{36, 905, "CRegisterModeAccessPage", false},
    PageType{37, 255, "CCenterServerAccessPage", false},
    PageType{38, 263, "CGpsReportAccessPage", false},
    PageType{39, 265, "CUploadAccessPage", false},
    PageType{40, 267, "CPuidAccessPage", false},
    PageType{41, 5174, "CAutoRegisterAccessPage", false},
    PageType{42, 271, "CCameraIdAccessPage", false},
    PageType{44, 272, "CInitialServerAccessPage", false},
    PageType{45, 273, "CMobileIdAccessPage", false},
    PageType{47, 289, "CServerListAccessPage", false},
    PageType{48, 101, "CGpsIntervalAccessPage", false},
    PageType{49, 291, "CSequenceNumAccessPage", false},
    PageType{50, 292, "CFixedPuidAccessPage", false},
    PageType{51, 293, "CEncoderSerialAccessPage", false},
    PageType{53, 294, "CCpeGatewayAccessPage", false},
    // Extended device functions.
    PageType{500, 236, "CWifiPage", false},
    PageType{501, 238, "CAutoRegisterPage", true},
    PageType{502, 239, "CSnifferPage", true},
    PageType{503, 245, "CTalkAudioPage", false},
    PageType{504, 248, "CDnsPage", true},
    PageType{505, 253, "CCameraPage", false},
    PageType{507, 430, "CMatrixTourPage", false},
    PageType{509, 2410, "CCdmaGprsPage", false},
    PageType{510, 275, "CIpFilterPage", true},
    PageType{511, 431, "CTalkEncodePage", false},
    PageType{512, 274, "CAlarmDecoderPage", true},
    PageType{513, 261, "CGpsPage", false},
    PageType{514, 284, "CSnifferExPage", true},
    PageType{515, 2443, "CEventMessagePage", true},
    PageType{516, 285, "CLostFocusPage", true},
    PageType{517, 286, "CPanoramaSwitchPage", true},
    PageType{518, 249, "CMultiAddressPage", true},
    PageType{520, 252, "CPortEnablePage", true},
    PageType{521, 254, "CAutoLogoutPage", true},
    PageType{523, 256, "CCardOverlayPage", true},
    PageType{524, 269, "CSipPage", false},
    PageType{525, 5172, "CWifiHotspotPage", false},
};

}  // namespace

const PageType* FindPageType(int type) {
  if (type < 0 || type >= kPageSlots) return nullptr;
  for (const PageType& row : kTypes) {
    if (row.type == type) return &row;
  }
  return nullptr;
}

std::span<const PageType> PageTypes() { return kTypes; }

}  // namespace tavix::extrapages
