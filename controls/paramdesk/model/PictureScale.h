#pragma once
// Overlays and cover areas are stored in picture units, 0..8192 on both axes, and drawn in
// widget pixels: one conversion for both directions.
#include <cstdint>

namespace tavix::paramdesk {

inline constexpr int32_t kPictureUnits = 8192;

// value x to / from, truncated toward zero (from 0 gives 0). Pixels to units:
// ScalePicture(pixels, widgetSize, kPictureUnits); units to pixels the other way round.
constexpr int32_t ScalePicture(int64_t value, int32_t from, int32_t to) {
  if (from == 0) return 0;
  return static_cast<int32_t>(value * to / from);
}

}  // namespace tavix::paramdesk
