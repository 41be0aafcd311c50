#pragma once
// The network-service settings a device starts with: a time server in time zone 13
// (configuration 29), a log server (81), two UPnP mappings (the "UPNP" text), two matrix
// groups (11), two spot outputs ("SpotMatrix") and network storage offering FTP and NFS
// (15 and 80 made when read, and the per-channel "NAS" text).
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/devsim/ConfigStore.h"
#include "sim/devsim/DeviceProfile.h"

namespace tavix::devsim {

// Puts the records that are not there yet.
void PutServicePageRecords(ConfigStore& store, const DeviceProfile& profile);
// The storage records, made when read (configuration 15 of every channel and 80); nullopt
// for any other.
std::optional<std::vector<uint8_t>> ServiceDefaultRecord(uint16_t command, int channel, const DeviceProfile& profile);

}  // namespace tavix::devsim
