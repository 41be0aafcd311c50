#pragma once
// Clocks for everything driven by time: a 64-bit monotonic millisecond clock and a wall
// clock, both replaceable by tests.
#include <atomic>
#include <cstdint>
#include <ctime>

#include "platform/Export.h"

namespace tavix::platform {

class TAVIX_PLATFORM_API IClockSource {
 public:
  virtual ~IClockSource();
  virtual int64_t MonotonicMs() = 0;  // never goes back
  virtual int64_t WallMs() = 0;       // milliseconds since 1970-01-01 UTC
};

// Milliseconds of the monotonic clock (steady, not related to the date).
TAVIX_PLATFORM_API int64_t MonotonicMs();
// The wall clock, in milliseconds and in seconds since 1970-01-01 UTC.
TAVIX_PLATFORM_API int64_t WallMs();
TAVIX_PLATFORM_API time_t WallTime();

// Replaces the clock source (null restores the system clocks). Returns the previous one.
// The caller owns the source and keeps it alive while installed.
TAVIX_PLATFORM_API IClockSource* SetClockSource(IClockSource* source);

}  // namespace tavix::platform
