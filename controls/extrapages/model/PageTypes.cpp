/*
 * Maps page type numbers to their dialog ids and class names through one constant table.
 * FindPageType looks up a single row, while PageTypes hands out the whole table for iteration.
 * Both give views into the table itself rather than copies, so the results stay valid for the
 * whole run and callers must not free them.
 */
#include "controls/extrapages/model/PageTypes.h"

#include <array>

namespace tavix::extrapages {

namespace {

// The array length is deduced from the rows, so adding a page needs no count to be updated, but
// each row must be spelled PageType{...} for the deduction to work. Each type number appears once;
// with a duplicate, the lookup would only reach the first row. Dialog ids follow no order and
// cannot be derived from the type: type 5 has dialog 214, type 41 has 5174.
constexpr std::array kTypes = {
    // Platform access pages (command 16, the type as the channel).
    PageType{2, 212, "CChannelUaAccessPage", true},
    PageType{3, 215, "CAcsAccessPage", true},
    PageType{4, 302, "CRegisterServerAccessPage", true},
    PageType{5, 214, "CNetDnsAccessPage", true},
    PageType{6, 205, "CUplinkAccessPage", true},
    PageType{7, 250, "CGatewayAccessPage", true},
    PageType{8, 225, "CSipIdAccessPage", true},
    PageType{9, 222, "CFrontDeviceAccessPage", true},
    PageType{10, 301, "CDeviceNameAccessPage", true},
    PageType{11, 210, "CChannelIdAccessPage", true},
    PageType{12, 234, "CManageAddressAccessPage", true},
    PageType{13, 229, "CDeviceNumberAccessPage", true},
    PageType{14, 231, "CNatAddressAccessPage", true},
    PageType{15, 227, "CNetLoginAccessPage", true},
    PageType{26, 223, "CSipSoapAccessPage", true},
    PageType{28, 264, "CAutoUpdateAccessPage", true},
    PageType{29, 262, "CRegisterStateAccessPage", true},
    PageType{30, 266, "CAudioChannelAccessPage", true},
    PageType{31, 268, "CChannelUaTextAccessPage", true},
    PageType{32, 270, "CConnectKeyAccessPage", true},
    PageType{33, 247, "CChannelIpListAccessPage", true},
    PageType{34, 260, "CReportPeriodAccessPage", true},
    PageType{36, 905, "CRegisterModeAccessPage", true},
    PageType{37, 255, "CCenterServerAccessPage", true},
    PageType{38, 263, "CGpsReportAccessPage", true},
    PageType{39, 265, "CUploadAccessPage", true},
    PageType{40, 267, "CPuidAccessPage", true},
    PageType{41, 5174, "CAutoRegisterAccessPage", true},
    PageType{42, 271, "CCameraIdAccessPage", true},
    PageType{44, 272, "CInitialServerAccessPage", true},
    PageType{45, 273, "CMobileIdAccessPage", true},
    PageType{47, 289, "CServerListAccessPage", true},
    PageType{48, 101, "CGpsIntervalAccessPage", true},
    PageType{49, 291, "CSequenceNumAccessPage", true},
    PageType{50, 292, "CFixedPuidAccessPage", true},
    PageType{51, 293, "CEncoderSerialAccessPage", true},
    PageType{53, 294, "CCpeGatewayAccessPage", true},
    // Extended device functions.
    PageType{500, 236, "CWifiPage", true},
    PageType{501, 238, "CAutoRegisterPage", true},
    PageType{502, 239, "CSnifferPage", true},
    PageType{503, 245, "CTalkAudioPage", true},
    PageType{504, 248, "CDnsPage", true},
    PageType{505, 253, "CCameraPage", true},
    PageType{507, 430, "CMatrixTourPage", true},
    PageType{509, 2410, "CCdmaGprsPage", true},
    PageType{510, 275, "CIpFilterPage", true},
    PageType{511, 431, "CTalkEncodePage", true},
    PageType{512, 274, "CAlarmDecoderPage", true},
    PageType{513, 261, "CGpsPage", true},
    PageType{514, 284, "CSnifferExPage", true},
    PageType{515, 2443, "CEventMessagePage", true},
    PageType{516, 285, "CLostFocusPage", true},
    PageType{517, 286, "CPanoramaSwitchPage", true},
    PageType{518, 249, "CMultiAddressPage", true},
    PageType{520, 252, "CPortEnablePage", true},
    PageType{521, 254, "CAutoLogoutPage", true},
    PageType{523, 256, "CCardOverlayPage", true},
    PageType{524, 269, "CSipPage", true},
    PageType{525, 5172, "CWifiHotspotPage", true},
};

}  // namespace

const PageType* FindPageType(int type) {
  // A row numbered kPageSlots or higher could not be found, although PageTypes would still list
  // it; raise kPageSlots together with such a row.
  if (type < 0 || type >= kPageSlots) return nullptr;
  for (const PageType& row : kTypes) {
    // The pointer refers to the static table, so it may be kept, and two lookups of one type
    // compare equal.
    if (row.type == type) return &row;
  }
  // Numbers inside the range can have no row, such as 0, 27 or 506, so callers must test for null
  // even after checking the range.
  return nullptr;
}

// Rows come in ascending type order, the platform access pages before the extended functions.
std::span<const PageType> PageTypes() { return kTypes; }

}  // namespace tavix::extrapages
