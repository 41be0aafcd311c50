// Alarm flashing: the flash table, the one-second blink and the 30-second expiry.
#include "controls/atlasviewer/CAtlasViewerCtrl.h"
#include "controls/atlasviewer/ViewerPanels.h"
#include "platform/Clock.h"
#include "ui/base/CScopedLock.h"

namespace tavix::atlasviewer {

// The host must have stored information under this same code first, or the result is -1. Further
// results are -101 for a text that is too long, -2 for a domain part that does not resolve, -3 for
// a node in state 2 and -102 when no map or item is found. Nothing is marked until all these
// checks have passed.
int32_t CAtlasViewerCtrl::FlashInMap(int32_t type, const std::string& id) {
  if (!IsFlashType(type)) return -1;
  if (id.size() > kMaxTextChars) return -101;
  InfoTable* table = &cameraInfo_;
  switch (type) {
    case kAlarmDev: table = &alarmDevInfo_; break;
    case kAlarmInput: table = &inputInfo_; break;
    case kAlarmOutput: table = &outputInfo_; break;
    case kDoor: table = &doorInfo_; break;
    case kSpotInput: table = &spotInInfo_; break;
    case kSpotOutput: table = &spotOutInfo_; break;
    default: break;
  }
  NodeInfo info;
  if (table->Get(id, info) != 0) return -1;
  XMLDomain* domain = nullptr;
  std::string itemId;
  if (ResolveNodeCode(doc_, id, type == kAlarmDev, domain, itemId) < 0) return -2;
  if (info.state == 2) return -3;
  XMLMapItem* root = FirstRootMap(DocumentOf(domain));
  if (!root) return -102;
  const void* item = nullptr;
  XMLMapItem* map = nullptr;
  int nodeType = type;
  if (IsCameraType(type)) {
    emap::XMLCamera* camera = FindCameraBelow(root, itemId);
    if (!camera) return -102;
    item = camera;
    map = camera->map;
    // A type override from the host wins over the camera's own type. The result is kept in the
    // flash entry, because the later calls choose the node list by it.
    nodeType = info.typeOverride > 0 ? info.typeOverride : camera->type;
  } else if (type == kAlarmDev) {
    emap::XMLAlarmDev* device = FindAlarmDevBelow(root, itemId);
    if (!device) return -102;
    item = device;
    map = device->map;
  } else {
    return -102;  // doors, inputs and outputs carry no node information
  }
  SetNodeFlash(item, map, nodeType, 3);
  flash_.Put(id, FlashItem{nodeType, item, map, domain, platform::WallTime()});
  // FlashTick stops the timer once the table is empty, so a new entry has to start it again.
  if (!flashTimer_.isActive()) flashTimer_.start();
  PublishState();
  return 0;
}

// An empty id stops every flash and returns 0 even if there was none; an unknown id gives -1.
int32_t CAtlasViewerCtrl::StopFlashInMap(const std::string& id) {
  int32_t result = 0;
  {
    // The block releases the table lock before PublishState. SetNodeFlash takes a node list's lock
    // inside this one, so code that needs both must take the table first.
    CScopedLock guard(flash_.Lock());
    auto& entries = flash_.EntriesLocked();
    if (id.empty()) {
      for (const auto& [code, entry] : entries) SetNodeFlash(entry.item, entry.map, entry.nodeType, 1);
      entries.clear();
    } else if (auto it = entries.find(id); it != entries.end()) {
      SetNodeFlash(it->second.item, it->second.map, it->second.nodeType, 1);
      entries.erase(it);
    } else {
      result = -1;
    }
  }
  PublishState();
  return result;
}

// Mode 3 sets the alarm and mode 1 ends it. The item's node is changed if its map is the one
// shown; if the map lies deeper, the sub-map icon leading to it carries the alarm instead.
int CAtlasViewerCtrl::SetNodeFlash(const void* item, XMLMapItem* map, int nodeType, int mode) {
  if (!item || (mode != 1 && mode != 3) || !IsFlashType(nodeType)) return -1;
  bool havePos = false;
  int x = 0, y = 0;
  if (map && map == curMap_) {
    NodeList<IconNode>& list = ListOfType(nodeType);
    CScopedLock guard(list.lock);
    for (const auto& node : list.nodes) {
      if (node->item != item) continue;
      // State 2, the red cross, is kept whatever the flash does.
      if (node->state != 2) node->state = mode;
      x = node->x;
      y = node->y;
      // Only ending an alarm asks for a repaint here, to clear the mark at once; a running one is
      // repainted by FlashTick.
      havePos = mode == 1;
    }
  }
  if (SubMapNode* sub = FindSubMapNodeFor(map)) {
    sub->alarm = mode == 3 ? 1 : 0;
    x = sub->x;
    y = sub->y;
    havePos = mode == 1;
  }
  if (havePos) InvalidateAlarmMark(ToClientX(view_, x), ToClientY(view_, y));
  return 0;
}

// Climbs from the map until the parent is the shown map; below is then the child whose icon stands
// there. For a camera map two levels down, that is the map in between. Null when the map is the
// shown one or not beneath it.
SubMapNode* CAtlasViewerCtrl::FindSubMapNodeFor(XMLMapItem* map) {
  if (!map || map == curMap_ || !curMap_) return nullptr;
  XMLMapItem* below = map;
  XMLMapItem* parent = map->parent;
  for (int depth = 0; parent && depth < kMaxDepth; ++depth) {
    if (parent == curMap_) {
      CScopedLock guard(subMaps_.lock);
      for (const auto& node : subMaps_.nodes) {
        if (node->map == below) return node.get();
      }
      return nullptr;
    }
    below = parent;
    parent = parent->parent;
  }
  return nullptr;
}

void CAtlasViewerCtrl::InvalidateAlarmMark(int x, int y) {
  const int side = MarkSide(slider_->GetPos(), iconZoom_);
  update(QRect(x, y, side, side));
}

void CAtlasViewerCtrl::FlashTick() {
  if (flash_.Empty()) {
    flashTimer_.stop();
    return;
  }
  bool removed = false;
  {
    CScopedLock guard(flash_.Lock());
    const int64_t now = platform::WallTime();
    auto& entries = flash_.EntriesLocked();
    for (auto it = entries.begin(); it != entries.end();) {
      const FlashItem& entry = it->second;
      // The comparison is strict, so an entry exactly kFlashSeconds old stays for this tick.
      if (now - entry.start > FlashTable::kFlashSeconds) {
        SetNodeFlash(entry.item, entry.map, entry.nodeType, 1);
        // The entry is a reference into the table, so SetNodeFlash has to read it before the
        // erase. The erase returns the next entry, and continue skips the increment.
        it = entries.erase(it);
        removed = true;
        continue;
      }
      if (entry.map != curMap_) {
        // An entry on another map shows as a mark on a sub-map icon; if no icon leads to it,
        // nothing is repainted.
        if (SubMapNode* sub = FindSubMapNodeFor(entry.map)) {
          InvalidateAlarmMark(ToClientX(view_, sub->x), ToClientY(view_, sub->y));
        }
      } else {
        NodeList<IconNode>& list = ListOfType(entry.nodeType);
        CScopedLock listGuard(list.lock);
        for (const auto& node : list.nodes) {
          if (node->item == entry.item) InvalidateAlarmMark(ToClientX(view_, node->x), ToClientY(view_, node->y));
        }
      }
      ++it;
    }
  }
  // Flipping after the repaint requests works because update() only schedules painting, so the
  // paint that follows sees the new phase.
  blinkOn_ = !blinkOn_;
  if (removed) PublishState();
}

}  // namespace tavix::atlasviewer
