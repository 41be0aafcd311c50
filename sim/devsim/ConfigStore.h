#pragma once
// A simulated device's configuration records: opaque byte blocks by command number and
// channel (devproto's channel values: kDeviceWide, kAllChannels or a channel index), with
// defaults for the blocks a client reads at login. With a folder, every record written is
// also saved there (one file per record, replaced atomically) and read back by the next
// store on that folder. Writes are bounded: only known command numbers, records up to
// kMaxRecordBytes, every record together up to kMaxStoreBytes. Thread-safe.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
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
inline constexpr uint16_t kRecordConfig = 5;  // per channel, read with channel -1 (kAllChannels)
inline constexpr size_t kRecordStateSize = 256;
inline constexpr size_t kDisksSize = 3076;
inline constexpr size_t kProtocolLevelSize = 4;
inline constexpr size_t kTalkFormatsSize = 4932;
inline constexpr size_t kTalkFormatEntry = 76;
inline constexpr size_t kVersionSize = 1004;
inline constexpr size_t kVersionTextOffset = 88;
// The build date: year << 16 | month << 8 | day.
inline constexpr size_t kVersionBuildDateOffset = 216;
inline constexpr uint32_t kVersionBuildDate = 2024u << 16 | 5u << 8 | 17u;
inline constexpr size_t kStreamCapsSize = 280;
inline constexpr size_t kStreamCapsWordOffset = 12;
// The video standards offered (word 0): bit 0 PAL, bit 1 NTSC.
inline constexpr size_t kStreamCapsStandardsOffset = 0;
inline constexpr uint32_t kStreamCapsStandards = 3;
inline constexpr size_t kTradeListsSize = 131080;
// Record configuration: one entry per channel; from byte 4, 7 weekdays (Sunday first) x 6
// periods of seven 32-bit words: mask, start hour, minute, second, end hour, minute, second.
inline constexpr size_t kRecordConfigEntry = 1184;
inline constexpr size_t kRecordConfigPeriods = 6;
inline constexpr size_t kRecordConfigPeriodBytes = 28;
inline constexpr uint32_t kRecordConfigScheduled = 4;  // mask bit of a period recorded by schedule
}  // namespace block

class ConfigStore {
 public:
  // The largest record a client may write: the biggest configuration a host writes
  // (configuration 7, 142,956 bytes). (The record configuration of a device above 120
  // channels is larger: it can be read, and set by Put, but not written by a client.)
  static constexpr size_t kMaxHostRecordBytes = 142956;
  static constexpr size_t kMaxRecordBytes = std::max<size_t>(block::kTradeListsSize, kMaxHostRecordBytes);
  // Every record of the device together.
  static constexpr size_t kMaxStoreBytes = 4 * 1024 * 1024;

  enum class WriteResult { Done, UnknownCommand, WrongSize, TooLarge, StoreFull, Refused };

  // A named configuration's write: its name, a NUL and a text of at most 98,304 bytes.
  static constexpr size_t kMaxTextWrite = 64 + 96 * 1024;
  // The talk format text (extended 43): its own length, up to what a reader takes.
  static constexpr size_t kMaxTalkFormatWrite = 512;

  // Command numbers a device keeps: 1..500 (device settings, the login road's blocks and
  // the channel tables), the SDK's own records 610 and 620..636, the named configurations
  // (1000 + index), the extended configurations 2000..2999 and the device blocks
  // 3000..3999.
  static bool IsKnownCommand(uint16_t command);
  // The named configurations' numbers.
  static bool IsTextCommand(uint16_t command);
  // Records whose size may change with every write: the named configurations, the talk
  // format text (extended 43) and the platform access records (extended 190, some of them
  // texts written at their length).
  static bool IsVariableSize(uint16_t command);

  // Fills the login road's defaults from the profile: disks of 1,000,000 MB with 500,000
  // free, protocol level 5 (notifications), talk formats G.711 A-law and µ-law, the
  // firmware text as version, main and both extra streams, two short trade lists; and the
  // record configuration of every channel (RecordConfig).
  //
  // The record configuration a device starts with: every channel records by schedule all
  // day (period 0 of every weekday 00:00:00 to 23:59:59, mask kRecordConfigScheduled).
  static std::vector<uint8_t> RecordConfig(int channels);
  explicit ConfigStore(const DeviceProfile& profile, std::filesystem::path folder = {});

  std::optional<std::vector<uint8_t>> Get(uint16_t command, int channel) const;
  // Whether a client may write a record of `size` bytes: a known command, a record that
  // exists keeps its size, and the bounds above hold.
  WriteResult CheckWrite(uint16_t command, int channel, size_t size) const;
  // Writes the record when CheckWrite allows it.
  WriteResult Write(uint16_t command, int channel, std::vector<uint8_t> record);
  bool Set(uint16_t command, int channel, std::vector<uint8_t> record) {
    return Write(command, channel, std::move(record)) == WriteResult::Done;
  }
  // Faults: every client write, or read, of the command is refused until allowed again.
  void RefuseWrites(uint16_t command, bool refuse);
  void RefuseReads(uint16_t command, bool refuse);
  bool ReadRefused(uint16_t command) const;
  // Faults of a hostile device: every read of the command is answered with the record
  // empty, one byte short, cut to half (a text: its first half) or four zero bytes long,
  // until set back to Whole.
  enum class ReadShape { Whole, Empty, OneShort, Half, FourLonger };
  void ShapeReads(uint16_t command, ReadShape shape);
  // The record as a read of the command answers it.
  std::vector<uint8_t> Shaped(uint16_t command, std::vector<uint8_t> record) const;

  // The client writes the store took, oldest first: command, channel field and bytes (the
  // last kWriteLogEntries; Put is not a client write).
  static constexpr size_t kWriteLogEntries = 64;
  struct LoggedWrite {
    uint16_t command;
    int channel;
    std::vector<uint8_t> bytes;
  };
  std::vector<LoggedWrite> WriteLog() const;
  void ClearWriteLog();
  // Every record held, by command and channel field.
  std::map<std::pair<uint16_t, int>, std::vector<uint8_t>> Records() const;
  // Replaces a record whatever its command and size (tests and defaults).
  void Put(uint16_t command, int channel, std::vector<uint8_t> record);
  void Remove(uint16_t command, int channel);
  // The channel fields the command has a record under.
  std::vector<int> Channels(uint16_t command) const;
  // The bytes of every record together.
  size_t bytes() const;

  // The file of a record in the folder: "c<command>_<dev|all|channel>.rec".
  static std::string FileName(uint16_t command, int channel);

 private:
  void Load();
  void Save(uint16_t command, int channel, const std::vector<uint8_t>& record) const;  // mutex_ held
  WriteResult Check(uint16_t command, int channel, size_t size) const;                  // mutex_ held
  void Store(uint16_t command, int channel, std::vector<uint8_t> record);               // mutex_ held

  std::filesystem::path folder_;  // set once, at the end of the constructor
  mutable std::mutex mutex_;
  std::map<std::pair<uint16_t, int>, std::vector<uint8_t>> records_;  // guarded by mutex_
  std::set<uint16_t> refused_;                                          // guarded by mutex_
  std::set<uint16_t> unreadable_;                                       // guarded by mutex_
  std::map<uint16_t, ReadShape> shapes_;                                // guarded by mutex_
  std::vector<LoggedWrite> writeLog_;                                   // guarded by mutex_
  size_t bytes_ = 0;                                                  // guarded by mutex_
};

}  // namespace tavix::devsim
