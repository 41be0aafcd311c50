/*
 * Reads the monotonic and wall clocks from one installed source, or from the system clocks while
 * none is set. Each reading loads the atomic pointer once, so the null test and the call use the
 * same source.
 */
#include "platform/Clock.h"

#include <atomic>
#include <chrono>

namespace tavix::platform {
namespace {

std::atomic<IClockSource*> g_clock_source{nullptr};

}  // namespace

IClockSource::~IClockSource() = default;

int64_t MonotonicMs() {
  if (IClockSource* source = g_clock_source.load(std::memory_order_acquire)) return source->MonotonicMs();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t WallMs() {
  if (IClockSource* source = g_clock_source.load(std::memory_order_acquire)) return source->WallMs();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

time_t WallTime() {
  int64_t ms = WallMs();
  int64_t seconds = ms / 1000;
  // Division truncates towards zero: -1500 ms gives -1 with remainder -500, and the step down
  // makes it -2.
  if (ms % 1000 < 0) --seconds;  // floor for times before 1970
  return static_cast<time_t>(seconds);
}

IClockSource* SetClockSource(IClockSource* source) { return g_clock_source.exchange(source, std::memory_order_acq_rel); }

}  // namespace tavix::platform
