// Feeds arbitrary bytes to the HTTP stream splitter (the picture answers' parser, with
// chunked and close-delimited bodies) in pieces chosen by the input, then ends the stream:
// body bytes handed on never exceed what was fed, and what stays buffered stays in bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "net/HTTPPacketSplitter.h"
#include "net/NetDiagnostics.h"

namespace {

class Counter : public tavix::net::IHTTPStreamListener {
 public:
  int onStreamData(int32_t, int, const char* data, int length, int) override {
    if (length < 0 || (length > 0 && data == nullptr)) std::abort();
    volatile char sink = 0;
    for (int i = 0; i < length; ++i) sink = static_cast<char>(sink ^ data[i]);
    (void)sink;
    delivered += static_cast<size_t>(length);
    return 0;
  }
  int onStreamComplete(int32_t, int, int) override { return 0; }
  size_t delivered = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavix::net;
  static const bool quiet = [] {
    SetNetDiagnosticSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  if (size > 256 * 1024) return 0;
  std::unique_ptr<char[]> copy(new char[size == 0 ? 1 : size]);
  for (size_t i = 0; i < size; ++i) copy[i] = static_cast<char>(data[i]);
  // Whole, then in pieces whose lengths come from the first byte.
  for (int pass = 0; pass < 2; ++pass) {
    Counter counter;
    HTTPPacketSplitter splitter(1, &counter);
    const size_t piece = pass == 0 || size == 0 ? (size == 0 ? 1 : size) : 1 + static_cast<size_t>(data[0]) % 97;
    for (size_t at = 0; at < size; at += piece) {
      const size_t n = size - at < piece ? size - at : piece;
      splitter.Feed(copy.get() + at, static_cast<int>(n));
      if (splitter.BufferedLength() < 0 || splitter.BufferedLength() >= HTTPPacketSplitter::kBufferSize) std::abort();
    }
    splitter.Finish();
    if (splitter.HasPending() || splitter.BufferedLength() != 0) std::abort();
    if (counter.delivered > size) std::abort();
  }
  return 0;
}
