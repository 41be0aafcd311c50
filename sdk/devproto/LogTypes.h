#pragma once
// Log type codes of the device log. On the wire the second byte of a code is its category
// (1 system .. 8 playback). The configuration pages number the same events one category
// lower (their code = wire code - 0x100), except "Time Update", whose page code 2048 would
// fall outside every category: its wire code is a system one. This is the one mapping
// between the two; the device simulator writes wire codes through it.
#include <cstdint>

namespace tavix::devproto {

inline constexpr int32_t kPageTimeUpdate = 2048;
inline constexpr uint32_t kWireTimeUpdate = 0x110;
inline constexpr uint32_t kWireCategoryStep = 0x100;

// The wire code of a page code; 0 (no event) for a code without one: negative, above
// 2048, or 16, whose wire place "Time Update" holds.
constexpr uint32_t WireLogType(int32_t pageCode) {
  if (pageCode == kPageTimeUpdate) return kWireTimeUpdate;
  if (pageCode < 0 || pageCode >= kPageTimeUpdate || pageCode + kWireCategoryStep == kWireTimeUpdate) return 0;
  return static_cast<uint32_t>(pageCode) + kWireCategoryStep;
}

// The page code of a wire code; -1 for a code below the first category or above the last.
constexpr int32_t PageLogType(uint32_t wire) {
  if (wire == kWireTimeUpdate) return kPageTimeUpdate;
  if (wire < kWireCategoryStep || wire >= kWireCategoryStep + kPageTimeUpdate) return -1;
  return static_cast<int32_t>(wire - kWireCategoryStep);
}

// The category a query selects an entry by.
constexpr uint32_t WireLogCategory(uint32_t wire) { return (wire >> 8) & 0xff; }

}  // namespace tavix::devproto
