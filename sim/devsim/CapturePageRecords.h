#pragma once
// The card capture settings a device starts with: the card protocols it offers (67), its
// card overlay (68), the sniffer groups of the first form (26) and of the second (48, one
// record a group). Bytes no page writes hold 0xA5, so that a page that sends them back
// changed shows.
#include "sim/devsim/ConfigStore.h"
#include "sim/devsim/DeviceProfile.h"

namespace tavix::devsim {

inline constexpr const char* kCardProtocols[] = {"NONE", "POS1"};

// Puts the records that are not there yet.
void PutCapturePageRecords(ConfigStore& store, const DeviceProfile& profile);

}  // namespace tavix::devsim
