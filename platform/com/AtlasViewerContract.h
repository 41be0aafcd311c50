#pragma once
// The e-map viewer control's contract with its hosts: identifiers, registration details,
// dispatch and event ids, and the record SetNodeInfo takes. Header only; host wrappers and
// the control include it.
#include <cstdint>
#include <string>

namespace tavix::atlasviewer {

inline constexpr const char* kClassId = "{2C6396FA-6345-45DD-A540-A5FEDEA76209}";
inline constexpr const char* kProgId = "ATLASVIEWER.AtlasviewerCtrl.1";
inline constexpr const char* kTypeName = "AtlasViewer Control";
inline constexpr const char* kPropPageClassId = "{F3755A3F-B0F7-4560-81BE-CA01AF66D0D4}";
inline constexpr const char* kPropPageProgId = "ATLASVIEWER.AtlasviewerPropPage.1";
inline constexpr const char* kPropPageTypeName = "AtlasViewer Property Page";
inline constexpr const char* kTypeLibId = "{1876B64F-E8B2-4513-82FF-B3AD13B30916}";
inline constexpr const char* kTypeLibVersion = "1.0";
inline constexpr const char* kDispatchInterfaceId = "{7CB71855-BADD-4F54-B18C-7A5E5B4E6522}";
inline constexpr const char* kEventInterfaceId = "{3B7C0051-63BC-4DEE-A51B-21EC4514C428}";
// Activate when visible, set client site first, inside-out, cannot link inside, recompose
// on resize.
inline constexpr uint32_t kMiscStatus = 0x20191;

// _DAtlasViewer.
enum Dispatch : int {
  kLoadXMLFile = 1,
  kHidePanel = 2,
  kLocateToMap = 3,
  kFlashInMap = 4,
  kStopFlashInMap = 5,
  kLocateSubMap = 6,
  kEnableCameraNode = 7,
  kEnableEmapNode = 8,
  kEnableAlarmDevNode = 9,
  kImgPath = 10,  // property
  kFitToClient = 11,
  kClearAtlaseditor = 12,
  kClearNodeRight = 13,
  kSetNodeInfo = 14,
  kRefreshCurrentMap = 15,
  kLoadDomainXML = 16,
  kInputDomainNameInfo = 17,
  kEnableIconZoom = 18,
  kGetCameraCountInEmap = 19,
  kGetCameraListInEmap = 20,
};

// _DAtlasViewerEvents.
enum Event : int {
  kOnCameraSelected = 1,
  kOnMapChanged = 2,
  kOnCameraDoubleClicked = 3,
  kOnImageNotFound = 4,
  kOnSubMapSelected = 5,
  kOnSystemBtnClicked = 6,
  kOnLBtnDownOnSystemPanel = 7,
  kOnDomainXmlNotFound = 8,
  kOnRBtnDownOnCtrl = 9,
  kOnTrackFrame = 10,
};

}  // namespace tavix::atlasviewer

namespace tavix {

// What the host tells the viewer about one node (SetNodeInfo's record). Host and control
// share one process and one string type, so the texts cross as string objects; the
// control copies them and keeps no reference to the record.
struct EmapNodeInfo {
  static constexpr int kRecordKind = 0x4E4F4445;  // "NODE"
  std::string name;      // caption under the icon
  int32_t reserved = -1;  // type override; hosts pass -1
  int32_t state = 2;      // 1 online, 2 offline (red cross), 3 in alarm
  std::string second;    // second caption, stored only
};

}  // namespace tavix
