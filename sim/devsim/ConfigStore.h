#pragma once
// A simulated device's configuration records: opaque byte blocks by command number and
// channel (devproto's channel values: kDeviceWide, kAllChannels or a channel index), with
// defaults for the blocks a client reads at login. With a folder, every record written is
// also saved there (one file per record, replaced atomically) and read back by the next
// store on that folder. Thread-safe.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "sim/devsim/DeviceProfile.h"

namespace tavix::devsim {

// Record sizes of the login road's blocks.
namespace block {
inline constexpr uint16_t kRecordState = 3;
inline constexpr uint16_t kDisks = 4;
inline constexpr uint16_t kProtocolLevel = 8;
inline constexpr uint16_t kTalkFormats = 9;
inline constexpr uint16_t kDisksAlternate = 10;
inline constexpr uint16_t kVersion = 15;
inline constexpr uint16_t kStreamCaps = 17;
inline constexpr uint16_t kTradeLists = 28;
inline constexpr size_t kRecordStateSize = 256;
inline constexpr size_t kDisksSize = 3076;
inline constexpr size_t kProtocolLevelSize = 4;
inline constexpr size_t kTalkFormatsSize = 4932;
inline constexpr size_t kTalkFormatEntry = 76;
inline constexpr size_t kVersionSize = 1004;
inline constexpr size_t kVersionTextOffset = 88;
inline constexpr size_t kStreamCapsSize = 280;
inline constexpr size_t kStreamCapsWordOffset = 12;
inline constexpr size_t kTradeListsSize = 131080;
}  // namespace block

class ConfigStore {
 public:
  // Fills the login road's defaults from the profile: disks of 1,000,000 MB with 500,000
  // free, protocol level 5 (notifications), talk formats G.711 A-law and µ-law, the
  // firmware text as version, main and both extra streams, two short trade lists.
  explicit ConfigStore(const DeviceProfile& profile, std::filesystem::path folder = {});

  std::optional<std::vector<uint8_t>> Get(uint16_t command, int channel) const;
  // A record that exists keeps its size: a write of another size is refused (false).
  bool Set(uint16_t command, int channel, std::vector<uint8_t> record);
  // Replaces a record whatever its size (tests and defaults).
  void Put(uint16_t command, int channel, std::vector<uint8_t> record);
  void Remove(uint16_t command, int channel);

  // The file of a record in the folder: "c<command>_<dev|all|channel>.rec".
  static std::string FileName(uint16_t command, int channel);

 private:
  void Load();
  void Save(uint16_t command, int channel, const std::vector<uint8_t>& record) const;  // mutex_ held

  std::filesystem::path folder_;  // set once, at the end of the constructor
  mutable std::mutex mutex_;
  std::map<std::pair<uint16_t, int>, std::vector<uint8_t>> records_;  // guarded by mutex_
};

}  // namespace tavix::devsim
