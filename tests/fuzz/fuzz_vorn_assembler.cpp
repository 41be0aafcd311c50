// Feeds arbitrary bytes, cut into chunks of a size the first byte picks, to a decoder-server
// session's receive-stream assembler: the text buffer stays bounded, a delivered large
// body is as long as its message says, and the listener sees only whole messages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "libs/wallclient/VornStreamAssembler.h"
#include "net/HTTPCommon.h"
#include "net/NetDiagnostics.h"

namespace {

class Checker : public tavix::wallclient::ICmdListener {
 public:
  int32_t OnMessage(int32_t, int32_t, tavix::net::CFLMessage* m) override {
    if (m->Http().contentLength >= tavix::wallclient::VornStreamAssembler::kLargeBodyThreshold) std::abort();
    return 0;
  }
  int32_t OnLargeMessage(int32_t, int32_t, tavix::net::CFLMessage* m, const char* body) override {
    const int32_t n = m->Http().contentLength;
    if (body == nullptr || n < tavix::wallclient::VornStreamAssembler::kLargeBodyThreshold) std::abort();
    volatile char last = body[n - 1];
    (void)last;
    return 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    tavix::net::SetNetDiagnosticSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  if (size < 1 || size > 256 * 1024) return 0;
  const size_t chunk = 1 + static_cast<size_t>(data[0]) * 64;
  Checker checker;
  tavix::wallclient::VornStreamAssembler assembler(&checker);
  for (size_t at = 1; at < size; at += chunk) {
    const size_t n = size - at < chunk ? size - at : chunk;
    // An exact-size copy, so a read past the chunk is seen by the sanitizer.
    std::unique_ptr<char[]> copy(new char[n]);
    for (size_t i = 0; i < n; ++i) copy[i] = static_cast<char>(data[at + i]);
    assembler.Feed(copy.get(), static_cast<int>(n));
    if (assembler.Used() >= tavix::wallclient::VornStreamAssembler::kTextBufferSize) std::abort();
  }
  return 0;
}
