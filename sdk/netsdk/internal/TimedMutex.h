#pragma once
// A mutex with a bounded wait, built on a mutex and a condition variable. (std::timed_mutex
// waits through pthread_mutex_clocklock, which the thread sanitizer of our compiler does
// not see, so every timed lock was reported as an unlock of an unlocked mutex.)
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tavix::netsdk {

class TimedMutex {
 public:
  void lock() {
    std::unique_lock<std::mutex> guard(mutex_);
    free_.wait(guard, [this] { return !held_; });
    held_ = true;
  }
  bool try_lock() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (held_) return false;
    held_ = true;
    return true;
  }
  template <class Rep, class Period>
  bool try_lock_for(const std::chrono::duration<Rep, Period>& wait) {
    std::unique_lock<std::mutex> guard(mutex_);
    if (!free_.wait_for(guard, wait, [this] { return !held_; })) return false;
    held_ = true;
    return true;
  }
  void unlock() {
    std::lock_guard<std::mutex> guard(mutex_);
    held_ = false;
    free_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable free_;
  bool held_ = false;  // guarded by mutex_
};

}  // namespace tavix::netsdk
