#pragma once
// When to give freed memory back after streams closed and opened (devices logging in again
// and reopening their windows, a new layout): once enough changes have been noted, when
// none has come for a quiet time, so that the release follows the burst instead of
// falling in the middle of it.
#include <cstdint>
#include <optional>

namespace tavix {

class SettledRelease {
 public:
  SettledRelease(int64_t quietMs, uint64_t minimumChanges) : quietMs_(quietMs), minimum_(minimumChanges) {}

  // `count` changes at `nowMs`: the release waits for a quiet time from here.
  void Note(int64_t nowMs, uint64_t count) {
    if (count == 0) return;
    changes_ += count;
    dueMs_ = nowMs + quietMs_;
  }
  // True once per release: on the first call at or after the quiet time that follows the
  // last change, when at least the minimum of changes has been noted since the last one.
  // Fewer wait, and count with later ones.
  bool Due(int64_t nowMs) {
    if (!dueMs_ || nowMs < *dueMs_ || changes_ < minimum_) return false;
    dueMs_.reset();
    changes_ = 0;
    return true;
  }

 private:
  int64_t quietMs_;
  uint64_t minimum_;
  uint64_t changes_ = 0;
  std::optional<int64_t> dueMs_;
};

}  // namespace tavix
