#pragma once
// A bounded first-in first-out queue of alarm actions between a device thread and the UI
// thread. When full, the oldest action is dropped; a burst of drops is logged once when it
// begins and once, with its count, when the queue next has room.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "core/VideoWndInfo.h"
#include "ui/base/CScopedLock.h"
#include "ui/base/CSectionLock.h"

namespace tavix {

class AlarmActionQueue {
 public:
  static constexpr size_t kDefaultCapacity = 1024;
  using LogLine = std::function<void(const std::string&)>;

  explicit AlarmActionQueue(std::string name, size_t capacity = kDefaultCapacity)
      : name_(std::move(name)), capacity_(capacity == 0 ? 1 : capacity) {
    lock_.Init();
  }
  AlarmActionQueue(const AlarmActionQueue&) = delete;
  AlarmActionQueue& operator=(const AlarmActionQueue&) = delete;

  void SetLog(LogLine log) {
    CScopedLock guard(lock_);
    log_ = std::move(log);
  }
  void SetCapacity(size_t capacity) {
    CScopedLock guard(lock_);
    capacity_ = capacity == 0 ? 1 : capacity;
  }

  void Push(const AlarmLinkAction& action) {
    CScopedLock guard(lock_);
    if (queue_.size() >= capacity_) {
      queue_.pop_front();
      dropped_.fetch_add(1);
      if (burst_++ == 0 && log_) log_(name_ + " queue full: dropping the oldest actions");
    }
    queue_.push_back(action);
  }

  // 0 and the oldest action; -1 when empty.
  int Take(AlarmLinkAction& out) {
    CScopedLock guard(lock_);
    if (queue_.empty()) return -1;
    out = queue_.front();
    queue_.pop_front();
    if (burst_ != 0) {
      if (log_) log_(name_ + " queue: " + std::to_string(burst_) + " actions were dropped");
      burst_ = 0;
    }
    return 0;
  }

  void Clear() {
    CScopedLock guard(lock_);
    queue_.clear();
  }
  size_t Size() {
    CScopedLock guard(lock_);
    return queue_.size();
  }
  uint64_t Dropped() const { return dropped_.load(); }

 private:
  const std::string name_;
  CSectionLock lock_;
  size_t capacity_;                    // guarded by lock_
  std::deque<AlarmLinkAction> queue_;  // guarded by lock_
  uint64_t burst_ = 0;                 // guarded by lock_
  LogLine log_;                        // guarded by lock_
  std::atomic<uint64_t> dropped_{0};
};

}  // namespace tavix
