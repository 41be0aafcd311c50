#pragma once
// A play port's surface that counts the pictures it decodes, so a test can wait until a
// file or stream gave its first one.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "sdk/playsdk/PlaySdk.h"

namespace tavix::test {

class FirstPicture : public playsdk::VideoSurface {
 public:
  void FrameReady(int32_t port) override {
    auto picture = playsdk::TakeFrame(port);
    std::lock_guard lock(mutex_);
    if (picture) ++frames_;
    changed_.notify_all();
  }
  // True once a picture came, false after 20 s without one.
  bool Wait() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return frames_ > 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int frames_ = 0;
};

}  // namespace tavix::test
