/*
 * Manages user accounts, logins and rights checks. Ordinary users live in a map loaded from and
 * saved to an XML file; the super user lives in the client configuration and is recognised by id
 * before the map is looked at. In both places an empty hash means that the password is still held
 * in clear, and the next save replaces it with a hash. A login copies the account into the current
 * user, which the rights and password checks read, so changes to the map must be carried over to
 * that copy. Several methods call Save while holding the lock, so the lock has to be re-entrant.
 */
#include "config/CUserStore.h"

#include <tinyxml2.h>

#include "config/CClientConfig.h"
#include "config/PasswordHash.h"
#include "config/internal/XmlStoreIo.h"
#include "platform/Log.h"
#include "ui/base/CScopedLock.h"
#include "ui/base/PasswordScramble.h"

namespace tavix {
namespace {

// The leading decimal digits of a rights text; no digits give 0.
long RightsValue(const std::string& text) {
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // Without this stop a long run of digits would overflow the number. The digits read so far
    // still count.
    if (value > (kAllRights << 8)) break;  // far beyond any right bit; stop growing
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::string FormatLong(long number) { return std::to_string(number); }

CUserStore::CUserStore(CClientConfig& config) : config_(config) { lock_.Init(); }

bool CUserStore::IsSuperUser(const std::string& id) const { return id == config_.SUser_ID; }

// Builds the super user's record from the configuration, with every right and already marked as
// logged in, so the login methods can take it over as it is. The clear password is included only
// while there is no hash.
UserInfo CUserStore::SuperUserRecord() const {
  UserInfo record;
  record.id = config_.SUser_ID;
  record.pswHash = config_.SUser_PSWHash;
  record.psw = config_.SUser_PSWHash.empty() ? config_.SUser_PSW : std::string();
  record.rights = FormatLong(kAllRights);
  record.tokenHash = config_.SUser_TokenHash;
  record.loggedIn = 1;
  return record;
}

int CUserStore::Load(const std::string& path) {
  CScopedLock guard(lock_);
  if (!path.empty()) path_ = path;
  // Emptied before anything can fail, so after a failed load no user of an earlier file can still
  // log in.
  users_.clear();
  if (path_.empty()) return -1;

  tinyxml2::XMLDocument doc;
  const XmlFileStatus status = ReadXmlStoreFile(path_, doc);
  // Only an unreadable file blocks later saves; after a missing, empty or malformed one, Save may
  // write a new file.
  loadFailed_ = status == XmlFileStatus::Unreadable;
  switch (status) {
    case XmlFileStatus::Missing:
    case XmlFileStatus::Empty:
      return 0;
    case XmlFileStatus::Unreadable:
    case XmlFileStatus::Malformed:
      TAVIX_LOG_WARN("user store " + path_ + " cannot be read; only the super user can log in");
      return -1;
    case XmlFileStatus::Ok:
      break;
  }
  for (const tinyxml2::XMLElement* root = doc.FirstChildElement("Organization"); root;
       root = root->NextSiblingElement("Organization")) {
    for (const tinyxml2::XMLElement* el = root->FirstChildElement("user"); el; el = el->NextSiblingElement("user")) {
      UserInfo user;
      ReadTextAttribute(el, "id", user.id);
      ReadTextAttribute(el, "name", user.name);
      std::string psw;
      if (ReadTextAttribute(el, "psw", psw)) {
        if (IsPasswordHash(psw)) user.pswHash = psw;
        else user.psw = UnscramblePassword(psw, 0);  // older form: hashed by the next save
      }
      ReadTextAttribute(el, "sex", user.sex);
      ReadTextAttribute(el, "birthday", user.birthday);
      ReadTextAttribute(el, "role", user.role);
      ReadTextAttribute(el, "information", user.information);
      ReadTextAttribute(el, "systemdir", user.systemdir);
      ReadTextAttribute(el, "rights", user.rights);
      ReadTextAttribute(el, "token", user.tokenHash);
      // When an id occurs twice, the later element wins. An element without an id lands under the
      // empty key, which FindUser and the logins turn away.
      users_[user.id] = user;
    }
  }
  return 0;
}

// Turns each clear password in the map into a hash and wipes the clear text. One failure does not
// stop the others, and accounts already hashed are skipped, so a repeated call only takes up what
// is left. Save calls it with the lock held.
bool CUserStore::HashClearPasswords() {
  bool ok = true;
  for (auto& [id, user] : users_) {
    if (!user.pswHash.empty()) continue;
    std::string hash = HashPassword(user.psw, config_.Tavix_PasswordHashIterations);
    if (hash.empty()) {
      ok = false;
      continue;
    }
    user.pswHash = std::move(hash);
    user.psw.clear();
  }
  return ok;
}

int CUserStore::Save(const std::string& path) {
  CScopedLock guard(lock_);
  const std::string& target = path.empty() ? path_ : path;
  if (target.empty()) return -2;
  // Applies to any target, also to a path other than the one that failed: the map does not hold
  // that file's users, so writing it out would pass off an incomplete list as the store.
  if (loadFailed_) {
    TAVIX_LOG_ERROR("the user store " + path_ + " could not be read; it is not written over");
    return kXmlLoadFailed;
  }
  // Done before the document is built, so a clear password never reaches the file. If one hash
  // fails, the file stays as it was.
  if (!HashClearPasswords()) {
    TAVIX_LOG_ERROR("a password could not be hashed; the user store is not written");
    return -3;
  }
  tinyxml2::XMLDocument doc;
  StartXmlStoreDocument(doc, true);
  tinyxml2::XMLElement* root = doc.NewElement("Organization");
  doc.InsertEndChild(root);
  for (const auto& [id, user] : users_) {
    tinyxml2::XMLElement* el = doc.NewElement("user");
    el->SetAttribute("id", user.id.c_str());
    el->SetAttribute("psw", user.pswHash.c_str());
    el->SetAttribute("name", user.name.c_str());
    el->SetAttribute("sex", user.sex.c_str());
    el->SetAttribute("birthday", user.birthday.c_str());
    el->SetAttribute("role", user.role.c_str());
    el->SetAttribute("information", user.information.c_str());
    el->SetAttribute("systemdir", user.systemdir.c_str());
    el->SetAttribute("rights", user.rights.c_str());
    // Left out when empty, which Load reads back as no remembered login.
    if (!user.tokenHash.empty()) el->SetAttribute("token", user.tokenHash.c_str());
    root->InsertEndChild(el);
  }
  return WriteXmlStoreFile(target, doc) ? 0 : -3;
}

int CUserStore::Clear() {
  CScopedLock guard(lock_);
  users_.clear();
  return 0;
}

// Adds the account in memory only; it reaches the file with the next Save, which also hashes a
// clear password given here. The id argument overrides the one in the record, and an id already
// present gives -1 and changes nothing.
int CUserStore::AddUser(const std::string& id, const UserInfo& info) {
  CScopedLock guard(lock_);
  if (users_.count(id)) return -1;
  UserInfo copy = info;
  copy.id = id;
  copy.loggedIn = 0;
  users_.emplace(id, std::move(copy));
  return 0;
}

UserInfo CUserStore::FindUser(const std::string& id) const {
  if (id.empty()) return {};
  CScopedLock guard(lock_);
  auto it = users_.find(id);
  // An unknown id gives a blank record rather than an error, so callers have to look at its id.
  return it == users_.end() ? UserInfo{} : it->second;
}

int CUserStore::GetUsers(const std::string& id, std::vector<UserInfo>& out) const {
  CScopedLock guard(lock_);
  if (id.empty()) {
    // An empty id asks for all users. Matches are appended to the list, and an unknown id adds
    // nothing yet still returns 0.
    for (const auto& [key, user] : users_) out.push_back(user);
  } else if (auto it = users_.find(id); it != users_.end()) {
    out.push_back(it->second);
  }
  return 0;
}

// Returns 0 on success, -1 for an empty id or a wrong password and -2 for an unknown user. Apart
// from the empty id, a failed attempt also logs out whoever was logged in.
int CUserStore::Login(const std::string& id, const std::string& password) {
  if (id.empty()) return -1;
  if (IsSuperUser(id)) {
    if (!VerifyPassword(config_.SUser_PSWHash, config_.SUser_PSW, password)) {
      currentUser_ = UserInfo{};
      return -1;
    }
    // A default, new or older scrambled password is rewritten as a hash now.
    if (config_.SUser_PSWHash.empty()) config_.SaveSuperUser();
    currentUser_ = SuperUserRecord();
    return 0;
  }
  CScopedLock guard(lock_);
  auto it = users_.find(id);
  if (it == users_.end()) {
    currentUser_ = UserInfo{};
    return -2;
  }
  if (!VerifyPassword(it->second.pswHash, it->second.psw, password)) {
    currentUser_ = UserInfo{};
    return -1;
  }
  if (it->second.pswHash.empty()) {
    // Save hashes the password in place, so the iterator stays valid and the copy taken below
    // carries the hash. A failed write is only logged; the login still goes through.
    if (Save("") != 0) TAVIX_LOG_WARN("the user store could not be rewritten with the password hash");
  }
  currentUser_ = it->second;
  currentUser_.loggedIn = 1;
  return 0;
}

int CUserStore::LoginWithToken(const std::string& id, const std::string& token) {
  if (id.empty()) return -1;
  if (IsSuperUser(id)) {
    if (!VerifyLoginToken(config_.SUser_TokenHash, token)) {
      currentUser_ = UserInfo{};
      return -1;
    }
    currentUser_ = SuperUserRecord();
    return 0;
  }
  CScopedLock guard(lock_);
  auto it = users_.find(id);
  if (it == users_.end()) {
    currentUser_ = UserInfo{};
    return -2;
  }
  if (!VerifyLoginToken(it->second.tokenHash, token)) {
    currentUser_ = UserInfo{};
    return -1;
  }
  currentUser_ = it->second;
  currentUser_.loggedIn = 1;
  return 0;
}

int CUserStore::ChangePassword(const std::string& id, const std::string& oldPassword,
                               const std::string& newPassword) {
  int result = 0;
  std::string newHash;
  if (IsSuperUser(id)) {
    if (!VerifyPassword(config_.SUser_PSWHash, config_.SUser_PSW, oldPassword)) return -1;
    config_.SUser_PSW = newPassword;
    config_.SUser_PSWHash.clear();
    config_.SaveSuperUser();
    newHash = config_.SUser_PSWHash;
  } else {
    CScopedLock guard(lock_);
    auto it = users_.find(id);
    if (it == users_.end()) return -2;
    if (VerifyPassword(it->second.pswHash, it->second.psw, oldPassword)) {
      // Storing the new password in clear with an empty hash is what makes the Save below hash it.
      it->second.psw = newPassword;
      it->second.pswHash.clear();
    } else {
      result = -1;
    }
    Save("");
    newHash = it->second.pswHash;
  }
  // The current user is a copy, so it needs the new password too; otherwise CheckCurrentPassword
  // would go on accepting the old one.
  if (result == 0 && id == currentUser_.id && currentUser_.loggedIn == 1) {
    currentUser_.pswHash = newHash;
    currentUser_.psw = newHash.empty() ? newPassword : std::string();
  }
  return result;
}

int CUserStore::CheckRight(long mask) const {
  if (currentUser_.id.empty() || currentUser_.loggedIn != 1) return -1;
  const long rights = RightsValue(currentUser_.rights);
  // Every bit of the mask must be present: rights "6" pass mask 2 but fail mask 3, since 6 & 3 is
  // 2. The rights are those copied at login, so a later change in the map counts from the next
  // login.
  return (rights & mask) == mask ? 0 : -1;
}

bool CUserStore::CheckCurrentPassword(const std::string& typed) const {
  if (currentUser_.id.empty() || currentUser_.loggedIn != 1) return false;
  return VerifyPassword(currentUser_.pswHash, currentUser_.psw, typed);
}

// Only the hash of the token is stored; the token itself goes to the caller, who must keep it for
// LoginWithToken. Each account has one hash, so a new token replaces the one before. An empty
// result means that no login is remembered.
std::string CUserStore::RememberLogin() {
  if (currentUser_.id.empty() || currentUser_.loggedIn != 1) return {};
  std::string token = MakeLoginToken();
  if (token.empty()) return {};
  const std::string hash = HashLoginToken(token);
  if (IsSuperUser(currentUser_.id)) {
    config_.SUser_TokenHash = hash;
    config_.SaveSuperUser();
  } else {
    CScopedLock guard(lock_);
    auto it = users_.find(currentUser_.id);
    if (it == users_.end()) return {};
    it->second.tokenHash = hash;
    // A token whose hash did not reach the file would stop working after the next load, so it is
    // not handed out.
    if (Save("") != 0) return {};
  }
  currentUser_.tokenHash = hash;
  return token;
}

void CUserStore::ForgetLogin(const std::string& id) {
  if (id.empty()) return;
  if (IsSuperUser(id)) {
    config_.SUser_TokenHash.clear();
    config_.SaveSuperUser();
  } else {
    CScopedLock guard(lock_);
    auto it = users_.find(id);
    // With no token stored there is nothing to take back, and the file is not rewritten.
    if (it == users_.end() || it->second.tokenHash.empty()) return;
    it->second.tokenHash.clear();
    Save("");
  }
  // Only the remembered token goes; the user stays logged in.
  if (id == currentUser_.id) currentUser_.tokenHash.clear();
}

}  // namespace tavix
