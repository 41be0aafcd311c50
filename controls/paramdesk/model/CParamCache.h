#pragma once
// The configuration control's record cache: page commands to config commands, the size of
// every config record, one copy of each fetched record, per-channel records channel by
// channel, and the converters' working state (device summary, per-channel mode). Qt-free.
//
// Not locked itself: the configuration manager owns it and serialises every use under
// its mutex (CCfgManager::Mutex), which is never held across a host call.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavix::paramdesk {

// The config command of the system record (channel counts, the summary).
inline constexpr int32_t kSystemCommand = 1;

class CParamCache {
 public:
  static constexpr int kChannels = 32;
  static constexpr int32_t kDeviceSummarySize = 3344;
  static constexpr int32_t kMaxCommand = 500;
  // Account record (config command 500) and its save sizes by operation kind.
  static constexpr int32_t kAccountCommand = 500;
  // How a record reached StoreRecord: a fetch marks the channel loaded, a save does not.
  enum class StoreKind { Fetch, Save };
  // Reads a host configuration value (section, key); empty when there is none.
  using ConfigValueReader = std::function<std::string(const std::string& section, const std::string& key)>;

  CParamCache();
  ~CParamCache();
  CParamCache(const CParamCache&) = delete;
  CParamCache& operator=(const CParamCache&) = delete;

  // The host value reader used for page command 31 (the FTP switch).
  void SetConfigValueReader(ConfigValueReader reader);
  // Called by DropAll so the manager drops its own device facts.
  void SetDropAllListener(std::function<void()> listener);

  // Page command to config command; 0 for a page command without one.
  int32_t MapCommand(int32_t pageCommand) const;
  // Record size of a config command in bytes (0 when it has none). Channel-scaled sizes use
  // the cached system record's channel count, 32 while that is not cached.
  int32_t RecordSize(int32_t configCommand) const;
  // Channel count of the record sizes: byte 181 of the cached config command 1, else 32.
  int32_t SizeChannelCount() const;
  // Slice size of a per-channel command (400..404, 406, 408, 409, 411, 412), else 0.
  static int32_t SliceSize(int32_t configCommand);
  static bool IsPerChannelCommand(int32_t configCommand) { return SliceSize(configCommand) > 0; }
  // False for the commands that keep no copy (105, 106, 108) and those without a size.
  bool IsCachedCommand(int32_t configCommand) const;

  // The command's record buffer, zero-filled on first use and whenever its size changed
  // (the old bytes and loaded marks dropped); null for commands not cached.
  uint8_t* GetRecordBuffer(int32_t configCommand, int32_t* size);
  // The cached record, or null and 0 when it has no buffer yet or its size is no longer
  // the command's. Never allocates.
  const uint8_t* GetCachedRecord(int32_t configCommand, int32_t* size) const;
  uint8_t* GetCachedRecordMutable(int32_t configCommand, int32_t* size);
  // A fresh zero-filled scratch record of the command's size (the old one freed); null,
  // size untouched, for size 0.
  uint8_t* AllocScratch(int32_t configCommand, int32_t* size);
  void FreeScratch();
  uint8_t* Scratch() { return scratch_.empty() ? nullptr : scratch_.data(); }
  int32_t ScratchSize() const { return static_cast<int32_t>(scratch_.size()); }

  // Copies a fetched or saved record into the cache. A per-channel command with a channel
  // 0..31 copies only that slice (a fetch marks the channel loaded); a channel outside -1
  // and 0..31 stores nothing. sourceSize bounds the copy (a short source is refused).
  // Returns whether anything was stored.
  bool StoreRecord(int32_t configCommand, const uint8_t* source, int32_t sourceSize, int32_t channel,
                   StoreKind kind);

  // Fills the page record from the cached records: 0 when done, else the config command
  // to fetch first. A null page only runs the checks. channel selects the channel record
  // in per-channel mode; part names the alarm page part ("FACE_ALARM", ...) or is null.
  int32_t BuildPageRecord(int32_t pageCommand, uint8_t* page, int32_t channel, const char* part);
  // Writes an edited page record into the zeroed save buffer of configCommand, starting
  // from the cached record where the record's bytes are not all the page's. channelMarks
  // are the page's 32 channel marks for the per-channel commands (null: none).
  void MergePageRecord(int32_t configCommand, uint8_t* save, int32_t pageCommand, const uint8_t* page,
                       int32_t channel, const uint32_t* channelMarks);

  // Frees the scratch and the command's buffer, clears its loaded marks; command 1 also
  // frees the device summary.
  void DropCommand(int32_t configCommand);
  // Frees everything, clears all marks and calls the drop listener.
  void DropAll();

  // For config command 1: whether the record matches the cached one in bytes 4..99 and
  // 148..197; 1 for any other command; 0 without a cached record or a short record.
  int CompareSystemRecord(int32_t configCommand, const uint8_t* record, int32_t size) const;
  // The size a save of the account record carries for an operation kind 0..6; false
  // (size untouched) for any other kind. Frees the scratch record.
  bool AccountRecordSize(int32_t kind, int32_t* size);

  // Converters' state.
  // The device summary, allocated zero-filled on first use.
  uint8_t* DeviceSummary();
  // The device summary, or null while no page record has been built.
  const uint8_t* GetDeviceSummary() const { return summary_.empty() ? nullptr : summary_.data(); }
  bool PerChannelMode() const { return perChannelMode_; }
  void SetPerChannelMode(bool on) { perChannelMode_ = on; }
  // Loaded marks of the per-channel commands (false for other commands or channels).
  bool IsChannelLoaded(int32_t configCommand, int32_t channel) const;
  void SetChannelLoaded(int32_t configCommand, int32_t channel, bool loaded);
  // Replaces the command's 32 loaded marks with the page's channel marks (non-zero = set).
  void SetLoadedMarks(int32_t configCommand, const uint32_t* marks);
  // Level index 0..6 to percentage (0, 10, 30, 50, 60, 80, 100); out of range gives 0.
  static int32_t QualityPercent(int32_t index);
  // Percentage to the first level index whose percentage is at least it (6 above 100).
  static int32_t QualityIndex(int32_t percent);

  // Every config command that has a size, ascending (for tables and exports).
  static std::vector<int32_t> SizedCommands();

 private:
  static int MarkRow(int32_t configCommand);

  ConfigValueReader configValue_;
  std::function<void()> dropListener_;
  std::vector<uint8_t> scratch_;
  std::array<std::vector<uint8_t>, kMaxCommand + 1> records_;
  std::array<std::array<bool, kChannels>, 10> loaded_{};
  std::vector<uint8_t> summary_;
  bool perChannelMode_ = false;
};

}  // namespace tavix::paramdesk
