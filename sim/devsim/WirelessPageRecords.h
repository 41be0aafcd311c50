#pragma once
// The wireless settings a device starts with: Wi-Fi on with WPA-PSK-AES (configuration
// 21), the twelve networks its search finds (22, channel 0) and the signals of the mobile
// types it offers (block 23: TD-SCDMA 50, CDMA 1x 24, EVDO 75); the mobile dial-up record
// (36) offering those types is put with the platform pages' records. The hotspot list (71)
// holds three hotspots, the first two saved, and the device is connected to the first
// (block 30).
// Bytes no page writes hold 0xA5, so that a page that sends them back changed shows.
#include <cstdint>
#include <vector>

#include "sim/devsim/ConfigStore.h"
#include "sim/devsim/DeviceProfile.h"

namespace tavix::devsim {

inline constexpr const char* kWifiSsid = "TavixLab";
inline constexpr const char* kWifiKey = "lab-passphrase";
inline constexpr int kWifiNetworks = 12;

inline constexpr const char* kHotspots[] = {"TavixLab", "Yard-AP", "Depot"};  // the first two saved

// The mobile dial-up record (configuration 36), also the platform pages' default.
std::vector<uint8_t> DialupDefault();

// Controls 210 and 211 on the hotspot list (configuration 71): 210 appends the 1,676-byte
// configuration as a saved entry, 211 removes the entries with its SSID and priority.
// False (the list unchanged) for a body of another size, a full list or a list record
// that is not there or not at its size.
bool AddHotspot(ConfigStore& store, const std::vector<uint8_t>& configuration);
bool DeleteHotspot(ConfigStore& store, const std::vector<uint8_t>& configuration);

// Puts the records that are not there yet.
void PutWirelessPageRecords(ConfigStore& store, const DeviceProfile& profile);

}  // namespace tavix::devsim
