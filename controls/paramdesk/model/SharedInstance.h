#pragma once
// One reference-counted instance of T per process: Acquire creates it on the first call,
// Release destroys it with the last count, Get gives the current one (or null).
#include <mutex>

namespace tavix::paramdesk {

template <typename T>
class SharedInstance {
 public:
  static T* Acquire() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!instance_) instance_ = new T();
    ++refs_;
    return instance_;
  }
  static void Release() {
    T* doomed = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (refs_ == 0) return;
      if (--refs_ == 0) {
        doomed = instance_;
        instance_ = nullptr;
      }
    }
    delete doomed;
  }
  static T* Get() {
    std::lock_guard<std::mutex> lock(mutex_);
    return instance_;
  }

 private:
  static inline std::mutex mutex_;
  static inline T* instance_ = nullptr;
  static inline int refs_ = 0;
};

}  // namespace tavix::paramdesk
