#pragma once
// The operator accounts ("UserInfo.XML" in the program folder), the login check, the
// rights of the logged-in operator and password changes. The super user is not in the
// file: its name and password are settings of the configuration object, and it holds
// every right. The client core owns the one store.
//
// Passwords are checked only through VerifyPassword (config/PasswordHash.h); the file
// keeps salted hashes. An account still holding an older scrambled password is accepted
// once and rewritten with a hash.
#include <map>
#include <string>
#include <vector>

#include "config/UserInfo.h"
#include "ui/base/CSectionLock.h"

namespace tavix {

class CClientConfig;

// The super user's password as shipped; a login that still verifies against it must change it.
inline constexpr const char* kBuiltInSuperUserPassword = "qelvo";

// The number in decimal: the form in which rights are held.
std::string FormatLong(long number);

class CUserStore {
 public:
  // The configuration gives the super user's account and the cost of new hashes.
  explicit CUserStore(CClientConfig& config);
  CUserStore(const CUserStore&) = delete;
  CUserStore& operator=(const CUserStore&) = delete;

  // Reads the file (a non-empty path becomes the store's path). 0 (also for a missing or
  // empty file: empty table); -1 without any path, or when the file cannot be read or
  // parsed: the table is then empty and an unparsable file is set aside (renamed) so that
  // the next save does not replace it.
  int Load(const std::string& path);
  // Writes every user to the path, or to the store's path when it is empty: 0, -2 without
  // any path, -3 when the file could not be written, -103 refused while the last load found
  // a file it could not read (its accounts would be lost). New clear passwords are hashed
  // first.
  int Save(const std::string& path);
  int Clear();
  // Adds the record under the id unless that id exists; the logged-in flag is cleared.
  int AddUser(const std::string& id, const UserInfo& info);
  int AddUser(const UserInfo& info) { return AddUser(info.id, info); }
  // A copy of the user, or an empty record.
  UserInfo FindUser(const std::string& id) const;
  // Appends the user of the id, or every user in id order when the id is empty. 0.
  int GetUsers(const std::string& id, std::vector<UserInfo>& out) const;

  // 0 logged in; -1 empty id or wrong password; -2 unknown id (exact comparison). A failed
  // login leaves nobody logged in (an empty id changes nothing).
  int Login(const std::string& id, const std::string& password);
  // The remembered login: the operator and the token that RememberLogin gave. Results as
  // Login; a missing or wrong token is -1.
  int LoginWithToken(const std::string& id, const std::string& token);
  // 0 changed; -1 old password wrong; -2 unknown id.
  int ChangePassword(const std::string& id, const std::string& oldPassword, const std::string& newPassword);
  // 0 when an operator is logged in and holds every bit of the mask; else -1.
  int CheckRight(long mask) const;
  // The screen lock's and exit confirmation's check of the logged-in operator's password.
  bool CheckCurrentPassword(const std::string& typed) const;

  // Gives the logged-in operator a fresh remembered-login token (its hash is stored with
  // the account, replacing an older one) and returns it; empty when nobody is logged in or
  // it cannot be stored.
  std::string RememberLogin();
  // Drops the stored token of the operator.
  void ForgetLogin(const std::string& id);

  // The logged-in operator (an empty record, id empty, when nobody is).
  const UserInfo& CurrentUser() const { return currentUser_; }
  const std::string& Path() const { return path_; }

 private:
  bool IsSuperUser(const std::string& id) const;
  UserInfo SuperUserRecord() const;
  // Hashes every clear password of the table; false when hashing fails.
  bool HashClearPasswords();

  CClientConfig& config_;
  UserInfo currentUser_;                 // UI thread only
  mutable CSectionLock lock_;            // guards path_, users_ and every file operation
  std::string path_;
  std::map<std::string, UserInfo> users_;
  bool loadFailed_ = false;  // guarded by lock_; the last load could not read its file
};

}  // namespace tavix
