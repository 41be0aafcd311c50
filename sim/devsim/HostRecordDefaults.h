#pragma once
// Default records of the network SDK's own configuration commands (account records,
// typed lists, the GPS subscription), so a fresh device answers them at their sizes.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "sdk/devproto/JsonConfigNames.h"
#include "sim/devsim/ConfigStore.h"
#include "sim/devsim/DeviceProfile.h"

namespace tavix::devsim {

// The system attributes (212 bytes) and the network settings (1,852 bytes, HTTP port as
// 16 bits at 26) that the configuration host reads.
inline constexpr uint16_t kSystemAttributes = 1;
inline constexpr uint16_t kNetwork = 2;
inline constexpr size_t kNetworkSize = 1852;
inline constexpr size_t kNetworkHttpPortAt = 26;

// Device blocks the configuration host reads with NetSdk_GetDevConfig, by block number
// (kept under BlockCommand): 13 the platform list text ("number:name&&..."), 18 the
// 384-byte vendor record (text at 0), 31 the 36-byte mail test record (result word at 0).
inline constexpr int32_t kPlatformListBlock = 13;
inline constexpr int32_t kVendorBlock = 18;
inline constexpr size_t kVendorSize = 384;
inline constexpr int32_t kMailTestBlock = 31;
inline constexpr size_t kMailTestSize = 36;
// The daylight-saving rule (configuration 33) and the DVR ID (configuration 74, its text
// in the first 64 bytes).
inline constexpr uint16_t kDaylightRule = 33;
inline constexpr size_t kDstSize = 184;
inline constexpr uint16_t kDvrId = 74;
inline constexpr size_t kDvrIdSize = 256;
// The device clock as configuration 8 (on every channel field): six 32-bit words, year to
// second; a write of it sets the clock.
inline constexpr uint16_t kDeviceClock = 8;
// Block 16: the language list (a count, then one id a byte). The version block is the
// login road's (ConfigStore, block::kVersion).
inline constexpr int32_t kLanguageBlock = 16;
inline constexpr const char* kPlatformList = "1:Tavix Platform&&2:Loopback Gateway";
inline constexpr const char* kVendorText = "Tavix";  // DeviceProfile::vendor's default
// The configuration of the automatic logout (8 bytes, one record for the device).
inline constexpr uint16_t kAutoLogout = 120;
// The talk format text (extended 43) a device answers before one is written.
inline constexpr const char* kDefaultTalkFormats = "1,16,8000,16::14,64,8000,16&&14";

// The wire command of a device block (devproto::sdkblock).
inline constexpr uint16_t BlockCommand(int32_t block) {
  return static_cast<uint16_t>(devproto::sdkblock::WireCommand(block));
}

// Account records (AccountBook::DefaultRecord); the device pages' records
// (PutDevicePageRecords); the network and mail records (PutNetworkPageRecords); the remote
// device and vehicle records (PutRemotePageRecords); the other
// typed lists: empty; GPS subscription: off; configurations 1, 11, 33 and 74 and the blocks
// above. Records already present are kept.
void PutHostRecordDefaults(ConfigStore& store, const DeviceProfile& profile);

// The size of the zero record a device answers for a command it was never given, by the
// channel it keeps the record under (DeviceServer::RecordChannel): the configurations of
// the whole device, the configurations 3, 8, 10, 15, 17 and 28 under every channel (apart
// from the login road's blocks of those numbers), 35 per channel, 48 per group (0..3), and
// the device blocks the host reads (3000 + n), and the platform access records by page type
// (extended 190 with the type as channel; configuration 16 on channel 10). None for anything
// else; a client's write of such a record must carry this size (but extended 190's).
std::optional<size_t> DefaultRecordSize(uint16_t command, int channel, const DeviceProfile& profile);

// What a device answers for a record it was never given, made when it is read (so that
// a device of many channels keeps no copies): every named configuration (the text of a
// zero record, its channel word set to the channel + 1) of the device or of each of its
// channels, extended 49 (the "UPNP" text in 5,120 bytes) of each channel, the talk format
// text (extended 43) on any channel field, and the zero records of DefaultRecordSize.
std::optional<std::vector<uint8_t>> DefaultRecord(uint16_t command, int channel, const DeviceProfile& profile);

// The device states a device starts with (DeviceServer::SetState), by type; the function
// list (26) holds the profile's entries.
std::map<uint32_t, std::vector<uint8_t>> DefaultStates(const DeviceProfile& profile);

}  // namespace tavix::devsim
