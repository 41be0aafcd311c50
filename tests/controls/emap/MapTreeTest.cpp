// The map tree: the nine keyed collections of a map, their cursors and ownership.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/emap/XMLMapItem.h"
#include "controls/emap/XMLMapParser.h"

namespace tavix::emap {
namespace {

// These tests build XMLMapItem trees by hand, mostly without a parser, and check the rules its
// collections share. An Add call returns a pointer to an item the map owns, and the item points
// back to that map, so the pointer is good only while the entry stays in place. Walks use a cursor
// kept inside the map: a First call starts it, Next moves it on, and Remove or Clear may come in
// between. The last test hangs a deep tree under a document and destroys it.
TEST(MapTreeTest, AddReplacesAnEntryWithTheSameId) {
  XMLMapItem map(1, "0:0", nullptr);
  XMLCamera* first = map.AddCamera("c", 1, 2, "1:1");
  ASSERT_NE(first, nullptr);
  XMLCamera* second = map.AddCamera("c", 5, 6, "7:7");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(map.FindCamera("c"), second);
  EXPECT_EQ(second->type, 5);
  EXPECT_EQ(second->map, &map);
  int count = 0;
  // The walk shows that the second camera replaced the first; a lookup alone couldn't tell that
  // from two entries under one id.
  for (XMLCamera* c = map.FirstCamera(); c; c = map.NextCamera()) ++count;
  EXPECT_EQ(count, 1);
}

// Each refused Add has exactly one null among its arguments, so the refusal can come only from
// that one.
TEST(MapTreeTest, NullIdsAndPositionsAreRefused) {
  XMLMapItem map(1, "0:0", nullptr);
  EXPECT_EQ(map.AddCamera(nullptr, 1, 1, "1:1"), nullptr);
  EXPECT_EQ(map.AddCamera("c", 1, 1, nullptr), nullptr);
  EXPECT_EQ(map.AddAlarmDev("a", 1, nullptr), nullptr);
  EXPECT_EQ(map.AddDoor("d", nullptr, "t", "1:1", 1, 1), nullptr);
  EXPECT_EQ(map.AddAlarmInput("i", nullptr, "t", "1:1", 1, 1, 1), nullptr);
  EXPECT_EQ(map.AddAlarmOutput("o", nullptr, "t", "1:1", 1, 1), nullptr);
  EXPECT_EQ(map.AddSpotInput("s", nullptr, "t", "1:1", 1, 1, 1, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(map.AddSpotOutput("s", nullptr, "t", "1:1", 1, 1), nullptr);
  EXPECT_EQ(map.AddSubMap(2, nullptr), nullptr);
  EXPECT_EQ(map.AddDomain(3, nullptr, "t"), nullptr);
  // A refused Add leaves no entry behind, not even an empty one.
  EXPECT_EQ(map.FirstDoor(), nullptr);
  EXPECT_EQ(map.FirstSubMap(), nullptr);
  EXPECT_FALSE(map.HasCamera(nullptr));
  EXPECT_EQ(map.FindDoor(nullptr), nullptr);
  // Removal tells its failures apart: kMapInvalidParam for a null id, -1 for an id the map doesn't
  // hold.
  EXPECT_EQ(map.RemoveCamera(nullptr), kMapInvalidParam);
  EXPECT_EQ(map.RemoveCamera("none"), -1);
  EXPECT_EQ(map.RemoveSubMap(9), -1);

  // A domain's title may be null and becomes empty, while its position may not. A new domain also
  // comes with a document of its own, which has no maps yet.
  XMLDomain* domain = map.AddDomain(3, "1:1", nullptr);
  ASSERT_NE(domain, nullptr);
  EXPECT_TRUE(domain->title.empty());
  ASSERT_NE(domain->subDocument, nullptr);
  EXPECT_EQ(domain->subDocument->FirstMap(), nullptr);
  EXPECT_EQ(domain->entered, 0);
  EXPECT_EQ(domain->previous, nullptr);
}

TEST(MapTreeTest, CursorsWalkInKeyOrderAndStayAtTheEnd) {
  XMLMapItem map(1, "0:0", nullptr);
  for (const char* id : {"D9", "D10", "A"}) map.AddDoor(id, "p", "t", "1:1", 0, 0);
  std::vector<std::string> order;
  for (XMLDoor* d = map.FirstDoor(); d; d = map.NextDoor()) order.push_back(d->id.str());
  // Text ids sort character by character, so D10 comes before D9 because 1 is less than 9. The
  // submaps below sort as signed numbers, with -3 first.
  EXPECT_EQ(order, (std::vector<std::string>{"A", "D10", "D9"}));
  EXPECT_EQ(map.NextDoor(), nullptr);
  EXPECT_EQ(map.NextDoor(), nullptr);

  for (int32_t id : {10, -3, 2}) map.AddSubMap(id, "0:0");
  std::vector<int32_t> ids;
  for (XMLMapItem* m = map.FirstSubMap(); m; m = map.NextSubMap()) ids.push_back(m->id);
  EXPECT_EQ(ids, (std::vector<int32_t>{-3, 2, 10}));

  // Removing the entry a walk stands on leaves the walk usable.
  ASSERT_EQ(map.FirstDoor()->id.str(), "A");
  EXPECT_EQ(map.RemoveDoor("A"), kMapOk);
  EXPECT_EQ(map.NextDoor()->id.str(), "D10");
  // The cursor stands on D10 when the doors are cleared. Next must then answer null and not follow
  // the deleted entry.
  map.ClearDoors();
  EXPECT_EQ(map.NextDoor(), nullptr);
  EXPECT_EQ(map.FirstDoor(), nullptr);
}

// The key and the stored id can differ. The id has 40 characters and the field keeps 31, so
// looking up by camera->id fails and a caller needs the original text to find the camera again.
TEST(MapTreeTest, LongIdsKeyByTheWholeTextAndKeepTheirFirstCharacters) {
  XMLMapItem map(1, "0:0", nullptr);
  const std::string id = std::string(39, 'c') + "é";
  XMLCamera* camera = map.AddCamera(id.c_str(), 1, 1, "1234567:12345678");
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(map.FindCamera(id.c_str()), camera);
  EXPECT_EQ(camera->id.str(), std::string(31, 'c'));
  // The position is cut the same way, from 16 characters to 15.
  EXPECT_EQ(camera->pos.str(), "1234567:1234567");
  EXPECT_EQ(map.FindCamera(camera->id.c_str()), nullptr);
}

// The Add calls don't agree on argument order: alarm inputs and outputs take type before num, spot
// inputs and outputs num before type. The differing numbers make a swap show up.
TEST(MapTreeTest, ItemsOfEveryKindKeepTheirValuesAndBackPointer) {
  XMLMapItem map(1, "0:0", nullptr);
  XMLMapItem* sub = map.AddSubMap(2, "5:5");
  EXPECT_EQ(sub->parent, &map);
  EXPECT_EQ(map.AddAlarmDev("a", 3, "1:2")->map, &map);
  XMLAlarmInput* input = map.AddAlarmInput("i", "p", "t", "1:1", 4, 5, 6);
  EXPECT_EQ(input->type, 4);
  EXPECT_EQ(input->num, 5);
  EXPECT_EQ(input->level, 6);
  XMLSpotInput* spot = map.AddSpotInput("s", "p", "t", "1:1", 7, 8, 9, 0.25, 1, 2, 3);
  EXPECT_EQ(spot->num, 7);
  EXPECT_EQ(spot->type, 8);
  EXPECT_EQ(spot->storespantime, 9);
  EXPECT_EQ(spot->changerate, 0.25);
  XMLSpotOutput* output = map.AddSpotOutput("o", "p", "t", "1:1", 10, 11);
  EXPECT_EQ(output->num, 10);
  EXPECT_EQ(output->type, 11);
  XMLAlarmOutput* alarmOutput = map.AddAlarmOutput("o", "p", "t", "1:1", 12, 13);
  EXPECT_EQ(alarmOutput->type, 12);
  EXPECT_EQ(alarmOutput->num, 13);
  // A domain title keeps 31 characters, far fewer than the 255 of a door title.
  EXPECT_EQ(sub->AddDomain(4, "1:1", "Domain title longer than thirty-one")->title.str(),
            "Domain title longer than thirty");
}

TEST(MapTreeTest, DestroyingADocumentDeletesTheWholeTree) {
  // Runs clean under the address sanitiser: every map, item and domain sub-document goes.
  auto document = std::make_unique<XMLMapParser>();
  XMLMapItem* root = document->AddMap(1, "0:0");
  XMLMapItem* level = root;
  // Builds a chain of 38 nested maps, ids 2 to 39, each with a domain whose own document holds a
  // map and a camera. Deleting has to follow both the submaps and the domain documents.
  for (int32_t depth = 2; depth < 40; ++depth) {
    level = level->AddSubMap(depth, "1:1");
    XMLDomain* domain = level->AddDomain(depth, "1:1", "d");
    domain->subDocument->AddMap(1, "0:0")->AddCamera("c", 1, 1, "1:1");
  }
  // This deletes the whole chain at once, so level and the other pointers into it are dead from
  // here on. The root stays usable, and what it is given next goes with the document.
  root->ClearSubMaps();
  EXPECT_EQ(root->FirstSubMap(), nullptr);
  root->AddSubMap(2, "1:1")->AddDomain(1, "1:1", "again");
  document.reset();
}

}  // namespace
}  // namespace tavix::emap
