#pragma once
// The application's own registry key: a small INI file "Registry.ini" in the program
// folder, one section per key path ("<key>\<section>").
#include <string>

#include "platform/Export.h"

namespace tavix::platform {

// Sets the key under which the profile functions store (for example the company name).
TAVIX_PLATFORM_API void SetRegistryKey(const std::string& key);
TAVIX_PLATFORM_API std::string RegistryKey();
// The file that holds the key.
TAVIX_PLATFORM_API std::string RegistryFilePath();

TAVIX_PLATFORM_API std::string GetProfileString(const std::string& section, const std::string& entry,
                                                const std::string& defaultValue);
TAVIX_PLATFORM_API bool WriteProfileString(const std::string& section, const std::string& entry,
                                           const std::string& value);
TAVIX_PLATFORM_API int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue);
TAVIX_PLATFORM_API bool WriteProfileInt(const std::string& section, const std::string& entry, int value);

}  // namespace tavix::platform
