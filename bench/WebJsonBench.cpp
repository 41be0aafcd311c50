// The JSON helper: packing and parsing of "Encode" records (32 channels, as the
// configuration host saves them) and of the 25,752-byte "NAS" record, beside a memcpy of
// the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "sdk/webjson/WebJson.h"

namespace {

// A record with random integers and short texts in its text fields.
std::vector<uint8_t> Record(const char* name, uint32_t seed) {
  // The record buffer is sized by the library for that name, so one helper serves both record
  // kinds; equal seeds give equal bytes, which keeps runs comparable.
  std::vector<uint8_t> record(WEB_CLIENT_RecordSize(name));
  std::mt19937 random(seed);
  for (auto& byte : record) byte = static_cast<uint8_t>(random());
  uint32_t count = 0;
  const WebJsonField* fields = WEB_CLIENT_Fields(name, &count);
  for (uint32_t i = 0; i < count; ++i) {
    if (fields[i].kind != WEBJSON_TEXT) continue;
    std::memset(&record[fields[i].offset], 0, fields[i].width);
    // At most width - 1 bytes are copied over the cleared field, so a terminating zero remains: a
    // width of 3 holds "Te" and one zero, a width of 16 holds "Text" and twelve.
    std::memcpy(&record[fields[i].offset], "Text", std::min<uint32_t>(4, fields[i].width - 1));
  }
  return record;
}

// Records are built before the timed loop, seeded 0 to records - 1 so that they differ; one
// iteration packs the whole set into the same reused text buffer.
void Pack(benchmark::State& state, const char* name, int records) {
  std::vector<std::vector<uint8_t>> all;
  for (int i = 0; i < records; ++i) all.push_back(Record(name, static_cast<uint32_t>(i)));
  std::string text(WEBJSON_MAX_TEXT, '\0');
  for (auto _ : state) {
    for (const auto& record : all) {
      benchmark::DoNotOptimize(WEB_CLIENT_PacketData(name, record.data(), static_cast<uint32_t>(record.size()),
                                                     text.data(), WEBJSON_MAX_TEXT));
    }
  }
  // Throughput counts the binary record bytes, not the JSON text, in all three benchmarks, so
  // their rates compare directly.
  state.SetBytesProcessed(state.iterations() * records * static_cast<int64_t>(all[0].size()));
}

// The texts come from packing the same seeded records ahead of the timing, so only parsing is
// measured.
void Parse(benchmark::State& state, const char* name, int records) {
  std::vector<std::string> texts;
  for (int i = 0; i < records; ++i) {
    const auto record = Record(name, static_cast<uint32_t>(i));
    std::string text(WEBJSON_MAX_TEXT, '\0');
    WEB_CLIENT_PacketData(name, record.data(), static_cast<uint32_t>(record.size()), text.data(), WEBJSON_MAX_TEXT);
    // Cuts the buffer at its terminator; otherwise each stored text would keep the full
    // WEBJSON_MAX_TEXT bytes.
    text.resize(std::strlen(text.c_str()));
    texts.push_back(text);
  }
  std::vector<uint8_t> out(WEB_CLIENT_RecordSize(name));
  for (auto _ : state) {
    for (const auto& text : texts) {
      benchmark::DoNotOptimize(
          WEB_CLIENT_ParseData(name, text.c_str(), out.data(), static_cast<uint32_t>(out.size()), nullptr));
    }
  }
  state.SetBytesProcessed(state.iterations() * records * static_cast<int64_t>(out.size()));
}

void Copy(benchmark::State& state, const char* name, int records) {
  const auto record = Record(name, 1);
  std::vector<uint8_t> out(record.size());
  for (auto _ : state) {
    for (int i = 0; i < records; ++i) {
      std::memcpy(out.data(), record.data(), record.size());
      // Makes the compiler treat the copied bytes as observed, so it cannot drop the repeated
      // identical copies.
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(state.iterations() * records * static_cast<int64_t>(record.size()));
}

BENCHMARK_CAPTURE(Pack, Encode_x32, "Encode", 32);
BENCHMARK_CAPTURE(Parse, Encode_x32, "Encode", 32);
BENCHMARK_CAPTURE(Copy, Encode_x32, "Encode", 32);
BENCHMARK_CAPTURE(Pack, NAS, "NAS", 1);
BENCHMARK_CAPTURE(Parse, NAS, "NAS", 1);
BENCHMARK_CAPTURE(Copy, NAS, "NAS", 1);

}  // namespace

BENCHMARK_MAIN();
