#pragma once
// A re-entrant lock for tables that more than one thread touches. The owning thread may
// lock it again; each Lock needs one Unlock.
#include <atomic>
#include <mutex>
#include <thread>

namespace tavix {

class CSectionLock {
 public:
  // Ready to use at once; owners still call Init from their constructors.
  CSectionLock() = default;
  ~CSectionLock() = default;
  CSectionLock(const CSectionLock&) = delete;
  CSectionLock& operator=(const CSectionLock&) = delete;

  // Clears the destroyed flag (re-arms the lock after Destroy).
  CSectionLock& Init();
  // Marks the lock destroyed; a second call does nothing. The mutex itself lives as long as
  // the object, so a late Lock or Unlock stays harmless.
  void Destroy();
  bool IsDestroyed() const { return destroyed_.load(std::memory_order_acquire); }

  // Blocks until the lock is free or already held by this thread; returns 0.
  int Lock();
  // Leaves the lock once; returns 0. An Unlock by a thread that does not hold the lock is
  // refused (logged, -1) instead of corrupting the mutex.
  int Unlock();
  // Takes the lock when that is possible without waiting.
  bool TryLock();

  // True when the calling thread holds the lock.
  bool IsHeldByCurrentThread() const;

 private:
  void Acquired();

  std::recursive_mutex mutex_;
  std::atomic<std::thread::id> owner_{};  // written only by the holder, under mutex_
  int depth_ = 0;                         // guarded by mutex_
  std::atomic<bool> destroyed_{false};
};

}  // namespace tavix
