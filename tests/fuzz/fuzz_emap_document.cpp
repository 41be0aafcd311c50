// Feeds arbitrary bytes to the e-map document's reader. Whatever it accepts, the printed
// document must fit its own buffer limit, read again cleanly and print the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/emap/XMLMapParser.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_emap_document: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tavix::emap::XMLMapParser document;
  if (document.LoadFromString(text.c_str()) != tavix::emap::kMapOk) return 0;
  const std::string printed = document.ToText();
  std::vector<char> buffer(printed.size() + 2);
  size_t length = 0;
  if (document.SaveToString(buffer.data(), printed.size() + 1, &length) == tavix::emap::kMapOk) Fail("no room kept");
  if (document.SaveToString(buffer.data(), buffer.size(), &length) != tavix::emap::kMapOk) Fail("save failed");
  if (std::string(buffer.data(), length) != printed) Fail("saved text differs");
  tavix::emap::XMLMapParser reread;
  if (reread.LoadFromString(printed.c_str()) != tavix::emap::kMapOk) Fail("output does not load");
  if (reread.IsPartialLoad()) Fail("output loads partly");
  if (reread.ToText() != printed) Fail("output changes when read again");
  return 0;
}
