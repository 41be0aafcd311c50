#pragma once
// Slows down password guessing at a prompt: after the third failure in a row the next
// attempt is refused until 1 s has passed, and every further failure doubles the delay,
// up to 30 s. A success ends the row. Time is the platform's monotonic clock, so tests move it by hand; nothing waits:
// a refused attempt returns at once with the time left, and the prompt stays usable.
#include <cstdint>

namespace tavix {

class CLoginThrottle {
 public:
  static constexpr int kFailuresBeforeDelay = 3;
  static constexpr int64_t kFirstDelayMs = 1000;
  static constexpr int64_t kMaxDelayMs = 30000;

  // Milliseconds until the next attempt may be checked; 0 when it may be now.
  int64_t RemainingMs() const;
  // The same in whole seconds, rounded up (1 for any wait below a second).
  int RemainingSeconds() const;
  // Records a failed attempt and starts the delay it earns.
  void Failed();
  // Records a success: the row of failures ends.
  void Succeeded();

  int Failures() const { return failures_; }
  // The delay the last failure started (0 before the third failure).
  int64_t DelayMs() const { return delayMs_; }

 private:
  int failures_ = 0;
  int64_t delayMs_ = 0;
  int64_t allowedAtMs_ = 0;  // monotonic time of the next allowed attempt
};

}  // namespace tavix
