#pragma once
// A clock for tests: time moves only when told. Installed with platform::SetClockSource.
#include <atomic>
#include <cstdint>

#include "platform/Clock.h"

namespace tavix::platform {

class ManualClock : public IClockSource {
 public:
  explicit ManualClock(int64_t monotonicMs = 0, int64_t wallMs = 0) : monotonic_(monotonicMs), wall_(wallMs) {}
  int64_t MonotonicMs() override { return monotonic_.load(); }
  int64_t WallMs() override { return wall_.load(); }
  // Moves both clocks forward (ms <= 0 does nothing: the monotonic clock never goes back).
  void Advance(int64_t ms) {
    if (ms <= 0) return;
    monotonic_ += ms;
    wall_ += ms;
  }
  // Moves the wall clock only (it may go back).
  void SetWallMs(int64_t wallMs) { wall_.store(wallMs); }

 private:
  // Atomic: a test thread moves the clock while workers read it.
  std::atomic<int64_t> monotonic_;
  std::atomic<int64_t> wall_;
};

}  // namespace tavix::platform
