#pragma once
// Recording files built from the JQAV frame header table.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "libs/cardlink/internal/PlayFile.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::cardlink::test {

struct JqavSpec {
  uint32_t firstNumber = 1000;
  int frames = 251;             // frames numbered firstNumber .. firstNumber + frames - 1
  int rate = 25;                // frames per second of the times
  int seekEvery = 25;           // every n-th frame is a seek frame (0xFD), the others 0xFC
  int payload = 100;            // payload bytes per frame
  uint32_t baseTime = 0;        // packed time of the first frame
};

inline uint32_t BaseTime() { return PackTime(2009, 6, 15, 10, 20, 30); }

// The bytes of a JQAV file, with the offset of every frame.
inline std::string JqavBytes(const JqavSpec& spec, std::vector<int64_t>* offsets = nullptr) {
  std::string out;
  int64_t base = 0;
  PackedToSeconds(spec.baseTime ? spec.baseTime : BaseTime(), &base);
  for (int i = 0; i < spec.frames; ++i) {
    uint8_t h[kJqavHeaderBytes];
    const uint8_t type = (spec.seekEvery > 0 && i % spec.seekEvery == 0) ? 0xFD : 0xFC;
    WriteJqavHeader(h, type, spec.firstNumber + static_cast<uint32_t>(i), kJqavHeaderBytes + spec.payload,
                    SecondsToPacked(base + i / spec.rate, false));
    if (offsets) offsets->push_back(static_cast<int64_t>(out.size()));
    out.append(reinterpret_cast<const char*>(h), sizeof h);
    out.append(static_cast<size_t>(spec.payload), static_cast<char>(0x5A + i % 7));
  }
  return out;
}

inline std::filesystem::path WriteJqav(const std::string& name, const std::string& bytes) {
  const auto path = tavix::test::MakeTempDir("jqav") / name;
  tavix::test::WriteFile(path, bytes);
  return path;
}

}  // namespace tavix::cardlink::test
