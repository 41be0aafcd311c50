#pragma once
// Accessor of one INI file: each call is one private-profile read or write of the file at
// `path`, so every read sees the file as it is on disk and every write reaches it at once.
// No cache, no open handle; several accessors on one file are independent.
#include <string>

namespace tavix {

class CIniFile {
 public:
  // Longest text a read returns is kCapacity - 1 characters.
  static constexpr size_t kCapacity = 1024;

  explicit CIniFile(std::string filePath) : path(std::move(filePath)) {}
  ~CIniFile() = default;

  // The stored value, or the default when the file, section or key is missing.
  std::string ReadString(std::string section, std::string key, std::string defaultValue) const;
  // The integer as the private-profile integer read gives it; the default when missing.
  int ReadInt(std::string section, std::string key, int defaultValue) const;
  // 1 exactly when ReadInt (same default) gives 1, else 0.
  int ReadBool(std::string section, std::string key, int defaultValue) const;
  // The value read as text (the default standing in as "%d"), then converted like strtol:
  // blanks, an optional sign, leading digits; no digits give 0. Clamped to 32 bits.
  int ReadLong(std::string section, std::string key, int defaultValue) const;

  // Each returns the write's success flag.
  bool WriteString(std::string section, std::string key, std::string value) const;
  bool WriteInt(std::string section, std::string key, int value) const;
  bool WriteLong(std::string section, std::string key, int value) const;
  bool WriteBool(std::string section, std::string key, int value) const;

  // The file's full path; the owner may re-point the accessor by replacing it.
  std::string path;
};

}  // namespace tavix
