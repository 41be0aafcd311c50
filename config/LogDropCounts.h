#pragma once
// Log rows that never reached a log file, by cause.
#include <cstdint>

namespace tavix {

struct LogDropCounts {
  uint64_t queueFull = 0;     // oldest waiting rows dropped when the queue was full
  uint64_t atExit = 0;        // rows still queued when the alarm file's exit wait ran out
  uint64_t insertFailed = 0;  // rows SQLite refused (after one retry on their own)
  uint64_t unusable = 0;      // rows of a month file whose table could not be created
  uint64_t openFailed = 0;    // rows refused because their month file could not be opened

  uint64_t Total() const { return queueFull + atExit + insertFailed + unusable + openFailed; }
};

}  // namespace tavix
