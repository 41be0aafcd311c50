#pragma once
// The platform access records of a simulated device that its configuration pages edit:
// fixed records with valid named fields and 0xA5 in the bytes no page names, and text
// blocks in their writers' key order; the wireless dial-up record with the network kinds
// a mobile identity needs. Put where missing.
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/devsim/ConfigStore.h"
#include "sim/devsim/DeviceProfile.h"

namespace tavix::devsim {

// Configuration 16's own record (type 10); the other types travel as extended 190.
inline constexpr uint16_t kPlatformAccess = 16;

void PutAccessPageRecords(ConfigStore& store, const DeviceProfile& profile);

// The default record of one of these platform types; null for the others.
std::optional<std::vector<uint8_t>> AccessPageDefault(int type, const DeviceProfile& profile);

}  // namespace tavix::devsim
