#pragma once
// Holds a CSectionLock for the extent of a block. Unlock and Lock may be paired any number
// of times inside the block; the destructor leaves the lock when the guard still holds it.
#include "ui/base/CSectionLock.h"

namespace tavix {

class CScopedLock {
 public:
  // Stores the lock (not owned; it must outlive the guard) and takes it.
  explicit CScopedLock(CSectionLock* lock);
  explicit CScopedLock(CSectionLock& lock) : CScopedLock(&lock) {}
  ~CScopedLock();
  CScopedLock(const CScopedLock&) = delete;
  CScopedLock& operator=(const CScopedLock&) = delete;

  // Takes the lock; 0. While the guard already holds it, does nothing and returns 0, so
  // the guard never enters more often than it leaves. -1 for a guard without a lock.
  int Lock();
  // Leaves the lock when held (the lock's result, 0); -1 when the guard does not hold it.
  int Unlock();
  bool IsHeld() const { return state_ != kNotHeld; }

 private:
  static constexpr int kNotHeld = -1;

  CSectionLock* lock_;
  int state_ = kNotHeld;  // kNotHeld, or the result of the last CSectionLock::Lock
};

}  // namespace tavix
