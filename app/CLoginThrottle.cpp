/*
 * Turns the number of failures in a row into a moment on the monotonic clock, and works out the
 * time left on each call.
 */
#include "app/CLoginThrottle.h"

#include <algorithm>

#include "platform/Clock.h"

namespace tavix {

int64_t CLoginThrottle::RemainingMs() const {
  if (delayMs_ == 0) return 0;
  return std::max<int64_t>(0, allowedAtMs_ - platform::MonotonicMs());
}

int CLoginThrottle::RemainingSeconds() const {
  const int64_t ms = RemainingMs();
  return static_cast<int>((ms + 999) / 1000);
}

void CLoginThrottle::Failed() {
  if (failures_ < 1000) ++failures_;
  if (failures_ < kFailuresBeforeDelay) return;
  int64_t delay = kFirstDelayMs;
  // Five failures double twice, giving 4000 ms; eight reach 32000, which is cut to 30000.
  for (int i = kFailuresBeforeDelay; i < failures_ && delay < kMaxDelayMs; ++i) delay *= 2;
  delayMs_ = std::min(delay, kMaxDelayMs);
  allowedAtMs_ = platform::MonotonicMs() + delayMs_;
}

void CLoginThrottle::Succeeded() {
  failures_ = 0;
  delayMs_ = 0;
  allowedAtMs_ = 0;
}

}  // namespace tavix
