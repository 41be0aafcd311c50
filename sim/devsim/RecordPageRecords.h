#pragma once
// The recording and snapshot settings a device starts with: where each channel stores
// its recordings (configuration 31), the snapshot upload to a web server (14), each
// channel's snapshot settings (13) and abilities (device block 21) and, on a per-channel
// device, each channel's "Record" plan and "SnapInfo" abilities.
#include "sim/devsim/ConfigStore.h"
#include "sim/devsim/DeviceProfile.h"

namespace tavix::devsim {

inline constexpr uint16_t kRecordStorage = 31;
inline constexpr size_t kRecordStorageEntry = 396;
inline constexpr uint16_t kSnapWeb = 14;
inline constexpr size_t kSnapWebSize = 344;
inline constexpr uint16_t kSnapSettings = 13;
inline constexpr size_t kSnapSettingsEntry = 56;
inline constexpr int32_t kSnapAbilityBlock = 21;
inline constexpr size_t kSnapAbilitySize = 5508;  // a word, then 16 entries of 344 bytes
inline constexpr uint8_t kSnapAbilityBit = 0x10;   // in the stream capability word (block 17)

// Puts the records that are not there yet.
void PutRecordPageRecords(ConfigStore& store, const DeviceProfile& profile);

}  // namespace tavix::devsim
