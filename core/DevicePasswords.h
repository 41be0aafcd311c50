#pragma once
// Device passwords in "device.xml": sealed under the program folder's key with the device
// id as associated data (docs/device-passwords.md). Also the hooks of the file set's
// export and import: the key file travels with the set, and an imported set's passwords
// are rewritten under the local key.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/SealedPassword.h"
#include "platform/SecretBox.h"

namespace tavix {

// The associated data of a device's sealed password: the device id in decimal.
inline std::string DevicePasswordContext(int32_t id) { return platform::SealedPasswordContext(id); }

using DevicePasswordRead = platform::SealedPasswordRead;

// The password of a "password" attribute; keys are tried in order.
inline DevicePasswordRead OpenDevicePassword(const std::string& text, int32_t id,
                                             const std::vector<const platform::SecretKey*>& keys,
                                             std::string& password) {
  return platform::OpenSealedPassword(text, id, keys, password);
}

// The program folder's key file ("DeviceKey.dat" in the folder, owner-only).
std::string DeviceKeyFile(const std::string& programFolder);
// Reads a key file (the local one, or the one that came with an imported set).
platform::KeyFileResult ReadDeviceKeyFile(const std::string& keyFile, platform::SecretKey& key);

// Import hook: rewrites every password of the device file (an imported set's copy) under
// the program folder's key (made when missing). A sealed value is opened with the foreign
// key, else with the local key; a plain value is sealed; a value no key opens is left as it
// is, with a warning naming the device. The file is replaced atomically, owner-only.
// Returns the number of values rewritten, 0 when none needed it (the file is then not
// touched), or -1 when the file cannot be read or parsed, the local key cannot be had or
// the file cannot be written (it is then left as it was).
int RewriteDeviceFilePasswords(const std::string& deviceFile, const platform::SecretKey& foreignKey,
                               const std::string& programFolder);

}  // namespace tavix
