#include "sdk/playsdk/internal/PlayPacer.h"

#include <algorithm>

namespace tavix::playsdk {

void PlayPacer::ChangeSpeed(int delta) {
  step_ = std::clamp(step_ + delta, kMinStep, kMaxStep);
  rebase_ = true;
}

int64_t PlayPacer::DueMs(int64_t timestampMs, int64_t nowMs) {
  const int64_t delta = timestampMs - baseTimestampMs_;
  if (rebase_ || delta < 0 || delta > kMaxGapMs) {
    rebase_ = false;
    baseTimestampMs_ = timestampMs;
    baseClockMs_ = nowMs;
    return nowMs;
  }
  // delta * 2^-step, rounded down; delta <= 10 s keeps the product far from overflow.
  const int64_t scaled = step_ >= 0 ? delta >> step_ : delta << -step_;
  return baseClockMs_ + scaled;
}

}  // namespace tavix::playsdk
