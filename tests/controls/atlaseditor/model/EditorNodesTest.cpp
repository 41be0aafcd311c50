// The panel's node intake: the device tree built from the adapter's organisation records (a
// golden dump), show types, shared ids, device item records and the picture tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "controls/atlaseditor/model/CMapDataAdapter.h"
#include "controls/atlaseditor/model/EditorNodes.h"
#include "tests/controls/atlaseditor/model/ModelTestData.h"

namespace tavix::atlaseditor {
namespace {

using test::ReadData;

// The adapter's organisation records, as one intake.
struct OrgFixture {
  CMapDataAdapter adapter;
  RecordBatch batch;
  // The sink must be set before the organisation is added, since the adapter hands its records
  // over during that call. Other record types are ignored, so batch keeps what the last device
  // hand-over brought. The sink captures this, so the fixture has to stay where it was built.
  OrgFixture() {
    adapter.SetSink([this](int32_t type, uint32_t ref, int32_t size, int32_t count) {
      if (type == kOrgDevices) batch = DecodeRecords(adapter.Store(), type, ref, size, count);
    });
    adapter.AddDeviceDataXML(ReadData("Organisation.xml"));
  }
};

// Writes one line per row, indented by two spaces per level. A row's parent is an index into the
// same vector and negative for a top-level row, so the depth is found by climbing the parents: a
// camera under a top-level recorder climbs once and gets two spaces.
std::string Dump(const std::vector<TreeRow>& rows) {
  std::ostringstream out;
  for (const TreeRow& row : rows) {
    int depth = 0;
    for (int p = row.parent; p >= 0; p = rows[static_cast<size_t>(p)].parent) ++depth;
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << row.text << " | " << row.node->idText << " | "
        << row.image << " | " << (row.bold ? "bold" : "normal") << "\n";
  }
  return out.str();
}

// Compares all rows as one text, so a change in order, nesting, image or bold shows up as well as
// a missing row.
TEST(EditorNodesTest, DeviceTreeMatchesTheGoldenDump) {
  OrgFixture f;
  ASSERT_EQ(f.batch.count, 8);
  CEditorNodes nodes;
  nodes.SetOrgDevices(f.batch, f.adapter.Store());
  const std::string dump = Dump(nodes.DeviceRows());
  // With the variable set to a non-empty value the golden file is rewritten first, and the
  // comparison below then reads back what was just written. Such a run proves nothing about the
  // tree; the changed file has to be read by eye.
  if (const char* update = std::getenv("TAVIX_UPDATE_GOLDEN"); update && *update)
    std::ofstream(test::DataPath("DeviceTree.dump"), std::ios::binary) << dump;
  EXPECT_EQ(dump, ReadData("DeviceTree.dump"));
  // A camera node knows its device and its code; the domain is a top-level globe.
  const TreeRow& gate = nodes.DeviceRows()[1];
  // The type has to be checked, with an assert that ends the test, before the static_cast below,
  // which does no check of its own at run time.
  ASSERT_EQ(gate.node->type, NODE_CAMERA);
  const auto& camera = static_cast<const TREEDEVINFO&>(*gate.node);
  EXPECT_EQ(camera.ownerName, "Gate recorder");
  EXPECT_EQ(camera.subType, 2);
  EXPECT_EQ(nodes.FindDevice(camera.id), &camera);
}

// Type 1 takes every record kind of the sample, and 2 to 5 each take a part of it. The values 0
// and 6 on either side of that range are refused and leave the starting choice, which gives the
// same eight ids as type 1.
TEST(EditorNodesTest, ShowTypesChooseTheRecordKinds) {
  OrgFixture f;
  struct Case {
    int32_t showType;
    bool taken;
    std::vector<std::string> topIds;
  } cases[] = {
      {1, true, {"1001", "1002", "1003", "1004", "7", "dc1", "ac1", "pe1"}},
      {2, true, {"1001", "1002", "1003", "1004", "7"}},
      {3, true, {"dc1"}},
      {4, true, {"ac1"}},
      {5, true, {"pe1"}},
      {0, false, {"1001", "1002", "1003", "1004", "7", "dc1", "ac1", "pe1"}},
      {6, false, {"1001", "1002", "1003", "1004", "7", "dc1", "ac1", "pe1"}},
  };
  for (const Case& c : cases) {
    // Each case gets new nodes. With shared ones a refused 0 would show the choice of the case
    // before it, the single "pe1" of type 5, and not the starting choice.
    CEditorNodes nodes;
    EXPECT_EQ(nodes.SetShowType(c.showType), c.taken) << c.showType;
    nodes.SetOrgDevices(f.batch, f.adapter.Store());
    std::vector<std::string> tops;
    for (const TreeRow& row : nodes.DeviceRows())
      if (row.parent < 0) tops.push_back(row.node->idText);
    EXPECT_EQ(tops, c.topIds) << c.showType;
  }
}

// Takes the first two records and gives the second the handle of the first. Both still get a
// top-level row, but the rows point to one node, and the name from the later record wins.
TEST(EditorNodesTest, RecordsWithOneIdShareTheirNode) {
  OrgFixture f;
  RecordBatch twice;
  twice.type = kOrgDevices;
  twice.count = 2;
  twice.bytes.assign(f.batch.bytes.begin(), f.batch.bytes.begin() + 2 * sizeof(ORGDEVINFO));
  ORGDEVINFO second = *RecordAt<ORGDEVINFO>(twice, 1);
  second.handle = RecordAt<ORGDEVINFO>(twice, 0)->handle;
  // The second record's entry arrays are emptied, so it brings no channels or alarms of its own
  // under the shared node.
  second.channels = second.alarms = ENTRYARRAY{};
  PutText(second.name, "Renamed");
  // RecordAt was copied into a local record, so the edits reach the batch when they are written
  // back over the second slot.
  std::memcpy(twice.bytes.data() + sizeof(ORGDEVINFO), &second, sizeof second);
  CEditorNodes nodes;
  nodes.SetOrgDevices(twice, f.adapter.Store());
  std::vector<const TreeRow*> tops;
  for (const TreeRow& row : nodes.DeviceRows())
    if (row.parent < 0) tops.push_back(&row);
  ASSERT_EQ(tops.size(), 2u);
  EXPECT_EQ(tops[0]->node, tops[1]->node);
  EXPECT_EQ(tops[0]->node->name, "Renamed");
}

// A device item record fills a node that can be found by its handle: iconKind 3 arrives as
// direction 3 and secondName as the title. Neither an empty batch nor a batch of another record
// type may drop that node.
TEST(EditorNodesTest, DeviceItemRecordsAndEmptyIntakes) {
  CEditorNodes nodes;
  std::vector<uint8_t> bytes(sizeof(DEVITEMINFO));
  DEVITEMINFO rec{};
  rec.handle = 1001;
  rec.nodeType = NODE_CAMERA;
  rec.iconCategory = 1;
  rec.iconKind = 3;
  PutText(rec.id, "1001");
  PutText(rec.name, "Gate");
  PutText(rec.secondName, "Gate title");
  std::memcpy(bytes.data(), &rec, sizeof rec);
  CRecordStore store;
  // The record size is written out as 572 where the buffer is sized by sizeof, so a DEVITEMINFO
  // whose layout changes no longer agrees with this call.
  const RecordBatch batch = DecodeRecords(store, kDeviceItems, store.Issue(bytes), 572, 1);
  nodes.SetDeviceRecords(batch);
  ASSERT_NE(nodes.FindDevice(1001), nullptr);
  EXPECT_EQ(nodes.FindDevice(1001)->direction, 3);
  EXPECT_EQ(nodes.FindDevice(1001)->title, "Gate title");
  nodes.SetDeviceRecords(RecordBatch{});  // an empty intake changes nothing
  EXPECT_NE(nodes.FindDevice(1001), nullptr);
  nodes.SetOrgDevices(batch, store);  // records of another type: nothing
  EXPECT_NE(nodes.FindDevice(1001), nullptr);
}

// With the second argument true the pictures are counted but get no rows; with false they are
// listed from the last record to the first.
TEST(EditorNodesTest, PictureTreeListsPicturesInReverseAndBoldWhileUnused) {
  std::vector<uint8_t> bytes(3 * sizeof(PICINFO));
  for (int i = 0; i < 3; ++i) {
    PICINFO pic{};
    pic.imageId = i + 1;
    PutText(pic.name, "Floor " + std::to_string(i + 1));
    PutText(pic.image, std::to_string(i + 1) + "_1_1.JPG");
    std::memcpy(bytes.data() + i * sizeof(PICINFO), &pic, sizeof pic);
  }
  CRecordStore store;
  const RecordBatch batch = DecodeRecords(store, kPictures, store.Issue(bytes), 908, 3);
  CEditorNodes readOnly;
  readOnly.SetPictureRecords(batch, true);
  EXPECT_EQ(readOnly.PictureCount(), 3u);
  EXPECT_TRUE(readOnly.PictureRows().empty());
  CEditorNodes nodes;
  nodes.SetPictureRecords(batch, false);
  // The use count is set behind the tree's back, so the rows must be filled again before picture 2
  // loses its bold.
  nodes.FindPicture(2)->useCount = 1;
  nodes.FillPictureTree();
  EXPECT_EQ(Dump(nodes.PictureRows()), "Floor 3 | 3 | 0 | bold\nFloor 2 | 2 | 0 | normal\nFloor 1 | 1 | 0 | bold\n");
  EXPECT_EQ(nodes.FindPicture(3)->fileName, "3_1_1.JPG");
}

}  // namespace
}  // namespace tavix::atlaseditor
