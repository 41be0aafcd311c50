/*
 * Builds the nodes and rows behind the editor's device and picture trees from record batches.
 * SetOrgDevices turns each device record into a top node and reads its entries from the store for
 * the child nodes, filtered by showType_. Nodes are owned by tables keyed by handle or picture id,
 * while rows merely point at them, so rows have to be cleared before their nodes. Devices and
 * controllers share one row list, so clearing either group empties the rows of both.
 */
#include "controls/atlaseditor/model/EditorNodes.h"

#include "controls/emap/EmapFields.h"
#include "controls/atlaseditor/model/NodeIcons.h"

namespace tavix::atlaseditor {

// The range test relies on the order of the node type values: a type inserted between NODE_DOOR
// and NODE_SPOTOUT becomes placeable too.
bool IsPlaceable(int32_t type) {
  return type == NODE_PICTURE || type == NODE_CAMERA || type == NODE_ALARMDEV || type == NODE_DOMAIN ||
         (type >= NODE_DOOR && type <= NODE_SPOTOUT);
}

// 1 shows everything, 2 video devices and domains, 3 door controllers, 4 alarm controllers, 5 PE
// devices. Existing rows stay as they are; the choice takes effect at the next SetOrgDevices. A
// refused value keeps the current one.
bool CEditorNodes::SetShowType(int32_t type) {
  if (type < 1 || type > 5) return false;
  showType_ = type;
  return true;
}

// Returns the node under the id, creating it when missing. An existing node keeps its earlier
// field values, so callers must set what they rely on. The reference stays valid while other nodes
// are added.
template <typename Node>
Node& CEditorNodes::Take(std::map<int32_t, std::unique_ptr<Node>>& table, int32_t id) {
  std::unique_ptr<Node>& slot = table[id];
  if (!slot) {
    slot = std::make_unique<Node>();
    slot->id = id;
  }
  return *slot;
}

// Returns the row's index, which child rows pass as their parent; top rows use -1. Indexes hold
// because rows are only appended until the whole list is cleared.
int CEditorNodes::AddRow(int parent, const std::string& text, int image, CTreeNodeInfo* node) {
  deviceRows_.push_back({parent, text, image, true, node});
  return static_cast<int>(deviceRows_.size()) - 1;
}

void CEditorNodes::ClearDevices() {
  deviceRows_.clear();  // rows first: none may point at a freed node
  devices_.clear();
}

// The row list also holds the device rows, and those go as well, although the device nodes stay.
void CEditorNodes::ClearControllers() {
  deviceRows_.clear();
  doors_.clear();
  alarms_.clear();
  pes_.clear();
}

void CEditorNodes::ClearPictures() {
  pictureRows_.clear();
  pictures_.clear();
}

// Fills the device nodes without making rows. A batch of another type or an empty one leaves the
// present nodes alone.
void CEditorNodes::SetDeviceRecords(const RecordBatch& batch) {
  if (batch.type != kDeviceItems || batch.count == 0) return;
  ClearDevices();
  for (int32_t i = 0; i < batch.count; ++i) {
    const DEVITEMINFO& rec = *RecordAt<DEVITEMINFO>(batch, i);
    const int32_t key = emap::ReadSigned32(GetText(rec.id));
    // The node is looked up by the number in the id text but created under the handle. A record
    // whose id number matches a node already made from this batch therefore updates that node.
    TREEDEVINFO* node = FindDevice(key);
    if (!node) node = &Take(devices_, static_cast<int32_t>(rec.handle));
    node->type = rec.nodeType;
    node->subType = rec.iconCategory;
    node->direction = rec.iconKind;
    node->idText = GetText(rec.id);
    node->channel = rec.number;
    node->name = GetText(rec.name);
    node->title = GetText(rec.secondName);
    node->xmlMapRef = rec.mapRef;
  }
}

// Rebuilds the device tree in full. Top nodes and their children share a table, which works
// because CMapDataAdapter draws their handles from one counter. The store must still hold the
// entry arrays that the records refer to.
void CEditorNodes::SetOrgDevices(const RecordBatch& batch, const CRecordStore& entries) {
  if (batch.type != kOrgDevices || batch.count == 0) return;
  ClearDevices();
  ClearControllers();
  const auto header = [](CTreeNodeInfo& node, const ORGDEVINFO& rec) {
    node.idText = GetText(rec.id);
    node.name = node.title = GetText(rec.name);
    node.description = GetText(rec.description);
    node.typeText = GetText(rec.typeText);
    node.address = GetText(rec.address);
    node.maker = GetText(rec.manufacturer);
    node.model = GetText(rec.model);
    node.ownerName = node.title;
  };
  const auto child = [](CTreeNodeInfo& node, int32_t type, const std::string& idText, const std::string& title,
                        const std::string& owner, uint32_t mapRef) {
    node.type = type;
    node.idText = idText;
    node.name = node.title = title;
    node.ownerName = owner;
    node.xmlMapRef = mapRef;
  };
  for (int32_t i = 0; i < batch.count; ++i) {
    const ORGDEVINFO& rec = *RecordAt<ORGDEVINFO>(batch, i);
    const int32_t id = static_cast<int32_t>(rec.handle);
    switch (rec.recordKind) {
      case 0: {
        // Leaves the switch, so a kind filtered out gets neither nodes nor rows.
        if (showType_ != 1 && showType_ != 2) break;
        TREEDEVINFO& top = Take(devices_, id);
        header(top, rec);
        const bool domain = GetText(rec.typeText) == "DoMain";
        top.type = domain ? NODE_DOMAIN : NODE_DEVICE;
        // For a device the sub type is the number read from its type text; a domain has no number
        // there and gets 3.
        top.subType = domain ? 3 : emap::ReadSigned32(GetText(rec.typeText));
        top.cameraCount = rec.channels.count;
        top.alarmDevCount = rec.alarms.count;
        top.channel = rec.alarms.count;
        const int image = domain ? 24 : GetNodeIcon(GetMakerCode(top.maker) == 1 ? 6 : 7, 0, 0);
        const int row = AddRow(-1, top.name, image, &top);
        // The domain's row is already added, and it has no children.
        if (domain) break;
        for (const CHNLINFO& e : EntriesOf<CHNLINFO>(entries, rec.channels)) {
          if (e.handle == 0) continue;  // a channel without its entry: nothing to place
          TREEDEVINFO& cam = Take(devices_, static_cast<int32_t>(e.handle));
          // The map reference comes from the tie made by the map conversion, so a camera not
          // placed on a map carries none.
          child(cam, NODE_CAMERA, GetText(e.id), GetText(e.title), top.title, e.mapRef);
          cam.channel = e.number;
          cam.subType = e.cameraCode;
          cam.direction = e.direction;
          cam.fileName.clear();
          AddRow(row, cam.name, GetNodeIcon(e.cameraCode, e.direction, 0), &cam);
        }
        for (const DEVALARMINFO& e : EntriesOf<DEVALARMINFO>(entries, rec.alarms)) {
          if (e.handle == 0) continue;
          TREEDEVINFO& alarm = Take(devices_, static_cast<int32_t>(e.handle));
          child(alarm, NODE_ALARMDEV, GetText(e.id), GetText(e.title), top.title, e.mapRef);
          alarm.channel = e.number;
          AddRow(row, alarm.name, 21, &alarm);
        }
        break;
      }
      case 1: {
        if (showType_ != 1 && showType_ != 3) break;
        TREEDOORTCTRLINFO& top = Take(doors_, id);
        header(top, rec);
        top.type = NODE_DOORCTRL;
        top.doorCount = rec.doors.count;
        const int row = AddRow(-1, top.name, 19, &top);
        for (const DOORINFO& e : EntriesOf<DOORINFO>(entries, rec.doors)) {
          if (e.handle == 0) continue;
          // Doors live in the same table as their controllers and are told apart by type.
          TREEDOORTCTRLINFO& door = Take(doors_, static_cast<int32_t>(e.handle));
          child(door, NODE_DOOR, GetText(e.id), GetText(e.title), top.title, e.mapRef);
          door.channel = e.number;
          door.doorType = e.doorType;
          door.physicalId = GetText(e.physicalId);
          AddRow(row, door.name, 21, &door);
        }
        break;
      }
      case 2: {
        if (showType_ != 1 && showType_ != 4) break;
        TREEALARMCONTRLINFO& top = Take(alarms_, id);
        header(top, rec);
        top.type = NODE_ALARMCTRL;
        top.inputCount = rec.alarmInputs.count;
        top.outputCount = rec.alarmOutputs.count;
        const int row = AddRow(-1, top.name, 19, &top);
        // Inputs are listed before outputs under the same controller row. Both are numbered
        // separately, so channel alone does not identify a child; its type is needed too.
        for (const ALARMININFO& e : EntriesOf<ALARMININFO>(entries, rec.alarmInputs)) {
          if (e.handle == 0) continue;
          TREEALARMCONTRLINFO& in = Take(alarms_, static_cast<int32_t>(e.handle));
          child(in, NODE_ALARMIN, GetText(e.id), GetText(e.title), top.title, e.mapRef);
          in.channel = e.number;
          in.inputType = e.type;
          in.level = e.level;
          in.physicalId = GetText(e.physicalId);
          AddRow(row, in.name, 21, &in);
        }
        for (const ALARMOUTINFO& e : EntriesOf<ALARMOUTINFO>(entries, rec.alarmOutputs)) {
          if (e.handle == 0) continue;
          TREEALARMCONTRLINFO& out = Take(alarms_, static_cast<int32_t>(e.handle));
          child(out, NODE_ALARMOUT, GetText(e.id), GetText(e.title), top.title, e.mapRef);
          out.channel = e.number;
          out.outputType = e.type;
          out.physicalId = GetText(e.physicalId);
          AddRow(row, out.name, 21, &out);
        }
        break;
      }
      case 3: {
        if (showType_ != 1 && showType_ != 5) break;
        TREEPEDEVICEINFO& top = Take(pes_, id);
        header(top, rec);
        top.type = NODE_PEDEVICE;
        top.spotInputCount = rec.spotInputs.count;
        top.spotOutputCount = rec.spotOutputs.count;
        const int row = AddRow(-1, top.name, 19, &top);
        // Same layout as the alarm controllers: inputs first, then outputs, all in one table.
        for (const SPOTININFO& e : EntriesOf<SPOTININFO>(entries, rec.spotInputs)) {
          if (e.handle == 0) continue;
          TREEPEDEVICEINFO& in = Take(pes_, static_cast<int32_t>(e.handle));
          child(in, NODE_SPOTIN, GetText(e.id), GetText(e.title), top.title, e.mapRef);
          in.channel = e.number;
          in.spotType = e.type;
          in.storeSpanTime = e.storeSpanTime;
          in.changeRate = e.changeRate;
          in.level1 = e.level1;
          in.level2 = e.level2;
          in.level3 = e.level3;
          in.physicalId = GetText(e.physicalId);
          AddRow(row, in.name, 21, &in);
        }
        for (const SPOTOUTINFO& e : EntriesOf<SPOTOUTINFO>(entries, rec.spotOutputs)) {
          if (e.handle == 0) continue;
          TREEPEDEVICEINFO& out = Take(pes_, static_cast<int32_t>(e.handle));
          child(out, NODE_SPOTOUT, GetText(e.id), GetText(e.title), top.title, e.mapRef);
          out.channel = e.number;
          out.spotType = e.type;
          out.physicalId = GetText(e.physicalId);
          AddRow(row, out.name, 21, &out);
        }
        break;
      }
      default:
        break;
    }
  }
}

// Nodes are keyed by image id, so a repeated id overwrites the earlier record instead of adding a
// second one. In read-only mode the nodes are filled, but the picture rows stay empty.
void CEditorNodes::SetPictureRecords(const RecordBatch& batch, bool readOnly) {
  if (batch.type != kPictures || batch.count == 0) return;
  ClearPictures();
  for (int32_t i = 0; i < batch.count; ++i) {
    const PICINFO& rec = *RecordAt<PICINFO>(batch, i);
    TREEDEVINFO& pic = Take(pictures_, rec.imageId);
    pic.type = NODE_PICTURE;
    pic.idText = std::to_string(rec.imageId);
    pic.name = GetText(rec.name);
    pic.title = GetText(rec.title);
    pic.fileName = GetText(rec.image);
    pic.description = GetText(rec.description);
  }
  if (!readOnly) FillPictureTree();
}

// Returns the existing record when the id is already taken. No row appears until FillPictureTree
// runs.
TREEDEVINFO& CEditorNodes::AddPicture(int32_t id) {
  TREEDEVINFO& pic = Take(pictures_, id);
  pic.type = NODE_PICTURE;
  return pic;
}

// Removing one picture drops all picture rows, so FillPictureTree must run afterwards to show the
// rest. An unknown id changes nothing.
bool CEditorNodes::RemovePicture(int32_t id) {
  const auto it = pictures_.find(id);
  if (it == pictures_.end()) return false;
  pictureRows_.clear();  // rows first: none may point at the freed record
  pictures_.erase(it);
  return true;
}

// Runs through the table backwards to put the highest id on top: ids 1, 2 and 5 give rows 5, 2, 1.
// The fourth value is true only for a picture with a use count of 0, so the rows need refilling
// when a count changes.
void CEditorNodes::FillPictureTree() {
  pictureRows_.clear();
  for (auto it = pictures_.rbegin(); it != pictures_.rend(); ++it) {
    TREEDEVINFO& pic = *it->second;
    pictureRows_.push_back({-1, pic.name, 0, pic.useCount == 0, &pic});
  }
}

}  // namespace tavix::atlaseditor
