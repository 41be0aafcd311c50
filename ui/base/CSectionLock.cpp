/*
 * Puts an owner id and a depth count beside a recursive mutex: the first entry records the thread,
 * the last leave clears it, and Unlock checks the id before it touches the depth or the mutex.
 */
#include "ui/base/CSectionLock.h"

#include "platform/Log.h"

namespace tavix {

CSectionLock& CSectionLock::Init() {
  destroyed_.store(false, std::memory_order_release);
  return *this;
}

void CSectionLock::Destroy() {
  bool expected = false;
  destroyed_.compare_exchange_strong(expected, true, std::memory_order_acq_rel);
}

void CSectionLock::Acquired() {
  if (depth_++ == 0) owner_.store(std::this_thread::get_id(), std::memory_order_release);
}

int CSectionLock::Lock() {
  mutex_.lock();
  Acquired();
  return 0;
}

bool CSectionLock::TryLock() {
  if (!mutex_.try_lock()) return false;
  Acquired();
  return true;
}

int CSectionLock::Unlock() {
  if (!IsHeldByCurrentThread()) {
    TAVIX_LOG_ERROR("CSectionLock::Unlock by a thread that does not hold the lock");
    return -1;
  }
  // The owner is cleared while the mutex is still held; done afterwards, it could wipe out the id
  // of the next holder.
  if (--depth_ == 0) owner_.store(std::thread::id(), std::memory_order_release);
  mutex_.unlock();
  return 0;
}

bool CSectionLock::IsHeldByCurrentThread() const {
  return owner_.load(std::memory_order_acquire) == std::this_thread::get_id();
}

}  // namespace tavix
