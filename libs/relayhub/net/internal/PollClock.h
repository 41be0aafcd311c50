#pragma once
// The clock that paces poll steps: the steady clock itself, never a test clock, since it
// only spaces out work and a stopped clock would stop the polling.
#include <chrono>
#include <cstdint>

namespace tavix::relaynet {

inline int64_t PollClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace tavix::relaynet
