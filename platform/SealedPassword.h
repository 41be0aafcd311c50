#pragma once
// Passwords kept in the program's lists ("device.xml", the decoder lists): sealed under the
// program folder's key (SecretBox.h) with the record's id in decimal as associated data. A
// value without the mark is a clear password of an older file, to be sealed when the file
// is written again (docs/device-passwords.md).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Export.h"
#include "platform/SecretBox.h"

namespace tavix::platform {

// The associated data of a record's sealed password: its id in decimal.
TAVIX_PLATFORM_API std::string SealedPasswordContext(int32_t id);

enum class SealedPasswordRead {
  Empty,          // no value
  Plain,          // not in the sealed form: taken as the password, to be sealed
  Opened,         // opened with one of the keys
  Undecryptable,  // sealed, but no key at hand opens it: the password is empty
};

// The password of a stored value; keys are tried in order (null entries are skipped).
TAVIX_PLATFORM_API SealedPasswordRead OpenSealedPassword(const std::string& text, int32_t id,
                                                        const std::vector<const SecretKey*>& keys,
                                                        std::string& password);
// The stored form of a password: empty for an empty one; false when it cannot be sealed.
TAVIX_PLATFORM_API bool SealPassword(const SecretKey& key, const std::string& password, int32_t id,
                                     std::string& stored);

}  // namespace tavix::platform
