// Feeds arbitrary bytes as an INI file to the private-profile functions: reads with odd
// names and capacities, one write, and reads again. Must never crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/ProfileIni.h"

using namespace tavix::platform;

namespace {

const std::string& FilePath() {
  static const std::string path = "/tmp/tavix-fuzz-profile-ini-" + std::to_string(::getpid()) + ".ini";
  return path;
}

bool WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

void ReadSome(const std::string& path) {
  static const char* const kSections[] = {"a", " A ", "Section", "[x]", "", "\xC3\x84", "String", "s\xC3"};
  static const char* const kKeys[] = {"k", " K", "key", "=", ";c", "", "\xE2\x82\xAC", "\xFF\xFE"};
  static const size_t kCapacities[] = {0, 1, 2, 3, 7, 300, 2048};
  size_t n = 0;
  for (const char* section : kSections) {
    for (const char* key : kKeys) {
      GetPrivateProfileString(section, key, "d\xC3\xA9" "fault", kCapacities[n++ % 7], path);
      GetPrivateProfileInt(section, key, -1, path);
    }
    GetPrivateProfileKeys(section, path);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The scratch file needs no durability: skipping the flushes to disk multiplies the inputs
  // per second.
  static const bool kNoSync = [] {
    SetAtomicWriteSync(false);
    return true;
  }();
  (void)kNoSync;
  const std::string& path = FilePath();
  if (!WriteBytes(path, data, size)) return 0;
  ReadSome(path);
  // The first bytes pick the texts of the write, so the fuzzer steers it too.
  std::string section = size > 0 ? std::string(1, static_cast<char>('a' + data[0] % 3)) : "a";
  std::string key = size > 1 ? std::string(1, static_cast<char>('j' + data[1] % 3)) : "k";
  WritePrivateProfileString(section, key, "v\xC3\xA4lue", path);
  ReadSome(path);
  DeletePrivateProfileKey(section, "k", path);
  DeletePrivateProfileSection("b", path);
  ReadSome(path);
  ::unlink(path.c_str());
  return 0;
}
