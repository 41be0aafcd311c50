/*
 * Turns a stored value into a password and back, tied to the record's id: a value sealed for id 7
 * does not open for id 8.
 */
#include "platform/SealedPassword.h"

namespace tavix::platform {

std::string SealedPasswordContext(int32_t id) { return std::to_string(id); }

SealedPasswordRead OpenSealedPassword(const std::string& text, int32_t id, const std::vector<const SecretKey*>& keys,
                                      std::string& password) {
  password.clear();
  if (text.empty()) return SealedPasswordRead::Empty;
  if (!IsSealedText(text)) {
    password = text;
    return SealedPasswordRead::Plain;
  }
  const std::string context = SealedPasswordContext(id);
  // Any result but Ok moves on to the next key, so a value sealed under an older key opens as long
  // as that key is listed.
  for (const SecretKey* key : keys) {
    if (key == nullptr) continue;
    if (OpenSealedText(*key, text, context, password) == OpenResult::Ok) return SealedPasswordRead::Opened;
  }
  password.clear();
  return SealedPasswordRead::Undecryptable;
}

bool SealPassword(const SecretKey& key, const std::string& password, int32_t id, std::string& stored) {
  stored.clear();
  // An empty password is stored unsealed and reads back as Empty.
  if (password.empty()) return true;
  return SealText(key, password, SealedPasswordContext(id), stored);
}

}  // namespace tavix::platform
