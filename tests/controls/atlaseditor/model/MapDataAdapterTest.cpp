// The data adapter: organisation records with their entry arrays (a golden dump), the map's
// pictures and placements with their ties, pruning of items without an organisation entry,
// positions, and reading files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "controls/emap/XMLMapItem.h"
#include "controls/atlaseditor/model/CMapDataAdapter.h"
#include "controls/atlaseditor/model/EditorTexts.h"
#include "tests/controls/atlaseditor/model/ModelTestData.h"

namespace tavix::atlaseditor {
namespace {

using test::DataPath;
using test::ReadData;

// What the sink received, decoded as the control would.
struct Intake {
  int32_t type;
  RecordBatch batch;
};

// An adapter whose sink keeps every hand-over in order. Nothing is loaded yet, so each test
// chooses whether an organisation, a map or both go in. The sink captures this, so a Fixture must
// not be copied or moved.
struct Fixture {
  std::vector<Intake> intakes;
  CMapDataAdapter adapter;
  Fixture() {
    adapter.SetSink([this](int32_t type, uint32_t ref, int32_t size, int32_t count) {
      intakes.push_back({type, DecodeRecords(adapter.Store(), type, ref, size, count)});
    });
  }
  // Tests compare this whole list, so a missing, extra or misplaced hand-over fails, not just a
  // wrong record.
  std::vector<int32_t> Types() const {
    std::vector<int32_t> types;
    for (const Intake& i : intakes) types.push_back(i.type);
    return types;
  }
};

// Puts the rights block into a short text: the leading number, then for each code from 9001 to
// 9010 its flag and the set places of its list. A set flag of 9001 gives "f9001", and the third
// byte set in its list would give "9001:3".
std::string Rights(const ORGDEVINFO& rec) {
  std::string out;
  int32_t present = 0;
  // The block is plain bytes, so numbers are copied out; reading them through a cast pointer could
  // break alignment and aliasing rules.
  std::memcpy(&present, rec.rights, 4);
  out += "present=" + std::to_string(present);
  for (int32_t code = 9001; code <= 9010; ++code) {
    int32_t flag = 0;
    std::memcpy(&flag, rec.rights + rights_block::FlagOffset(code), 4);
    if (flag) out += " f" + std::to_string(code);
    // An offset of 0 means that the code has no list, and the loop below then doesn't run. It
    // can't be a real list, because the block's first four bytes hold the number read above.
    const size_t list = rights_block::ListOffset(code);
    for (size_t i = 0; list && i < rights_block::ListLength(code); ++i) {
      if (rec.rights[list + i]) out += " " + std::to_string(code) + ":" + std::to_string(i + 1);
    }
  }
  return out;
}

// One line per record and entry; handles shown as present or not (their values are ids).
std::string Dump(const CMapDataAdapter& adapter) {
  // Entries are not stored in the device record itself. Each record holds array references, which
  // EntriesOf looks up in the adapter's store, so the dump also proves that these references
  // resolve.
  std::ostringstream out;
  const CRecordStore& store = adapter.Store();
  for (const ORGDEVINFO& r : adapter.DeviceRecords()) {
    out << "kind=" << r.recordKind << " id=" << GetText(r.id) << " type=" << GetText(r.typeText)
        << " name=" << GetText(r.name) << " ip=" << GetText(r.address) << " desc=" << GetText(r.description)
        << " maker=" << GetText(r.manufacturer) << " model=" << GetText(r.model) << " coding=" << GetText(r.coding)
        << " server=" << GetText(r.serverId) << " phys=" << GetText(r.physicalId) << " port=" << r.port
        << " vport=" << r.virtualPort << " handle=" << (r.handle != 0) << " " << Rights(r) << "\n";
    for (const CHNLINFO& e : EntriesOf<CHNLINFO>(store, r.channels))
      out << "  channel " << e.number << " id=" << GetText(e.id) << " code=" << e.cameraCode
          << " title=" << GetText(e.title) << " dir=" << e.direction << " handle=" << (e.handle != 0) << "\n";
    for (const DEVALARMINFO& e : EntriesOf<DEVALARMINFO>(store, r.alarms))
      out << "  alarm " << e.number << " id=" << GetText(e.id) << " title=" << GetText(e.title) << "\n";
    for (const DOORINFO& e : EntriesOf<DOORINFO>(store, r.doors))
      out << "  door " << e.number << " id=" << GetText(e.id) << " title=" << GetText(e.title)
          << " phys=" << GetText(e.physicalId) << "\n";
    for (const ALARMININFO& e : EntriesOf<ALARMININFO>(store, r.alarmInputs))
      out << "  input " << e.number << " id=" << GetText(e.id) << " title=" << GetText(e.title)
          << " phys=" << GetText(e.physicalId) << " type=" << e.type << " level=" << e.level << "\n";
    for (const ALARMOUTINFO& e : EntriesOf<ALARMOUTINFO>(store, r.alarmOutputs))
      out << "  output " << e.number << " id=" << GetText(e.id) << " title=" << GetText(e.title)
          << " phys=" << GetText(e.physicalId) << " type=" << e.type << "\n";
    for (const SPOTININFO& e : EntriesOf<SPOTININFO>(store, r.spotInputs))
      out << "  spot input " << e.number << " id=" << GetText(e.id) << " title=" << GetText(e.title)
          << " phys=" << GetText(e.physicalId) << " type=" << e.type << " span=" << e.storeSpanTime
          << " rate=" << e.changeRate << " levels=" << e.level1 << "," << e.level2 << "," << e.level3 << "\n";
    for (const SPOTOUTINFO& e : EntriesOf<SPOTOUTINFO>(store, r.spotOutputs))
      out << "  spot output " << e.number << " id=" << GetText(e.id) << " title=" << GetText(e.title)
          << " phys=" << GetText(e.physicalId) << " type=" << e.type << "\n";
  }
  return out.str();
}

// Looks through the channels of all devices and returns a copy placed in keep, or null with keep
// unchanged. The pointer leads into that vector, so it ends with keep and may be lost when another
// find adds to the same vector. Being a copy, it doesn't follow later changes in the adapter.
const CHNLINFO* FindChannel(const CMapDataAdapter& adapter, const std::string& id, std::vector<CHNLINFO>& keep) {
  for (const ORGDEVINFO& r : adapter.DeviceRecords()) {
    for (const CHNLINFO& e : EntriesOf<CHNLINFO>(adapter.Store(), r.channels)) {
      if (GetText(e.id) == id) {
        keep.push_back(e);
        return &keep.back();
      }
    }
  }
  return nullptr;
}

TEST(MapDataAdapterTest, OrganisationRecordsMatchTheGoldenDump) {
  Fixture f;
  ASSERT_EQ(f.adapter.AddDeviceDataXML(ReadData("Organisation.xml")), CMapDataAdapter::kDevicesHanded);
  const std::string dump = Dump(f.adapter);
  // This rewrites the golden file before it is compared, so a run with the variable set passes
  // whatever the records hold.
  if (const char* update = std::getenv("TAVIX_UPDATE_GOLDEN"); update && *update) {
    std::ofstream(DataPath("Organisation.dump"), std::ios::binary) << dump;
  }
  EXPECT_EQ(dump, ReadData("Organisation.dump"));
  // Adding an organisation on its own hands over one batch of devices and nothing else.
  ASSERT_EQ(f.Types(), std::vector<int32_t>{kOrgDevices});
  EXPECT_EQ(f.intakes[0].batch.count, 8);
  // The organisation's password is nowhere in the records.
  const std::string& bytes = std::string(f.intakes[0].batch.bytes.begin(), f.intakes[0].batch.bytes.end());
  EXPECT_EQ(bytes.find("secret-pw"), std::string::npos);
}

// Broken or empty text is told apart from an organisation without devices by the result. Neither
// reaches the sink, and after broken or empty text the eight earlier records are still there.
TEST(MapDataAdapterTest, TextThatIsNoOrganisationKeepsThePreviousRecords) {
  Fixture f;
  ASSERT_EQ(f.adapter.AddDeviceDataXML(ReadData("Organisation.xml")), 0);
  // The first load's hand-over is dropped, so the checks below see just what the refused texts
  // cause.
  f.intakes.clear();
  EXPECT_EQ(f.adapter.AddDeviceDataXML("<not-closed"), CMapDataAdapter::kNotOrganisation);
  EXPECT_EQ(f.adapter.AddDeviceDataXML(""), CMapDataAdapter::kNotOrganisation);
  EXPECT_TRUE(f.intakes.empty());
  EXPECT_EQ(f.adapter.DeviceRecords().size(), 8u);
  EXPECT_EQ(f.adapter.AddDeviceDataXML("<Organization grade=\"1\" />"), CMapDataAdapter::kNoDevices);
  EXPECT_TRUE(f.intakes.empty());
}

// Each build issues new entry arrays and gives up the old ones, so loading again and again doesn't
// fill the store.
TEST(MapDataAdapterTest, RebuildingReleasesTheOldEntryArrays) {
  Fixture f;
  ASSERT_EQ(f.adapter.AddDeviceDataXML(ReadData("Organisation.xml")), 0);
  // This has to be a copy, since the second load replaces the records it is read from.
  const ENTRYARRAY old = f.adapter.DeviceRecords()[0].channels;
  ASSERT_EQ(EntriesOf<CHNLINFO>(f.adapter.Store(), old).size(), 4u);
  ASSERT_EQ(f.adapter.AddDeviceDataXML(ReadData("Organisation.xml")), 0);
  // The outdated reference gives no entries at all. Were its number used again for the new array,
  // a holder of the old reference would silently read other entries.
  EXPECT_TRUE(EntriesOf<CHNLINFO>(f.adapter.Store(), old).empty());
  EXPECT_EQ(EntriesOf<CHNLINFO>(f.adapter.Store(), f.adapter.DeviceRecords()[0].channels).size(), 4u);
}

// Loads the organisation and then the map. The order matters: map items are matched against the
// organisation's entries, which gives them handles, directions and references, and items without a
// match leave the document.
TEST(MapDataAdapterTest, MapItemsAreTiedAndThoseWithoutAnEntryRemoved) {
  Fixture f;
  ASSERT_EQ(f.adapter.AddDeviceDataXML(ReadData("Organisation.xml")), 0);
  f.intakes.clear();
  ASSERT_EQ(f.adapter.AddMapDataXML(ReadData("EMap.xml"), "/srv/maps/"), 0);
  EXPECT_EQ(GetMapsFolder(false), "/srv/maps/");
  // The devices are handed over a second time, ahead of the pictures and placements, because tying
  // has written map references into their channel entries.
  ASSERT_EQ(f.Types(), (std::vector<int32_t>{kOrgDevices, kPictures, kPlacements}));

  const RecordBatch& pics = f.intakes[1].batch;
  ASSERT_EQ(pics.count, 2);
  EXPECT_EQ(RecordAt<PICINFO>(pics, 0)->imageId, 1);
  EXPECT_EQ(GetText(RecordAt<PICINFO>(pics, 0)->title), "Site plan");
  EXPECT_EQ(GetText(RecordAt<PICINFO>(pics, 0)->image), "1_1_1.JPG");

  std::vector<CHNLINFO> keep;
  // Read after the map was added, so that the copy already carries the map reference compared
  // further down.
  const CHNLINFO* gate = FindChannel(f.adapter, "1001C1", keep);
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(gate->direction, 3);
  const RecordBatch& placed = f.intakes[2].batch;
  // What a placement must carry. The container is the id of the map an item stands on, with 0 for
  // a top-level map.
  struct Row {
    int32_t kind;
    std::string id;
    int32_t container, subtype, direction, x, y;
  };
  // Records come map by map: a map's own record, then its items, then its sub-maps with theirs. So
  // map 2 follows the last item of map 1, and the camera 1003C1 comes after it with container 2.
  const std::vector<Row> expected = {
      {kPlaceMap, "1", 0, 0, 0, 0, 0},
      {kPlaceCamera, "1001C1", 1, 1, 3, 120, 48},
      {kPlaceAlarmDevice, "1001A0", 1, 2, 0, 300, 200},
      {kPlaceDomain, "7", 1, 4, 0, 1, 1},
      {kPlaceDoor, "door1", 1, 0, 0, 10, 10},
      {kPlaceSpotOutput, "so1", 1, 5, 0, 80, 90},
      {kPlaceMap, "2", 1, 0, 0, 15, 0},
      {kPlaceCamera, "1003C1", 2, 1, 1, 0, 20},
  };
  // The count is asserted first, as the loop reads one record for each expected row.
  ASSERT_EQ(placed.count, static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    const MAPITEMINFO& m = *RecordAt<MAPITEMINFO>(placed, static_cast<int32_t>(i));
    EXPECT_EQ(m.kind, expected[i].kind) << i;
    EXPECT_EQ(GetText(m.id), expected[i].id) << i;
    EXPECT_EQ(m.container, expected[i].container) << i;
    EXPECT_EQ(m.subtype, expected[i].subtype) << i;
    EXPECT_EQ(m.direction, expected[i].direction) << i;
    EXPECT_EQ(m.x, expected[i].x) << i;
    EXPECT_EQ(m.y, expected[i].y) << i;
    ASSERT_NE(f.adapter.FindMap(m.mapRef), nullptr) << i;
    // A map's record refers to that map itself, any other record to the map it stands on. Map "2"
    // has container 1 but its reference leads to map 2, as does that of the camera 1003C1.
    EXPECT_EQ(f.adapter.FindMap(m.mapRef)->id, m.kind == kPlaceMap ? std::stoi(expected[i].id) : m.container) << i;
  }
  // A camera's record carries its channel entry's handle, and the entry the map's reference.
  const MAPITEMINFO& camera = *RecordAt<MAPITEMINFO>(placed, 1);
  EXPECT_EQ(camera.handle, gate->handle);
  EXPECT_EQ(gate->mapRef, camera.mapRef);
  EXPECT_EQ(RecordAt<MAPITEMINFO>(placed, 0)->handle, 1u);
  // The domain's record carries the domain's device record handle.
  uint32_t domainHandle = 0;
  for (const ORGDEVINFO& r : f.adapter.DeviceRecords())
    if (GetText(r.id) == "7") domainHandle = r.handle;
  EXPECT_EQ(RecordAt<MAPITEMINFO>(placed, 3)->handle, domainHandle);

  // Each removed item is listed with its kind and id, so a caller can tell the user what went
  // missing.
  EXPECT_EQ(f.adapter.PrunedItems(), (std::vector<std::string>{"camera 9999C1", "domain 8", "alarm input nope"}));
  // The removal reaches the document, not just the records, so a later save writes it out. Both
  // directions are checked: the three items are gone and cameras with an entry remain.
  const std::string saved = f.adapter.Document().ToText();
  EXPECT_EQ(saved.find("9999C1"), std::string::npos);
  EXPECT_EQ(saved.find("\"nope\""), std::string::npos);
  EXPECT_EQ(saved.find("title=\"Gone\""), std::string::npos);
  EXPECT_NE(saved.find("1001C1"), std::string::npos);
  EXPECT_NE(saved.find("1003C1"), std::string::npos);
}

// With no organisation loaded the adapter can't tell which items are outdated, so it must keep
// them all in the document. Their placements aren't handed over, which leaves the two maps.
TEST(MapDataAdapterTest, WithoutDeviceRecordsNothingIsPrunedNorShown) {
  Fixture f;
  ASSERT_EQ(f.adapter.AddMapDataXML(ReadData("EMap.xml"), "maps/"), 0);
  ASSERT_EQ(f.Types(), (std::vector<int32_t>{kPictures, kPlacements}));
  const RecordBatch& placed = f.intakes[1].batch;
  ASSERT_EQ(placed.count, 2);
  EXPECT_EQ(RecordAt<MAPITEMINFO>(placed, 0)->kind, kPlaceMap);
  EXPECT_EQ(RecordAt<MAPITEMINFO>(placed, 1)->kind, kPlaceMap);
  EXPECT_TRUE(f.adapter.PrunedItems().empty());
  const std::string saved = f.adapter.Document().ToText();
  // The ids without an organisation entry stay just like the known ones. The quotes around nope
  // keep the search to a whole attribute value.
  for (const char* id : {"9999C1", "1001C1", "1001A0", "door1", "\"nope\""}) EXPECT_NE(saved.find(id), std::string::npos) << id;
}

// A failed read of the device file must count as no organisation, not as an empty one. Otherwise a
// missing file would strip every placed item from the map, and the next save would make that
// permanent.
TEST(MapDataAdapterTest, UnreadableOrganisationFilePrunesNothing) {
  test::TempFolder dir;
  Fixture f;
  EXPECT_FALSE(f.adapter.LoadDeviceXML(dir / "device.xml"));
  // The unnamed stream is destroyed at the end of this statement, so the file is written and
  // closed before it is loaded.
  std::ofstream(dir / "map.xml") << ReadData("EMap.xml");
  EXPECT_TRUE(f.adapter.LoadMapXML(dir / "map.xml", "maps/"));
  EXPECT_TRUE(f.adapter.PrunedItems().empty());
  EXPECT_NE(f.adapter.Document().ToText().find("9999C1"), std::string::npos);
}

// Two ways to get -1. A readable map without pictures still hands over the devices, while text
// that doesn't parse hands over nothing.
TEST(MapDataAdapterTest, MapWithoutPicturesHandsDevicesButNoMaps) {
  Fixture f;
  ASSERT_EQ(f.adapter.AddDeviceDataXML(ReadData("Organisation.xml")), 0);
  f.intakes.clear();
  EXPECT_EQ(f.adapter.AddMapDataXML(ReadData("EMapNoImages.xml"), "maps/"), -1);
  EXPECT_EQ(f.Types(), std::vector<int32_t>{kOrgDevices});
  f.intakes.clear();
  EXPECT_EQ(f.adapter.AddMapDataXML("<MapInfo>", "maps/"), -1);
  EXPECT_TRUE(f.intakes.empty());
}

// The second map fails with -1 but still replaces the first, so nothing may lead back to the old
// one: its reference finds no map, and the channel once tied to it is back at 0.
TEST(MapDataAdapterTest, ReloadingTheMapDropsOldTiesAndReferences) {
  Fixture f;
  ASSERT_EQ(f.adapter.AddDeviceDataXML(ReadData("Organisation.xml")), 0);
  ASSERT_EQ(f.adapter.AddMapDataXML(ReadData("EMap.xml"), "maps/"), 0);
  // Taken as a value before the reload, which replaces the placement records.
  const uint32_t oldRef = f.adapter.PlacementRecords()[0].mapRef;
  ASSERT_EQ(f.adapter.AddMapDataXML(ReadData("EMapNoImages.xml"), "maps/"), -1);
  EXPECT_EQ(f.adapter.FindMap(oldRef), nullptr);
  std::vector<CHNLINFO> keep;
  ASSERT_NE(FindChannel(f.adapter, "1001C1", keep), nullptr);
  EXPECT_EQ(keep.back().mapRef, 0u);
}

// The result is 1 when both numbers are there, as in "120:48" or "-5:7", and 0 otherwise. Text
// without a colon gives 0 for both, even "35".
TEST(MapDataAdapterTest, PositionTexts) {
  struct Case {
    const char* text;
    int result, x, y;
  } cases[] = {
      {"35", 0, 0, 0}, {":20", 0, -1, 20}, {"15:", 0, 15, -1}, {"120:48", 1, 120, 48}, {"", 0, 0, 0},
      {"-5:7", 1, -5, 7},
  };
  for (const Case& c : cases) {
    // Both start at -1, so a missing side ends as -1: ":20" gives x -1 and y 20, "15:" gives x 15
    // and y -1.
    int32_t x = -1, y = -1;
    EXPECT_EQ(CMapDataAdapter::ParsePosText(c.text, &x, &y), c.result) << c.text;
    EXPECT_EQ(x, c.x) << c.text;
    EXPECT_EQ(y, c.y) << c.text;
  }
  // The value 9 differs from the 0 and -1 seen above, so it shows that null text leaves x alone.
  int32_t x = 9, y = 9;
  EXPECT_EQ(CMapDataAdapter::ParsePosText(nullptr, &x, &y), 0);
  EXPECT_EQ(x, 9);
}

// Every file that is missing, empty, broken or not a regular file must give false.
TEST(MapDataAdapterTest, FilesThatAreNotReadableXmlAreRefusedWithoutBlocking) {
  test::TempFolder dir;
  std::ofstream(dir / "empty.xml");
  std::ofstream(dir / "broken.xml") << "<MapInfo><Maps>";
  std::ofstream(dir / "good.xml") << "<a/>";
  std::filesystem::create_directory(dir / "folder.xml");
  // Opening a FIFO for reading normally waits until someone opens it for writing. Nobody does
  // here, so a reader that simply opened it would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((dir / "fifo.xml").c_str(), 0600), 0);
  CMapDataAdapter adapter;
  for (const char* name : {"missing.xml", "empty.xml", "broken.xml", "folder.xml", "fifo.xml"})
    EXPECT_FALSE(adapter.ReadXmlFile(dir / name, CMapDataAdapter::kMapText)) << name;
  EXPECT_TRUE(adapter.ReadXmlFile(dir / "good.xml", CMapDataAdapter::kMapText));
  EXPECT_FALSE(adapter.LoadMapXML(dir / "broken.xml", "maps/"));
  EXPECT_FALSE(adapter.LoadMapXML(dir / "good.xml", "maps/"));  // well-formed, but no e-map
  EXPECT_FALSE(adapter.LoadDeviceXML(dir / "fifo.xml"));
}

}  // namespace
}  // namespace tavix::atlaseditor
