/*
 * Keeps the accounts of a simulated device in two places: rights, groups and users sit in one
 * binary record in the config store, while the working passwords sit in a map inside the
 * AccountBook. An edit goes through Apply, which takes the lock, reads the record, lets
 * ApplyToRecord check and change it, and puts it back only on success. Login checks look at the
 * map alone, so an edit that adds, renames or deletes a user has to change both. The constructor
 * and DefaultRecord should be given the same profile, or record and map start out with different
 * users.
 */
#include "sim/devsim/AccountBook.h"

#include <algorithm>
#include <cstring>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/HostRecords.h"
#include "sdk/devproto/SessionPackets.h"
#include "sdk/devproto/WireText.h"
#include "sim/devsim/ConfigStore.h"

namespace tavix::devsim {

namespace {

namespace host = devproto::host;
using devproto::ReadU32;
using devproto::WriteU32;
using devproto::AccountRefusal;
using devproto::ResultCode;
using Outcome = AccountBook::Outcome;

// The first eight keep their ids (1..8); the configuration pages' rights follow.
const char* const kRights[] = {"Account",     "Monitor",      "Replay",       "Config",        "Log",
                               "Reboot",      "Ptz",          "Talk",         "Sysinfo",       "MHardisk",
                               "QueryLog",    "GeneralConfig", "EncodeConfig", "RecordConfig", "ComConfig",
                               "NetConfig",   "AlarmConfig",  "VideoConfig",  "PtzConfig",     "DefaultConfig",
                               "Alarm",       "Record",       "AutoMaintain", "RemoteDevConfig"};
// 24 rights. A right's id is its position plus 1 ("Account" is 1, "GeneralConfig" 12), so a new
// name belongs at the end; inserting one earlier would shift the ids after it.
constexpr uint32_t kRightCount = sizeof kRights / sizeof kRights[0];

// The length is bounded because a name that fills the whole field has no terminating NUL. Password
// fields are read through this as well.
std::string EntryName(const uint8_t* p) {
  return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), host::kEntryNameBytes));
}

// Describes one counted table inside the record, so that the same helpers serve groups and users.
// countAt and entriesAt are offsets from the start of the record, nameAt from the start of an
// entry.
struct List {
  size_t countAt;
  size_t entriesAt;
  size_t entrySize;
  size_t max;
  size_t nameAt;
};
// In both tables an entry begins with its id word; FindGroupById and NextId rely on that.
constexpr List kGroups{host::kGroupCountAt, host::kGroupsAt, host::kGroupEntrySize, host::kMaxGroups, host::kGroupNameAt};
constexpr List kUsers{host::kUserCountAt, host::kUsersAt, host::kUserEntrySize, host::kMaxUsers, host::kUserNameAt};

// The stored count is capped at the table's capacity, so a too large count word cannot lead the
// loops past the last entry.
size_t Count(const std::vector<uint8_t>& record, const List& list) {
  return std::min<size_t>(ReadU32(&record[list.countAt]), list.max);
}

// Does no range check: i has to be below list.max. The pointer goes stale when the vector is
// resized.
uint8_t* Entry(std::vector<uint8_t>& record, const List& list, size_t i) {
  return &record[list.entriesAt + i * list.entrySize];
}

// Index of the entry with this name, or -1.
int FindByName(std::vector<uint8_t>& record, const List& list, const std::string& name) {
  const size_t count = Count(record, list);
  for (size_t i = 0; i < count; ++i) {
    // The comparison is exact, including case, and the first match wins.
    if (EntryName(Entry(record, list, i) + list.nameAt) == name) return static_cast<int>(i);
  }
  return -1;
}

int FindGroupById(std::vector<uint8_t>& record, uint32_t id) {
  const size_t count = Count(record, kGroups);
  for (size_t i = 0; i < count; ++i) {
    if (ReadU32(Entry(record, kGroups, i)) == id) return static_cast<int>(i);
  }
  return -1;
}

// One above the highest id in use: ids 1, 2 and 4 give 5, an empty list gives 1. The gap at 3 is
// not filled.
uint32_t NextId(std::vector<uint8_t>& record, const List& list) {
  uint32_t id = 0;
  for (size_t i = 0; i < Count(record, list); ++i) id = std::max(id, ReadU32(Entry(record, list, i)));
  return id + 1;
}

// The caller must make sure that the list is not full, since the entry goes into the slot right
// after the last one. The count is raised only after the entry is in place.
void Append(std::vector<uint8_t>& record, const List& list, const uint8_t* entry) {
  const size_t count = Count(record, list);
  std::memcpy(Entry(record, list, count), entry, list.entrySize);
  WriteU32(&record[list.countAt], static_cast<uint32_t>(count + 1));
}

// index must be below the count, so the list cannot be empty. Later entries move down one slot and
// keep their order: removing 1 of 4 moves 2 to 1 and 3 to 2, clears slot 3 and sets the count to
// 3. Positions change, ids do not.
void Remove(std::vector<uint8_t>& record, const List& list, size_t index) {
  const size_t count = Count(record, list);
  for (size_t i = index; i + 1 < count; ++i) std::memcpy(Entry(record, list, i), Entry(record, list, i + 1), list.entrySize);
  std::memset(Entry(record, list, count - 1), 0, list.entrySize);
  WriteU32(&record[list.countAt], static_cast<uint32_t>(count - 1));
}

// Whether the operator holds the "Account" right (a device without that right lets
// everybody manage accounts).
bool MayManage(std::vector<uint8_t>& record, const std::string& operatorName) {
  const size_t rights = std::min<size_t>(ReadU32(&record[host::kRightCountAt]), host::kMaxRights);
  uint32_t rightId = 0;
  bool listed = false;
  // The id of "Account" is looked up by name in the record's own rights table, not assumed to be
  // 1.
  for (size_t i = 0; i < rights && !listed; ++i) {
    const uint8_t* right = &record[host::kRightsAt + i * host::kRightEntrySize];
    if (devproto::ReadFixedText(right + 4, 32) == "Account") {
      listed = true;
      rightId = ReadU32(right);
    }
  }
  if (!listed) return true;
  const int user = FindByName(record, kUsers, operatorName);
  if (user < 0) return false;
  const uint8_t* entry = Entry(record, kUsers, static_cast<size_t>(user));
  // Only the user's own list of right ids decides; the rights of his group are not consulted. An
  // operator unknown to the record was already turned down above.
  const size_t held = std::min<size_t>(ReadU32(entry + host::kUserRightCountAt), host::kEntryRightIds);
  for (size_t i = 0; i < held; ++i) {
    if (ReadU32(entry + host::kUserRightIdsAt + 4 * i) == rightId) return true;
  }
  return false;
}

Outcome Refuse(AccountRefusal reason) { return {ResultCode::Failed, reason}; }
Outcome Invalid() { return {ResultCode::InvalidParameter, AccountRefusal::None}; }

std::string Password(const uint8_t* user) { return EntryName(user + host::kUserPasswordAt); }

}  // namespace

// The guest gets a login only if the profile has a guest password, the same condition under which
// DefaultRecord adds the guest's entry.
AccountBook::AccountBook(const DeviceProfile& profile) {
  passwords_[profile.user] = profile.password;
  if (!profile.guestPassword.empty()) passwords_[kGuestUser] = profile.guestPassword;
}

std::vector<uint8_t> AccountBook::DefaultRecord(size_t size, const DeviceProfile& profile) {
  // The zeros matter: both counts start at 0, so the first Append of each table lands in slot 0.
  std::vector<uint8_t> full(host::kAccountsSize, 0);
  WriteU32(&full[host::kRightCountAt], kRightCount);
  for (uint32_t i = 0; i < kRightCount; ++i) {
    uint8_t* right = &full[host::kRightsAt + i * host::kRightEntrySize];
    WriteU32(right, i + 1);
    devproto::WriteFixedText(right + 4, 32, kRights[i]);
  }
  // Group 1 "admin" with every right, group 2 "user" with Monitor and Replay.
  uint8_t group[host::kGroupEntrySize] = {};
  WriteU32(group, 1);
  devproto::WriteFixedText(group + host::kGroupNameAt, host::kEntryNameBytes, "admin");
  WriteU32(group + host::kGroupRightCountAt, kRightCount);
  for (uint32_t i = 0; i < kRightCount; ++i) WriteU32(group + host::kGroupRightIdsAt + 4 * i, i + 1);
  Append(full, kGroups, group);
  // Without this the admin group's right ids would remain behind the two of the "user" group. Ids
  // 2 and 3 below are Monitor and Replay by their position in kRights.
  std::memset(group, 0, sizeof group);
  WriteU32(group, 2);
  devproto::WriteFixedText(group + host::kGroupNameAt, host::kEntryNameBytes, "user");
  WriteU32(group + host::kGroupRightCountAt, 2);
  WriteU32(group + host::kGroupRightIdsAt, 2);
  WriteU32(group + host::kGroupRightIdsAt + 4, 3);
  Append(full, kGroups, group);
  uint8_t user[host::kUserEntrySize] = {};
  WriteU32(user, 1);
  WriteU32(user + host::kUserGroupIdAt, 1);
  // The password field is left zero; passwords are kept in the map, not in the record.
  devproto::WriteFixedText(user + host::kUserNameAt, host::kEntryNameBytes, profile.user);
  WriteU32(user + host::kUserRightCountAt, kRightCount);
  for (uint32_t i = 0; i < kRightCount; ++i) WriteU32(user + host::kUserRightIdsAt + 4 * i, i + 1);
  Append(full, kUsers, user);
  if (!profile.guestPassword.empty()) {
    // The guest: group "user", every right but "Account" and "GeneralConfig".
    std::memset(user, 0, sizeof user);
    WriteU32(user, 2);
    WriteU32(user + host::kUserGroupIdAt, 2);
    devproto::WriteFixedText(user + host::kUserNameAt, host::kEntryNameBytes, kGuestUser);
    uint32_t held = 0;
    for (uint32_t i = 0; i < kRightCount; ++i) {
      const std::string name = kRights[i];
      // held counts the slots filled, so the ids are packed without gaps: 2 to 11 go to slots 0 to
      // 9, 13 to 24 to slots 10 to 21, and the count becomes 22.
      if (name != "Account" && name != "GeneralConfig") WriteU32(user + host::kUserRightIdsAt + 4 * held++, i + 1);
    }
    WriteU32(user + host::kUserRightCountAt, held);
    Append(full, kUsers, user);
  }
  full[host::kMaxNameLengthAt] = 15;
  full[host::kMaxPasswordLengthAt] = 15;
  // The record is built at full size and cut afterwards, so the offsets above hold for every
  // requested size.
  full.resize(size);
  if (size < host::kAccountsSize) {
    // The shorter form: the user count names only the entries that fit.
    const size_t fit = size > host::kUsersAt ? (size - host::kUsersAt) / host::kUserEntrySize : 0;
    // Gives 0 or 1: the first user counts once a whole entry fits behind kUsersAt. The size must
    // at least reach past the count word itself.
    WriteU32(&full[host::kUserCountAt], static_cast<uint32_t>(std::min<size_t>(fit, 1)));
  }
  return full;
}

// Checks come before changes in each case, so a refused request leaves the record as it was.
// Passwords are changed in the map that the caller passes in.
Outcome AccountBook::ApplyToRecord(std::vector<uint8_t>& record, uint32_t type, const std::vector<uint8_t>& body,
                                   const std::string& operatorName, std::map<std::string, std::string>& passwords) {
  // Only the full-size form can be edited. Turning away types above 6 here is what lets the
  // default case below stand for 6.
  if (record.size() != host::kAccountsSize || type > 6) return Invalid();
  const bool groupOp = type <= 2;
  const List& list = groupOp ? kGroups : kUsers;
  // Types 2, 5 and 6 carry two entries, the new one first and the old one second; the body must
  // have exactly that size. For the other types second is null and must not be read.
  const size_t entries = (type == 2 || type == 5 || type == 6) ? 2 : 1;
  if (body.size() != entries * list.entrySize) return Invalid();
  const uint8_t* first = body.data();
  const uint8_t* second = entries == 2 ? body.data() + list.entrySize : nullptr;
  const std::string name = EntryName(first + list.nameAt);
  // A user may change his own password; everything else needs the "Account" right.
  const bool ownPassword = type == 6 && name == operatorName;
  if (!ownPassword && !MayManage(record, operatorName)) return Refuse(AccountRefusal::NoRight);
  // A working copy, because the id and the password field are overwritten before the entry is
  // stored.
  std::vector<uint8_t> entry(first, first + list.entrySize);
  switch (type) {
    case 0:  // add a group
      // Append depends on this check. The id sent by the client is replaced with a fresh one
      // below.
      if (Count(record, kGroups) >= kGroups.max) return Refuse(AccountRefusal::GroupsFull);
      if (name.empty() || FindByName(record, kGroups, name) >= 0) return Invalid();
      WriteU32(entry.data(), NextId(record, kGroups));
      Append(record, kGroups, entry.data());
      return {};
    case 1: {  // delete a group without users
      const int index = FindByName(record, kGroups, name);
      if (index < 0) return {ResultCode::NoData, AccountRefusal::None};
      const uint32_t id = ReadU32(Entry(record, kGroups, static_cast<size_t>(index)));
      // Users refer to their group by id, so deleting a group still in use would leave them
      // pointing at nothing.
      for (size_t i = 0; i < Count(record, kUsers); ++i) {
        if (ReadU32(Entry(record, kUsers, i) + host::kUserGroupIdAt) == id) return Refuse(AccountRefusal::None);
      }
      Remove(record, kGroups, static_cast<size_t>(index));
      return {};
    }
    case 2: {  // modify a group: new entry, old entry
      const int index = FindByName(record, kGroups, EntryName(second + kGroups.nameAt));
      if (index < 0) return {ResultCode::NoData, AccountRefusal::None};
      // A clash with the entry's own position is fine: that is a change of rights under an
      // unchanged name. Only another group with the new name is refused.
      const int clash = FindByName(record, kGroups, name);
      if (name.empty() || (clash >= 0 && clash != index)) return Invalid();
      uint8_t* target = Entry(record, kGroups, static_cast<size_t>(index));
      WriteU32(entry.data(), ReadU32(target));  // the group keeps its id
      std::memcpy(target, entry.data(), entry.size());
      return {};
    }
    case 3: {  // add a user
      if (Count(record, kUsers) >= kUsers.max) return Refuse(AccountRefusal::GroupUsersFull);
      if (name.empty() || FindByName(record, kUsers, name) >= 0) return Invalid();
      // An unknown group id is refused, as GroupOf could not resolve such a user later.
      if (FindGroupById(record, ReadU32(first + host::kUserGroupIdAt)) < 0) return Invalid();
      WriteU32(entry.data(), NextId(record, kUsers));
      std::memset(entry.data() + host::kUserPasswordAt, 0, host::kEntryNameBytes);
      Append(record, kUsers, entry.data());
      passwords[name] = Password(first);
      return {};
    }
    case 4: {  // delete a user
      const int index = FindByName(record, kUsers, name);
      if (index < 0) return {ResultCode::NoData, AccountRefusal::None};
      Remove(record, kUsers, static_cast<size_t>(index));
      // Needed besides the removal from the record: CheckLogin reads only the map and would go on
      // accepting the deleted user.
      passwords.erase(name);
      return {};
    }
    case 5: {  // modify a user: new entry, old entry; the password stays
      const std::string old = EntryName(second + kUsers.nameAt);
      const int index = FindByName(record, kUsers, old);
      if (index < 0) return {ResultCode::NoData, AccountRefusal::None};
      const int clash = FindByName(record, kUsers, name);
      if (name.empty() || (clash >= 0 && clash != index)) return Invalid();
      if (FindGroupById(record, ReadU32(first + host::kUserGroupIdAt)) < 0) return Invalid();
      uint8_t* target = Entry(record, kUsers, static_cast<size_t>(index));
      WriteU32(entry.data(), ReadU32(target));
      std::memset(entry.data() + host::kUserPasswordAt, 0, host::kEntryNameBytes);
      std::memcpy(target, entry.data(), entry.size());
      // The password moves to the new name only on a real rename. With equal names the erase would
      // throw away the user's login.
      if (name != old) {
        passwords[name] = passwords[old];
        passwords.erase(old);
      }
      return {};
    }
    default: {  // 6: change a password: entry with the new one, the same with the old one
      if (FindByName(record, kUsers, name) < 0) return {ResultCode::NoData, AccountRefusal::None};
      const std::string& stored = passwords[name];
      // The same name is given on both sides, so the outcome hangs on the old password from the
      // second entry. The check has to precede the assignment, since stored refers to the very map
      // element that is overwritten.
      if (!devproto::CredentialsMatch(name, Password(second), name, stored)) {
        return Refuse(AccountRefusal::OldPassword);
      }
      passwords[name] = Password(first);
      return {};
    }
  }
}

AccountBook::Outcome AccountBook::Apply(ConfigStore& store, uint32_t type, const std::vector<uint8_t>& body,
                                        const std::string& operatorName) {
  // Held from reading to putting back, so that two edits through this book cannot overwrite each
  // other's result, and record and map change together as seen by CheckLogin.
  std::lock_guard<std::mutex> lock(mutex_);
  auto record = store.Get(host::kAccounts, devproto::kDeviceWide);
  if (!record) return {ResultCode::NoData, AccountRefusal::None};
  Outcome outcome = ApplyToRecord(*record, type, body, operatorName, passwords_);
  if (outcome.result == ResultCode::Ok) store.Put(host::kAccounts, devproto::kDeviceWide, std::move(*record));
  return outcome;
}

bool AccountBook::CheckLogin(const std::string& user, const std::string& password) const {
  std::lock_guard<std::mutex> lock(mutex_);
  bool match = false;
  // The call stands left of the || so that it runs for every account, even after a match; swapping
  // the operands would skip the rest.
  for (const auto& [name, stored] : passwords_) match = devproto::CredentialsMatch(user, password, name, stored) || match;
  return match;
}

// Asks the password map, not the record. count does not insert, whereas operator[] would create an
// empty entry.
bool AccountBook::HasUser(const std::string& user) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return passwords_.count(user) != 0;
}

// Goes from the user's name to his group id and from there to the group's name; the default guest
// gives id 2 and "user". Empty means a record of another size, an unknown user or an id without a
// group. The record is passed by value because the helpers take it non-const.
std::string AccountBook::GroupOf(std::vector<uint8_t> record, const std::string& user) {
  if (record.size() != host::kAccountsSize) return {};
  const int index = FindByName(record, kUsers, user);
  if (index < 0) return {};
  const int group = FindGroupById(record, ReadU32(Entry(record, kUsers, static_cast<size_t>(index)) + host::kUserGroupIdAt));
  if (group < 0) return {};
  return EntryName(Entry(record, kGroups, static_cast<size_t>(group)) + host::kGroupNameAt);
}

}  // namespace tavix::devsim
