#pragma once
// The disk pages' records of a simulated device: the hard disks of block 4 with their
// partition bytes (state, disk, partition, kind), no SD cards (block 10 empty), the
// recorded span (block 22), a S.M.A.R.T. answer (block 32) and the disk operations of
// device controls 2 and 103.
#include <cstdint>
#include <vector>

#include "sim/devsim/ConfigStore.h"
#include "sim/devsim/DeviceProfile.h"
#include "sim/devsim/RecordingSchedule.h"

namespace tavix::devsim {

inline constexpr int32_t kRecordSpanBlock = 22;
inline constexpr size_t kRecordSpanSize = 176;
inline constexpr int32_t kSmartBlock = 32;
inline constexpr size_t kSmartSize = 6496;
inline constexpr int kSmartAttributes = 5;
inline constexpr const char* kSmartModel = "TAVIX SIMDISK 1TB";

void PutDiskPageRecords(ConfigStore& store, const DeviceProfile& profile);

// A disk operation (the 12-byte record: entry index at 4, operation at 8) on a block (0
// hard disks, 1 SD cards). Operation 0 formats the partition: its free space is its
// capacity again and the recordings of its disk's channels up to `nowLocal` are gone.
// False for an entry the block does not hold or a record of another size.
bool ApplyDiskOperation(ConfigStore& store, RecordingSchedule& schedule, const DeviceProfile& profile, int block,
                        const std::vector<uint8_t>& record, int64_t nowLocal);

}  // namespace tavix::devsim
