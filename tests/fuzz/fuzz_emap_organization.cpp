// Feeds arbitrary bytes to the organisation and region readers. Whatever either accepts,
// it must print as a document that reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "controls/emap/CFLOrganization.h"
#include "controls/emap/CFLRegion.h"

namespace {

// Aborting is what makes the fuzzer record the input as a failure; the message tells which check
// broke.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_emap_organization: %s\n", what);
  std::abort();
}

// Refused text is a valid outcome and ends the check. For accepted text the first printout, not
// the input, is the reference that the second reading and the copy must match.
void CheckOrganization(const std::string& text) {
  tavix::emap::CFLOrganization root;
  if (root.fromStream(text.c_str()) != tavix::emap::kCFLOk) return;
  const std::string printed = root.toText();
  tavix::emap::CFLOrganization reread;
  if (reread.fromStream(printed.c_str()) != tavix::emap::kCFLOk) Fail("organisation output does not load");
  if (reread.toText() != printed) Fail("organisation output changes when read again");
  tavix::emap::CFLOrganization copy;
  // Copies from the reread tree, already known to print the same text, so a difference here can
  // only come from copying.
  copy.copyFrom(&reread);
  if (copy.toText() != printed) Fail("copy differs");
}

void CheckRegion(const std::string& text) {
  tavix::emap::CFLRegion region;
  if (region.fromStream(text.c_str()) != tavix::emap::kCFLOk) return;
  const std::string printed = region.toText();
  tavix::emap::CFLRegion reread;
  if (reread.fromStream(printed.c_str()) != tavix::emap::kCFLOk) Fail("region output does not load");
  if (reread.toText() != printed) Fail("region output changes when read again");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The readers take c_str(), so they see the input only up to its first zero byte.
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckOrganization(text);
  CheckRegion(text);
  return 0;
}
