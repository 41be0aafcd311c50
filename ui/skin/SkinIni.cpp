/*
 * Forwards each read to the platform profile functions with the stored path.
 */
#include "ui/skin/SkinIni.h"

#include "platform/ProfileIni.h"

namespace tavix {

std::string SkinIni::ReadString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
  return platform::GetPrivateProfileString(section, key, defaultValue, kCapacity, path_);
}

int SkinIni::ReadBool(const std::string& section, const std::string& key, int defaultValue) const {
  // Other integers count as unset: a stored 2 gives 0, as does a default of 2.
  return platform::GetPrivateProfileInt(section, key, defaultValue, path_) == 1 ? 1 : 0;
}

}  // namespace tavix
