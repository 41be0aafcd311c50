// Feeds arbitrary bytes to the decoder-server list's reader as "VORN.xml". Whatever it
// lists must be written back in a form that reads again to the same servers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/decoders/CVornServerMgr.h"
#include "platform/AtomicFile.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_vorn_file: %s\n", what);
  std::abort();
}

// One folder for the run, with the key file the sealed passwords use.
const std::string& Folder() {
  // Made on the first call and shared by all later inputs. The path ends in a slash because
  // callers append file names directly.
  static const std::string folder = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/tavix-fuzz-vorn-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkdtemp overwrites the X characters in place, so it needs a writable, terminated buffer.
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) Fail("no temporary folder");
    return std::string(name.data()) + "/";
  }();
  return folder;
}

std::vector<tavix::VornServerInfo> Listed(tavix::CVornServerMgr& list) {
  std::vector<tavix::VornServerInfo> servers;
  list.GetServers(servers);
  return servers;
}

// Texts are compared up to their terminator, but the display names as a whole block, so there even
// bytes behind a terminator count.
bool Same(const tavix::VornServerInfo& a, const tavix::VornServerInfo& b) {
  return a.id == b.id && a.port == b.port && a.displayCount == b.displayCount &&
         std::strcmp(a.title, b.title) == 0 && std::strcmp(a.ip, b.ip) == 0 && std::strcmp(a.user, b.user) == 0 &&
         std::strcmp(a.password, b.password) == 0 && std::strcmp(a.desc, b.desc) == 0 &&
         std::strcmp(a.manufacturer, b.manufacturer) == 0 &&
         std::memcmp(a.displayNames, b.displayNames, sizeof a.displayNames) == 0;
}

}  // namespace

// Load, save, load again: input refused by the first load is a normal end, while any later failure
// aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavix::platform::SetAtomicWriteSync(false);
  const std::string input = Folder() + "VORN.xml";
  const std::string output = Folder() + "VORN-saved.xml";
  {
    // The inner block closes the stream, so the bytes are written out before Load opens the file.
    std::ofstream file(input, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  tavix::CVornServerMgr first;
  first.SetProgramFolder(Folder());
  if (first.Load(input) != 0) return 0;
  if (first.Save(output) != 0) Fail("a list that loaded is not written");
  // A fresh list, so its servers can only come from the written file; it gets the same folder
  // because the key file is there.
  tavix::CVornServerMgr second;
  second.SetProgramFolder(Folder());
  if (second.Load(output) != 0) Fail("the written list does not load");
  const std::vector<tavix::VornServerInfo> a = Listed(first);
  const std::vector<tavix::VornServerInfo> b = Listed(second);
  // Checked first, since the loop indexes both lists by the same position; the order of the
  // servers must therefore survive too.
  if (a.size() != b.size()) Fail("the written list holds other servers");
  for (size_t i = 0; i < a.size(); ++i) {
    if (!Same(a[i], b[i])) Fail("a server reads back changed");
  }
  return 0;
}
