/*
 * Keeps settings as sections of Registry.ini in the program folder. Reads and writes join the
 * current key to the section name, then go through the private-profile functions on that file. The
 * key is shared by all callers, so set it before the first access: a later change sends calls to
 * other sections.
 */
#include "platform/Registry.h"

#include <mutex>

#include "platform/Folders.h"
#include "platform/ProfileIni.h"

namespace tavix::platform {
namespace {

// Values of the application key are short; this leaves ample room.
constexpr size_t kValueCapacity = 64 * 1024;

std::mutex g_keyMutex;
std::string g_key;  // guarded by g_keyMutex

// With the key "K", section "Main" becomes "K\Main"; with an empty key it stays "Main".
// RegistryKey() returns a copy, so the lock is not held during file access.
std::string SectionFor(const std::string& section) {
  std::string key = RegistryKey();
  return key.empty() ? section : key + "\\" + section;
}

}  // namespace

void SetRegistryKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(g_keyMutex);
  g_key = key;
}

std::string RegistryKey() {
  std::lock_guard<std::mutex> lock(g_keyMutex);
  return g_key;
}

std::string RegistryFilePath() { return ProgramFolder() + "Registry.ini"; }

std::string GetProfileString(const std::string& section, const std::string& entry, const std::string& defaultValue) {
  return GetPrivateProfileString(SectionFor(section), entry, defaultValue, kValueCapacity, RegistryFilePath());
}

bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) {
  return WritePrivateProfileString(SectionFor(section), entry, value, RegistryFilePath());
}

int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) {
  return GetPrivateProfileInt(SectionFor(section), entry, defaultValue, RegistryFilePath());
}

bool WriteProfileInt(const std::string& section, const std::string& entry, int value) {
  return WriteProfileString(section, entry, std::to_string(value));
}

}  // namespace tavix::platform
