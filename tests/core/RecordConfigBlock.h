#pragma once
// Builds the record configuration (command 5, every channel): one 1184-byte entry per
// channel with 7 weekdays x 6 periods of seven words from byte 4.
#include <cstdint>
#include <cstring>
#include <vector>

namespace tavix::test {

struct RecordPeriod {
  int channel = 0;
  int weekday = 0;  // 0 = Sunday
  int slot = 0;     // 0..5
  int32_t mask = 4;
  int32_t start[3] = {0, 0, 0};  // hour, minute, second
  int32_t end[3] = {0, 0, 0};
};

inline std::vector<uint8_t> RecordConfigBlock(int channels, const std::vector<RecordPeriod>& periods) {
  std::vector<uint8_t> block(static_cast<size_t>(channels) * 1184, 0);
  for (const RecordPeriod& p : periods) {
    const int32_t words[7] = {p.mask, p.start[0], p.start[1], p.start[2], p.end[0], p.end[1], p.end[2]};
    const size_t at = static_cast<size_t>(p.channel) * 1184 + 4 + static_cast<size_t>((p.weekday * 6 + p.slot) * 7) * 4;
    std::memcpy(block.data() + at, words, sizeof words);
  }
  return block;
}

}  // namespace tavix::test
