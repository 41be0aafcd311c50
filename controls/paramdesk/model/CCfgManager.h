#pragma once
// The one object through which the configuration pages read and write device records and
// learn what the device and the host allow: the record cache, the host's callbacks
// (through IParamHost), host switches and a few device facts. Qt-free.
//
// Shared by the controls of a process and reference-counted: every control Acquires it in
// its constructor and Releases it in its destructor; the last release destroys it. The
// manager's mutex guards the cache and the device facts only and is never held across a
// host get or save call, so a UI-thread call never waits for a device; the control's one
// device-call queue orders the steps of its batches.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <type_traits>
#include <string>
#include <vector>

#include "controls/paramdesk/model/CParamCache.h"
#include "controls/paramdesk/model/IParamHost.h"

namespace tavix::paramdesk {

class CCfgManager {
 public:
  static constexpr int32_t kCapabilitySize = 1212;
  static constexpr int32_t kFunctionListSize = 2048;
  static constexpr std::chrono::milliseconds kRefreshWait{400};
  // Waits before a refresh that asks for it; replaced by tests.
  using Sleeper = std::function<void(std::chrono::milliseconds)>;

  // The shared manager: Acquire creates it on the first call and counts; Release destroys
  // it with the last count. GetInstance gives the current one (null when none).
  static CCfgManager* Acquire();
  static void Release();
  static CCfgManager* GetInstance();

  CCfgManager();
  virtual ~CCfgManager();
  CCfgManager(const CCfgManager&) = delete;
  CCfgManager& operator=(const CCfgManager&) = delete;

  // The control used for every host call and event (null: none).
  void SetControl(IParamHost* control);
  // Clears the control only when it is the one registered (a second control's end
  // leaves the first one's registration alone).
  void ClearControl(IParamHost* control);
  IParamHost* Control() const;
  void SetSleeper(Sleeper sleeper);

  // Guards the cache and the device facts (never held across a host call); tests hold it
  // to look into the cache.
  std::recursive_mutex& Mutex() { return mutex_; }
  // The cache, for the converters and tests; use under Mutex().
  CParamCache& Cache() { return cache_; }

  // Records through the cache. 1 success, 0 failure.
  // Fills the page record, fetching what the build asks for. page: the caller's buffer;
  // one shorter than the page record is refused (0) and left untouched; an empty span
  // without data only makes sure the records are cached. part: the alarm page's part text
  // for the build, or null.
  int GetParam(int32_t pageCommand, std::span<uint8_t> page, int32_t channel, intptr_t extra1 = 0,
               intptr_t extra2 = 0, const char* part = nullptr);
  // Re-reads the page command's config record (after the refresh wait when asked), then
  // fills the page record; a short buffer is refused as by GetParam, before any fetch.
  int RefreshParam(int32_t pageCommand, std::span<uint8_t> page, int32_t channel, bool waitFirst,
                   intptr_t extra1 = 0, intptr_t extra2 = 0, const char* part = nullptr);
  // A page record struct sized by its type.
  template <class Record>
    requires(std::is_class_v<Record> && std::is_trivially_copyable_v<Record>)
  int GetParam(int32_t pageCommand, Record* page, int32_t channel, intptr_t extra1 = 0, intptr_t extra2 = 0,
               const char* part = nullptr) {
    return GetParam(pageCommand, AsBytes(page), channel, extra1, extra2, part);
  }
  template <class Record>
    requires(std::is_class_v<Record> && std::is_trivially_copyable_v<Record>)
  int RefreshParam(int32_t pageCommand, Record* page, int32_t channel, bool waitFirst, intptr_t extra1 = 0,
                   intptr_t extra2 = 0, const char* part = nullptr) {
    return RefreshParam(pageCommand, AsBytes(page), channel, waitFirst, extra1, extra2, part);
  }
  // No page buffer: the records are only cached.
  int GetParam(int32_t pageCommand, std::nullptr_t, int32_t channel, intptr_t extra1 = 0, intptr_t extra2 = 0) {
    return GetParam(pageCommand, std::span<uint8_t>{}, channel, extra1, extra2);
  }
  int RefreshParam(int32_t pageCommand, std::nullptr_t, int32_t channel, bool waitFirst, intptr_t extra1 = 0,
                   intptr_t extra2 = 0) {
    return RefreshParam(pageCommand, std::span<uint8_t>{}, channel, waitFirst, extra1, extra2);
  }
  // Bytes of the page record a page command builds (0: none or unknown).
  static int32_t PageRecordBytes(int32_t pageCommand);
  // Bytes of the page record a save reads (the alarm merges of 75 and 76 read the alarm
  // page record; the account record's entries by operation kind are checked at the save).
  static int32_t SaveRecordBytes(int32_t pageCommand);
  // Merges and saves an edited page record; the account record takes the operation kind
  // in channel. A page of another size than its command's is refused (0), as are page
  // commands 6 and 65, whose records no page merge fills. channelMarks: the page's 32
  // channel marks in per-channel mode (or null). Returns the save callback's answer.
  int32_t SaveParam(int32_t pageCommand, std::span<const uint8_t> page, int32_t channel,
                    const uint32_t* channelMarks = nullptr);
  template <class Record>
    requires(std::is_class_v<Record> && std::is_trivially_copyable_v<Record>)
  int32_t SaveParam(int32_t pageCommand, const Record* page, int32_t channel, const uint32_t* channelMarks = nullptr) {
    return SaveParam(pageCommand, ConstBytes(page), channel, channelMarks);
  }
  // Sends the caller's buffer as the config record, unmerged and uncached. size is the
  // buffer's size in bytes: a buffer shorter than the record is refused (0).
  int32_t SaveParamRaw(int32_t pageCommand, const void* buffer, int32_t size, int32_t channel);
  // Fetches one config record into the cache.
  int FetchParam(int32_t configCommand, int32_t channel, intptr_t extra1 = 0, intptr_t extra2 = 0);
  // Copy of the cached config record of the page command's config command; false when
  // not cached.
  bool CopyCachedParam(int32_t pageCommand, std::vector<uint8_t>& out);
  int CompareCachedParam(int32_t pageCommand, const uint8_t* record, int32_t size);
  // Puts a whole config record the device accepted (a raw save) into the cache, in place
  // of the page command's cached record; false when the command keeps no copy or the
  // record is not of its size.
  bool StoreCachedParam(int32_t pageCommand, const uint8_t* record, int32_t size);
  void DropAll();

  // Direct host calls (no cache, no mapping); 0 without a control.
  int32_t GetParamDirect(int32_t configCommand, int32_t channel, void* buffer, int32_t size, intptr_t extra1 = 0,
                         intptr_t extra2 = 0);
  int32_t SaveParamDirect(int32_t configCommand, int32_t channel, void* buffer, int32_t size, intptr_t extra1 = 0,
                          intptr_t extra2 = 0);

  // Host values.
  std::string GetConfigValue(const std::string& section, const std::string& key);
  // 1 when empty or the leading integer is non-zero.
  int GetSwitchDefaultOn(const std::string& section, const std::string& key);
  // 1 only when the leading integer is exactly 1.
  int GetSwitchDefaultOff(const std::string& section, const std::string& key);
  // Default 0: GetSwitchDefaultOff, 1: GetSwitchDefaultOn, other: 0.
  int GetSwitch(const std::string& section, const std::string& key, int defaultValue);
  int GetConfigInt(const std::string& section, const std::string& key, int defaultValue);
  int GetConfigIntOrZero(const std::string& section, const std::string& key);
  // Leading decimal integer: blanks, optional sign, digits (none: 0; clamped to int).
  static int LeadingInt(const std::string& text);

  // Device facts.
  // Byte of the identity record by index 1..9, or -1 (failed load, other index).
  int GetCapability(int index);
  // 1 when function-list entry `entry` (0..511) is non-zero.
  int HasFunction(int entry);
  // The whole 32-bit function-list entry (0 when the list cannot be read).
  int32_t FunctionEntry(int entry);
  // Channels the pages offer: the raw count, for device types 28 and 31 less the remote
  // channels (floored at 0, capped at 16).
  int GetChannelCount();
  int GetRawChannelCount();
  int GetProtocolLevel();
  int HasSnapCapability();
  int GetDeviceType();
  std::string GetDeviceTypeText();
  int IsNveDevice();
  std::string GetVendorName();
  std::string GetVendorName2();
  void DropDeviceFacts();

  void FirePreviewVideo(int32_t window, int channel, bool start);

 private:
  template <class Record>
  static std::span<uint8_t> AsBytes(Record* page) {
    return page ? std::span<uint8_t>(reinterpret_cast<uint8_t*>(page), sizeof(Record)) : std::span<uint8_t>{};
  }
  template <class Record>
  static std::span<const uint8_t> ConstBytes(const Record* page) {
    return page ? std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(page), sizeof(Record))
                : std::span<const uint8_t>{};
  }
  static bool FitsPage(int32_t pageCommand, std::span<uint8_t> page);
  // Builds the page record, fetching what the build asks for; takes the lock for each
  // build step and never across a fetch.
  int BuildFetching(int32_t pageCommand, void* page, int32_t channel, intptr_t extra1, intptr_t extra2,
                    const char* part);
  // Reads one config record from the host into the cache; called without the lock.
  int Fetch(int32_t configCommand, int32_t channel, intptr_t extra1, intptr_t extra2);
  std::string VendorText(size_t offset);

  // Guards everything below it; never held across a call of control_'s get or save.
  mutable std::recursive_mutex mutex_;
  IParamHost* control_ = nullptr;  // set and cleared on the UI thread, outside any batch
  Sleeper sleeper_;
  CParamCache cache_;
  std::vector<uint8_t> capability_;    // empty: not loaded yet
  std::vector<uint8_t> functionList_;  // empty: not loaded yet
  int channelCount_ = -1;
  int nve_ = -1;
};

}  // namespace tavix::paramdesk
