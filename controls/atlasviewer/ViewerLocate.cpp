// Locating nodes and maps, entering domains, domain names, e-map nodes and node counts.
#include <cstring>

#include "controls/atlasviewer/CAtlasViewerCtrl.h"
#include "controls/atlasviewer/ViewerPanels.h"
#include "ui/base/CScopedLock.h"

namespace tavix::atlasviewer {

// Finds the item in the control's own document, shows the map that holds it and selects its icon.
// It returns -101 for an id that is too long, -1 for a camera or alarm device without host
// information, -103 when nothing is found and -102 for a camera without an icon.
int32_t CAtlasViewerCtrl::LocateToMap(int32_t type, const std::string& id) {
  if (id.size() > kMaxTextChars) return -101;
  XMLMapItem* root = FirstRootMap(&doc_);
  if (!root) return 0;
  // An untyped pointer, because each kind has its own class. It is compared with the address
  // PlaceMapNodes stored in the node.
  const void* item = nullptr;
  XMLMapItem* holder = nullptr;
  int direction = 0;
  int cameraType = 0;
  switch (type) {
    case kCamera:
      // Cameras and alarm devices are placed only when the host gave information for them, so they
      // are refused before the search. The other kinds have no such test.
      if (!cameraInfo_.Has(id)) return -1;
      if (emap::XMLCamera* camera = FindCameraBelow(root, id)) {
        item = camera;
        holder = camera->map;
        direction = camera->direction;
        cameraType = camera->type;
      }
      break;
    case kAlarmDev:
      if (!alarmDevInfo_.Has(id)) return -1;
      if (auto* found = FindAlarmDevBelow(root, id)) item = found, holder = found->map;
      break;
    case kAlarmInput:
      if (auto* found = FindAlarmInputBelow(root, id)) item = found, holder = found->map;
      break;
    case kAlarmOutput:
      if (auto* found = FindAlarmOutputBelow(root, id)) item = found, holder = found->map;
      break;
    case kDoor:
      if (auto* found = FindDoorBelow(root, id)) item = found, holder = found->map;
      break;
    case kSpotInput:
      if (auto* found = FindSpotInputBelow(root, id)) item = found, holder = found->map;
      break;
    case kSpotOutput:
      if (auto* found = FindSpotOutputBelow(root, id)) item = found, holder = found->map;
      break;
    default:
      break;
  }
  if (!item) {
    ClearSelection();
    return -103;
  }
  // The item lies in the control's own document: leave a current domain first.
  if (curDomain_) {
    curDomain_ = nullptr;
    domainDir_.clear();
    curMap_ = nullptr;  // the shown map belongs to the domain's document
  }
  // When the item lies on the shown map the picture is not loaded again. After a successful
  // ShowMap curMap_ is the holder.
  if (holder && holder != curMap_ && ShowMap(holder, true) == 0) history_.Add(curMap_, curDomain_);
  NodeList<IconNode>& list = ListOfType(type);
  IconNode* node = nullptr;
  {
    // Searched only now, because ShowMap may just have replaced all nodes.
    CScopedLock guard(list.lock);
    for (const auto& candidate : list.nodes) {
      if (candidate->item == item) node = candidate.get();
    }
  }
  ClearSelection();
  // The item exists but has no placed node. That counts as success, with nothing selected.
  if (!node) return 0;
  if (type == kCamera) {
    std::string key;
    if (GetIconKey(cameraType, direction, key) != 0) return -102;
  }
  node->selected = 1;
  list.selection.push_back(node);
  RepaintBox(node->x, node->y);
  return 0;
}

// Only makes the map current. Its picture and nodes come when it is next shown, for instance by
// RefreshCurrentMap.
int16_t CAtlasViewerCtrl::LocateSubMap(int16_t mapId, int16_t) {
  XMLMapItem* root = FirstRootMap(&doc_);
  if (!root) return -102;
  // The root is compared by itself, and the search then covers the maps under it.
  XMLMapItem* map = root->id == mapId ? root : FindMapBelow(root, mapId);
  if (!map) return -102;
  // A map of the control's own document: leave a current domain, as the root map does.
  if (curDomain_) {
    EmptyNodeLists();
    curDomain_ = nullptr;
    domainDir_.clear();
  }
  curMap_ = map;
  return 0;
}

// Loads a domain's document and enters the domain. The checks come first and change nothing; once
// the new file is loaded and has a map, the old sub-document is replaced for good, even if showing
// the new root then fails.
int32_t CAtlasViewerCtrl::LoadDomainXML(const std::string& path, const std::string& domainId) {
  if (path.empty()) return -1;
  if (path.size() > kMaxTextChars || domainId.size() > kMaxTextChars) return -101;
  if (!IsDomainCodeText(domainId)) return -2;
  XMLDomain* enclosing = nullptr;
  std::string rest;
  // Splits the id into the domain that encloses the wanted one, null for the control's own
  // document, and the rest, which is read as the domain's number.
  if (ResolveNodeCode(doc_, domainId, false, enclosing, rest) < 0) return -2;
  XMLMapItem* start = enclosing ? FirstRootMap(enclosing->subDocument.get()) : FirstRootMap(&doc_);
  if (!start) return -2;
  XMLDomain* domain = FindDomainBelow(start, static_cast<int32_t>(emap::ReadUnsigned32(rest)));
  if (!domain) return -3;
  // Loaded aside first: a file that does not load, or has no map, changes nothing.
  auto loaded = std::make_unique<XMLMapParser>();
  if (loaded->LoadFromFile(path.c_str()) < 0) return -4;
  if (!FirstRootMap(loaded.get())) return -102;

  // Entered from the current domain, unless that is this domain or lies inside it (a
  // reload): then from where it was entered before, so the links never loop.
  XMLDomain* from = InDomainChain(curDomain_, domain) ? domain->previous : curDomain_;
  std::set<const XMLDomain*> freed;
  CollectDomainsInside(domain, freed);
  // A null curDomain_ stands for the control's own document, which is not being freed, so null
  // must not match in the lookups below.
  freed.erase(nullptr);
  if (freed.count(from) != 0) from = nullptr;
  // What pointed into the old sub-document goes before it is freed.
  history_.DropDomains(freed);
  flash_.DropDomains(freed);
  if (freed.count(curDomain_) != 0) {
    EmptyNodeLists();
    curMap_ = nullptr;
  }
  // The tree was built from document items, so it is emptied before the next line destroys the old
  // sub-document.
  if (nodeList_) nodeList_->ClearNodes();
  domain->subDocument = std::move(loaded);

  // Set before MakeDomainCode, because a domain's code is built by walking these links.
  domain->previous = from;
  domain->entered = 1;
  curDomain_ = domain;
  // Gives the picture folder that ShowMap uses, so it has to be done before the map is shown.
  MakeDomainCode(domain, domainDir_);
  if (!imgPath_.empty()) MakeFolder(imgPath_ + domainDir_);
  EmptyNodeLists();
  XMLMapItem* root = FirstRootMap(domain->subDocument.get());
  const int shown = ShowMap(root, true);
  // Rebuilt whether or not the map could be shown, since the tree was emptied above.
  RebuildNodeTree();
  if (shown != 0) return -102;
  history_.Add(root, domain);
  return 0;
}

// A second call with the same coding replaces the name.
int32_t CAtlasViewerCtrl::InputDomainNameInfo(const std::string& coding, const std::string& name, int32_t) {
  if (coding.empty()) return -1;
  if (coding.size() > kMaxTextChars || name.size() > kMaxTextChars) return -101;
  CScopedLock guard(domainNameLock_);
  domainNames_[coding] = name;
  return 0;
}

// commType 1 adds the map id, 0 removes it and -1 empties the list. Adding twice gives -104,
// removing from an empty list -102, removing an unknown id -103 and another commType -109.
// Emptying returns at once, without the refresh.
int16_t CAtlasViewerCtrl::EnableEmapNode(int16_t mapId, int16_t commType, int16_t refresh) {
  const int32_t id = mapId;
  auto it = std::find(emapNodes_.begin(), emapNodes_.end(), id);
  switch (commType) {
    case -1:
      emapNodes_.clear();
      return 0;
    case 1:
      if (it != emapNodes_.end()) return -104;
      emapNodes_.push_back(id);
      break;
    case 0:
      if (emapNodes_.empty()) return -102;
      if (it == emapNodes_.end()) return -103;
      emapNodes_.erase(it);
      break;
    default:
      return -109;
  }
  // Places the nodes again but keeps the loaded picture and the zoom.
  if (refresh != 0 && curMap_) {
    PlaceMapNodes(curMap_);
    InvalidateMap();
  }
  return 0;
}

namespace {

// Looks near the shown map first: the map itself, its parent, its direct sub maps, and then the
// whole document from the root. Without a shown map nothing is found.
XMLMapItem* FindCountMap(XMLMapItem* current, XMLMapParser* document, int32_t id) {
  if (!current || id < 0) return nullptr;
  if (current->id == id) return current;
  if (current->parent && current->parent->id == id) return current->parent;
  if (XMLMapItem* child = current->FindSubMap(id)) return child;
  XMLMapItem* root = FirstRootMap(document);
  if (!root) return nullptr;
  return root->id == id ? root : FindMapBelow(root, id);
}

}  // namespace

// Counts all seven icon kinds, but only items whose code the host has given information for. Three
// cameras with two of them known, plus one known door, make 3.
int32_t CAtlasViewerCtrl::GetCameraCountInEmap(int32_t mapId, int32_t) {
  XMLMapItem* map = FindCountMap(curMap_, DocumentOf(curDomain_), mapId);
  if (!map) return -1;
  int32_t count = 0;
  auto countKind = [&](const auto& collection, int nodeType, InfoTable& table) {
    for (const auto& [id, item] : collection.Entries()) {
      std::string code;
      MakeNodeCode(id, curDomain_, nodeType, code);
      if (table.Has(code)) ++count;
    }
  };
  countKind(map->cameras(), kCamera, cameraInfo_);
  countKind(map->alarmDevs(), kAlarmDev, alarmDevInfo_);
  countKind(map->doors(), kDoor, doorInfo_);
  countKind(map->alarmInputs(), kAlarmInput, inputInfo_);
  countKind(map->alarmOutputs(), kAlarmOutput, outputInfo_);
  countKind(map->spotInputs(), kSpotInput, spotInInfo_);
  countKind(map->spotOutputs(), kSpotOutput, spotOutInfo_);
  return count;
}

// Appends codes, each ended by "#", to the text the caller already has in the buffer. When it runs
// full the result is -2, and the entries written so far stay whole and terminated.
int32_t CAtlasViewerCtrl::GetCameraListInEmap(int32_t mapId, char* buffer, size_t capacity) {
  XMLMapItem* map = FindCountMap(curMap_, DocumentOf(curDomain_), mapId);
  if (!map) return -1;
  // The text already in the buffer must end inside it.
  if (!buffer || capacity == 0) return -1;
  const void* end = std::memchr(buffer, '\0', capacity);
  if (!end) return -1;
  size_t length = static_cast<size_t>(static_cast<const char*>(end) - buffer);
  int32_t result = 0;
  auto list = [&](const auto& collection, int nodeType, InfoTable* table) {
    for (const auto& [id, item] : collection.Entries()) {
      // After the first entry that does not fit nothing more is written, so a shorter code of a
      // later kind cannot slip in behind the gap.
      if (result != 0) return;
      std::string code;
      MakeNodeCode(id, curDomain_, nodeType, code);
      // A null table means no filter: doors, inputs, outputs and spots are listed whether or not
      // the host knows them.
      if (table && !table->Has(code)) continue;
      // With 3 characters in a buffer of 16, an entry of 12 still fits, as 3 + 12 + 1 = 16; one of
      // 13 does not.
      const std::string entry = code + "#";
      // An entry that does not fit with its terminator is not written.
      if (length + entry.size() + 1 > capacity) {
        result = -2;
        return;
      }
      std::memcpy(buffer + length, entry.data(), entry.size());
      length += entry.size();
      buffer[length] = '\0';
    }
  };
  list(map->cameras(), kCamera, &cameraInfo_);
  list(map->alarmDevs(), kAlarmDev, &alarmDevInfo_);
  list(map->doors(), kDoor, nullptr);
  list(map->alarmInputs(), kAlarmInput, nullptr);
  list(map->alarmOutputs(), kAlarmOutput, nullptr);
  list(map->spotInputs(), kSpotInput, nullptr);
  list(map->spotOutputs(), kSpotOutput, nullptr);
  return result;
}

// Domain and folder are set before ShowMap, which depends on them. If the map is already shown,
// only these two change.
int CAtlasViewerCtrl::ShowNodeMap(XMLMapItem* map, XMLDomain* domain) {
  if (!map) return -1;
  curDomain_ = domain;
  domainDir_.clear();
  if (domain) MakeDomainCode(domain, domainDir_);
  if (map != curMap_) {
    history_.Add(map, domain);
    ShowMap(map, true);
  }
  return 0;
}

// Goes through the nodes in the order PaintNodes paints them. The callback runs while the list is
// locked and being walked, so it must not add or clear nodes.
void CAtlasViewerCtrl::VisitNodePositions(const std::function<void(int x, int y)>& visit) {
  auto walk = [&visit](auto& list) {
    CScopedLock guard(list.lock);
    for (const auto& node : list.nodes) visit(node->x, node->y);
  };
  walk(icons7_[kCameras]);
  walk(icons7_[kAlarmDevs]);
  walk(subMaps_);
  walk(domains_);
  for (int kind = kDoors; kind < kIconKinds; ++kind) walk(icons7_[kind]);
}

}  // namespace tavix::atlasviewer
