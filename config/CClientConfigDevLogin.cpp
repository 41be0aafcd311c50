// The default device login of devices added from the LAN search.
#include <string>

#include "config/CClientConfig.h"
#include "platform/Log.h"
#include "platform/SecretBox.h"

namespace tavix {
namespace {

constexpr const char* kUserKey = "DefaultDevUser";
constexpr const char* kPasswordKey = "DefaultDevPassword";
constexpr const char* kBuiltInUser = "admin";
constexpr const char* kBuiltInPassword = "qelvo";
// Binds the sealed value to its place in the file.
constexpr const char* kSealContext = "Login_Info/DefaultDevPassword";
// A value no file holds: the key is missing.
constexpr const char* kMissing = "\x01missing";

// Counts bytes, not characters: eight ASCII letters pass, while five two-byte UTF-8 letters make
// 10 and fail. An empty text passes here, so the user name is checked for that separately.
bool Acceptable(const std::string& text) {
  return static_cast<int>(text.size()) <= CClientConfig::kDefaultDevLoginMaxBytes &&
         text.find('\0') == std::string::npos;
}

}  // namespace

std::string CClientConfig::DefaultDevUser() const {
  if (!iniGeneral) return kBuiltInUser;
  return iniGeneral->ReadString(kDefaultDevLoginSection, kUserKey, kBuiltInUser);
}

std::string CClientConfig::DefaultDevPassword() const {
  if (!iniGeneral) return kBuiltInPassword;
  // The marker as default keeps a missing key apart from one stored empty: only the missing key
  // falls back to the built-in password.
  const std::string stored = iniGeneral->ReadString(kDefaultDevLoginSection, kPasswordKey, kMissing);
  if (stored == kMissing) return kBuiltInPassword;
  if (!platform::IsSealedText(stored)) return stored;  // written by hand: taken as it is
  platform::SecretKey key;
  const std::string keyFile = platform::DeviceKeyFilePath(ProgramDir);
  std::string password;
  // Reading takes the key file as it is and creates none. kSealContext has to equal the text given
  // to SealText, or the value does not open.
  if (platform::ReadSecretKeyFile(keyFile, key) != platform::KeyFileResult::Ok ||
      platform::OpenSealedText(key, stored, kSealContext, password) != platform::OpenResult::Ok) {
    TAVIX_LOG_WARN("the default device password cannot be opened with " + keyFile + "; it is taken as empty");
    return {};
  }
  return password;
}

int CClientConfig::SaveDefaultDevLogin(const std::string& user, const std::string& password) {
  if (user.empty() || !Acceptable(user) || !Acceptable(password) || !iniGeneral) return -1;
  std::string sealed;
  // An empty password needs no key: sealed stays empty and is written so, which a later read tells
  // apart from a missing key.
  if (!password.empty()) {
    platform::SecretKey key;
    if (!platform::LoadOrCreateSecretKeyFile(platform::DeviceKeyFilePath(ProgramDir), key) ||
        !platform::SealText(key, password, kSealContext, sealed)) {
      return -2;
    }
  }
  // The password goes first, so a failure here leaves the stored user name untouched.
  if (!iniGeneral->WriteString(kDefaultDevLoginSection, kPasswordKey, sealed)) return -3;
  if (!iniGeneral->WriteString(kDefaultDevLoginSection, kUserKey, user)) return -3;
  return 0;
}

}  // namespace tavix
