#pragma once
// Live-video helpers: a stream-event recorder and a surface that counts decoded pictures.
// Waits are bounded and return as soon as what they wait for has happened.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "sdk/playsdk/VideoSurface.h"

namespace tavix::test {

inline constexpr int kLiveWaitMs = 15000;

struct StreamEvent {
  int32_t kind, handle, login;
};

class StreamEventLog {
 public:
  static void Callback(int32_t kind, int32_t, int32_t handle, int32_t login, intptr_t user) {
    auto* log = reinterpret_cast<StreamEventLog*>(user);
    std::lock_guard<std::mutex> lock(log->mutex_);
    log->events_.push_back({kind, handle, login});
    log->changed_.notify_all();
  }
  bool Wait(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(kLiveWaitMs), [&] { return events_.size() >= count; });
  }
  std::vector<StreamEvent> events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<StreamEvent> events_;
};

// Counts the pictures a port decoded; the test takes them with playsdk::TakeFrame.
class CountingSurface : public playsdk::VideoSurface {
 public:
  void FrameReady(int32_t) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++ready_;
    changed_.notify_all();
  }
  bool WaitReady(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(kLiveWaitMs), [&] { return ready_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t ready_ = 0;
};

}  // namespace tavix::test
