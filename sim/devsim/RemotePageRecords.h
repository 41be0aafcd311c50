#pragma once
// The remote device and vehicle settings a device starts with: eight remote channels, the
// first two of high definition (configuration 64), their decode buffer ranges (73), the
// manufacturers it offers ("Private" and "AEBell", the block of host command 140), the
// vehicle record (66) and each channel's board text and GPS overlay (35).
#include "sim/devsim/ConfigStore.h"
#include "sim/devsim/DeviceProfile.h"

namespace tavix::devsim {

inline constexpr int kDefaultRemoteChannels = 8;
inline constexpr int kDefaultHighDefinition = 2;
// The device block that answers host command 140.
inline constexpr int32_t kManufacturerBlock = 37;

// Puts the records that are not there yet. A device of type 28 or 31 counts its profile's
// remote channels (none by default) instead of eight.
void PutRemotePageRecords(ConfigStore& store, const DeviceProfile& profile);

}  // namespace tavix::devsim
