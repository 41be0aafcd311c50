// Feeds arbitrary bytes as an INI file to the private-profile functions: reads with odd
// names and capacities, one write, and reads again. Must never crash, and a file read
// must give what the parsed text gives.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/ProfileIni.h"

using namespace tavix::platform;

namespace {

// A scratch file in memory when the system has /dev/shm: the parser, not the disk, sets
// the pace.
const std::string& FilePath() {
  static const std::string path = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                  "/tavix-fuzz-profile-ini-" + std::to_string(::getpid()) + ".ini";
  return path;
}

bool WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

const char* const kSections[] = {"a", " A ", "Section", "[x]", "", "\xC3\x84", "String", "s\xC3"};
const char* const kKeys[] = {"k", " K", "key", "=", ";c", "", "\xE2\x82\xAC", "\xFF\xFE"};
const size_t kCapacities[] = {0, 1, 2, 3, 7, 300, 2048};

// Every name and capacity against the parsed text (the code path of every file read).
void ReadAll(const ProfileText& text) {
  size_t n = 0;
  for (const char* section : kSections) {
    for (const char* key : kKeys) {
      text.GetString(section, key, "d\xC3\xA9" "fault", kCapacities[n++ % 7]);
      text.Find(section, key);
    }
  }
}

// The file functions, once each, must agree with the parsed text.
void ReadFile(const std::string& path, const ProfileText& text, const uint8_t* data, size_t size) {
  const char* section = kSections[size > 2 ? data[2] % 8 : 0];
  const char* key = kKeys[size > 3 ? data[3] % 8 : 0];
  const size_t capacity = kCapacities[size > 4 ? data[4] % 7 : 5];
  if (GetPrivateProfileString(section, key, "d", capacity, path) != text.GetString(section, key, "d", capacity)) {
    std::abort();
  }
  GetPrivateProfileInt(section, key, -1, path);
  GetPrivateProfileKeys(section, path);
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
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const ProfileText parsed = ProfileText::Parse(bytes);
  ReadAll(parsed);
  const std::string& path = FilePath();
  if (!WriteBytes(path, data, size)) return 0;
  ReadFile(path, parsed, data, size);
  // The first bytes pick the texts of the write, so the fuzzer steers it too.
  std::string section = size > 0 ? std::string(1, static_cast<char>('a' + data[0] % 3)) : "a";
  std::string key = size > 1 ? std::string(1, static_cast<char>('j' + data[1] % 3)) : "k";
  WritePrivateProfileString(section, key, "v\xC3\xA4lue", path);
  ProfileText written;
  if (ProfileText::Load(path, written)) {
    ReadAll(written);
    ReadFile(path, written, data, size);
  }
  DeletePrivateProfileKey(section, "k", path);
  DeletePrivateProfileSection("b", path);
  ::unlink(path.c_str());
  return 0;
}
