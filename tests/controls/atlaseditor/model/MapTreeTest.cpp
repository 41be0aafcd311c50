// The map tree: built from the adapter's records with use counts in step, nodes added by
// placing with their document items, the depth limit, and searches.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "controls/atlaseditor/model/CMapDataAdapter.h"
#include "controls/atlaseditor/model/MapTree.h"
#include "platform/Log.h"
#include "tests/controls/atlaseditor/model/ModelTestData.h"

namespace tavix::atlaseditor {
namespace map_tree_test {
namespace {

using test::ReadData;

// Organisation and map fed through the adapter into nodes and tree, as the panel would.
struct Fixture {
  CMapDataAdapter adapter;
  CEditorNodes nodes;
  // The tree works on these nodes and changes their use counts, so nodes is declared first and
  // outlives it.
  CMapTree tree{nodes};
  Fixture() {
    adapter.SetSink([this](int32_t type, uint32_t ref, int32_t size, int32_t count) {
      const RecordBatch batch = DecodeRecords(adapter.Store(), type, ref, size, count);
      if (type == kOrgDevices) {
        // Tree items point to nodes and count as their uses. They are cleared before the intake
        // rebuilds the device nodes, so that no item is left holding an outdated node.
        tree.Clear();
        nodes.SetOrgDevices(batch, adapter.Store());
      } else if (type == kPictures) {
        // Pictures arrive before placements, and they must: a map placement whose picture isn't
        // known adds no item.
        nodes.SetPictureRecords(batch, false);
      } else if (type == kPlacements) {
        // The placements carry just a map reference; this lookup turns it into the document's map,
        // through which the tree later edits the document.
        tree.SetPlacementRecords(batch, [this](uint32_t mapRef) { return adapter.FindMap(mapRef); });
      }
    });
    // The organisation goes in first. Added after the map, its entries would come too late for the
    // placed cameras and doors to be tied to them.
    adapter.AddDeviceDataXML(ReadData("Organisation.xml"));
    adapter.AddMapDataXML(ReadData("EMap.xml"), "maps/");
  }
};

// One line per item with text, kind, id, position, image and the id of its document map, or -1
// without one. Children follow their parent two spaces further in, so the text shows order and
// nesting.
void DumpItems(const std::vector<std::unique_ptr<MapTreeItem>>& items, int depth, std::ostringstream& out) {
  for (const auto& item : items) {
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << item->text << " | " << item->record.kind << " | "
        << item->record.idText << " | " << item->record.x << "," << item->record.y << " | " << item->image << " | "
        << (item->record.xmlMap ? item->record.xmlMap->id : -1) << "\n";
    DumpItems(item->children, depth + 1, out);
  }
}

std::string Dump(const CMapTree& tree) {
  std::ostringstream out;
  DumpItems(tree.TopItems(), 0, out);
  return out.str();
}

// Picture records with ids 1..count.
RecordBatch Pictures(CRecordStore& store, int count) {
  // The buffer starts zeroed, and each record is copied to its own slot, record i at i times the
  // record size.
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * sizeof(PICINFO));
  for (int i = 0; i < count; ++i) {
    PICINFO pic{};
    pic.imageId = i + 1;
    PutText(pic.name, "P" + std::to_string(i + 1));
    std::memcpy(bytes.data() + static_cast<size_t>(i) * sizeof(PICINFO), &pic, sizeof pic);
  }
  return DecodeRecords(store, kPictures, store.Issue(bytes), 908, count);
}

// The dump fixes the order of the children as well, which later tests rely on when they reach for
// children[4], the fan, or children[5], the yard map.
TEST(MapTreeTest, PlacementRecordsBuildTheTreeAndCountUses) {
  Fixture f;
  EXPECT_EQ(Dump(f.tree),
            "Site | 0 | 1 | 0,0 | 0 | 1\n"
            "  Gate | 2 | 1001C1 | 120,48 | 25 | 1\n"
            "  Gate alarm | 3 | 1001A0 | 300,200 | 21 | 1\n"
            "  Branch | 4 | 7 | 1,1 | 24 | 1\n"
            "  Front | 8 | door1 | 10,10 | 21 | 1\n"
            "  Fan | 12 | so1 | 80,90 | 21 | 1\n"
            "  Yard | 0 | 2 | 15,0 | 0 | 2\n"
            "    Yard | 2 | 1003C1 | 0,20 | 24 | 2\n");
  EXPECT_EQ(f.tree.TopMapId(), 1);
  const MapTreeItem* gate = f.tree.TopItems()[0]->children[0].get();
  ASSERT_NE(gate->record.Node(), nullptr);
  EXPECT_EQ(gate->record.Node()->useCount, 1);
  EXPECT_EQ(f.nodes.FindPicture(1)->useCount, 1);
  // The search goes the other way, from a node to the item that stands for it.
  EXPECT_EQ(f.tree.FindNodeItem(gate->record.Node()), gate);
  // A second intake of the same records does not count twice.
  f.adapter.AddMapDataXML(ReadData("EMap.xml"), "maps/");
  // The item is looked up afresh, because the reload has rebuilt the tree and gate may point to a
  // freed item. The sink cleared the tree first, which gave the old uses back, so the count is 1
  // and not 2.
  EXPECT_EQ(f.tree.FindNodeItem(f.tree.TopItems()[0]->children[0]->record.Node())->record.Node()->useCount, 1);
  EXPECT_EQ(f.nodes.FindPicture(1)->useCount, 1);
  f.tree.Clear();
  // Clearing gives back the uses, and a tree without items reports -1 as its top map.
  EXPECT_EQ(f.nodes.FindPicture(1)->useCount, 0);
  EXPECT_EQ(f.tree.TopMapId(), -1);
}

// Of three records one becomes an item. The unknown camera and the map without a picture are
// skipped without ending the intake or touching a use count.
TEST(MapTreeTest, EntriesFoundInNoLookupAddNothing) {
  CEditorNodes nodes;
  CRecordStore store;
  nodes.SetPictureRecords(Pictures(store, 1), false);
  CMapTree tree(nodes);
  std::vector<uint8_t> bytes(3 * sizeof(MAPITEMINFO));
  // Zeroed records are maps at the top level, since kind 0 is a map and container 0 means no
  // parent. The lines below set what differs.
  MAPITEMINFO recs[3]{};
  recs[0].handle = 1;  // a top-level map
  recs[1].handle = 4711;  // a camera no lookup knows
  recs[1].container = 1;
  recs[1].kind = kPlaceCamera;
  recs[2].handle = 9;  // a map without its picture
  recs[2].container = 1;
  std::memcpy(bytes.data(), recs, sizeof recs);
  // An empty function stands in for the lookup of document maps, so the tree must be able to build
  // its items without a document.
  tree.SetPlacementRecords(DecodeRecords(store, kPlacements, store.Issue(bytes), 64, 3), {});
  EXPECT_EQ(tree.ItemCount(), 1u);
  EXPECT_EQ(nodes.FindPicture(1)->useCount, 1);
}

// Counts log lines holding a text, while alive.
struct LogLines {
  explicit LogLines(std::string text) : text_(std::move(text)) {
    // While the object lives, log lines are counted here and not passed on to the earlier sink.
    previous_ = platform::SetLogSink([this](platform::LogLevel, const std::string& line) {
      if (line.find(text_) != std::string::npos) ++count;
    });
  }
  // The earlier sink has to come back, since the one set here captures this and would otherwise be
  // called on a destroyed object by the next log line.
  ~LogLines() { platform::SetLogSink(previous_); }
  std::string text_;
  platform::LogSink previous_;
  int count = 0;
};

// Makes map placements from pairs of a map id and the id of the map holding it, 0 for the top
// level. So {3, 4} puts map 3 into map 4. All other fields stay 0.
RecordBatch Placements(CRecordStore& store, const std::vector<std::pair<int32_t, int32_t>>& mapInContainer) {
  std::vector<MAPITEMINFO> recs(mapInContainer.size());
  for (size_t i = 0; i < recs.size(); ++i) {
    recs[i].handle = static_cast<uint32_t>(mapInContainer[i].first);
    recs[i].container = static_cast<uint32_t>(mapInContainer[i].second);
  }
  std::vector<uint8_t> bytes(recs.size() * sizeof(MAPITEMINFO));
  std::memcpy(bytes.data(), recs.data(), bytes.size());
  return DecodeRecords(store, kPlacements, store.Issue(bytes), 64, static_cast<int32_t>(recs.size()));
}

// Without this rule a map that holds itself would be filled in without end. Here 5, 4 and 3 are
// added, while the 5 inside 5 and the 4 below 3 are refused, which makes three items and two log
// lines.
TEST(MapTreeTest, AMapAppearsAtMostOnceOnItsOwnBranch) {
  LogLines refusals("placed inside itself");
  CEditorNodes nodes;
  CRecordStore store;
  nodes.SetPictureRecords(Pictures(store, 5), false);
  CMapTree tree(nodes);
  // Map 5 holds itself; map 4 holds 3, which holds 4 again.
  tree.SetPlacementRecords(Placements(store, {{5, 0}, {5, 5}, {4, 0}, {3, 4}, {4, 3}}), {});
  EXPECT_EQ(tree.ItemCount(), 3u);
  EXPECT_EQ(refusals.count, 2);
}

// No map repeats on its own branch here, so neither that rule nor the depth limit stops the
// doubling at each level. The budget on the number of items does.
TEST(MapTreeTest, MapsPlacedTwiceOnEveryLevelStopAtTheItemBudget) {
  LogLines refusals("placed items");
  CEditorNodes nodes;
  CRecordStore store;
  constexpr int kLevels = CMapTree::kMaxDepth;
  nodes.SetPictureRecords(Pictures(store, kLevels), false);
  CMapTree tree(nodes);
  // Map i holds map i + 1 twice: 2^30 items without a budget.
  std::vector<std::pair<int32_t, int32_t>> placed{{1, 0}};
  // The loop ends one level early, because each step places map i + 1 and the last picture has the
  // id kLevels.
  for (int i = 1; i < kLevels; ++i) {
    placed.push_back({i + 1, i});
    placed.push_back({i + 1, i});
  }
  tree.SetPlacementRecords(Placements(store, placed), {});
  EXPECT_EQ(tree.ItemCount(), CMapTree::kMaxFilledItems);
  // Reaching the budget is logged once, not for each of the many items left out.
  EXPECT_EQ(refusals.count, 1);
}

// Builds a chain in which each new map is placed into the one before it. Depth counts from 1 at
// the top, so map 30 has depth 30 and still fits.
TEST(MapTreeTest, PlacingBuildsThirtyLevelsAndRefusesTheThirtyFirst) {
  CEditorNodes nodes;
  CRecordStore store;
  nodes.SetPictureRecords(Pictures(store, 31), false);
  CMapTree tree(nodes);
  emap::XMLMapParser document;
  MapTreeItem* selected = nullptr;
  for (int id = 1; id <= 30; ++id) {
    // The flag starts with the opposite of the expected answer, here and before the last call, so
    // the checks prove that AddMapItem writes it both ways.
    bool tooDeep = true;
    MapTreeItem* added = tree.AddMapItem(nodes.FindPicture(id), 10, 20, selected, document, &tooDeep);
    ASSERT_NE(added, nullptr) << id;
    EXPECT_FALSE(tooDeep);
    ASSERT_NE(added->record.xmlMap, nullptr) << id;
    EXPECT_EQ(added->record.depth, id);
    // The new map becomes both the shown and the selected one, so that the next picture goes
    // inside it and not beside it.
    tree.SetCurrentMap(&added->record);
    selected = added;
  }
  bool tooDeep = false;
  EXPECT_EQ(tree.AddMapItem(nodes.FindPicture(31), 0, 0, selected, document, &tooDeep), nullptr);
  EXPECT_TRUE(tooDeep);
  // A refusal must come before anything is changed: the document has no map 31 and the picture
  // counts no use.
  EXPECT_EQ(document.ToText().find("id=\"31\""), std::string::npos);
  EXPECT_EQ(nodes.FindPicture(31)->useCount, 0);
  EXPECT_NE(document.ToText().find("<Map id=\"30\" linkPos=\"10:20\""), std::string::npos);
}

// Placing a node changes three things together: the tree, the node's use count and the document. A
// refused node changes none of them.
TEST(MapTreeTest, PlacingNodesWritesTheirDocumentItems) {
  Fixture f;
  emap::XMLMapParser& document = f.adapter.Document();
  // Nothing selected: a camera is refused, a picture becomes a top-level map.
  CTreeNodeInfo* lane = nullptr;
  for (const TreeRow& row : f.nodes.DeviceRows())
    if (row.node->idText == "1001C2") lane = row.node;
  ASSERT_NE(lane, nullptr);
  EXPECT_EQ(f.tree.AddMapItem(lane, 1, 1, nullptr, document), nullptr);
  // A refused placement must not count as a use, or the node would look placed with no item to
  // delete.
  EXPECT_EQ(lane->useCount, 0);
  // On the shown map a camera gets its item at its position, with its image.
  MapTreeItem* site = f.tree.TopItems()[0].get();
  f.tree.SetCurrentMap(&site->record);
  // The selected item is the gate camera, which can't hold others, so the new camera goes under
  // the map that holds the gate.
  MapTreeItem* placed = f.tree.AddMapItem(lane, 280, 170, site->children[0].get(), document);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->parent, site);
  EXPECT_EQ(placed->image, 1);
  EXPECT_EQ(placed->record.xmlMap, site->record.xmlMap);
  EXPECT_EQ(lane->useCount, 1);
  const emap::XMLCamera* camera = site->record.xmlMap->FindCamera("1001C2");
  ASSERT_NE(camera, nullptr);
  // Positions are kept in the document as text with a colon, so 280 and 170 become "280:170".
  EXPECT_EQ(camera->pos.str(), "280:170");
  // Devices and controllers cannot be placed.
  EXPECT_EQ(f.tree.AddMapItem(f.nodes.DeviceRows()[0].node, 1, 1, site, document), nullptr);
  // Removing the map gives back every use below it.
  f.tree.RemoveItem(site);
  EXPECT_EQ(lane->useCount, 0);
  // Picture 2 belongs to the yard map below the site, so the uses are given back down the whole
  // branch.
  EXPECT_EQ(f.nodes.FindPicture(2)->useCount, 0);
  // The shown map was a record inside the removed item, so the tree has to forget it rather than
  // keep a dangling pointer.
  EXPECT_EQ(f.tree.CurrentMap(), nullptr);
}

// The items are matched by node, and the result tells how many were renamed. A null node matches
// none and gives 0.
TEST(MapTreeTest, RenamingReachesEveryItemOfTheNode) {
  Fixture f;
  const CTreeNodeInfo* gate = f.tree.TopItems()[0]->children[0]->record.Node();
  EXPECT_EQ(f.tree.RenameMapItems("Main gate", gate), 1);
  EXPECT_EQ(f.tree.TopItems()[0]->children[0]->text, "Main gate");
  EXPECT_EQ(f.tree.RenameMapItems("x", nullptr), 0);
}

}  // namespace
}  // namespace map_tree_test
}  // namespace tavix::atlaseditor

namespace tavix::atlaseditor {
namespace map_tree_test {
namespace {

// Returns the first device row's node with this id, or null. The rows include channels and
// outputs, so "1003C1" and "so1" are found as well as whole devices.
CTreeNodeInfo* NodeOf(const CEditorNodes& nodes, const std::string& idText) {
  for (const TreeRow& row : nodes.DeviceRows())
    if (row.node->idText == idText) return row.node;
  return nullptr;
}

// One call covers what a drop can mean: a node not yet placed is added, one on the same map is
// moved, and one standing on another map is reported instead of being placed twice.
TEST(MapTreeTest, PlacingAddsMovesOrTellsWhereTheNodeStands) {
  Fixture f;
  emap::XMLMapParser& document = f.adapter.Document();
  MapTreeItem* site = f.tree.TopItems()[0].get();
  f.tree.SetCurrentMap(&site->record);
  using R = CMapTree::PlaceResult;
  CTreeNodeInfo* gate = NodeOf(f.nodes, "1001C1");
  // Not shown on the canvas: nothing moves.
  auto placed = f.tree.PlaceNode(gate, 5, 6, site, document, [](const TREEITEMINFO&) { return false; });
  EXPECT_EQ(placed.result, R::kNothing);
  // When the callback says that the item isn't shown, the document must keep its position too, or
  // tree and canvas would disagree.
  EXPECT_EQ(site->record.xmlMap->FindCamera("1001C1")->pos.str(), "120:48");
  placed = f.tree.PlaceNode(gate, 5, 6, site, document);
  EXPECT_EQ(placed.result, R::kMoved);
  EXPECT_EQ(placed.item->record.x, 5);
  EXPECT_EQ(site->record.xmlMap->FindCamera("1001C1")->pos.str(), "5:6");
  // A move is no new use, so the count stays at 1.
  EXPECT_EQ(gate->useCount, 1);
  // The yard camera stands on the sub-map.
  placed = f.tree.PlaceNode(NodeOf(f.nodes, "1003C1"), 1, 1, site->children[1].get(), document);
  EXPECT_EQ(placed.result, R::kInAnotherMap);
  placed = f.tree.PlaceNode(NodeOf(f.nodes, "1001C2"), 330, 170, site, document);
  EXPECT_EQ(placed.result, R::kAdded);
  EXPECT_NE(site->record.xmlMap->FindCamera("1001C2"), nullptr);
  // Moving a sub-map rewrites its link position.
  MapTreeItem* yard = site->children[5].get();
  // The camera added above joined the same children, so this makes sure that index 5 is still the
  // yard map before it is moved.
  ASSERT_EQ(yard->record.kind, kPlaceMap);
  placed = f.tree.PlaceNode(yard->record.Node(), 40, 50, site, document);
  EXPECT_EQ(placed.result, R::kMoved);
  // A sub-map's place is stored as the link position in the map that holds it, not in the sub-map
  // itself.
  EXPECT_EQ(site->record.xmlMap->FindSubMap(2)->linkPos.str(), "40:50");
}

// Deleting works on tree, document and use counts at once. A map takes everything on it along,
// which is why its question differs from that of a single item.
TEST(MapTreeTest, DeletingRemovesDocumentItemsAndGivesBackUses) {
  Fixture f;
  emap::XMLMapParser& document = f.adapter.Document();
  MapTreeItem* site = f.tree.TopItems()[0].get();
  f.tree.SetCurrentMap(&site->record);
  EXPECT_FALSE(f.tree.DeleteMapItem(site, document));  // a top-level map stays
  EXPECT_STREQ(CMapTree::DeleteQuestion(kPlaceMap), "All subitems in this map will be deleted as well! Continue?");
  EXPECT_STREQ(CMapTree::DeleteQuestion(NODE_SPOTIN), "Are you sure to delete it?");
  // The node is fetched beforehand because it belongs to the nodes, not to the tree, and so can
  // still be read after its item is gone.
  CTreeNodeInfo* yardCamera = NodeOf(f.nodes, "1003C1");
  ASSERT_EQ(yardCamera->useCount, 1);
  // Child 5 is deleted before child 4. The other way round, the yard would move up to index 4 and
  // index 5 would no longer be valid.
  EXPECT_TRUE(f.tree.DeleteMapItem(site->children[5].get(), document));
  EXPECT_EQ(yardCamera->useCount, 0);
  EXPECT_EQ(f.nodes.FindPicture(2)->useCount, 0);
  EXPECT_EQ(site->record.xmlMap->FindSubMap(2), nullptr);
  CTreeNodeInfo* fan = NodeOf(f.nodes, "so1");
  EXPECT_TRUE(f.tree.DeleteMapItem(site->children[4].get(), document));
  EXPECT_EQ(fan->useCount, 0);
  EXPECT_EQ(site->record.xmlMap->FindSpotOutput("so1"), nullptr);
  const std::string saved = document.ToText();
  EXPECT_EQ(saved.find("so1"), std::string::npos);
  EXPECT_EQ(saved.find("1003C1"), std::string::npos);
  // The neighbours of the deleted items have to stay, so an item that wasn't touched is looked for
  // as well.
  EXPECT_NE(saved.find("1001C1"), std::string::npos);
  // Deleting items on the shown map, even a sub-map, leaves that map shown.
  EXPECT_EQ(f.tree.CurrentMap(), &site->record);
}

// When the shown map itself is deleted, its parent takes its place, so the canvas isn't left
// without a map. After the deletion yard must not be used any more, and the checks go through
// site.
TEST(MapTreeTest, DeletingTheShownSubMapShowsItsParent) {
  Fixture f;
  MapTreeItem* site = f.tree.TopItems()[0].get();
  MapTreeItem* yard = site->children[5].get();
  f.tree.SetCurrentMap(&yard->record);
  EXPECT_TRUE(f.tree.DeleteMapItem(yard, f.adapter.Document()));
  EXPECT_EQ(f.tree.CurrentMap(), &site->record);
  EXPECT_EQ(f.tree.CurrentMapId(), 1);
  EXPECT_EQ(site->record.xmlMap->FindSubMap(2), nullptr);
}

}  // namespace
}  // namespace map_tree_test
}  // namespace tavix::atlaseditor
