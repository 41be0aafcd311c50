#pragma once
// The wireless settings a device starts with: Wi-Fi on with WPA-PSK-AES (configuration
// 21), the twelve networks its search finds (22, channel 0), the mobile dial-up settings
// offering TD-SCDMA, CDMA 1x and EVDO (36) and their signals 50, 24 and 75 (block 23).
// Bytes no page writes hold 0xA5, so that a page that sends them back changed shows.
#include "sim/devsim/ConfigStore.h"
#include "sim/devsim/DeviceProfile.h"

namespace tavix::devsim {

inline constexpr const char* kWifiSsid = "TavixLab";
inline constexpr const char* kWifiKey = "lab-passphrase";
inline constexpr int kWifiNetworks = 12;

// Puts the records that are not there yet.
void PutWirelessPageRecords(ConfigStore& store, const DeviceProfile& profile);

}  // namespace tavix::devsim
