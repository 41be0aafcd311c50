// The disk pages' model over hand-written disk records: capacities, the list's rows, the
// management tree, the partitions an operation reaches and the S.M.A.R.T. view.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/paramdesk/model/HddPageModel.h"

namespace tavix::paramdesk::disk {
namespace hdd_page_model_test {
namespace {

// Builds disk, damage, record-time and S.M.A.R.T. records by hand and checks the rows, tree, entry
// lists and option flags derived from them. Partition values go through State, which lays them out
// with Put32 and copies the bytes over a record, so the expected texts also depend on that
// record's layout. Same hands a label back untranslated, which lets the tests compare the English
// keys. An entry index in a row or tree node is a position within its block, not a disk or
// partition number.
std::string Same(const std::string& s) { return s; }

// Stores the low byte first: 1500 is 0x5DC and becomes DC 05 00 00. The vector is not grown, so
// four bytes must already exist from the given position.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Sizes are in MB. Disk and partition count from 0 but are shown from 1. State 0 reads as Sleep, 1
// as Run and 2 as an error; kind 0 gives the (L) mark and 1 the (N) mark.
struct Entry {
  uint32_t total, free;
  uint8_t state, disk, partition, kind;
};

// Block 0 at byte 0, block 1 at byte 3076: a count, then 12-byte entries.
DiskStateRecord State(const std::vector<Entry>& hd, const std::vector<Entry>& sd = {}) {
  // Two blocks of 3076 bytes, each a 4-byte count and room for 256 entries of 12 bytes.
  std::vector<uint8_t> bytes(6152, 0);
  for (int b = 0; b < 2; ++b) {
    const auto& entries = b == 0 ? hd : sd;
    const size_t base = b * 3076u;
    Put32(bytes, base, static_cast<uint32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
      // The second entry of block 1, for example, starts at 3076 + 4 + 12 = 3092.
      const size_t at = base + 4 + 12 * i;
      Put32(bytes, at, entries[i].total);
      Put32(bytes, at + 4, entries[i].free);
      bytes[at + 8] = entries[i].state;
      bytes[at + 9] = entries[i].disk;
      bytes[at + 10] = entries[i].partition;
      bytes[at + 11] = entries[i].kind;
    }
  }
  DiskStateRecord state;
  std::memcpy(&state, bytes.data(), sizeof state);
  return state;
}

TEST(HddPageModel, CapacitiesAreTruncatedToTwoDecimalsInTheLargestUnitUpToTerabytes) {
  // 1500 MB is 1.4648 GB and gives 1.46; 2097151 MB is just under 2 TB and must give 1.99, which
  // rounding would turn into 2.00. Numbers are padded to six characters, and 1023.00 simply runs
  // wider.
  const std::pair<uint64_t, const char*> cases[] = {
      {500, "500.00MB"},        {1500, "  1.46GB"},         {3145728, "  3.00TB"}, {1023, "1023.00MB"},
      {1024, "  1.00GB"},       {0, "  0.00MB"},            {2097151, "  1.99TB"},
      {1073741824ull * 2, "2048.00TB"},  // past 1024 TB it stays in TB
  };
  for (const auto& [mb, text] : cases) EXPECT_EQ(FormatCapacity(mb), text) << mb;
  EXPECT_EQ(FormatPair(1500, 2097152), "  1.46GB/  2.00TB");
}

TEST(HddPageModel, TheListShowsATotalRowThenTheSdDisksThenTheHardDisks) {
  // The total row adds both blocks: free 1000 + 500 + 1000 + 512 = 3012 MB, or 2.94GB, and size
  // 2100176 MB, or 2.00TB. The first two hard disk entries share disk 0, so they merge into one
  // row and HD-2 carries entry 2.
  const DiskStateRecord state = State({{1048576, 1000, 1, 0, 0, 0}, {1048576, 500, 2, 0, 1, 0}, {2000, 1000, 0, 1, 0, 1}},
                                      {{1024, 512, 1, 0, 0, 0}});
  DiskDamageRecord damage{};
  damage.damageLevel[0] = 0;
  damage.damageLevel[1] = 3;
  // The first switch adds the record time column, the second the damage column.
  const Options options{false, true};
  const auto rows = InfoRows(state, nullptr, &damage, options, Same);
  ASSERT_EQ(rows.size(), 4u);
  using V = std::vector<std::string>;
  EXPECT_EQ(rows[0].cells, (V{"", "Total", "-", "  2.94GB/  2.00TB", "-"}));
  EXPECT_EQ(rows[1].cells, (V{"+", "(L)SD-1 ", "Run", "512.00MB/  1.00GB", "Normal"}));
  EXPECT_EQ(rows[1].block, 1);
  EXPECT_EQ(rows[2].cells, (V{"+", "(L)HD-1 ", "Error/Run", "  1.46GB/  2.00TB", "Normal"}));
  EXPECT_EQ(rows[2].block, 0);
  EXPECT_EQ(rows[2].entry, 0);
  EXPECT_EQ(rows[3].cells, (V{"+", "(N)HD-2 ", "Sleep", "1000.00MB/  1.95GB", "Serious"}));
  EXPECT_EQ(rows[3].entry, 2);
  EXPECT_TRUE(InfoRows(State({}), nullptr, nullptr, options, Same).empty());
}

TEST(HddPageModel, ADiskShowsItsHighestStateAndErrorRunWhenAnotherPartitionRuns) {
  // Each pair holds the states of two partitions on one disk, and their order makes no difference.
  // State 2 beside a 1 reads Error/Run, but beside a 0 only Error!. State 9 is the highest in the
  // last pair and has no text, so the running partition does not show either.
  const std::pair<std::pair<uint8_t, uint8_t>, const char*> cases[] = {
      {{1, 2}, "Error/Run"}, {{2, 1}, "Error/Run"}, {{0, 2}, "Error!"}, {{0, 0}, "Sleep"}, {{0, 1}, "Run"}, {{9, 1}, ""},
  };
  for (const auto& [states, text] : cases) {
    const auto rows = InfoRows(State({{10, 5, states.first, 0, 0, 0}, {10, 5, states.second, 0, 1, 0}}), nullptr,
                               nullptr, Options{}, Same);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].cells[2], text) << int(states.first) << "," << int(states.second);
  }
}

TEST(HddPageModel, TheRecordTimeColumnShowsTheSpanAndMovesTheDamageColumn) {
  DiskRecordTimeRecord span{};
  span.timeFrom = {2025, 1, 2, 3, 4, 5};
  span.timeTo = {2025, 12, 31, 23, 59, 59};
  const DiskDamageRecord damage{};
  const Options options{true, true};
  // With the time column at index 4, damage moves to 5; without it, damage sits at 4.
  EXPECT_EQ(DamageColumn(options), 5);
  const auto rows = InfoRows(State({{10, 5, 1, 0, 0, 0}}), &span, &damage, options, Same);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].cells[4], "2025-1-2 3:4:5 ~ 2025-12-31 23:59:59");
  EXPECT_EQ(rows[1].cells[4], "-");
  EXPECT_EQ(rows[1].cells[5], "Normal");
}

TEST(HddPageModel, ADiskNumberBeyondTheDamageRecordShowsNoLevel) {
  DiskDamageRecord damage{};
  std::memset(damage.damageLevel, 1, sizeof damage.damageLevel);
  // Disk 143 still finds its level, while 200 lies past the array and must give a dash instead of
  // reading beyond it.
  const auto rows = InfoRows(State({{10, 5, 1, 200, 0, 0}, {10, 5, 1, 143, 0, 0}}), nullptr, &damage, Options{false, true}, Same);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].cells[4], "-");
  EXPECT_EQ(rows[2].cells[4], "Light");
}

TEST(HddPageModel, PartitionRowsFollowTheEntriesOfTheirDisk) {
  // The third entry belongs to disk 1 and must stay out of disk 0's rows. Unlike the disk row, a
  // partition shows its own state, so the second reads Error! although the first runs.
  const DiskStateRecord state = State({{100, 50, 1, 0, 0, 0}, {200, 20, 2, 0, 1, 0}, {300, 30, 1, 1, 0, 0}});
  const auto rows = PartitionRows(state, 0, 0, Options{}, Same);
  ASSERT_EQ(rows.size(), 2u);
  using V = std::vector<std::string>;
  EXPECT_EQ(rows[0].cells, (V{"", "  (L)AREA-1", "Run", " 50.00MB/100.00MB"}));
  EXPECT_EQ(rows[1].cells, (V{"", "  (L)AREA-2", "Error!", " 20.00MB/200.00MB"}));
  EXPECT_EQ(rows[1].entry, 1);
  EXPECT_TRUE(PartitionRows(state, 2, 0, Options{}, Same).empty());
}

TEST(HddPageModel, TheTreeShowsOnlyTheSdCardsWhenADeviceHasThem) {
  const DiskStateRecord both = State({{10, 5, 1, 0, 0, 0}}, {{10, 5, 1, 0, 0, 0}, {10, 5, 1, 0, 1, 0}});
  const Tree sd = BuildTree(both, Same);
  EXPECT_EQ(sd.block, 1);
  EXPECT_EQ(sd.root, "SD");
  ASSERT_EQ(sd.disks.size(), 1u);
  EXPECT_EQ(sd.disks[0].text, "(L)01");
  ASSERT_EQ(sd.disks[0].children.size(), 2u);
  EXPECT_EQ(sd.disks[0].children[1].text, "Area-2");
  EXPECT_EQ(sd.disks[0].children[1].entry, 1);

  // Entries 0 and 2 belong to disk 0 with disk 1 between them, so nodes are matched by disk number
  // rather than by adjacent entries.
  const Tree hd = BuildTree(State({{10, 5, 1, 0, 0, 0}, {10, 5, 1, 1, 0, 1}, {10, 5, 1, 0, 1, 0}}), Same);
  EXPECT_EQ(hd.block, 0);
  EXPECT_EQ(hd.root, "HDD");
  ASSERT_EQ(hd.disks.size(), 2u);
  EXPECT_EQ(hd.disks[0].children.size(), 2u);  // a disk's later entry joins its node
  EXPECT_EQ(hd.disks[1].text, "(N)02");
  // Block -1 marks a tree without disks; OperationEntries answers that value with an empty list.
  EXPECT_EQ(BuildTree(State({}), Same).block, -1);
}

TEST(HddPageModel, AnOperationReachesThePartitionOrEveryPartitionOfTheDisk) {
  // Disk 0 owns entries 0, 2 and 3, so a whole-disk operation skips entry 1. Index 4 is one past
  // the last entry.
  const DiskStateRecord state = State({{1, 1, 1, 0, 0, 0}, {1, 1, 1, 1, 0, 0}, {1, 1, 1, 0, 1, 0}, {1, 1, 1, 0, 2, 0}});
  EXPECT_EQ(OperationEntries(state, 0, 0, true), (std::vector<uint32_t>{0, 2, 3}));
  EXPECT_EQ(OperationEntries(state, 0, 2, false), (std::vector<uint32_t>{2}));
  EXPECT_TRUE(OperationEntries(state, 0, 4, false).empty());
  EXPECT_TRUE(OperationEntries(state, 1, 0, true).empty());
  EXPECT_TRUE(OperationEntries(state, -1, 0, true).empty());
}

TEST(HddPageModel, CountsBeyondTheBlockAreHeldToItsEntries) {
  DiskStateRecord state = State({{1, 1, 1, 0, 0, 0}});
  // The count comes from the device's record, so it is limited to 256 before it bounds a loop or
  // an index.
  state.blocks[0].partitionCount = 0xFFFFFFFF;
  EXPECT_EQ(ValidCount(state.blocks[0]), 256);
  EXPECT_EQ(OperationEntries(state, 0, 300, false).size(), 0u);
}

TEST(HddPageModel, OptionsOfferedFollowTheDeviceAndTheHostSwitches) {
  HddPageRecord r{};
  r.diskState = State({{1, 1, 1, 0, 0, 0}, {1, 1, 1, 0, 1, 0}});
  r.functionTable[20] = 1;
  r.snapshotCapable = 1;
  EXPECT_TRUE(RedundantOffered(r, true));
  EXPECT_FALSE(RedundantOffered(r, false));
  EXPECT_TRUE(SnapshotOffered(r, true));
  EXPECT_FALSE(SnapshotOffered(r, false));
  // The capability flags and host switches stay on here, so the partition count alone withdraws
  // both options.
  r.diskState.blocks[0].partitionCount = 1;  // one partition: neither
  EXPECT_FALSE(RedundantOffered(r, true));
  EXPECT_FALSE(SnapshotOffered(r, true));
  // Level 5 passes with type 0, while at level 4 the type decides: 20 and 24 pass, 0 and 25 do
  // not.
  const std::tuple<int32_t, uint8_t, bool> levels[] = {{5, 0, true}, {4, 0, false}, {4, 20, true}, {4, 24, true}, {4, 25, false}};
  for (const auto& [level, type, possible] : levels) {
    r.protocolLevel = level;
    r.deviceType = type;
    EXPECT_EQ(ManagementPossible(r), possible) << level << "/" << int(type);
  }
}

TEST(HddPageModel, TheSmartViewKeepsWithinItsFieldsAndThirtyAttributes) {
  // A 256-byte head and 30 attributes of 208 bytes: 256 + 6240 = 6496.
  std::vector<uint8_t> bytes(6496, 0);
  Put32(bytes, 0, 2);
  std::memcpy(&bytes[8], "MODEL-X", 7);
  std::memset(&bytes[40], 'S', 68);  // the serial fills its field without an end
  // This count exceeds the 30 slots, so the view must stop at 30. Its low byte, 99, also directly
  // follows the serial, so reading past that field would append a "c".
  Put32(bytes, 108, 99);
  Put32(bytes, 120, 1);
  for (int i = 0; i < 30; ++i) {
    const size_t at = 256 + 208u * i;
    bytes[at] = static_cast<uint8_t>(i + 1);
    bytes[at + 1] = 100;
    bytes[at + 2] = 90;
    bytes[at + 3] = 10;
    // The name fills its 72 bytes up to the status at offset 76, so it too must be read by length.
    std::memset(&bytes[at + 4], 'd', 72);
    Put32(bytes, at + 76, i == 0 ? 1 : 0);
  }
  SmartInfoRecord record;
  std::memcpy(&record, bytes.data(), sizeof record);
  const SmartView view = Smart(record);
  EXPECT_EQ(view.port, "3");
  EXPECT_EQ(view.model, "MODEL-X");
  EXPECT_EQ(view.serial, std::string(68, 'S'));
  EXPECT_FALSE(view.good);
  ASSERT_EQ(view.rows.size(), 30u);
  EXPECT_EQ(view.rows[0], (SmartRow{"1", std::string(72, 'd'), "10", "100", "90", kPoor}));
  EXPECT_EQ(view.rows[1].status, kGood);
  // The count is signed; a negative one must give no rows rather than become a huge unsigned
  // number.
  record.attributeCount = -4;
  EXPECT_TRUE(Smart(record).rows.empty());
}

}  // namespace
}  // namespace hdd_page_model_test
}  // namespace tavix::paramdesk::disk
