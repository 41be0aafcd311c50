/*
 * Keeps a simulated device's configuration records in memory, keyed by command and channel, and
 * mirrors them to a folder as one file per record. Construction fills in defaults from the device
 * profile and then lets saved files replace them. Later changes go through Write, which checks and
 * logs them, or through Put, which does neither; both save to disk before changing memory. Test
 * switches for refused writes, refused reads and misshapen replies sit beside the records and
 * leave the stored bytes untouched. One mutex guards the records, their byte total, the switches
 * and the write log.
 */
#include "sim/devsim/ConfigStore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "platform/AtomicFile.h"
#include "platform/Log.h"

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/HostRecords.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/devproto/WireText.h"

namespace tavix::devsim {

using devproto::WriteU32;

ConfigStore::ConfigStore(const DeviceProfile& profile, std::filesystem::path folder) {
  const int wide = devproto::kDeviceWide;
  Put(block::kRecordState, wide, std::vector<uint8_t>(block::kRecordStateSize, 0));

  std::vector<uint8_t> disks(block::kDisksSize, 0);
  // The block is a count word followed by 12-byte entries, so the profile's disk count is capped
  // at what fits after the first 4 bytes; more would write past the buffer. Disk 1, for example,
  // starts at 4 + 12 = 16, and the third word of each entry stays zero.
  const size_t diskCount = std::min<size_t>(profile.disks, (block::kDisksSize - 4) / 12);
  WriteU32(disks.data(), static_cast<uint32_t>(diskCount));
  for (size_t i = 0; i < diskCount; ++i) {
    WriteU32(&disks[4 + i * 12], 1000000);
    WriteU32(&disks[8 + i * 12], 500000);
  }
  Put(block::kDisks, wide, disks);
  Put(block::kDisksAlternate, wide, disks);

  std::vector<uint8_t> level(block::kProtocolLevelSize, 0);
  WriteU32(level.data(), profile.protocolLevel);
  Put(block::kProtocolLevel, wide, level);

  std::vector<uint8_t> talk(block::kTalkFormatsSize, 0);
  // The first word counts the entries below and must change with them; entries start at byte 4,
  // kTalkFormatEntry bytes apart.
  WriteU32(talk.data(), 2);
  WriteU32(&talk[4], 2);                            // G.711 A-law
  WriteU32(&talk[4 + block::kTalkFormatEntry], 4);  // G.711 µ-law
  Put(block::kTalkFormats, wide, talk);

  std::vector<uint8_t> version(block::kVersionSize, 0);
  // The length passed is the gap up to the build date, so the text field ends where that word
  // begins.
  devproto::WriteFixedText(&version[block::kVersionTextOffset],
                           block::kVersionBuildDateOffset - block::kVersionTextOffset, profile.firmware);
  WriteU32(&version[block::kVersionBuildDateOffset], block::kVersionBuildDate);
  Put(block::kVersion, wide, version);

  std::vector<uint8_t> caps(block::kStreamCapsSize, 0);
  WriteU32(&caps[block::kStreamCapsStandardsOffset], block::kStreamCapsStandards);
  WriteU32(&caps[block::kStreamCapsWordOffset], 7);
  Put(block::kStreamCaps, wide, caps);

  std::vector<uint8_t> trade(block::kTradeListsSize, 0);
  const char* const list1[] = {"Deposit", "Withdrawal"};
  const char* const list2[] = {"Card retained"};
  // Two counts come first, then 64-byte texts from byte 8. The second list starts after 1024 slots
  // of the first, however few are used: 8 + 1024 * 64 = 65544.
  WriteU32(trade.data(), 2);
  WriteU32(&trade[4], 1);
  for (size_t i = 0; i < 2; ++i) devproto::WriteFixedText(&trade[8 + i * 64], 64, list1[i]);
  devproto::WriteFixedText(&trade[8 + 1024 * 64], 64, list2[0]);
  Put(block::kTradeLists, wide, trade);
  Put(block::kRecordConfig, devproto::kAllChannels, RecordConfig(profile.channels));
  // Set only now: the defaults are not written to the folder, saved records replace them.
  folder_ = std::move(folder);
  Load();
}

// Builds one record with an entry for each channel, every day scheduled from 0:00:00 to 23:59:59.
// A negative channel count is raised to 0 and gives an empty record; cast directly to size_t it
// would ask for an enormous buffer.
std::vector<uint8_t> ConfigStore::RecordConfig(int channels) {
  std::vector<uint8_t> record(static_cast<size_t>(std::max(channels, 0)) * block::kRecordConfigEntry, 0);
  for (size_t c = 0; c * block::kRecordConfigEntry < record.size(); ++c) {
    uint8_t* entry = &record[c * block::kRecordConfigEntry];
    WriteU32(entry, static_cast<uint32_t>(block::kRecordConfigEntry));
    for (size_t day = 0; day < 7; ++day) {
      // Each day owns kRecordConfigPeriods slots after the entry's size word. Just the first slot
      // of a day is filled; the others stay zero.
      uint8_t* period = entry + 4 + day * block::kRecordConfigPeriods * block::kRecordConfigPeriodBytes;
      const uint32_t words[7] = {block::kRecordConfigScheduled, 0, 0, 0, 23, 59, 59};
      for (size_t w = 0; w < 7; ++w) WriteU32(period + w * 4, words[w]);
    }
  }
  return record;
}

// The name is also the key when loading, for example "c5_3.rec" for command 5 on channel 3 and
// "c5_dev.rec" for its device-wide record. Load must be able to parse whatever this produces.
std::string ConfigStore::FileName(uint16_t command, int channel) {
  std::string tag = channel == devproto::kDeviceWide   ? "dev"
                    : channel == devproto::kAllChannels ? "all"
                                                         : std::to_string(channel);
  return "c" + std::to_string(command) + "_" + tag + ".rec";
}

// Reads saved records back through Store, not Write, so they are neither logged nor saved again,
// and a file may differ in size from the default it replaces. Files that don't fit the naming or
// the limits are skipped and the rest still load.
void ConfigStore::Load() {
  if (folder_.empty()) return;
  std::error_code error;
  // With the error code overload a folder that can't be opened yields no entries instead of
  // throwing, so the defaults remain.
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    const std::string name = entry.path().filename().string();
    unsigned command = 0;
    char tag[16] = {};
    int used = 0;
    // The %n is reached only if ".rec" matched; otherwise used stays 0 and the length test rejects
    // the name. The same test rejects trailing text, as in "c5_3.rec.bak".
    if (std::sscanf(name.c_str(), "c%u_%15[a-z0-9].rec%n", &command, tag, &used) != 2 ||
        static_cast<size_t>(used) != name.size() || command > 0xffff) {
      continue;
    }
    int channel = 0;
    if (std::string(tag) == "dev") {
      channel = devproto::kDeviceWide;
    } else if (std::string(tag) == "all") {
      channel = devproto::kAllChannels;
    } else {
      char* end = nullptr;
      const long value = std::strtol(tag, &end, 10);
      if (*end != 0 || value < 0 || value > devproto::kMaxConfigChannel) continue;
      channel = static_cast<int>(value);
    }
    // Rebuilding the name rejects spellings such as "c005_3.rec", which would otherwise load into
    // the same record as "c5_3.rec" with the winner depending on directory order.
    if (FileName(static_cast<uint16_t>(command), channel) != name) continue;  // one spelling per record
    const uintmax_t size = entry.file_size(error);
    if (error || size > kMaxRecordBytes || !IsKnownCommand(static_cast<uint16_t>(command))) {
      TAVIX_LOG_WARN("device configuration not loaded (unknown command or too large): " + entry.path().string());
      continue;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = records_.find({static_cast<uint16_t>(command), channel});
    const size_t replaced = it == records_.end() ? 0 : it->second.size();
    // The record being replaced is taken off first, so a file is charged only for the difference
    // it makes to the total.
    if (bytes_ - replaced + static_cast<size_t>(size) > kMaxStoreBytes) {
      TAVIX_LOG_WARN("device configuration not loaded (the store is full): " + entry.path().string());
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size is tested again on the bytes actually read, since the file may have changed after
    // its size was taken.
    if (!in.bad() && record.size() <= kMaxRecordBytes) Store(static_cast<uint16_t>(command), channel, std::move(record));
  }
}

// A failed save is only logged; callers go on to update memory, so the running device and its
// folder can then differ. Write and Put call this with mutex_ held, which keeps the file order the
// same as the memory order.
void ConfigStore::Save(uint16_t command, int channel, const std::vector<uint8_t>& record) const {
  if (folder_.empty()) return;
  const std::filesystem::path target = folder_ / FileName(command, channel);
  const std::string_view bytes(reinterpret_cast<const char*>(record.data()), record.size());
  if (const int error = platform::ReplaceFileAtomically(target.string(), bytes)) {
    TAVIX_LOG_WARN("device configuration not saved: " + target.string() + ": " + std::strerror(error));
  }
}

// Returns a copy of the stored bytes. Read refusal and shaping are not applied here; callers get
// those from ReadRefused and Shaped.
std::optional<std::vector<uint8_t>> ConfigStore::Get(uint16_t command, int channel) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = records_.find({command, channel});
  if (it == records_.end()) return std::nullopt;
  return it->second;
}

// Gates both incoming writes and files found by Load. Put does not consult it.
bool ConfigStore::IsKnownCommand(uint16_t command) {
  return (command >= 1 && command <= 500) || command == devproto::host::kAccountsShort ||
         (command >= devproto::host::kTypedListBase && command <= devproto::host::kGpsSubscription) ||
         IsTextCommand(command) ||
         (command >= devproto::extended::kCommandBase && command <= devproto::extended::kCommandLast) ||
         (command >= devproto::sdkblock::kCommandBase && command <= devproto::sdkblock::kCommandLast);
}

bool ConfigStore::IsTextCommand(uint16_t command) { return devproto::json::ByCommand(command) != nullptr; }

bool ConfigStore::IsVariableSize(uint16_t command) {
  return IsTextCommand(command) || command == devproto::extended::kCommandBase + devproto::extended::kTalkFormatText ||
         command == devproto::extended::kCommandBase + devproto::extended::kPlatformRecord;
}

// Must be called with mutex_ held. The order decides which answer a write with several problems
// gets: unknown command, refused, size, then store space.
ConfigStore::WriteResult ConfigStore::Check(uint16_t command, int channel, size_t size) const {
  if (!IsKnownCommand(command)) return WriteResult::UnknownCommand;
  if (refused_.count(command)) return WriteResult::Refused;
  auto it = records_.find({command, channel});
  const size_t old = it == records_.end() ? 0 : it->second.size();
  // A named configuration's text changes its size with its contents (the write carries
  // the name before it).
  if (command == devproto::extended::kCommandBase + devproto::extended::kTalkFormatText) {
    // This command also counts as variable in size, so its own limit has to be tested before the
    // general one.
    if (size > kMaxTalkFormatWrite) return WriteResult::TooLarge;
  } else if (IsVariableSize(command)) {
    if (size > kMaxTextWrite) return WriteResult::TooLarge;
  } else if (size > kMaxRecordBytes) {
    return WriteResult::TooLarge;  // whatever the record it would replace
  } else if (it != records_.end() && old != size) {
    // A fixed-size record takes its size from whatever is already stored, be it a default, a
    // loaded file or the first write; with nothing stored, any size up to kMaxRecordBytes passes.
    return WriteResult::WrongSize;
  }
  if (bytes_ - old + size > kMaxStoreBytes) return WriteResult::StoreFull;
  return WriteResult::Done;
}

// Must be called with mutex_ held. A new key starts as an empty slot of size 0, so one formula
// keeps bytes_ right for both adding and replacing: 100 stored in total, a slot going from 40 to
// 60, gives 120.
void ConfigStore::Store(uint16_t command, int channel, std::vector<uint8_t> record) {
  std::vector<uint8_t>& slot = records_[{command, channel}];
  bytes_ = bytes_ - slot.size() + record.size();
  slot = std::move(record);
}

void ConfigStore::RefuseWrites(uint16_t command, bool refuse) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (refuse)
    refused_.insert(command);
  else
    refused_.erase(command);
}

void ConfigStore::RefuseReads(uint16_t command, bool refuse) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (refuse)
    unreadable_.insert(command);
  else
    unreadable_.erase(command);
}

bool ConfigStore::ReadRefused(uint16_t command) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return unreadable_.count(command) != 0;
}

void ConfigStore::ShapeReads(uint16_t command, ReadShape shape) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (shape == ReadShape::Whole)
    shapes_.erase(command);
  else
    shapes_[command] = shape;
}

// The shape is read under the lock and then applied to the caller's own copy, so the stored record
// keeps its length. A 9-byte record becomes 8 with OneShort, 4 with Half and 13 with FourLonger,
// whose extra bytes are zero.
std::vector<uint8_t> ConfigStore::Shaped(uint16_t command, std::vector<uint8_t> record) const {
  ReadShape shape = ReadShape::Whole;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = shapes_.find(command);
    if (it != shapes_.end()) shape = it->second;
  }
  switch (shape) {
    case ReadShape::Whole:
      break;
    case ReadShape::Empty:
      record.clear();
      break;
    case ReadShape::OneShort:
      if (!record.empty()) record.pop_back();
      break;
    case ReadShape::Half:
      record.resize(record.size() / 2);
      break;
    case ReadShape::FourLonger:
      record.resize(record.size() + 4, 0);
      break;
  }
  return record;
}

std::vector<ConfigStore::LoggedWrite> ConfigStore::WriteLog() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return writeLog_;
}

void ConfigStore::ClearWriteLog() {
  std::lock_guard<std::mutex> lock(mutex_);
  writeLog_.clear();
}

std::map<std::pair<uint16_t, int>, std::vector<uint8_t>> ConfigStore::Records() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return records_;
}

// The answer holds only for the moment of the call, as the lock is released on return; Write
// checks again for itself.
ConfigStore::WriteResult ConfigStore::CheckWrite(uint16_t command, int channel, size_t size) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return Check(command, channel, size);
}

ConfigStore::WriteResult ConfigStore::Write(uint16_t command, int channel, std::vector<uint8_t> record) {
  std::lock_guard<std::mutex> lock(mutex_);
  const WriteResult result = Check(command, channel, record.size());
  if (result != WriteResult::Done) return result;
  // Only accepted writes are logged, and the oldest entry makes room once the log is full.
  if (writeLog_.size() == kWriteLogEntries) writeLog_.erase(writeLog_.begin());
  // The log takes a copy here because the record is moved into the store below.
  writeLog_.push_back({command, channel, record});
  Save(command, channel, record);
  Store(command, channel, std::move(record));
  return WriteResult::Done;
}

// Skips Check and the log, so refusals and size limits don't apply. During construction folder_ is
// still empty and Save does nothing.
void ConfigStore::Put(uint16_t command, int channel, std::vector<uint8_t> record) {
  std::lock_guard<std::mutex> lock(mutex_);
  Save(command, channel, record);
  Store(command, channel, std::move(record));
}

size_t ConfigStore::bytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

void ConfigStore::Remove(uint16_t command, int channel) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = records_.find({command, channel});
  if (it != records_.end()) {
    bytes_ -= it->second.size();
    records_.erase(it);
  }
  // The file goes too, or the next Load would bring the record back. This runs even when memory
  // holds no such record, which covers files Load skipped.
  if (!folder_.empty()) {
    std::error_code error;
    std::filesystem::remove(folder_ / FileName(command, channel), error);
  }
}

std::vector<int> ConfigStore::Channels(uint16_t command) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<int> channels;
  // Keys sort by command and then channel, so starting at the smallest int finds the command's
  // first record and the channels come out ascending. The device-wide and all-channels values are
  // listed like any other.
  for (auto it = records_.lower_bound({command, std::numeric_limits<int>::min()});
       it != records_.end() && it->first.first == command; ++it) {
    channels.push_back(it->first.second);
  }
  return channels;
}

}  // namespace tavix::devsim
