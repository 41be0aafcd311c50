#pragma once
// The e-map editor control's contract with its hosts: identifiers, registration details,
// dispatch and event ids, and the click record of its four click events. Header only.
#include <cstdint>

namespace tavix::atlaseditor {

inline constexpr const char* kClassId = "{A4FF7CCD-EF06-4258-A69D-E5A99C960F71}";
inline constexpr const char* kProgId = "ATLASEDITOR.AtlaseditorCtrl.Tavix";
inline constexpr const char* kTypeName = "AtlasEditor Control";
inline constexpr const char* kPropPageClassId = "{6AAD52A6-1CE8-41C3-8C7E-4E01D7E5D15B}";
inline constexpr const char* kPropPageProgId = "ATLASEDITOR.AtlaseditorPropPage.1";
inline constexpr const char* kPropPageTypeName = "AtlasEditor Property Page";
inline constexpr const char* kTypeLibId = "{102387EB-AF01-4F55-9FB2-C0806AAF2788}";
inline constexpr const char* kTypeLibVersion = "1.0";
inline constexpr const char* kDispatchInterfaceId = "{DE520990-C3F7-4CBB-BCE8-EBCF1C02C74B}";
inline constexpr const char* kEventInterfaceId = "{7B2EDF16-6AB0-4CE1-B678-C43CD9213DE2}";
inline constexpr uint32_t kMiscStatus = 0x20191;

// _DAtlasEditor.
enum Dispatch : int {
  kReadOnly = 1,  // property
  kCreateWndShow = 2,
  kInsertMapItem = 3,
  kSendInitData = 4,  // long type (0-3), long block handle (platform/BlockHandles.h), long record size, long count
  kSetItemState = 5,
  kUpdateItemInfo = 6,
  kSetLoginFileName = 7,
  kSetImgUpLoadURL = 8,
  kAddDeviceDataXML = 9,
  kAddMapDataXML = 10,
  kHttpUrl = 11,        // property
  kDeviceXMLPath = 12,  // property
  kMapXMLPath = 13,     // property
  kLoadMapXML = 14,
  kImageRootPath = 15,  // property
  kLoadDeviceXML = 16,
  kSetGroupID = 17,
  kInform = 18,
  kSetFileRootPath = 19,
  kClear = 20,
  kSetShowType = 21,
};

// _DAtlasEditorEvents.
enum Event : int {
  kOnSaveData = 1,
  kOnEditImages = 2,
  kLDbClickTreeItem = 3,
  kLDbClickViewItem = 4,
  kLClickTreeItem = 5,
  kLClickViewItem = 6,
  kOnClosePlugin = 7,
  kOnSaveMapXmlData = 8,
  kOnDelMap = 9,
};

}  // namespace tavix::atlaseditor

namespace tavix {

#pragma pack(push, 1)
// The node of a click event, 44 bytes.
struct CLICKINFO {
  static constexpr int kRecordKind = 0x434C4B49;  // "CLKI"
  int32_t handle;    // the clicked item's record or entry
  int32_t nodeType;  // editor node type
  char id[32];       // id text, terminated
  int32_t channel;   // channel or alarm number; for a device its alarm count
};
#pragma pack(pop)
static_assert(sizeof(CLICKINFO) == 44);

}  // namespace tavix
