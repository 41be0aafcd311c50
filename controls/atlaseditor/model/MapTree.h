#pragma once
// The editor panel's map tree without its widget: maps nested in maps with the nodes placed
// on each, built from the host's placement records or by placing nodes, with the nodes' use
// counts kept in step. Items and their records go together; Clear() must run before the
// nodes they show are freed.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/emap/XMLMapItem.h"
#include "controls/emap/XMLMapParser.h"
#include "controls/atlaseditor/model/EditorNodes.h"

namespace tavix::atlaseditor {

struct TREEITEMINFO {
  int32_t id = 0;
  int32_t kind = 0;
  std::string idText;
  int32_t x = 0;
  int32_t y = 0;
  TREEDEVINFO* deviceNode = nullptr;
  TREEDOORTCTRLINFO* doorNode = nullptr;
  TREEALARMCONTRLINFO* alarmNode = nullptr;
  TREEPEDEVICEINFO* peNode = nullptr;
  emap::XMLMapItem* xmlMap = nullptr;
  int32_t depth = 0;

  // The node the record shows, whatever its class.
  CTreeNodeInfo* Node() const;
};

struct MapTreeItem {
  TREEITEMINFO record;
  std::string text;
  int image = 0;
  MapTreeItem* parent = nullptr;
  std::vector<std::unique_ptr<MapTreeItem>> children;
};

struct MAPITEMPOS {
  int32_t handle = 0;
  int32_t kind = 0;
  int32_t x = 0;
  int32_t y = 0;
  uint32_t mapRef = 0;
};

struct MAPINFO {
  int32_t id = 0;
  std::string name;
  std::vector<MAPITEMPOS> items;
};

class CMapTree {
 public:
  static constexpr int kMaxDepth = 30;
  // Items one set of placement records may put into the tree; the rest is refused (logged).
  static constexpr size_t kMaxFilledItems = 20000;
  using MapResolver = std::function<emap::XMLMapItem*(uint32_t mapRef)>;

  explicit CMapTree(CEditorNodes& nodes) : nodes_(nodes) {}
  ~CMapTree() { Clear(); }
  CMapTree(const CMapTree&) = delete;
  CMapTree& operator=(const CMapTree&) = delete;

  // Rebuilds layouts and tree from placement records; other batches change nothing.
  void SetPlacementRecords(const RecordBatch& batch, const MapResolver& resolve);
  // Removes every item and layout, giving back the use counts; forgets current and top map.
  void Clear();

  // Adds a node below the selected item (its map, when it shows a placed node) and to the
  // document; a map only at the top level when nothing is selected. Null when nothing was
  // added; *tooDeep tells the 31st level.
  MapTreeItem* AddMapItem(CTreeNodeInfo* node, int32_t x, int32_t y, MapTreeItem* selected,
                          emap::XMLMapParser& document, bool* tooDeep = nullptr);
  // Removes an item with everything below it, giving back the use counts.
  void RemoveItem(MapTreeItem* item);

  enum class PlaceResult { kNothing, kAdded, kMoved, kInAnotherMap, kTooDeep };
  struct Placement {
    PlaceResult result = PlaceResult::kNothing;
    MapTreeItem* item = nullptr;
  };
  // Places a node dropped at (x, y): adds it when it is on no map yet, moves it (record and
  // document position) when it stands on the selected map and hasIcon says it is shown
  // there, else tells where it is.
  Placement PlaceNode(CTreeNodeInfo* node, int32_t x, int32_t y, MapTreeItem* selected,
                      emap::XMLMapParser& document,
                      const std::function<bool(const TREEITEMINFO&)>& hasIcon = {});
  // Writes the record's position into the document item it stands for in the XML map (a
  // map's link position in its parent map); false when there is no such item.
  static bool SetXmlPosition(emap::XMLMapItem* xmlMap, const TREEITEMINFO& record);

  // The question asked before deleting a record of the kind.
  static const char* DeleteQuestion(int32_t kind);
  // Deletes the item after the question was answered Yes: its document item (a map with
  // everything below it), then the item; the parent map becomes current when the current
  // map went. False (nothing changed) for an item without a parent map.
  bool DeleteMapItem(MapTreeItem* item, emap::XMLMapParser& document);

  const std::vector<std::unique_ptr<MapTreeItem>>& TopItems() const { return top_; }
  // Depth-first searches from the first top item; children of a match are not searched.
  MapTreeItem* FindMapItem(const TREEITEMINFO* record) const;
  MapTreeItem* FindNodeItem(const CTreeNodeInfo* node) const;
  // Renames every item that shows the node; the number renamed.
  int RenameMapItems(const std::string& text, const CTreeNodeInfo* node);
  size_t ItemCount() const;

  int32_t TopMapId() const { return topMapId_; }
  TREEITEMINFO* CurrentMap() const { return currentMap_; }
  int32_t CurrentMapId() const { return currentMapId_; }
  void SetCurrentMap(TREEITEMINFO* record) {
    currentMap_ = record;
    currentMapId_ = record ? record->id : 0;
  }
  const std::map<int32_t, MAPINFO>& Layouts() const { return layouts_; }

 private:
  void FillMapBranch(MapTreeItem* parent, int32_t mapId, const MapResolver& resolve);
  // Counts one more item of the fill; false (logged once) past kMaxFilledItems.
  bool TakeFillBudget();
  // Whether the map is the item or one of its ancestors.
  static bool OnBranch(const MapTreeItem* item, int32_t mapId);
  MapTreeItem* AddChild(MapTreeItem* parent, std::unique_ptr<MapTreeItem> item);
  void Release(MapTreeItem& item);

  CEditorNodes& nodes_;
  std::map<int32_t, MAPINFO> layouts_;
  std::vector<std::unique_ptr<MapTreeItem>> top_;
  TREEITEMINFO* currentMap_ = nullptr;
  int32_t currentMapId_ = 0;
  size_t filled_ = 0;          // items placed by the current fill
  bool budgetNoted_ = false;   // its refusal was logged
  int32_t topMapId_ = -1;
};

// The image a map-tree item of the node shows.
int MapItemImage(const CTreeNodeInfo& node);

}  // namespace tavix::atlaseditor
