#pragma once
// When a paced picture is due: pictures of a file-mode port with a window are shown at
// their time stamps' spacing divided by the speed (speed step s: 2^s times normal, s from
// -4 to +4), measured on the monotonic clock from the picture that started the pacing.
// Pause, speed changes, flushes and jumps in the time stamps restart the pacing at the
// next picture. Not thread-safe: the session's mutex guards it.
#include <cstdint>

#include "sdk/playsdk/PlaySdkExport.h"

namespace tavix::playsdk {

class PLAYSDK_API PlayPacer {
 public:
  // Time stamps further apart than this (or going back) restart the pacing.
  static constexpr int64_t kMaxGapMs = 10000;
  static constexpr int kMinStep = -4;
  static constexpr int kMaxStep = 4;

  // The next picture starts the pacing again.
  void Rebase() { rebase_ = true; }
  // Moves the speed by `delta` steps (clamped) and restarts the pacing.
  void ChangeSpeed(int delta);
  int speedStep() const { return step_; }

  // The monotonic time (ms) at which the picture with `timestampMs` is due, given the
  // current time `nowMs`; a picture that starts the pacing is due at once.
  int64_t DueMs(int64_t timestampMs, int64_t nowMs);

 private:
  bool rebase_ = true;
  int step_ = 0;
  int64_t baseTimestampMs_ = 0;
  int64_t baseClockMs_ = 0;
};

}  // namespace tavix::playsdk
