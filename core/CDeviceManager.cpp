/*
 * Guards an ordered map of device records with one lock and a separate device count with another,
 * so that reading the count need not wait for a long listing. Lookups copy whole records out under
 * the table lock and SetDevice writes a whole record back, so a caller's copy is a snapshot that
 * others may have overtaken. The title-ordered lists share one template that filters, sorts
 * pointers and then builds the entries. Where both locks are held, the table lock is taken first;
 * keep that order to avoid a deadlock.
 */
#include "core/CDeviceManager.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string_view>
#include <tuple>

#include "ui/base/CInitLanguage.h"
#include "ui/base/CScopedLock.h"

namespace tavix {

CDeviceManager::CDeviceManager() {
  tableLock_.Init();
  countLock_.Init();
}

CDeviceManager::~CDeviceManager() = default;

// Lowering the limit removes no device; AddDevice just refuses while the table holds that many or
// more. ReadFile applies the same limit, so set it before the load it should govern.
int CDeviceManager::SetMaxDevices(int count) {
  CScopedLock lock(tableLock_);
  maxCount_ = count;
  return 0;
}

int CDeviceManager::SetManufactureType(int type) {
  CScopedLock lock(tableLock_);
  manufactureType_ = type;
  return 0;
}

int CDeviceManager::ManufactureType() const {
  // The lock member is not mutable, so a const reader has to cast constness away to take it.
  CScopedLock lock(const_cast<CSectionLock&>(tableLock_));
  return manufactureType_;
}

// Proposes an id without reserving it: until AddDevice stores a device, a second call can give the
// same one.
int CDeviceManager::NextDeviceId() {
  CScopedLock lock(tableLock_);
  // The next id above the highest one handed out, wrapping to 1001 after 10000, and never
  // an id that is in use or kept in the file (the table holds at most a few hundred devices).
  int candidate = maxDeviceId_;
  for (int tries = 0; tries <= kMaxDeviceId - kMinDeviceId; ++tries) {
    if (candidate > kMinDeviceId - 1 && candidate < kMaxDeviceId) {
      ++candidate;
    } else {
      // Storing the restart point lets the next call go on from there instead of wrapping again.
      // With the highest id at 10000 and 1001 and 1002 taken, this call gives 1003.
      candidate = kMinDeviceId + 1;
      maxDeviceId_ = candidate;
    }
    if (table_.count(candidate) == 0 && keptIds_.count(candidate) == 0) return candidate;
  }
  return candidate;
}

bool CDeviceManager::IsFull() {
  // The answer can be outdated once the lock is released; AddDevice checks the limit again for
  // itself.
  CScopedLock lock(tableLock_);
  return static_cast<int>(table_.size()) >= maxCount_;
}

int CDeviceManager::AddDevice(DeviceInfo& device) {
  if (device.id < kMinDeviceId) return -1;
  {
    CScopedLock lock(tableLock_);
    if (static_cast<int>(table_.size()) >= maxCount_) return -1;
    // The caller sees the changed id through the reference. With the limit at 10000, 12345 becomes
    // 345 + 10000 = 10345. This comes before the duplicate check, which must test the final id.
    if (device.id >= kMaxDeviceId) device.id = device.id % 1000 + kMaxDeviceId;
    // An id in use is refused: the stored record stays as it is.
    if (table_.count(device.id) != 0) return -1;
    maxDeviceId_ = std::max(maxDeviceId_, device.id);
    table_.emplace(device.id, device);
  }
  // The count rises after the table lock is released, so DeviceCount can briefly lag behind the
  // table.
  CScopedLock count(countLock_);
  ++count_;
  return 0;
}

int CDeviceManager::RemoveDevice(int id) {
  CScopedLock lock(tableLock_);
  auto it = table_.find(id);
  if (it == table_.end()) return -1;
  table_.erase(it);
  // A later device with the same id must not inherit this one's failed login.
  failedLogins_.erase(id);
  CScopedLock count(countLock_);
  --count_;
  return 0;
}

// maxDeviceId_ is left alone, so new ids go on from the old highest one after a clear.
int CDeviceManager::Clear() {
  {
    CScopedLock lock(tableLock_);
    table_.clear();
    failedLogins_.clear();
  }
  CScopedLock count(countLock_);
  count_ = 0;
  return 0;
}

// An unknown id gives a default record; QueryDevice is the call whose result tells a miss from a
// hit.
DeviceInfo CDeviceManager::GetDevice(int id) {
  CScopedLock lock(tableLock_);
  auto it = table_.find(id);
  return it == table_.end() ? DeviceInfo{} : it->second;
}

int CDeviceManager::QueryDevice(int id, DeviceInfo& out) {
  CScopedLock lock(tableLock_);
  auto it = table_.find(id);
  if (it == table_.end()) {
    std::memset(static_cast<void*>(&out), 0, sizeof(out));
    return -1;
  }
  out = it->second;
  return 0;
}

// Replaces the whole record, so a change stored by others since the caller took its copy is lost.
int CDeviceManager::SetDevice(int id, const DeviceInfo& device) {
  if (id < 1 || device.id < 1) return -1;
  CScopedLock lock(tableLock_);
  auto it = table_.find(id);
  if (it == table_.end()) return -1;
  it->second = device;
  // The map key wins over the id in the caller's record, so the two cannot drift apart.
  it->second.id = id;
  return 0;
}

DeviceInfo CDeviceManager::FindDevice(const std::string& address, uint16_t port) {
  CScopedLock lock(tableLock_);
  // When several records share the address and port, the lowest id wins.
  for (const auto& [id, d] : table_) {
    if (GetText(d.ip) == address && d.port == port) return d;
  }
  return DeviceInfo{};
}

DeviceInfo CDeviceManager::FindByLoginHandle(int handle) {
  CScopedLock lock(tableLock_);
  for (const auto& [id, d] : table_) {
    if (d.loginHandle == handle) return d;
  }
  return DeviceInfo{};
}

ChannelInfo CDeviceManager::GetChannelInfo(int channelKey) {
  const int index = ChannelKeyIndex(channelKey);
  if (index < 0 || index >= kMaxDeviceChannels) return ChannelInfo{};
  CScopedLock lock(tableLock_);
  auto it = table_.find(ChannelKeyDevice(channelKey));
  return it == table_.end() ? ChannelInfo{} : it->second.channels[index];
}

// The result is 0 even for an unknown device or index; the strings, cleared first, then stay
// empty.
int CDeviceManager::GetChannelName(int channelKey, std::string& deviceTitle,
                                   std::string& channelName) {
  deviceTitle.clear();
  channelName.clear();
  CScopedLock lock(tableLock_);
  auto it = table_.find(ChannelKeyDevice(channelKey));
  if (it == table_.end()) return 0;
  const DeviceInfo& d = it->second;
  deviceTitle = GetText(d.title);
  const int index = ChannelKeyIndex(channelKey);
  if (ChannelKeyKind(channelKey) == kChannelAlarmIn) {
    if (index >= 0 && index < kMaxAlarmInputs) channelName = GetText(d.alarmIns[index].name);
  } else if (index >= 0 && index < kMaxDeviceChannels) {
    channelName = GetText(d.channels[index].name);
  }
  return 0;
}

// Sorts titles, ids and pointers instead of the large records, and builds each entry once at the
// end. The views and pointers reach into table_, so the lock must be held until the last make
// call. Titles compare by byte, so "B" comes before "a", and the id settles equal titles.
template <typename Entry, typename Pred, typename Make>
int CDeviceManager::ListByTitle(std::vector<Entry>& out, Pred pred, Make make) {
  out.clear();
  CScopedLock lock(tableLock_);
  // Ordered by (title, id); empty and equal titles are all kept.
  std::vector<std::tuple<std::string_view, int, const DeviceInfo*>> order;
  order.reserve(table_.size());
  for (const auto& [id, d] : table_) {
    if (!pred(d)) continue;
    order.emplace_back(std::string_view(d.title, strnlen(d.title, sizeof d.title)), id, &d);
  }
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
  });
  out.reserve(order.size());
  for (const auto& entry : order) out.push_back(make(*std::get<2>(entry)));
  return 0;
}

namespace {

const DeviceInfo& WholeRecord(const DeviceInfo& d) { return d; }
bool Any(const DeviceInfo&) { return true; }
bool LoggedIn(const DeviceInfo& d) { return d.loggedIn == 1; }

}  // namespace

int CDeviceManager::ListDevices(std::vector<DeviceInfo>& out) { return ListByTitle(out, Any, WholeRecord); }

int CDeviceManager::ListLoggedInDevices(std::vector<DeviceInfo>& out) {
  ListByTitle(out, LoggedIn, WholeRecord);
  // An empty result is -1 here, while ListDevices gives 0 for an empty table.
  return out.empty() ? -1 : 0;
}

int CDeviceManager::ListDevicesByLoginType(int loginType, std::vector<DeviceInfo>& out) {
  ListByTitle(out, [loginType](const DeviceInfo& d) { return d.loginType == loginType; }, WholeRecord);
  return out.empty() ? -1 : 0;
}

int CDeviceManager::ListDeviceSummaries(std::vector<DeviceSummary>& out) { return ListByTitle(out, Any, SummaryOf); }

int CDeviceManager::ListLoggedInDeviceSummaries(std::vector<DeviceSummary>& out) {
  ListByTitle(out, LoggedIn, SummaryOf);
  return out.empty() ? -1 : 0;
}

void CDeviceManager::VisitDevices(const std::function<void(const DeviceInfo&)>& visit) {
  CScopedLock lock(tableLock_);
  for (const auto& [id, d] : table_) visit(d);
}

int CDeviceManager::ListAllDevices(std::vector<DeviceInfo>& out) {
  out.clear();
  CScopedLock lock(tableLock_);
  out.reserve(table_.size());
  for (const auto& [id, d] : table_) out.push_back(d);
  return 0;
}

void CDeviceManager::ListDeviceTypes(std::vector<std::string>& out) {
  out.clear();
  CScopedLock lock(tableLock_);
  // The set drops repeated types and yields them in byte order.
  std::set<std::string> types;
  for (const auto& [id, d] : table_) types.insert(GetText(d.type));
  out.assign(types.begin(), types.end());
}

std::string CDeviceManager::GetLoginFailureText(int id) {
  {
    CScopedLock lock(tableLock_);
    const auto it = table_.find(id);
    if (failedLogins_.count(id) == 0 || it == table_.end() || it->second.loggedIn == 1) return {};
  }
  // GetLoginErrorText takes the lock again and looks the id up afresh, so a device removed in
  // between gives an empty text.
  return GetLoginErrorText(id);
}

std::string CDeviceManager::GetLoginErrorText(int id) {
  if (id == -1) return {};
  int code;
  {
    CScopedLock lock(tableLock_);
    auto it = table_.find(id);
    if (it == table_.end()) return {};
    code = it->second.lastError;
  }
  switch (code) {
    case 0: return "Other network error!";
    case 1: return "Password is wrong!";
    case 2: return "UserID is wrong!";
    case 3: return "Time out!";
    case 4: return "UserID has login!";
    case 5: return "UserID has been locked!";
    case 6: return "UserID is in black list!";
    case 7: return "System busy!";
    case 9: return "Host is not find!";
    case 16: return "Query DDNS faild!";
    // A code without a text, such as 8, gives the same empty string as an unknown id.
    default: return {};
  }
}

std::string CDeviceManager::GetTalkFormatName(int encoding) {
  static const char* const kNames[] = {"NoHead PCM", "HaveHead PCM", "G711a",
                                       "AMR",        "G711u",        "G726"};
  // The bounds match the six names: 2 gives the translation of "G711a", and 6 gives an empty
  // string.
  if (encoding < 0 || encoding > 5) return {};
  return CInitLanguage::GetInstance()->GetString(kNames[encoding]);
}

int CDeviceManager::DeviceCount() {
  CScopedLock count(countLock_);
  return count_;
}

int CDeviceManager::TalkDevice() {
  CScopedLock lock(tableLock_);
  return talkDevice_;
}

void CDeviceManager::SetTalkDevice(int id) {
  CScopedLock lock(tableLock_);
  talkDevice_ = id;
}

int CDeviceManager::MaxDeviceIdForTesting() {
  CScopedLock lock(tableLock_);
  return maxDeviceId_;
}

}  // namespace tavix
