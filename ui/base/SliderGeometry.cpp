/*
 * Converts between a slider's value and the pixel corner of its thumb, in both directions. Both
 * work on the room left after the thumb's own size, and a vertical track runs upwards, with the
 * minimum at the bottom. Results outside 32 bits are limited, not wrapped.
 */
#include "ui/base/SliderGeometry.h"

#include <algorithm>

namespace tavix {

namespace {
int32_t Narrow(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
}  // namespace

CPoint ThumbPosition(const SliderTrack& t, int32_t value) {
  const int64_t range = static_cast<int64_t>(t.maximum) - t.minimum;
  if (range <= 0 || !t.hasThumb) return {};
  const int64_t offset = static_cast<int64_t>(value) - t.minimum;
  if (t.vertical) {
    // With range 0..100, client height 120 and thumb height 20, value 25 gives y = 120 - 25 - 20 =
    // 75, and value 100 gives 0.
    return {Narrow((static_cast<int64_t>(t.clientW) - t.thumbW) / 2),
            Narrow(t.clientH - offset * (static_cast<int64_t>(t.clientH) - t.thumbH) / range - t.thumbH)};
  }
  return {Narrow(offset * (static_cast<int64_t>(t.clientW) - t.thumbW) / range),
          Narrow((static_cast<int64_t>(t.clientH) - t.thumbH) / 2)};
}

int32_t ValueForThumb(const SliderTrack& t, CPoint p) {
  const int64_t range = static_cast<int64_t>(t.maximum) - t.minimum;
  if (range <= 0 || t.clientW == 0) return 0;
  int64_t value = 0;
  if (t.vertical) {
    const int64_t room = static_cast<int64_t>(t.clientH) - t.thumbH;
    if (room < 1) return 0;
    // Inverse of the vertical case in ThumbPosition: y = 75 gives (120 - 75 - 20) * 100 / 100 =
    // 25.
    value = (t.clientH - static_cast<int64_t>(p.y) - t.thumbH) * range / room + t.minimum;
  } else {
    const int64_t room = static_cast<int64_t>(t.clientW) - t.thumbW;
    if (room < 1) return 0;
    value = range * p.x / room + t.minimum;
  }
  return Narrow(std::clamp<int64_t>(value, t.minimum, t.maximum));
}

int32_t PercentOfWidth(int32_t x, int32_t width) {
  if (width <= 0) return 0;
  const int64_t limited = std::clamp<int64_t>(x, 0, width);
  return static_cast<int32_t>(limited * 100 / width);
}

}  // namespace tavix
