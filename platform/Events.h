#pragma once
// Events and semaphores over std::condition_variable.
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/Export.h"

namespace tavix::platform {

constexpr int64_t kWaitForever = -1;

// An event: manual-reset stays signalled until Reset; auto-reset releases one waiter and
// clears itself.
class TAVIX_PLATFORM_API CEvent {
 public:
  explicit CEvent(bool manualReset = false, bool initiallySet = false);
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  void Set();
  void Reset();
  // True when signalled within the time (kWaitForever waits without limit).
  bool Wait(int64_t timeoutMs = kWaitForever);
  bool IsSet() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool manual_;
  bool set_;  // guarded by mutex_
};

// A counting semaphore with a maximum count. A maximum below 1 counts as 1; the initial
// count is held to 0 .. maximum.
class TAVIX_PLATFORM_API CSemaphore {
 public:
  CSemaphore(int64_t initialCount, int64_t maximumCount);
  CSemaphore(const CSemaphore&) = delete;
  CSemaphore& operator=(const CSemaphore&) = delete;

  // Adds count; false (and nothing added) when count is not positive or the sum would pass
  // the maximum.
  bool Release(int64_t count = 1);
  // Takes one; true when taken within the time.
  bool Wait(int64_t timeoutMs = kWaitForever);
  int64_t Count() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  int64_t count_;  // guarded by mutex_
  int64_t max_;
};

}  // namespace tavix::platform
