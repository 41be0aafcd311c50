#pragma once
// Default records of the network SDK's own configuration commands (account records,
// typed lists, the GPS subscription), so a fresh device answers them at their sizes.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "sim/devsim/ConfigStore.h"
#include "sim/devsim/DeviceProfile.h"

namespace tavix::devsim {

// The system attributes (212 bytes) and the network settings (1,852 bytes, HTTP port as
// 16 bits at 26) that the configuration host reads.
inline constexpr uint16_t kSystemAttributes = 1;
inline constexpr uint16_t kNetwork = 2;
inline constexpr size_t kNetworkSize = 1852;
inline constexpr size_t kNetworkHttpPortAt = 26;

// Configuration blocks the configuration host reads with NetSdk_GetDevConfig: 13 the
// platform list text ("number:name&&..."), 18 the 384-byte vendor record (text at 0), 31
// the 36-byte mail test record (result word at 0), 36 (1,092 bytes) and 37 (128).
inline constexpr uint16_t kPlatformListBlock = 13;
inline constexpr uint16_t kVendorBlock = 18;
inline constexpr size_t kVendorSize = 384;
inline constexpr uint16_t kMailTestBlock = 31;
inline constexpr size_t kMailTestSize = 36;
inline constexpr const char* kPlatformList = "1:Tavix Platform&&2:Loopback Gateway";
inline constexpr const char* kVendorText = "Tavix";

// Account records (AccountBook::DefaultRecord); typed lists: empty; GPS subscription: off;
// configurations 1, 2, 11 and 209 and the blocks above. Records already present are kept.
void PutHostRecordDefaults(ConfigStore& store, const DeviceProfile& profile);

// What a device answers for a record it was never given, made when it is read (so that
// a device of many channels keeps no copies): every named configuration (the text of a
// zero record, its channel word set to the channel + 1) of the device or of each of its
// channels, and extended 49 (the "UPNP" text in 5,120 bytes) of each channel.
std::optional<std::vector<uint8_t>> DefaultRecord(uint16_t command, int channel, const DeviceProfile& profile);

// The device states a device starts with (DeviceServer::SetState), by type.
std::map<uint32_t, std::vector<uint8_t>> DefaultStates();

}  // namespace tavix::devsim
