#pragma once
// The network and mail settings a device starts with: its network record (configuration
// 2: name, ports, one or two interfaces as the profile says, multicast, PPPoE, DDNS and
// DNS-server entries), the transfer strategy (18), high-speed download (19), DNS servers
// (28, the host's record beside the login road's block), the download rate (49), the mail
// record (27, three receivers) and the health mail ("HealthMail").
#include "sim/devsim/ConfigStore.h"
#include "sim/devsim/DeviceProfile.h"

namespace tavix::devsim {

// Puts the records that are not there yet.
void PutNetworkPageRecords(ConfigStore& store, const DeviceProfile& profile);

}  // namespace tavix::devsim
