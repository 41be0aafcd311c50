#pragma once
// The network function settings a device starts with: the address filter (37: two white
// and one black address), auto registration (23), the multi-address table (54), the
// event message receivers and activation lists (40-42), the service port (56) and the
// idle logout (120). Bytes no page writes hold 0xA5, so that a page that sends them back
// changed shows.
#include "sim/devsim/ConfigStore.h"
#include "sim/devsim/DeviceProfile.h"

namespace tavix::devsim {

inline constexpr const char* kFilterWhite[] = {"192.168.1.10", "192.168.1.11"};
inline constexpr const char* kFilterBlack[] = {"10.1.1.1"};

// Puts the records that are not there yet.
void PutNetFunctionPageRecords(ConfigStore& store, const DeviceProfile& profile);

}  // namespace tavix::devsim
