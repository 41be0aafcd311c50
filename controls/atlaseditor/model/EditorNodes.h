#pragma once
// The editor panel's node records, taken in from the host's records: devices, cameras, alarm
// devices and domains; door, alarm and PE controllers with their points; pictures. Each
// kind has its lookup by id. The device and picture trees are kept here as rows that the
// widgets show; rows and the nodes they point to are dropped in the same step.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/atlaseditor/model/EditorRecords.h"

namespace tavix::atlaseditor {

enum NodeType : int32_t {
  NODE_PICTURE = 0,
  NODE_DEVICE = 1,
  NODE_CAMERA = 2,
  NODE_ALARMDEV = 3,
  NODE_DOMAIN = 4,
  NODE_DOORCTRL = 5,
  NODE_ALARMCTRL = 6,
  NODE_PEDEVICE = 7,
  NODE_DOOR = 8,
  NODE_ALARMIN = 9,
  NODE_ALARMOUT = 10,
  NODE_SPOTIN = 11,
  NODE_SPOTOUT = 12,
};

// Whether nodes of the type can be placed on a map.
bool IsPlaceable(int32_t type);

struct CTreeNodeInfo {
  virtual ~CTreeNodeInfo() = default;
  int32_t id = 0;
  int32_t type = 0;
  std::string idText;
  std::string name;
  std::string title;
  std::string ownerName;
  std::string fileName;
  std::string description;
  std::string typeText;
  std::string address;
  std::string maker;
  std::string model;
  int32_t useCount = 0;
  uint32_t xmlMapRef = 0;  // the map the host reported the node in
  uint8_t inModuleMaps = 0;
  std::string physicalId;
  int32_t nodeClass = 0;
};

struct TREEDEVINFO : CTreeNodeInfo {
  TREEDEVINFO() { nodeClass = 0; }
  int32_t channel = 0;
  int32_t subType = 0;
  int32_t direction = 0;
  int32_t cameraCount = 0;
  int32_t alarmDevCount = 0;
};

struct TREEDOORTCTRLINFO : CTreeNodeInfo {
  TREEDOORTCTRLINFO() { nodeClass = 1; }
  int32_t channel = 0;
  int32_t doorCount = 0;
  int32_t doorType = 0;
};

struct TREEALARMCONTRLINFO : CTreeNodeInfo {
  TREEALARMCONTRLINFO() { nodeClass = 2; }
  int32_t channel = 0;
  int32_t inputCount = 0;
  int32_t outputCount = 0;
  int32_t level = 0;
  int32_t inputType = 0;
  int32_t outputType = 0;
};

struct TREEPEDEVICEINFO : CTreeNodeInfo {
  TREEPEDEVICEINFO() { nodeClass = 3; }
  int32_t channel = 0;
  int32_t spotInputCount = 0;
  int32_t spotOutputCount = 0;
  double level1 = 0;
  double level2 = 0;
  double level3 = 0;
  int32_t storeSpanTime = 0;
  double changeRate = 0;
  int32_t spotType = 0;
};

// One row of a tree: its parent row (-1 at the top level), text, image and bold flag.
struct TreeRow {
  int parent = -1;
  std::string text;
  int image = 0;
  bool bold = false;
  CTreeNodeInfo* node = nullptr;
};

class CEditorNodes {
 public:
  // 1 all kinds, 2 devices only, 3 door, 4 alarm controllers only, 5 PE devices only.
  bool SetShowType(int32_t type);
  int32_t ShowType() const { return showType_; }

  // Intakes of the four record types; a batch of another type changes nothing.
  void SetDeviceRecords(const RecordBatch& batch);
  void SetOrgDevices(const RecordBatch& batch, const CRecordStore& entries);
  void SetPictureRecords(const RecordBatch& batch, bool readOnly);

  void ClearDevices();   // the device lookup, with the device tree
  void ClearPictures();  // the picture lookup, with the picture tree
  void ClearControllers();

  TREEDEVINFO* FindDevice(int32_t id) const { return Find(devices_, id); }
  TREEDOORTCTRLINFO* FindDoor(int32_t id) const { return Find(doors_, id); }
  TREEALARMCONTRLINFO* FindAlarm(int32_t id) const { return Find(alarms_, id); }
  TREEPEDEVICEINFO* FindPE(int32_t id) const { return Find(pes_, id); }
  TREEDEVINFO* FindPicture(int32_t id) const { return Find(pictures_, id); }
  size_t PictureCount() const { return pictures_.size(); }
  // A new picture record under the id (the one held there, if any); the picture rows are
  // rebuilt by FillPictureTree.
  TREEDEVINFO& AddPicture(int32_t id);
  // Drops the picture with its picture rows; false when there is none.
  bool RemovePicture(int32_t id);

  // Rows of the device tree and of the picture tree, in display order.
  const std::vector<TreeRow>& DeviceRows() const { return deviceRows_; }
  const std::vector<TreeRow>& PictureRows() const { return pictureRows_; }
  // Rebuilds the picture rows: reverse lookup order, bold while unused.
  void FillPictureTree();

 private:
  template <typename Node>
  static Node* Find(const std::map<int32_t, std::unique_ptr<Node>>& table, int32_t id) {
    const auto it = table.find(id);
    return it == table.end() ? nullptr : it->second.get();
  }
  template <typename Node>
  static Node& Take(std::map<int32_t, std::unique_ptr<Node>>& table, int32_t id);
  int AddRow(int parent, const std::string& text, int image, CTreeNodeInfo* node);

  int32_t showType_ = 1;
  std::map<int32_t, std::unique_ptr<TREEDEVINFO>> devices_;
  std::map<int32_t, std::unique_ptr<TREEDOORTCTRLINFO>> doors_;
  std::map<int32_t, std::unique_ptr<TREEALARMCONTRLINFO>> alarms_;
  std::map<int32_t, std::unique_ptr<TREEPEDEVICEINFO>> pes_;
  std::map<int32_t, std::unique_ptr<TREEDEVINFO>> pictures_;
  std::vector<TreeRow> deviceRows_;
  std::vector<TreeRow> pictureRows_;
};

}  // namespace tavix::atlaseditor
