/*
 * Seeds the store with a simulated device's disk records and carries out disk operations on them.
 * The disk blocks hold a count in their first four bytes and 12-byte entries after it.
 * PutDiskPageRecords should run first, because it gives each blank entry the disk number that
 * ApplyDiskOperation later uses to choose which channels lose their recordings. Both go through
 * the store by reading a copy, changing it and putting it back.
 */
#include "sim/devsim/DiskPageRecords.h"

#include <algorithm>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/devproto/WireText.h"

namespace tavix::devsim {

namespace {

uint16_t Block(int32_t n) { return static_cast<uint16_t>(devproto::sdkblock::WireCommand(n)); }

// Bytes in a disk entry: capacity at 0, free space at 4, state bytes from 8 to 11. The operation
// record has the same size, so ApplyDiskOperation checks against it too.
constexpr size_t kEntry = 12;

std::vector<uint8_t> RecordSpan() {
  std::vector<uint8_t> record(kRecordSpanSize, 0);
  // Start and end as six words each, from 2025-01-01 00:00:00 to 2025-12-31 23:59:59; they fill
  // the first 48 bytes and the rest stays zero.
  const int32_t words[12] = {2025, 1, 1, 0, 0, 0, 2025, 12, 31, 23, 59, 59};
  for (size_t i = 0; i < 12; ++i) devproto::WriteU32(&record[i * 4], static_cast<uint32_t>(words[i]));
  return record;
}

std::vector<uint8_t> SmartAnswer(const DeviceProfile& profile) {
  std::vector<uint8_t> record(kSmartSize, 0);
  devproto::WriteFixedText(&record[8], 32, kSmartModel);
  devproto::WriteFixedText(&record[40], 68, profile.serial + "-HD");
  devproto::WriteU32(&record[108], kSmartAttributes);
  struct Attribute {
    uint8_t id, current, worst, threshold;
    const char* text;
  };
  static constexpr Attribute kAttributes[kSmartAttributes] = {
      {1, 100, 100, 16, "Raw Read Error Rate"}, {3, 97, 97, 24, "Spin Up Time"},
      {5, 100, 100, 5, "Reallocated Sectors"},  {9, 98, 98, 0, "Power On Hours"},
      {194, 40, 52, 0, "Temperature"},
  };
  for (int i = 0; i < kSmartAttributes; ++i) {
    // Attribute slots are 208 bytes apart from byte 256 on, so the fifth starts at 256 + 4 * 208 =
    // 1088.
    uint8_t* a = &record[256 + static_cast<size_t>(i) * 208];
    a[0] = kAttributes[i].id;
    a[1] = kAttributes[i].current;
    a[2] = kAttributes[i].worst;
    a[3] = kAttributes[i].threshold;
    devproto::WriteFixedText(a + 4, 72, kAttributes[i].text);
  }
  return record;
}

}  // namespace

void PutDiskPageRecords(ConfigStore& store, const DeviceProfile& profile) {
  const int wide = devproto::kDeviceWide;
  if (auto disks = store.Get(block::kDisks, wide); disks && disks->size() == block::kDisksSize) {
    // The stored count is cut to the entries that fit in the block, so the loop stays inside the
    // record.
    const size_t count = std::min<size_t>(devproto::ReadU32(disks->data()), (block::kDisksSize - 4) / kEntry);
    for (size_t i = 0; i < count; ++i) {
      uint8_t* entry = &(*disks)[4 + i * kEntry];
      // An entry with state bytes already set is kept, which makes a second run harmless to it.
      if (entry[8] || entry[9] || entry[10] || entry[11]) continue;
      entry[8] = 1;  // running
      entry[9] = static_cast<uint8_t>(i);
    }
    store.Put(block::kDisks, wide, *disks);
  }
  // Put without a check, unlike the two records below: each run empties this block again. With a
  // count of 0, operations on it are refused.
  store.Put(block::kDisksAlternate, wide, std::vector<uint8_t>(block::kDisksSize, 0));
  if (!store.Get(Block(kRecordSpanBlock), wide)) store.Put(Block(kRecordSpanBlock), wide, RecordSpan());
  if (!store.Get(Block(kSmartBlock), wide)) store.Put(Block(kSmartBlock), wide, SmartAnswer(profile));
}

bool ApplyDiskOperation(ConfigStore& store, RecordingSchedule& schedule, const DeviceProfile& profile, int block,
                        const std::vector<uint8_t>& record, int64_t nowLocal) {
  if (record.size() != kEntry || (block != 0 && block != 1)) return false;
  const uint16_t command = block == 0 ? block::kDisks : block::kDisksAlternate;
  auto disks = store.Get(command, devproto::kDeviceWide);
  if (!disks || disks->size() != block::kDisksSize) return false;
  const uint32_t index = devproto::ReadU32(&record[4]);
  const uint32_t operation = devproto::ReadU32(&record[8]);
  const uint32_t count = std::min<uint32_t>(devproto::ReadU32(disks->data()), (block::kDisksSize - 4) / kEntry);
  if (index >= count) return false;
  // Other operations on an entry the block holds are acknowledged but change nothing.
  if (operation != 0) return true;
  uint8_t* entry = &(*disks)[4 + index * kEntry];
  devproto::WriteU32(entry + 4, devproto::ReadU32(entry));
  store.Put(command, devproto::kDeviceWide, *disks);
  // Channel c records on disk c modulo the disk count.
  const int diskCount = std::max<int>(profile.disks, 1);
  for (int channel = 0; channel < profile.channels; ++channel) {
    // With two disks, formatting a partition of disk 1 clears channels 1, 3, 5 and so on up to
    // nowLocal. The other partitions' free space stays as it was, though they may share the disk.
    if (channel % diskCount == entry[9] % diskCount) schedule.ClearUntil(channel, nowLocal);
  }
  return true;
}

}  // namespace tavix::devsim
