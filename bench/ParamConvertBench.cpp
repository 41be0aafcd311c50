// The configuration control's page-record converters: the alarm page record (812,860
// bytes) built from and merged into a legacy 16-channel alarm record, and the encode page
// record of a 32-channel per-channel device built channel by channel and merged with all
// 32 channels marked. The records live in a plain map, as the cache keeps them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "controls/paramdesk/model/AlarmRecords.h"
#include "controls/paramdesk/model/ConvertContext.h"
#include "controls/paramdesk/model/EncodeRecords.h"

namespace {

using namespace tavix::paramdesk;

// Stands in for the cache that BuildPage and MergePage read. One set of 32 channel marks serves
// every command, as the command argument is ignored.
class BenchCache final : public IConvertCache {
 public:
  std::map<int32_t, std::vector<uint8_t>> records;
  uint32_t loaded[32] = {};
  DeviceSummary summary{};
  bool perChannel = false;

  // An absent record gives null and size 0. Otherwise the pointer leads into the stored vector, so
  // writes change the record itself, and resizing or replacing that record invalidates it.
  uint8_t* Cached(int32_t command, size_t* size) override {
    auto it = records.find(command);
    *size = it == records.end() ? 0 : it->second.size();
    return it == records.end() ? nullptr : it->second.data();
  }
  bool ChannelLoaded(int32_t, int32_t channel) const override { return channel >= 0 && channel < 32 && loaded[channel]; }
  // Reads exactly 32 values, so the caller's array must hold at least that many.
  void SetChannelMarks(int32_t, const uint32_t* marks) override { std::copy(marks, marks + 32, loaded); }
  DeviceSummary& Summary() override { return summary; }
  void SetPerChannelMode(bool on) override { perChannel = on; }
  bool PerChannelMode() const override { return perChannel; }
  std::string HostValue(const std::string&, const std::string&) override { return {}; }
  bool IsNveDevice() override { return false; }
};

// A repeatable pattern that wraps at 256: with seed 3 the bytes start 3, 16, 29, and byte 20 is
// 263 - 256 = 7. Since 13 is odd, all 256 values occur before the pattern repeats.
std::vector<uint8_t> Filled(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 13);
  return bytes;
}

// Builds the records that all four benchmarks share; each adds the large record it converts. The
// perChannel argument only sets a byte in record 209, while the cache's own flag starts false and
// changes through SetPerChannelMode.
BenchCache Device(uint8_t channels, bool perChannel) {
  BenchCache cache;
  std::vector<uint8_t> system(212);
  system[148] = 5;
  system[181] = channels;
  system[182] = 4;
  system[186] = 16;
  system[187] = 4;
  system[188] = 1;
  cache.records[1] = system;
  cache.records[202] = Filled(280, 3);
  cache.records[200] = {5, 0, 0, 0};
  std::vector<uint8_t> functions(2048);
  functions[120] = perChannel ? 1 : 0;
  cache.records[209] = functions;
  cache.records[201] = std::vector<uint8_t>(1004);
  cache.records[205] = std::vector<uint8_t>(384);
  return cache;
}

void BM_AlarmPageBuild(benchmark::State& state) {
  BenchCache cache = Device(16, false);
  cache.records[7] = Filled(142956, 7);
  // Allocated once outside the loop, so allocation is not timed and later iterations write over a
  // page that is already filled.
  std::vector<uint8_t> page(sizeof(AlarmPageRecord));
  for (auto _ : state) {
    benchmark::DoNotOptimize(BuildPage(cache, 42, page.data(), 0, nullptr));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AlarmPageBuild)->Unit(benchmark::kMicrosecond);

void BM_AlarmPageMerge(benchmark::State& state) {
  BenchCache cache = Device(16, false);
  cache.records[7] = Filled(142956, 7);
  std::vector<uint8_t> page(sizeof(AlarmPageRecord));
  // The page is built from the same record before timing starts, so the merge works on converted
  // data rather than on zeros.
  BuildPage(cache, 42, page.data(), 0, nullptr);
  // As large as record 7. It starts as zeros and is not cleared between iterations, so later
  // merges write over earlier output.
  std::vector<uint8_t> save(142956);
  const int32_t part = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    MergePage(cache, 7, save.data(), save.size(), 42, page.data(), part, nullptr);
    benchmark::ClobberMemory();
  }
}
// Each argument becomes a separately reported benchmark, passed to MergePage as its part.
BENCHMARK(BM_AlarmPageMerge)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Every channel of a 32-channel device built into one encode page record.
void BM_EncodePageBuild32(benchmark::State& state) {
  BenchCache cache = Device(32, true);
  cache.records[412] = Filled(50304, 11);
  // Without these marks ChannelLoaded would answer false for all 32 channels.
  std::fill(std::begin(cache.loaded), std::end(cache.loaded), 1u);
  std::vector<uint8_t> page(sizeof(EncodePageRecord));
  for (auto _ : state) {
    // One iteration covers all 32 channels, so a reported 64 us would mean 2 us per channel.
    for (int32_t channel = 0; channel < 32; ++channel) benchmark::DoNotOptimize(BuildPage(cache, 19, page.data(), channel, nullptr));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_EncodePageBuild32)->Unit(benchmark::kMicrosecond);

void BM_EncodePageMerge32(benchmark::State& state) {
  BenchCache cache = Device(32, true);
  cache.records[412] = Filled(50304, 11);
  std::fill(std::begin(cache.loaded), std::end(cache.loaded), 1u);
  std::vector<uint8_t> page(sizeof(EncodePageRecord));
  // BuildPage takes one channel at a time, so the page needs 32 calls before the merge can use
  // every channel.
  for (int32_t channel = 0; channel < 32; ++channel) BuildPage(cache, 19, page.data(), channel, nullptr);
  uint32_t marks[32];
  std::fill(std::begin(marks), std::end(marks), 1u);
  std::vector<uint8_t> save(50304);
  for (auto _ : state) {
    // Unlike the build, a single call handles the whole device, with the marks array naming the
    // channels to merge.
    MergePage(cache, 412, save.data(), save.size(), 19, page.data(), 0, marks);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_EncodePageMerge32)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
