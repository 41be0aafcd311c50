#pragma once
// Dispatch ids of the day bar control's methods and events, and the class id it registers.
#include <cstdint>

namespace tavix::chronosel {

enum class ChronoselDispid : int32_t {
  PaintRange = 1,   // (start second, end second, COLORREF): paints start .. end - 1
  Clear = 2,        // ()
  SetPosition = 3,  // (second of the day): moves the mark
};

enum class ChronoselEvent : int32_t {
  TimePicked = 1,  // (hour, minute, second)
};

inline constexpr int32_t kSecondsPerDay = 86400;
inline constexpr const char* kChronoselClassId = "{990BA5F0-FA53-4925-9402-5CA695D0EDE2}";

}  // namespace tavix::chronosel
