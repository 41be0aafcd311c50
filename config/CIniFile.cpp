/*
 * Reads and writes single values of the INI file at path through the platform's profile calls. The
 * switch and long forms build on the integer and string ones, so every write ends in WriteString
 * and hands back its result.
 */
#include "config/CIniFile.h"

#include <climits>
#include <cstdlib>

#include "platform/ProfileIni.h"

namespace tavix {

std::string CIniFile::ReadString(std::string section, std::string key, std::string defaultValue) const {
  return platform::GetPrivateProfileString(section, key, defaultValue, kCapacity, path);
}

int CIniFile::ReadInt(std::string section, std::string key, int defaultValue) const {
  return platform::GetPrivateProfileInt(section, key, defaultValue, path);
}

int CIniFile::ReadBool(std::string section, std::string key, int defaultValue) const {
  // Only 1 counts as on: a stored 2 gives 0, as does a missing key whose default is not 1.
  return ReadInt(std::move(section), std::move(key), defaultValue) == 1 ? 1 : 0;
}

int CIniFile::ReadLong(std::string section, std::string key, int defaultValue) const {
  std::string text = ReadString(std::move(section), std::move(key), std::to_string(defaultValue));
  // Text without a leading number gives 0, not the default. 3000000000 is parsed in full and then
  // limited to 2147483647.
  long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

bool CIniFile::WriteString(std::string section, std::string key, std::string value) const {
  return platform::WritePrivateProfileString(section, key, value, path);
}

bool CIniFile::WriteInt(std::string section, std::string key, int value) const {
  return WriteString(std::move(section), std::move(key), std::to_string(value));
}

bool CIniFile::WriteLong(std::string section, std::string key, int value) const {
  return WriteString(std::move(section), std::move(key), std::to_string(value));
}

bool CIniFile::WriteBool(std::string section, std::string key, int value) const {
  return WriteInt(std::move(section), std::move(key), value);
}

}  // namespace tavix
