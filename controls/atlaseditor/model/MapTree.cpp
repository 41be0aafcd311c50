/*
 * Keeps a tree of maps and placed nodes in step with the nodes' use counts and the XML document. A
 * placement batch is grouped into layouts by container, then FillMapBranch expands them
 * recursively from container 0; AddMapItem, PlaceNode and DeleteMapItem instead edit single items
 * and carry the change into the document. AddChild links new items in, and Release gives back use
 * counts and the current map before items are destroyed, so a new path that adds or removes items
 * needs the same steps. The current map is a raw pointer into an item's record, valid just while
 * that item lives.
 */
#include "controls/atlaseditor/model/MapTree.h"

#include <algorithm>

#include "controls/emap/EmapFields.h"
#include "controls/atlaseditor/model/NodeIcons.h"
#include "platform/Log.h"

namespace tavix::atlaseditor {

// Attach sets one of the four pointers, so the test order makes no difference for such records;
// the result is null when none is set.
CTreeNodeInfo* TREEITEMINFO::Node() const {
  if (deviceNode) return deviceNode;
  if (doorNode) return doorNode;
  if (alarmNode) return alarmNode;
  return peNode;
}

int MapItemImage(const CTreeNodeInfo& node) {
  switch (node.nodeClass) {
    case 0: {
      const auto& dev = static_cast<const TREEDEVINFO&>(node);
      switch (node.type) {
        case NODE_PICTURE: return 0;
        case NODE_DEVICE:
        case NODE_CAMERA: return GetNodeIcon(dev.subType, dev.direction, 0);
        case NODE_ALARMDEV: return 21;
        case NODE_DOMAIN: return 24;
        default: return 2;
      }
    }
    default: return 21;
  }
}

namespace {

// nodeClass alone picks the cast, which is unchecked: a node whose class number doesn't match its
// real type would be read as the wrong structure. Any number other than 0 to 2 is taken as
// TREEPEDEVICEINFO.
void Attach(TREEITEMINFO& record, CTreeNodeInfo* node) {
  switch (node->nodeClass) {
    case 0: record.deviceNode = static_cast<TREEDEVINFO*>(node); break;
    case 1: record.doorNode = static_cast<TREEDOORTCTRLINFO*>(node); break;
    case 2: record.alarmNode = static_cast<TREEALARMCONTRLINFO*>(node); break;
    default: record.peNode = static_cast<TREEPEDEVICEINFO*>(node); break;
  }
}

// The text form of a position in the document: x = 12, y = -3 gives "12:-3".
std::string PosText(int32_t x, int32_t y) { return std::to_string(x) + ":" + std::to_string(y); }

// An item is tested before its children, and its whole branch before its next sibling, so the
// first match in tree order wins.
template <typename Visit>
MapTreeItem* Search(const std::vector<std::unique_ptr<MapTreeItem>>& items, const Visit& match) {
  for (const auto& item : items) {
    if (match(*item)) return item.get();
    if (MapTreeItem* found = Search(item->children, match)) return found;
  }
  return nullptr;
}

}  // namespace

// Climbs the parent links starting with the item itself, so a map placed directly on itself is
// caught as well as a longer loop.
bool CMapTree::OnBranch(const MapTreeItem* item, int32_t mapId) {
  for (; item != nullptr; item = item->parent) {
    if (item->record.kind == kPlaceMap && item->record.id == mapId) return true;
  }
  return false;
}

// Items are held by unique_ptr, so the returned address stays good while the list grows; parent
// links, currentMap_ and pointers handed to callers rely on that. The tree keeps ownership.
MapTreeItem* CMapTree::AddChild(MapTreeItem* parent, std::unique_ptr<MapTreeItem> item) {
  item->parent = parent;
  auto& list = parent ? parent->children : top_;
  list.push_back(std::move(item));
  return list.back().get();
}

// Gives back the use counts of a whole branch without removing it. It must run while the items and
// their nodes still exist, and once per item; the clamp keeps a count from going below 0. Dropping
// currentMap_ here avoids a pointer to a record about to be destroyed.
void CMapTree::Release(MapTreeItem& item) {
  for (auto& child : item.children) Release(*child);
  if (CTreeNodeInfo* node = item.record.Node()) node->useCount = std::max(0, node->useCount - 1);
  if (currentMap_ == &item.record) SetCurrentMap(nullptr);
}

void CMapTree::Clear() {
  for (auto& item : top_) Release(*item);
  top_.clear();
  layouts_.clear();
  SetCurrentMap(nullptr);
  topMapId_ = -1;
}

// Release comes first because erasing the list entry destroys the item with its children; the
// pointer passed in is dead afterwards.
void CMapTree::RemoveItem(MapTreeItem* item) {
  if (!item) return;
  Release(*item);
  auto& list = item->parent ? item->parent->children : top_;
  const auto it = std::find_if(list.begin(), list.end(), [item](const auto& p) { return p.get() == item; });
  if (it != list.end()) list.erase(it);
  if (top_.empty()) topMapId_ = -1;
}

// Grouping finishes before the tree is filled, since a map's contents may come earlier in the
// batch than the map itself. For example, a map with handle 5 in container 0 becomes a top item,
// and the records with container 5 become its children.
void CMapTree::SetPlacementRecords(const RecordBatch& batch, const MapResolver& resolve) {
  if (batch.type != kPlacements || batch.count == 0) return;
  Clear();
  for (int32_t i = 0; i < batch.count; ++i) {
    const MAPITEMINFO& rec = *RecordAt<MAPITEMINFO>(batch, i);
    MAPINFO& layout = layouts_[rec.container];
    if (layout.items.empty() && layout.name.empty()) {
      layout.id = static_cast<int32_t>(rec.handle);
      layout.name = GetText(rec.id);
    }
    layout.items.push_back({static_cast<int32_t>(rec.handle), rec.kind, rec.x, rec.y, rec.mapRef});
  }
  filled_ = 0;
  budgetNoted_ = false;
  FillMapBranch(nullptr, 0, resolve);
}

// A map is expanded again at each place it stands, so a small batch can grow into a huge tree. If
// each map holds the next one twice, level n has 2^(n-1) items, and 15 levels would make 32767,
// past the limit of 20000 although the depth is allowed.
bool CMapTree::TakeFillBudget() {
  if (filled_ < kMaxFilledItems) {
    ++filled_;
    return true;
  }
  if (!budgetNoted_) {
    TAVIX_LOG_WARN("e-map editor: more than " + std::to_string(kMaxFilledItems) + " placed items; the rest not shown");
    budgetNoted_ = true;
  }
  return false;
}

void CMapTree::FillMapBranch(MapTreeItem* parent, int32_t mapId, const MapResolver& resolve) {
  const auto found = layouts_.find(mapId);
  if (found == layouts_.end()) return;
  const int32_t baseDepth = parent ? parent->record.depth : 0;
  for (const MAPITEMPOS& pos : found->second.items) {
    if (pos.kind != kPlaceMap) {
      CTreeNodeInfo* node = nodes_.FindDevice(pos.handle);
      if (!node) node = nodes_.FindDoor(pos.handle);
      if (!node) node = nodes_.FindAlarm(pos.handle);
      if (!node) node = nodes_.FindPE(pos.handle);
      // Handles without a node are skipped, and so are nodes at the top level, where only maps may
      // stand.
      if (!node || !parent) continue;
      if (!TakeFillBudget()) return;
      auto item = std::make_unique<MapTreeItem>();
      item->record.id = pos.handle;
      item->record.kind = node->type;
      item->record.idText = node->idText;
      item->record.x = pos.x;
      item->record.y = pos.y;
      Attach(item->record, node);
      // A domain takes the map reference from its placement record, the other nodes from the node
      // itself.
      const uint32_t mapRef = node->type == NODE_DOMAIN ? pos.mapRef : node->xmlMapRef;
      item->record.xmlMap = resolve ? resolve(mapRef) : nullptr;
      item->text = node->name;
      item->image = MapItemImage(*node);
      AddChild(parent, std::move(item));
      ++node->useCount;
      continue;
    }
    TREEDEVINFO* picture = nodes_.FindPicture(pos.handle);
    if (!picture) continue;
    // Top maps have depth 1, so below a map at depth 30 the next would be 31 and is refused.
    if (baseDepth + 1 > kMaxDepth) {
      TAVIX_LOG_WARN("e-map editor: map " + std::to_string(pos.handle) + " below level " +
                     std::to_string(kMaxDepth) + " not shown");
      continue;
    }
    // Only the ancestors count: the same map may stand on two separate branches, but inside itself
    // it would repeat down to the depth limit.
    if (OnBranch(parent, pos.handle)) {
      TAVIX_LOG_WARN("e-map editor: map " + std::to_string(pos.handle) + " placed inside itself; not shown again");
      continue;
    }
    // Once used up, the budget stays so for this fill, and the callers up the recursion stop at
    // the next item they try to add.
    if (!TakeFillBudget()) return;
    auto item = std::make_unique<MapTreeItem>();
    item->record.id = pos.handle;
    item->record.kind = kPlaceMap;
    item->record.idText = picture->idText;
    item->record.x = pos.x;
    item->record.y = pos.y;
    item->record.deviceNode = picture;
    item->record.xmlMap = resolve ? resolve(pos.mapRef) : nullptr;
    item->record.depth = baseDepth + 1;
    item->text = picture->name;
    item->image = 0;
    if (topMapId_ == -1) topMapId_ = pos.handle;
    MapTreeItem* added = AddChild(parent, std::move(item));
    ++picture->useCount;
    if (pos.handle == currentMapId_) currentMap_ = &added->record;
    // The item must be linked in before this call, since OnBranch climbs its parent links.
    FillMapBranch(added, pos.handle, resolve);
  }
}

// The tree parent comes from selected, but the document entry goes to the current map, so the two
// must name the same map for tree and document to agree. The checks that refuse a node come before
// any change to tree, document or use count.
MapTreeItem* CMapTree::AddMapItem(CTreeNodeInfo* node, int32_t x, int32_t y, MapTreeItem* selected,
                                  emap::XMLMapParser& document, bool* tooDeep) {
  if (tooDeep) *tooDeep = false;
  if (!node) return nullptr;
  MapTreeItem* parent = selected;
  // A placed node holds no items, so the new one becomes its sibling on the same map.
  if (parent && parent->record.kind != kPlaceMap) parent = parent->parent;
  if (!parent && node->type != NODE_PICTURE) return nullptr;
  const std::string pos = PosText(x, y);
  emap::XMLMapItem* current = currentMap_ ? currentMap_->xmlMap : nullptr;

  auto item = std::make_unique<MapTreeItem>();
  TREEITEMINFO& record = item->record;
  record.id = node->id;
  record.kind = node->type;
  record.idText = node->idText;
  record.x = x;
  record.y = y;
  if (node->type == NODE_PICTURE) {
    const int32_t depth = (parent ? parent->record.depth : 0) + 1;
    if (depth > kMaxDepth) {
      if (tooDeep) *tooDeep = true;
      return nullptr;
    }
    record.deviceNode = static_cast<TREEDEVINFO*>(node);
    record.depth = depth;
    if (topMapId_ == -1) topMapId_ = node->id;
    // Without a current map the picture becomes a map of the document itself; with one, a submap
    // of it. If the current map has no XML item, the record's xmlMap stays null.
    if (!currentMap_) {
      record.xmlMap = document.AddMap(node->id, pos.c_str());
    } else if (current) {
      record.xmlMap = current->AddSubMap(node->id, pos.c_str());
    }
    item->image = 0;
  } else {
    if (!IsPlaceable(node->type)) return nullptr;
    Attach(record, node);
    bool added = false;
    if (current) {
      switch (node->type) {
        case NODE_CAMERA: {
          const auto& cam = static_cast<const TREEDEVINFO&>(*node);
          added = current->AddCamera(node->idText.c_str(), cam.subType, cam.direction, pos.c_str()) != nullptr;
          break;
        }
        case NODE_ALARMDEV:
          added = current->AddAlarmDev(node->idText.c_str(), node->type, pos.c_str()) != nullptr;
          break;
        case NODE_DOMAIN:
          added = current->AddDomain(emap::ReadSigned32(node->idText), pos.c_str(), node->title.c_str()) != nullptr;
          break;
        case NODE_DOOR: {
          const auto& door = static_cast<const TREEDOORTCTRLINFO&>(*node);
          added = current->AddDoor(node->idText.c_str(), node->physicalId.c_str(), node->title.c_str(), pos.c_str(),
                                   door.doorType, door.channel) != nullptr;
          break;
        }
        case NODE_ALARMIN: {
          const auto& in = static_cast<const TREEALARMCONTRLINFO&>(*node);
          added = current->AddAlarmInput(node->idText.c_str(), node->physicalId.c_str(), node->title.c_str(),
                                         pos.c_str(), in.inputType, in.channel, in.level) != nullptr;
          break;
        }
        case NODE_ALARMOUT: {
          const auto& out = static_cast<const TREEALARMCONTRLINFO&>(*node);
          added = current->AddAlarmOutput(node->idText.c_str(), node->physicalId.c_str(), node->title.c_str(),
                                          pos.c_str(), out.outputType, out.channel) != nullptr;
          break;
        }
        case NODE_SPOTIN: {
          const auto& in = static_cast<const TREEPEDEVICEINFO&>(*node);
          added = current->AddSpotInput(node->idText.c_str(), node->physicalId.c_str(), node->title.c_str(),
                                        pos.c_str(), in.channel, in.spotType, in.storeSpanTime, in.changeRate,
                                        in.level1, in.level2, in.level3) != nullptr;
          break;
        }
        case NODE_SPOTOUT: {
          const auto& out = static_cast<const TREEPEDEVICEINFO&>(*node);
          added = current->AddSpotOutput(node->idText.c_str(), node->physicalId.c_str(), node->title.c_str(),
                                         pos.c_str(), out.channel, out.spotType) != nullptr;
          break;
        }
        default:
          break;
      }
    }
    // For a placed node xmlMap is the map that holds it, not an item of its own; DeleteMapItem
    // removes the document entry through it. Null means no entry was added to the document, though
    // the tree item is still created.
    record.xmlMap = added ? current : nullptr;
    item->image = MapItemImage(*node);
  }
  item->text = node->name;
  MapTreeItem* placed = AddChild(parent, std::move(item));
  ++node->useCount;
  return placed;
}

MapTreeItem* CMapTree::FindMapItem(const TREEITEMINFO* record) const {
  if (!record) return nullptr;
  return Search(top_, [record](const MapTreeItem& item) { return &item.record == record; });
}

MapTreeItem* CMapTree::FindNodeItem(const CTreeNodeInfo* node) const {
  if (!node) return nullptr;
  return Search(top_, [node](const MapTreeItem& item) { return item.record.Node() == node; });
}

int CMapTree::RenameMapItems(const std::string& text, const CTreeNodeInfo* node) {
  int renamed = 0;
  const std::function<void(std::vector<std::unique_ptr<MapTreeItem>>&)> walk = [&](auto& items) {
    for (auto& item : items) {
      // Without the null test, a null node would match records that show no node.
      if (item->record.Node() == node && node) {
        item->text = text;
        ++renamed;
      }
      walk(item->children);
    }
  };
  walk(top_);
  return renamed;
}

size_t CMapTree::ItemCount() const {
  size_t count = 0;
  const std::function<void(const std::vector<std::unique_ptr<MapTreeItem>>&)> walk = [&](const auto& items) {
    for (const auto& item : items) {
      ++count;
      walk(item->children);
    }
  };
  walk(top_);
  return count;
}

bool CMapTree::SetXmlPosition(emap::XMLMapItem* xmlMap, const TREEITEMINFO& record) {
  if (!xmlMap) return false;
  const std::string pos = PosText(record.x, record.y);
  const char* id = record.idText.c_str();
  switch (record.kind) {
    case kPlaceMap:
      if (emap::XMLMapItem* sub = xmlMap->FindSubMap(record.id)) {
        sub->linkPos = pos;
        return true;
      }
      return false;
// Makes one case: find the entry by key and write its pos, or return false when it isn't there.
// Domains pass a number as key, the other kinds the text id.
#define TAVIX_SET_POS(Kind, Find, key)             \
  case Kind:                                       \
    if (auto* found = xmlMap->Find(key)) {         \
      found->pos = pos;                            \
      return true;                                 \
    }                                              \
    return false;
      TAVIX_SET_POS(NODE_CAMERA, FindCamera, id)
      TAVIX_SET_POS(NODE_ALARMDEV, FindAlarmDev, id)
      TAVIX_SET_POS(NODE_DOMAIN, FindDomain, emap::ReadSigned32(record.idText))
      TAVIX_SET_POS(NODE_DOOR, FindDoor, id)
      TAVIX_SET_POS(NODE_ALARMIN, FindAlarmInput, id)
      TAVIX_SET_POS(NODE_ALARMOUT, FindAlarmOutput, id)
      TAVIX_SET_POS(NODE_SPOTIN, FindSpotInput, id)
      TAVIX_SET_POS(NODE_SPOTOUT, FindSpotOutput, id)
#undef TAVIX_SET_POS
    default:
      return false;
  }
}

CMapTree::Placement CMapTree::PlaceNode(CTreeNodeInfo* node, int32_t x, int32_t y, MapTreeItem* selected,
                                        emap::XMLMapParser& document,
                                        const std::function<bool(const TREEITEMINFO&)>& hasIcon) {
  Placement placement;
  if (!node) return placement;
  // Only the first top-level map and its branch are searched.
  MapTreeItem* found = nullptr;
  if (!top_.empty()) {
    MapTreeItem* first = top_.front().get();
    found = first->record.Node() == node
                ? first
                : Search(first->children, [node](const MapTreeItem& item) { return item.record.Node() == node; });
  }
  if (!found) {
    bool tooDeep = false;
    placement.item = AddMapItem(node, x, y, selected, document, &tooDeep);
    placement.result = placement.item ? PlaceResult::kAdded : tooDeep ? PlaceResult::kTooDeep : PlaceResult::kNothing;
    return placement;
  }
  MapTreeItem* shown = selected;
  if (shown && shown->record.kind != kPlaceMap) shown = shown->parent;
  // The first top-level map has no parent, so dropping it again ends here too, whatever is
  // selected.
  if (!shown || found->parent != shown) {
    placement.result = PlaceResult::kInAnotherMap;
    placement.item = found;
    return placement;
  }
  // An item without its icon is left alone: the result stays kNothing with a null item.
  if (hasIcon && !hasIcon(found->record)) return placement;
  found->record.x = x;
  found->record.y = y;
  SetXmlPosition(currentMap_ ? currentMap_->xmlMap : nullptr, found->record);
  placement.result = PlaceResult::kMoved;
  placement.item = found;
  return placement;
}

const char* CMapTree::DeleteQuestion(int32_t kind) {
  return kind == kPlaceMap ? "All subitems in this map will be deleted as well! Continue?" : "Are you sure to delete it?";
}

bool CMapTree::DeleteMapItem(MapTreeItem* item, emap::XMLMapParser& document) {
  if (!item || !item->parent) return false;  // a top-level map is not removed this way
  TREEITEMINFO& record = item->record;
  MapTreeItem* parent = item->parent;
  const char* id = record.idText.c_str();
  emap::XMLMapItem* xmlMap = record.xmlMap;
  // Taken now because RemoveItem destroys the record and clears currentMap_; item, record and id
  // are dead after it.
  const bool wasCurrent = currentMap_ == &record;
  switch (record.kind) {
    case kPlaceMap:
      if (wasCurrent && record.id == topMapId_) {
        document.RemoveMap(record.id);
        topMapId_ = -1;
      } else if (wasCurrent) {
        // The link to the current map is removed from its parent's XML map; a map that isn't
        // current is removed from the current one.
        if (parent->record.xmlMap) parent->record.xmlMap->RemoveSubMap(record.id);
      } else if (currentMap_ && currentMap_->xmlMap) {
        currentMap_->xmlMap->RemoveSubMap(record.id);
      }
      break;
    case NODE_CAMERA:
      if (xmlMap) xmlMap->RemoveCamera(id);
      break;
    case NODE_ALARMDEV:
      if (xmlMap) xmlMap->RemoveAlarmDev(id);
      break;
    case NODE_DOMAIN:
      if (xmlMap) xmlMap->RemoveDomain(emap::ReadSigned32(record.idText));
      break;
    case NODE_DOORCTRL:
    case NODE_DOOR:
      if (xmlMap) xmlMap->RemoveDoor(id);
      break;
    case NODE_ALARMIN:
      if (xmlMap) xmlMap->RemoveAlarmInput(id);
      break;
    case NODE_ALARMCTRL:
    case NODE_ALARMOUT:
      if (xmlMap) xmlMap->RemoveAlarmOutput(id);
      break;
    case NODE_SPOTIN:
      if (xmlMap) xmlMap->RemoveSpotInput(id);
      break;
    case NODE_PEDEVICE:
    case NODE_SPOTOUT:
      if (xmlMap) xmlMap->RemoveSpotOutput(id);
      break;
    default:
      break;
  }
  RemoveItem(item);
  if (wasCurrent) SetCurrentMap(parent->record.kind == kPlaceMap ? &parent->record : nullptr);
  return true;
}

}  // namespace tavix::atlaseditor
