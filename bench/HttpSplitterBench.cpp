// The HTTP stream splitter on a 4 MiB picture body, fed in 64 KiB receive-sized pieces and
// in 1460-byte segment-sized pieces, beside a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/HTTPPacketSplitter.h"

namespace {

using namespace tavix::net;

class Sink : public IHTTPStreamListener {
 public:
  int onStreamData(int32_t, int, const char* data, int length, int) override {
    if (length > 0) last = data[length - 1];
    bytes += static_cast<size_t>(length);
    return 0;
  }
  int onStreamComplete(int32_t, int, int) override {
    ++messages;
    return 0;
  }
  size_t bytes = 0;
  size_t messages = 0;
  char last = 0;
};

std::string Stream() {
  const size_t body = 4u << 20;
  std::string s = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body) + "\r\nCSeq: 1\r\n\r\n";
  s.resize(s.size() + body, 'p');
  return s;
}

void BM_SplitterFourMiB(benchmark::State& state) {
  const std::string stream = Stream();
  const size_t piece = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    Sink sink;
    HTTPPacketSplitter splitter(1, &sink);
    for (size_t at = 0; at < stream.size(); at += piece) {
      const size_t n = std::min(piece, stream.size() - at);
      splitter.Feed(stream.data() + at, static_cast<int>(n));
    }
    benchmark::DoNotOptimize(sink.last);
    if (sink.messages != 1) state.SkipWithError("message not complete");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_SplitterFourMiB)->Arg(65536)->Arg(1460);

// The baseline: copying the same pieces into a 64 KiB buffer, as a receiver at least does.
void BM_CopyFourMiB(benchmark::State& state) {
  const std::string stream = Stream();
  const size_t piece = static_cast<size_t>(state.range(0));
  std::vector<char> buffer(65536);
  for (auto _ : state) {
    for (size_t at = 0; at < stream.size(); at += piece) {
      const size_t n = std::min(piece, stream.size() - at);
      std::memcpy(buffer.data(), stream.data() + at, n);
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_CopyFourMiB)->Arg(65536)->Arg(1460);

}  // namespace

BENCHMARK_MAIN();
