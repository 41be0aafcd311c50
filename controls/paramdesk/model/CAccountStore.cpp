/*
 * Keeps one wiped-on-free copy of the device's account record and answers questions about its
 * rights, groups and users. The queries on the record take the mutex and call LoadLocked, which
 * gets the record through the configuration manager and rebuilds the list of empty groups; only
 * then do they read record_. A failed read frees the record, so no query answers from an old one.
 * Methods ending in Locked expect the mutex to be held already, because a std::mutex cannot be
 * taken twice by one thread.
 */
#include "controls/paramdesk/model/CAccountStore.h"

#include <algorithm>
#include <cstring>

#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/model/SharedInstance.h"
#include "ui/base/TextConvert.h"

namespace tavix::paramdesk {
namespace {

constexpr int32_t kAccountPage = 64;

// A fixed text field read to its NUL, never past its width.
std::string FieldText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// Clears bytes the compiler may not drop (the record holds passwords).
void Wipe(void* bytes, size_t size) {
  volatile uint8_t* p = static_cast<volatile uint8_t*>(bytes);
  for (size_t i = 0; i < size; ++i) p[i] = 0;
}

// The first of the count valid entries with that id.
template <typename Entry>
bool FindEntry(const Entry* entries, uint32_t count, uint32_t id, Entry& out) {
  // The caller passes a count already cut to the array's width; out stays untouched when no id
  // matches.
  for (uint32_t i = 0; i < count; ++i) {
    if (entries[i].id == id) {
      out = entries[i];
      return true;
    }
  }
  return false;
}

}  // namespace

CAccountStore* CAccountStore::Acquire() { return SharedInstance<CAccountStore>::Acquire(); }
void CAccountStore::Release() { SharedInstance<CAccountStore>::Release(); }
CAccountStore* CAccountStore::GetInstance() { return SharedInstance<CAccountStore>::Get(); }
CAccountStore::CAccountStore(CCfgManager* manager) : manager_(manager) {}

CAccountStore::~CAccountStore() {
  std::lock_guard<std::mutex> lock(mutex_);
  FreeRecordLocked();
}

// ReadLocked treats a null result as a failed read.
CCfgManager* CAccountStore::Manager() const { return manager_ ? manager_ : CCfgManager::GetInstance(); }

void CAccountStore::SetLoginName(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  login_ = Utf8TruncateChars(name, kMaxLoginChars);
}

std::string CAccountStore::LoginName() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return login_;
}

// The wipe has to come before the reset, which gives the memory back.
void CAccountStore::FreeRecordLocked() {
  if (record_) Wipe(record_.get(), sizeof(AccountRecord));
  record_.reset();
}

bool CAccountStore::ReadLocked(bool refresh) {
  CCfgManager* manager = Manager();
  // Allocated on the first read and reused by later ones. The failure path below frees it again,
  // so outside this method a non-null record_ means that the last read succeeded.
  if (!record_) record_ = std::make_unique<AccountRecord>();
  // With refresh set the manager waits and then reads the device while this store's mutex stays
  // held, so other calls on the store block until that is done.
  const int ok = manager ? (refresh ? manager->RefreshParam(kAccountPage, record_.get(), -1, true)
                                    : manager->GetParam(kAccountPage, record_.get(), -1))
                         : 0;
  if (!ok) {
    FreeRecordLocked();
    return false;
  }
  return true;
}

bool CAccountStore::LoadLocked() {
  if (!ReadLocked(false)) {
    emptyGroups_.clear();
    return false;
  }
  emptyGroups_.clear();
  const uint32_t users = UserCountLocked();
  // A group counts as empty when no valid user carries its id. With groups 1, 2 and 3 and users in
  // 1 and 3 only, the list holds just the name of group 2.
  for (uint32_t g = 0; g < GroupCountLocked(); ++g) {
    const GroupEntry& group = record_->groups[g];
    bool used = false;
    for (uint32_t u = 0; u < users && !used; ++u) used = record_->users[u].groupId == group.id;
    if (!used && emptyGroups_.size() < AccountRecord::kMaxGroups) {
      emptyGroups_.push_back(FieldText(group.name, sizeof group.name));
    }
  }
  return true;
}

bool CAccountStore::Load() {
  std::lock_guard<std::mutex> lock(mutex_);
  return LoadLocked();
}

// Does not rebuild the empty groups: GetEmptyGroupNames keeps the result of the last load until
// some query loads again.
bool CAccountStore::Refresh() {
  std::lock_guard<std::mutex> lock(mutex_);
  return ReadLocked(true);
}

// The count comes from the device, so it is cut to the array's width before any loop or index
// check relies on it. The group and user counts follow the same rule.
uint32_t CAccountStore::RightCountLocked() const {
  return record_ ? std::min(record_->rightCount, AccountRecord::kMaxRights) : 0;
}
uint32_t CAccountStore::GroupCountLocked() const {
  return record_ ? std::min(record_->groupCount, AccountRecord::kMaxGroups) : 0;
}
uint32_t CAccountStore::UserCountLocked() const {
  return record_ ? std::min(record_->userCount, AccountRecord::kMaxUsers) : 0;
}

int CAccountStore::GetRightCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return LoadLocked() ? static_cast<int>(RightCountLocked()) : 0;
}

int CAccountStore::GetGroupCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return LoadLocked() ? static_cast<int>(GroupCountLocked()) : 0;
}

int CAccountStore::GetUserCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return LoadLocked() ? static_cast<int>(UserCountLocked()) : 0;
}

bool CAccountStore::GetRight(int index, RightEntry& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The load has to stand first: the count is taken from the record it fills, and is 0 without
  // one.
  if (!LoadLocked() || index < 0 || static_cast<uint32_t>(index) >= RightCountLocked()) return false;
  out = record_->rights[index];
  return true;
}

bool CAccountStore::GetGroup(int index, GroupEntry& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!LoadLocked() || index < 0 || static_cast<uint32_t>(index) >= GroupCountLocked()) return false;
  out = record_->groups[index];
  return true;
}

bool CAccountStore::GetUser(int index, UserEntry& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Bits above the low 24, the sign included, are ignored: 0x01000002 reads entry 2.
  const uint32_t low = static_cast<uint32_t>(index) & 0xFFFFFFu;
  if (!LoadLocked() || low >= UserCountLocked()) return false;
  out = record_->users[low];
  return true;
}

bool CAccountStore::FindRightById(uint32_t id, RightEntry& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  return LoadLocked() && FindEntry(record_->rights, RightCountLocked(), id, out);
}

bool CAccountStore::FindGroupById(uint32_t id, GroupEntry& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  return LoadLocked() && FindEntry(record_->groups, GroupCountLocked(), id, out);
}

bool CAccountStore::FindUserById(uint32_t id, UserEntry& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  return LoadLocked() && FindEntry(record_->users, UserCountLocked(), id, out);
}

void CAccountStore::GetLengthLimits(int& name, int& password) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!LoadLocked()) {
    name = password = kDefaultLengthLimit;
    return;
  }
  name = record_->maxNameLength;
  password = record_->maxPasswordLength;
}

int CAccountStore::CountUsersInGroup(uint32_t groupId) {
  std::lock_guard<std::mutex> lock(mutex_);
  // 0 means a failed load as well as a group without users; a caller who must tell them apart
  // needs Load.
  if (!LoadLocked()) return 0;
  int count = 0;
  for (uint32_t i = 0; i < UserCountLocked(); ++i) count += record_->users[i].groupId == groupId ? 1 : 0;
  return count;
}

bool CAccountStore::CopyRecord(AccountRecord& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!LoadLocked()) return false;
  // The copy holds the passwords too and is the caller's to clear; the store wipes only its own
  // record.
  out = *record_;
  return true;
}

std::vector<std::string> CAccountStore::GetEmptyGroupNames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return emptyGroups_;
}

bool CAccountStore::HasRight(const std::string& rightName) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!LoadLocked()) return false;
  const RightEntry* right = nullptr;
  // The first listed right of that name counts; its id is then looked for in the user's own list.
  for (uint32_t i = 0; i < RightCountLocked() && !right; ++i) {
    if (FieldText(record_->rights[i].name, sizeof record_->rights[i].name) == rightName) right = &record_->rights[i];
  }
  if (!right) return true;        // the device does not restrict what it does not list
  if (login_.empty()) return false;  // no operator named: no listed right
  for (uint32_t u = 0; u < UserCountLocked(); ++u) {
    const UserEntry& user = record_->users[u];
    if (FieldText(user.name, sizeof user.name) != login_) continue;
    // Cut to 100, so a larger count in the record cannot carry the search beyond that many ids.
    const uint32_t count = std::min<uint32_t>(user.rightCount, 100);
    // The first user with the login name decides; a later entry of the same name is not looked at.
    return std::find(user.rightIds, user.rightIds + count, right->id) != user.rightIds + count;
  }
  return false;
}

}  // namespace tavix::paramdesk
