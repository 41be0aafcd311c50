/*
 * Serves page records from a cache and turns to the host's control when the cache lacks one.
 * GetParam lets the cache build the page, fetches whatever record it reports missing and builds
 * again. SaveParam goes the other way: it merges the page into the command's record, sends that to
 * the host and caches it once the host has accepted it. The recursive mutex guards the cache, the
 * control pointer and the device facts kept here, and these methods release it before device reads
 * and writes. Those calls use a copied pointer, so the control must outlive them.
 */
#include "controls/paramdesk/model/CCfgManager.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <thread>

#include "controls/paramdesk/model/ConvertPages.h"
#include "controls/paramdesk/model/SharedInstance.h"

namespace tavix::paramdesk {
namespace {

constexpr int32_t kVendorCommand = 205;
constexpr int32_t kRemoteChannelsCommand = 64;
constexpr int32_t kRemoteChannelsSize = 7956;
constexpr int32_t kDefaultRestoreCommand = 106;
constexpr int32_t kAccountOperationBase = 0x10000;
constexpr int kMaxRemoteChannelsShown = 16;
// Bound on the fetches of one page build: every base and per-channel record at most once.
constexpr int kMaxFetchesPerBuild = 32;

int32_t ReadWord(const uint8_t* bytes, size_t offset) {
  int32_t value = 0;
  // Copied rather than cast, since the offset need not be aligned for an int32_t.
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

// A NUL-terminated text of at most width bytes.
std::string FieldText(const uint8_t* bytes, size_t width) {
  const char* text = reinterpret_cast<const char*>(bytes);
  return std::string(text, strnlen(text, width));
}

}  // namespace

CCfgManager* CCfgManager::Acquire() { return SharedInstance<CCfgManager>::Acquire(); }
void CCfgManager::Release() { SharedInstance<CCfgManager>::Release(); }
CCfgManager* CCfgManager::GetInstance() { return SharedInstance<CCfgManager>::Get(); }
CCfgManager::CCfgManager() {
  // Both callbacks take the mutex themselves; as it is recursive, the cache may call them from
  // work that already runs under it.
  cache_.SetConfigValueReader(
      [this](const std::string& section, const std::string& key) { return GetConfigValue(section, key); });
  cache_.SetDropAllListener([this] { DropDeviceFacts(); });
}

CCfgManager::~CCfgManager() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The listener goes first, so that the drop below does not call back into a manager that is
  // being destroyed.
  cache_.SetDropAllListener({});
  cache_.DropAll();
}

void CCfgManager::SetControl(IParamHost* control) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // A plain pointer that is not owned; the control has to be cleared before it goes away.
  control_ = control;
}

void CCfgManager::ClearControl(IParamHost* control) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // A control can only take back itself: if a newer one has been set meanwhile, a late clear by
  // the old one leaves the newer in place.
  if (control_ == control) control_ = nullptr;
}

IParamHost* CCfgManager::Control() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return control_;
}

void CCfgManager::SetSleeper(Sleeper sleeper) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  sleeper_ = std::move(sleeper);
}

int32_t CCfgManager::PageRecordBytes(int32_t pageCommand) {
  return static_cast<int32_t>(PageRecordSize(pageCommand));
}

bool CCfgManager::FitsPage(int32_t pageCommand, std::span<uint8_t> page) {
  // A null page passes only with size 0. Any other page must hold at least the whole page record,
  // because the build writes through a bare pointer without a size.
  if (page.data() == nullptr) return page.empty();
  return page.size() >= static_cast<size_t>(PageRecordBytes(pageCommand));
}

int CCfgManager::GetParam(int32_t pageCommand, std::span<uint8_t> page, int32_t channel, intptr_t extra1,
                          intptr_t extra2, const char* part) {
  if (!FitsPage(pageCommand, page)) return 0;
  return BuildFetching(pageCommand, page.data(), channel, extra1, extra2, part);
}

int CCfgManager::BuildFetching(int32_t pageCommand, void* page, int32_t channel, intptr_t extra1, intptr_t extra2,
                               const char* part) {
  // Each turn fetches one missing record and builds again from the start: a page that lacks two
  // records takes three builds. As the lock is free between turns, a record that another thread
  // drops meanwhile is simply reported missing and fetched again.
  for (int fetches = 0; fetches <= kMaxFetchesPerBuild; ++fetches) {
    int32_t missing = 0;
    {
      std::lock_guard<std::recursive_mutex> lock(mutex_);
      missing = cache_.BuildPageRecord(pageCommand, static_cast<uint8_t*>(page), channel, part);
    }
    if (missing == 0) return 1;
    if (!Fetch(missing, channel, extra1, extra2)) return 0;
  }
  // A build that keeps asking after its records were fetched would loop for ever.
  return 0;
}

int CCfgManager::FetchParam(int32_t configCommand, int32_t channel, intptr_t extra1, intptr_t extra2) {
  return Fetch(configCommand, channel, extra1, extra2);
}

int CCfgManager::Fetch(int32_t configCommand, int32_t channel, intptr_t extra1, intptr_t extra2) {
  IParamHost* control = nullptr;
  int32_t size = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    control = control_;
    // Taken under the same lock as the control and compared again after the answer, since the size
    // of a command can change while the device is being asked.
    size = cache_.RecordSize(configCommand);
  }
  if (!control) return 0;
  // Read into a record of this call's own, so the lock is free while the device answers.
  std::vector<uint8_t> record(static_cast<size_t>(std::max(size, 0)), 0);
  const int32_t answer =
      control->CallGetParm(configCommand, channel, record.empty() ? nullptr : record.data(), size, extra1, extra2);
  // Command 0 counts as done whatever the device answered, and nothing is cached for it.
  if (configCommand == 0) return 1;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (answer == 0) {
    // A failed read also drops the cached record, so that a later build asks the device again
    // instead of showing old values.
    cache_.DropCommand(configCommand);
    return 0;
  }
  // The size the record was read at must still be the command's (the channel count may
  // have changed meanwhile); a record of the old size is never kept.
  if (cache_.RecordSize(configCommand) != size) return 0;
  cache_.StoreRecord(configCommand, record.data(), size, channel, CParamCache::StoreKind::Fetch);
  return 1;
}

int CCfgManager::RefreshParam(int32_t pageCommand, std::span<uint8_t> page, int32_t channel, bool waitFirst,
                              intptr_t extra1, intptr_t extra2, const char* part) {
  if (!FitsPage(pageCommand, page)) return 0;
  if (waitFirst) {
    Sleeper sleeper;
    {
      std::lock_guard<std::recursive_mutex> lock(mutex_);
      // Copied under the lock, so that SetSleeper may replace it while this call waits with its
      // own copy.
      sleeper = sleeper_;
    }
    // Waited outside the lock: the UI thread may read the cache meanwhile.
    if (sleeper) {
      sleeper(kRefreshWait);
    } else {
      std::this_thread::sleep_for(kRefreshWait);
    }
  }
  int32_t command = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!control_) return 0;
    // Pages and device records are numbered separately; Fetch needs the record's number, the build
    // below the page's.
    command = cache_.MapCommand(pageCommand);
  }
  // Fetches even when the cache holds the record; this is what sets a refresh apart from GetParam.
  // The build afterwards reads the new record from the cache.
  if (!Fetch(command, channel, extra1, extra2)) return 0;
  // Page 1 ends with the fetch: its record is cached, but the page buffer is not filled.
  if (pageCommand == 1) return 1;
  // The second extra value applies to the main record only; further records that the build asks
  // for are fetched with 0.
  return BuildFetching(pageCommand, page.data(), channel, extra1, 0, part);
}

int32_t CCfgManager::SaveRecordBytes(int32_t pageCommand) {
  return static_cast<int32_t>(SaveMergeSize(pageCommand));
}

int32_t CCfgManager::SaveParam(int32_t pageCommand, std::span<const uint8_t> page, int32_t channel,
                               const uint32_t* channelMarks) {
  // No page merge fills the records of 6 (system attributes) and 65 (wireless dial-up): a
  // save would send zeros over what was read.
  if (pageCommand == 6 || pageCommand == 65) return 0;
  IParamHost* control = nullptr;
  int32_t command = 0;
  int32_t channelValue = channel;
  std::vector<uint8_t> body;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    control = control_;
    command = cache_.MapCommand(pageCommand);
    if (!control) return 0;
    // Commands from this number on are account operations. Their size depends on the operation
    // passed in channel, the page must match it exactly, and the body is sent unmerged and never
    // cached.
    if (command >= CParamCache::kAccountCommand) {
      int32_t size = 0;
      if (!cache_.AccountRecordSize(channel, &size) || !page.data() || page.size() != static_cast<size_t>(size)) {
        return 0;
      }
      // The host gets a copy: the page's entry is not the host's to change.
      body.assign(page.begin(), page.end());
      // The operation's low 16 bits go on top of the base: operation 3 is sent as 0x10003.
      channelValue = kAccountOperationBase + (channel & 0xFFFF);
    } else {
      // A merge that reads no page bytes (the log clear) takes any page.
      const int32_t wanted = SaveRecordBytes(pageCommand);
      // The size must match exactly here, unlike in GetParam, where a larger buffer will do.
      if (wanted > 0 && (!page.data() || page.size() != static_cast<size_t>(wanted))) return 0;
      // A merge that starts from a record of the old size (the channel count changed) is
      // refused: the record is read again before the page can save.
      int32_t size = cache_.RecordSize(command);
      // The merge fills a buffer of this call's own; the cache gets it only after the host has
      // accepted it, so a refused save does not store values that the device lacks.
      body.assign(static_cast<size_t>(std::max(size, 0)), 0);
      if (!body.empty() && page.data()) {
        cache_.MergePageRecord(command, body.data(), pageCommand, page.data(), channel, channelMarks);
      }
    }
  }
  const int32_t size = static_cast<int32_t>(body.size());
  // Sent without the lock, so the control and the body were both settled above and nothing from
  // the cache is touched during the call.
  const int32_t answer = control->CallSaveParm(command, channelValue, body.empty() ? nullptr : body.data(), size, 0, 0);
  if (command >= CParamCache::kAccountCommand) {
    std::fill(body.begin(), body.end(), 0);  // entries hold passwords
    return answer;
  }
  // A refused save leaves the cached record in place.
  if (answer == 0 || command == 0) return answer;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (cache_.RecordSize(command) != size) return answer;  // the size changed meanwhile: not kept
  // Restoring defaults can change any record on the device, so the whole cache is dropped instead
  // of storing this one.
  if (command == kDefaultRestoreCommand) {
    cache_.DropAll();
  } else if (CParamCache::IsPerChannelCommand(command) && channelMarks) {
    // Only the channels the page marked were written; the others keep their cached bytes.
    for (int c = 0; c < CParamCache::kChannels; ++c) {
      // The marks must hold kChannels entries. With marks set at 0 and 2 the same body is stored
      // twice, once for each of those channels.
      if (channelMarks[c] != 0) cache_.StoreRecord(command, body.data(), size, c, CParamCache::StoreKind::Save);
    }
  } else {
    cache_.StoreRecord(command, body.data(), size, channel, CParamCache::StoreKind::Save);
  }
  return answer;
}

// Sends a complete record as it stands, with no merge. The cache is asked for the command and size
// only and is not updated, so it keeps what it held before the save.
int32_t CCfgManager::SaveParamRaw(int32_t pageCommand, const void* buffer, int32_t size, int32_t channel) {
  IParamHost* control = nullptr;
  int32_t command = 0;
  int32_t wanted = 0;
  int32_t channelValue = channel;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    command = cache_.MapCommand(pageCommand);
    if (command >= CParamCache::kAccountCommand) {
      if (!cache_.AccountRecordSize(channel, &wanted)) return 0;
      channelValue = kAccountOperationBase + (channel & 0xFFFF);
    } else {
      wanted = cache_.RecordSize(command);
    }
    control = control_;
  }
  if (!control) return 0;
  // A longer buffer is accepted and its tail left out: for a record of 20 bytes, 24 given sends
  // the first 20 and 16 given returns 0.
  if (wanted > 0 && (!buffer || size < wanted)) return 0;
  std::vector<uint8_t> body;
  if (wanted > 0) body.assign(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + wanted);
  const int32_t answer =
      control->CallSaveParm(command, channelValue, body.empty() ? nullptr : body.data(), wanted, 0, 0);
  // Cleared for every command, as the body may be an account entry with a password.
  std::fill(body.begin(), body.end(), 0);
  return answer;
}

bool CCfgManager::CopyCachedParam(int32_t pageCommand, std::vector<uint8_t>& out) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  int32_t size = 0;
  const uint8_t* record = cache_.GetCachedRecord(cache_.MapCommand(pageCommand), &size);
  if (!record) return false;
  // Copied while the lock is held, since the pointer leads into the cache and another thread may
  // replace the record afterwards.
  out.assign(record, record + size);
  return true;
}

int CCfgManager::CompareCachedParam(int32_t pageCommand, const uint8_t* record, int32_t size) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return cache_.CompareSystemRecord(cache_.MapCommand(pageCommand), record, size);
}

bool CCfgManager::StoreCachedParam(int32_t pageCommand, const uint8_t* record, int32_t size) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const int32_t command = cache_.MapCommand(pageCommand);
  // The size must be exactly the command's current one; otherwise a later page build would read a
  // record of the wrong layout.
  if (!record || !cache_.IsCachedCommand(command) || size != cache_.RecordSize(command)) return false;
  return cache_.StoreRecord(command, record, size, -1, CParamCache::StoreKind::Save);
}

void CCfgManager::DropAll() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  cache_.DropAll();
}

int32_t CCfgManager::GetParamDirect(int32_t configCommand, int32_t channel, void* buffer, int32_t size,
                                    intptr_t extra1, intptr_t extra2) {
  // Goes past the cache both ways: the command is a device command and is not mapped, and the
  // answer is not stored. Control releases the lock before the host is called.
  IParamHost* control = Control();
  return control ? control->CallGetParm(configCommand, channel, buffer, size, extra1, extra2) : 0;
}

int32_t CCfgManager::SaveParamDirect(int32_t configCommand, int32_t channel, void* buffer, int32_t size,
                                     intptr_t extra1, intptr_t extra2) {
  IParamHost* control = Control();
  return control ? control->CallSaveParm(configCommand, channel, buffer, size, extra1, extra2) : 0;
}

std::string CCfgManager::GetConfigValue(const std::string& section, const std::string& key) {
  // A host value (the rule file), never a device call.
  IParamHost* control = Control();
  return control ? control->GetConfigValue(section, key) : std::string();
}

// Reads leading blanks, one sign and digits, and ignores the rest: " -7x" gives -7, "12ab" gives
// 12 and "ab" gives 0.
int CCfgManager::LeadingInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // Capped at each step, so a long run of digits cannot overflow. The cap is one above INT_MAX
    // to let "-2147483648" come out exactly, while the same digits without the sign are clamped to
    // 2147483647.
    value = std::min<long long>(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

int CCfgManager::GetSwitchDefaultOn(const std::string& section, const std::string& key) {
  const std::string value = GetConfigValue(section, key);
  // Off needs a value that reads as 0. Text without leading digits does so too: "0" and "no" give
  // 0, while "2" and an empty value give 1.
  return value.empty() || LeadingInt(value) != 0 ? 1 : 0;
}

int CCfgManager::GetSwitchDefaultOff(const std::string& section, const std::string& key) {
  // Only a value that reads as 1 turns the switch on; "2" gives 0 here, though it counts as on in
  // GetSwitchDefaultOn.
  return LeadingInt(GetConfigValue(section, key)) == 1 ? 1 : 0;
}

int CCfgManager::GetSwitch(const std::string& section, const std::string& key, int defaultValue) {
  if (defaultValue == 0) return GetSwitchDefaultOff(section, key);
  if (defaultValue == 1) return GetSwitchDefaultOn(section, key);
  // A default other than 0 or 1 gives 0 without the value being read.
  return 0;
}

int CCfgManager::GetConfigInt(const std::string& section, const std::string& key, int defaultValue) {
  const std::string value = GetConfigValue(section, key);
  // The default replaces an empty value only; text without a number, such as "abc", gives 0.
  return value.empty() ? defaultValue : LeadingInt(value);
}

int CCfgManager::GetConfigIntOrZero(const std::string& section, const std::string& key) {
  return GetConfigInt(section, key, 0);
}

// Indexes start at 1, so index 7 reads byte 52 of the identity record. The record is fetched on
// first use and kept until DropDeviceFacts empties it. A failed fetch gives -1 once; afterwards
// the kept zeros answer.
int CCfgManager::GetCapability(int index) {
  // Identity record byte of each index; 1156 lies behind the record's end (always 0).
  static constexpr int kBytes[] = {135, 133, 137, 138, 143, 147, 52, 1156, 145};
  bool loaded = true;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    loaded = !capability_.empty();
  }
  if (!loaded) {
    std::vector<uint8_t> record(kCapabilitySize, 0);
    const bool read = BuildFetching(6, record.data(), -1, 0, 0, nullptr) != 0;
    // Locked again only after the device has answered. Another thread may have filled the record
    // in between, and then its copy stays.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Kept after a failed fill: later calls answer from the zeroed record.
    if (capability_.empty()) capability_ = read ? record : std::vector<uint8_t>(kCapabilitySize, 0);
    if (!read) return -1;
  }
  if (index < 1 || index > static_cast<int>(std::size(kBytes))) return -1;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Tested for empty again, because the record can be dropped between the two locks;
  // kCapabilitySize has to exceed the largest offset in the table.
  return capability_.empty() ? -1 : capability_[static_cast<size_t>(kBytes[index - 1])];
}

// Works like GetCapability on a list of 32-bit words counted from 0: entry 3 is the word at byte
// 12. Here a failed fetch and an entry out of range both give 0, so HasFunction reports them as
// not present.
int32_t CCfgManager::FunctionEntry(int entry) {
  bool loaded = true;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    loaded = !functionList_.empty();
  }
  if (!loaded) {
    std::vector<uint8_t> list(kFunctionListSize, 0);
    const bool read = BuildFetching(4, list.data(), -1, 0, 0, nullptr) != 0;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (functionList_.empty()) functionList_ = read ? list : std::vector<uint8_t>(kFunctionListSize, 0);
    if (!read) return 0;
  }
  if (entry < 0 || entry >= kFunctionListSize / 4) return 0;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return functionList_.empty() ? 0 : ReadWord(functionList_.data(), static_cast<size_t>(entry) * 4);
}

int CCfgManager::HasFunction(int entry) { return FunctionEntry(entry) != 0 ? 1 : 0; }

int CCfgManager::GetChannelCount() {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A negative count is not taken as known, so a call made before the device summary is there is
    // simply tried again later.
    if (channelCount_ >= 0) return channelCount_;
  }
  const int raw = GetRawChannelCount();
  int count = raw;
  // The device type comes with the identity record: read first, not left to a page that
  // happened to ask for a capability before.
  const int type = GetCapability(7);
  if (raw >= 0 && (type == 28 || type == 31)) {
    std::vector<uint8_t> remote(kRemoteChannelsSize, 0);
    // The answer is not checked: if the device leaves the zeroed buffer alone, the remote count is
    // 0 and the raw count is only cut to 16.
    GetParamDirect(kRemoteChannelsCommand, -1, remote.data(), kRemoteChannelsSize, 0, 0);
    const int32_t remoteCount = std::max<int32_t>(0, ReadWord(remote.data(), 0));
    // For these two types the remote channels are taken off and the rest held within 0 to 16: 32
    // less 8 is 24 and gives 16, while 8 less 10 gives 0. The subtraction is done in 64 bits, so
    // it cannot overflow.
    count = static_cast<int>(std::clamp<int64_t>(int64_t{raw} - remoteCount, 0, kMaxRemoteChannelsShown));
  }
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  channelCount_ = count;
  return channelCount_;
}

int CCfgManager::GetRawChannelCount() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Read from the cache alone; -1 means that there is no summary yet.
  const uint8_t* summary = cache_.GetDeviceSummary();
  return summary ? summary[3] : -1;
}

int CCfgManager::GetProtocolLevel() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const uint8_t* summary = cache_.GetDeviceSummary();
  return summary ? ReadWord(summary, 8) : -1;
}

int CCfgManager::HasSnapCapability() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const uint8_t* summary = cache_.GetDeviceSummary();
  return summary && (ReadWord(summary, 24) & 0x10) != 0 ? 1 : 0;
}

int CCfgManager::GetDeviceType() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  int32_t size = 0;
  const uint8_t* system = cache_.GetCachedRecord(kSystemCommand, &size);
  // Does not fetch: 255 stands for a system record that is not cached or too short to hold byte
  // 148.
  return system && size > 148 ? system[148] : 255;
}

std::string CCfgManager::GetDeviceTypeText() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  int32_t size = 0;
  const uint8_t* system = cache_.GetCachedRecord(kSystemCommand, &size);
  // The text takes 32 bytes from offset 149, so the record must have at least 181.
  return system && size >= 181 ? FieldText(system + 149, 32) : std::string();
}

int CCfgManager::IsNveDevice() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (nve_ >= 0) return nve_;
  // Returns 0 without keeping it, so that a call before the system record arrives does not settle
  // the answer for good.
  if (!cache_.GetCachedRecord(kSystemCommand, nullptr)) return 0;
  // GetDeviceTypeText takes the mutex again, which works because it is recursive.
  nve_ = GetDeviceTypeText().rfind("NVE", 0) == 0 ? 1 : 0;
  return nve_;
}

std::string CCfgManager::VendorText(size_t offset) {
  bool cached = false;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    cached = cache_.GetCachedRecord(kVendorCommand, nullptr) != nullptr;
  }
  if (!cached && !Fetch(kVendorCommand, -1, 0, 384)) return {};
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  int32_t size = 0;
  // Looked up afresh even when it was found above, since a pointer into the cache holds only as
  // long as the lock does.
  const uint8_t* vendor = cache_.GetCachedRecord(kVendorCommand, &size);
  // The two names lie one after the other, 128 bytes each, so 256 bytes cover both offsets used
  // below.
  return vendor && size >= 256 ? FieldText(vendor + offset, 128) : std::string();
}

std::string CCfgManager::GetVendorName() { return VendorText(0); }
std::string CCfgManager::GetVendorName2() { return VendorText(128); }

void CCfgManager::DropDeviceFacts() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The swap empties the vector and frees its memory; an empty vector is the sign for
  // GetCapability and FunctionEntry to ask the device again.
  std::vector<uint8_t>().swap(capability_);
  std::vector<uint8_t>().swap(functionList_);
}

void CCfgManager::FirePreviewVideo(int32_t window, int channel, bool start) {
  // Fired outside the lock: the host's handler may take its time on the UI thread.
  IParamHost* control = Control();
  // The channel is narrowed to 16 bits for the host, so it has to fit that range.
  if (control) control->FirePreviewVideo(window, static_cast<int16_t>(channel), start);
}

}  // namespace tavix::paramdesk
