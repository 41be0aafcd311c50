#pragma once
// One operator account of the user store ("UserInfo.XML").
#include <string>

namespace tavix {

// Right bits of an account: fifteen bits, 0x0001 to 0x4000; the super user holds them all.
constexpr long kAllRights = 0x7FFF;

struct UserInfo {
  std::string id;           // login name, the key of the store; compared exactly
  std::string name;         // full name
  // The password is held in one of two forms:
  //  - pswHash: the stored salted hash, kept unchanged by a save;
  //  - psw: a new password in clear (or an old scrambled one read back), hashed by the
  //    next save. In the user management form an empty password box means "unchanged".
  std::string psw;
  std::string pswHash;
  std::string sex = "male";
  std::string birthday = "2000-01-01";
  std::string role;
  std::string information;
  std::string systemdir;    // the operator's data folder; "./" or ".\" stands for the program folder
  std::string rights;       // decimal text of the right bits
  std::string tokenHash;    // hash of the remembered-login token; empty when none
  int loggedIn = 0;         // 1 in the record of a successful login; not stored
};

}  // namespace tavix
