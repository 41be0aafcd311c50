#pragma once
// Read access to one skin INI file. Every call reads the file (no cache); a missing file,
// section or key gives the default.
#include <cstddef>
#include <string>

namespace tavix {

class SkinIni {
 public:
  // Values are cut to kCapacity - 1 characters.
  static constexpr size_t kCapacity = 2048;

  SkinIni() = default;
  explicit SkinIni(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }

  // The value of the key, at most 2047 characters; an empty value stays empty.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;

  // 1 when the key reads as the integer 1, else 0. A missing key reads as the default
  // (so a default of 1 gives 1).
  int ReadBool(const std::string& section, const std::string& key, int defaultValue) const;

 private:
  std::string path_;
};

}  // namespace tavix
