#pragma once
// The configuration control's copy of the device's account record and the name of the
// operator logged in to the device; answers whether that operator holds a named right.
// Shared like the configuration manager (Acquire/Release) and locked, so the UI thread
// and a task worker may ask at once; its lock is taken before the manager's, so never call
// it while holding CCfgManager::Mutex(). Qt-free.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "controls/paramdesk/model/AccountRecords.h"

namespace tavix::paramdesk {

class CCfgManager;

class CAccountStore {
 public:
  static constexpr size_t kMaxLoginChars = 255;
  static constexpr int kDefaultLengthLimit = 6;

  static CAccountStore* Acquire();
  static void Release();
  static CAccountStore* GetInstance();

  // manager: where records come from; null uses the shared manager at each call.
  explicit CAccountStore(CCfgManager* manager = nullptr);
  ~CAccountStore();
  CAccountStore(const CAccountStore&) = delete;
  CAccountStore& operator=(const CAccountStore&) = delete;

  // The operator's login name, cut to 255 characters; empty: none given.
  void SetLoginName(const std::string& name);
  std::string LoginName() const;

  // Reads the record (from the cache when it holds it) and rebuilds the list of empty
  // groups; false (record freed) when it cannot be read.
  bool Load();
  // Re-reads the record from the device after the refresh wait.
  bool Refresh();

  // Counts of valid entries, bounded by the record's widths; 0 when the load fails.
  int GetRightCount();
  int GetGroupCount();
  int GetUserCount();
  // Entry copies by index (users: the low 24 bits of the index); false when out of range
  // or the load fails.
  bool GetRight(int index, RightEntry& out);
  bool GetGroup(int index, GroupEntry& out);
  bool GetUser(int index, UserEntry& out);
  // The first valid entry of an id.
  bool FindRightById(uint32_t id, RightEntry& out);
  bool FindGroupById(uint32_t id, GroupEntry& out);
  bool FindUserById(uint32_t id, UserEntry& out);
  // Longest name and password; 6 and 6 when the load fails.
  void GetLengthLimits(int& name, int& password);
  int CountUsersInGroup(uint32_t groupId);
  // A copy of the record; false when it cannot be read.
  bool CopyRecord(AccountRecord& out);
  // Names of the groups without users, in group order (from the last load).
  std::vector<std::string> GetEmptyGroupNames() const;

  // Whether the operator holds the right: a right the device does not list is not
  // restricted; a listed right needs a login name of a user who holds it (own rights
  // only, not the group's). Nothing when the record cannot be read.
  bool HasRight(const std::string& rightName);

 private:
  CCfgManager* Manager() const;
  bool LoadLocked();
  bool ReadLocked(bool refresh);
  void FreeRecordLocked();
  uint32_t RightCountLocked() const;
  uint32_t GroupCountLocked() const;
  uint32_t UserCountLocked() const;

  mutable std::mutex mutex_;
  CCfgManager* manager_;
  std::string login_;
  std::unique_ptr<AccountRecord> record_;
  std::vector<std::string> emptyGroups_;
};

}  // namespace tavix::paramdesk
