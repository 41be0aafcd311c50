#pragma once
// The wireless settings a device starts with: Wi-Fi on with WPA-PSK-AES (configuration
// 21), the twelve networks its search finds (22, channel 0) and the signals of the mobile
// types it offers (block 23: TD-SCDMA 50, CDMA 1x 24, EVDO 75); the mobile dial-up record
// (36) offering those types is put with the platform pages' records.
// Bytes no page writes hold 0xA5, so that a page that sends them back changed shows.
#include <cstdint>
#include <vector>

#include "sim/devsim/ConfigStore.h"
#include "sim/devsim/DeviceProfile.h"

namespace tavix::devsim {

inline constexpr const char* kWifiSsid = "TavixLab";
inline constexpr const char* kWifiKey = "lab-passphrase";
inline constexpr int kWifiNetworks = 12;

// The mobile dial-up record (configuration 36), also the platform pages' default.
std::vector<uint8_t> DialupDefault();

// Puts the records that are not there yet.
void PutWirelessPageRecords(ConfigStore& store, const DeviceProfile& profile);

}  // namespace tavix::devsim
