#pragma once
// Bounded, jittered exponential backoff for things retried until they work (device
// logins, lost live streams): the wait before a retry doubles with every failure from a
// first wait up to a ceiling, and a random part of up to half of it is taken off, so that
// many devices that went away together do not come back knocking in step.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>

namespace tavix {

// The longest wait between two attempts: one re-login period.
inline constexpr int kRetryCeilingMs = 10000;

class RetryBackoff {
 public:
  RetryBackoff(int64_t firstMs, int64_t ceilingMs, uint32_t seed = std::random_device{}())
      : firstMs_(std::max<int64_t>(firstMs, 1)), ceilingMs_(std::max(ceilingMs, firstMs_)), random_(seed) {}

  // The wait after `failures` failures in a row (1 = the first): within
  // [limit / 2, limit], limit = min(first * 2^(failures-1), ceiling); 0 for no failure.
  int64_t DelayMs(int failures) {
    if (failures < 1) return 0;
    int64_t limit = firstMs_;
    for (int n = 1; n < failures && limit < ceilingMs_; ++n) limit *= 2;
    limit = std::min(limit, ceilingMs_);
    std::uniform_int_distribution<int64_t> jitter(0, limit / 2);
    return limit - jitter(random_);
  }

  int64_t CeilingMs() const { return ceilingMs_; }

  // The steady clock in ms, the time base of due times.
  static int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }

 private:
  int64_t firstMs_;
  int64_t ceilingMs_;
  std::minstd_rand random_;
};

}  // namespace tavix
