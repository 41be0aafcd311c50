// A simulated device's disk operations: only a format of an entry the block holds changes
// the block and the recordings; anything else leaves both as they were.
#include <gtest/gtest.h>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sim/devsim/DiskPageRecords.h"
#include "sim/devsim/HostRecordDefaults.h"

namespace tavix::devsim {
namespace {

std::vector<uint8_t> Operation(uint32_t entry, uint32_t op, size_t size = 12) {
  std::vector<uint8_t> record(12, 0);
  devproto::WriteU32(&record[4], entry);
  devproto::WriteU32(&record[8], op);
  record.resize(size);
  return record;
}

TEST(DiskPageRecords, OnlyAFormatOfAHeldEntryFreesItAndDropsItsDisksRecordings) {
  DeviceProfile profile;
  profile.disks = 2;
  profile.channels = 4;
  struct Case {
    const char* what;
    int block;
    std::vector<uint8_t> record;
    bool accepted;
    bool formatted;
  };
  const Case cases[] = {
      {"format of disk 1", 0, Operation(1, 0), true, true},
      {"read-only", 0, Operation(1, 2), true, false},
      {"entry past the count", 0, Operation(2, 0), false, false},
      {"huge entry", 0, Operation(0xFFFFFFFF, 0), false, false},
      {"short record", 0, Operation(1, 0, 8), false, false},
      {"empty SD block", 1, Operation(0, 0), false, false},
      {"no such block", 2, Operation(0, 0), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConfigStore store(profile);
    PutHostRecordDefaults(store, profile);
    RecordingSchedule schedule(profile.channels);
    const std::vector<uint8_t> before = *store.Get(block::kDisks, devproto::kDeviceWide);
    ASSERT_EQ(devproto::ReadU32(&before[4 + 12 + 4]), 500000u);
    EXPECT_EQ(before[4 + 12 + 9], 1);  // disk number of the second entry
    const int64_t now = RecordingSchedule::ToLocalSeconds({2025, 6, 1, 12, 0, 0});
    EXPECT_EQ(ApplyDiskOperation(store, schedule, profile, c.block, c.record, now), c.accepted);
    std::vector<uint8_t> expected = before;
    if (c.formatted) devproto::WriteU32(&expected[4 + 12 + 4], 1000000);
    EXPECT_EQ(*store.Get(block::kDisks, devproto::kDeviceWide), expected);
    const int64_t day = now - 86400;
    // Channels 1 and 3 record on disk 1; 0 and 2 on disk 0.
    EXPECT_EQ(schedule.Find(1, day, day + 3600, 0, 10).empty(), c.formatted);
    EXPECT_EQ(schedule.Find(3, day, day + 3600, 0, 10).empty(), c.formatted);
    EXPECT_FALSE(schedule.Find(0, day, day + 3600, 0, 10).empty());
    EXPECT_FALSE(schedule.Find(1, now + 60, now + 3600, 0, 10).empty());  // later recordings stay
  }
}

}  // namespace
}  // namespace tavix::devsim
