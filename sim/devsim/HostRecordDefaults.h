#pragma once
// Default records of the network SDK's own configuration commands (account records,
// typed lists, the GPS subscription), so a fresh device answers them at their sizes.
#include "sim/devsim/ConfigStore.h"
#include "sim/devsim/DeviceProfile.h"

namespace tavix::devsim {

// Account records: a table of rights and one user (the profile's) holding all of them;
// typed lists: empty; GPS subscription: off. Records already present are kept.
void PutHostRecordDefaults(ConfigStore& store, const DeviceProfile& profile);

}  // namespace tavix::devsim
