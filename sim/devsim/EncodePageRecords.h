#pragma once
// The encode records a device starts with: the stream capability block of the login road
// with its encode limits (PAL and NTSC, D1 to QCIF main streams, H.264, CIF and QCIF extra
// streams, no power budget), the picture settings of each channel (block 14), the legacy
// encode record (configuration 3, 340 bytes a channel) and cover areas (configuration 17,
// 904 bytes a channel, four unblended slots); a per-channel device (function entry 30 and
// more than 16 channels) also gets "Encode" and "WaterMark" of each channel.
#include "sim/devsim/ConfigStore.h"
#include "sim/devsim/DeviceProfile.h"

namespace tavix::devsim {

inline constexpr uint16_t kLegacyEncode = 3;
inline constexpr uint16_t kLegacyCovers = 17;
inline constexpr size_t kLegacyEncodeEntry = 340;
inline constexpr size_t kLegacyCoverEntry = 904;
// Device block of the encode capabilities (280 bytes).
inline constexpr int32_t kEncodeCapabilityBlock = 17;
// Device block of the picture settings each channel offers (136 bytes a channel).
inline constexpr int32_t kColourCapabilityBlock = 14;
inline constexpr size_t kColourCapabilityEntry = 136;
// Main and extra bit rates of every channel, kbit/s.
inline constexpr uint16_t kMainBitRate = 1536;
inline constexpr uint16_t kExtraBitRate = 512;

// Records already present are kept.
void PutEncodePageRecords(ConfigStore& store, const DeviceProfile& profile);

}  // namespace tavix::devsim
