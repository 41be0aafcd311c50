#pragma once
// A lock as a reference-counted object, so a TCP object can run under a real lock, a lock
// shared with its owner, or none.
#include "net/AX_IAddRefAble.h"

namespace tavix::net {

class CNewMutex : public AX_IAddRefAble {
 public:
  virtual int Lock() = 0;    // 0
  virtual int Unlock() = 0;  // 0
};

// Holds a CNewMutex for the extent of a block; the lock must outlive the guard.
class CNewMutexGuard {
 public:
  explicit CNewMutexGuard(CNewMutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~CNewMutexGuard() { mutex_.Unlock(); }
  CNewMutexGuard(const CNewMutexGuard&) = delete;
  CNewMutexGuard& operator=(const CNewMutexGuard&) = delete;

 private:
  CNewMutex& mutex_;
};

// Leaves a CNewMutex the thread holds for the extent of a block (a call that must run
// unlocked) and takes it again when the block ends, by return or by exception.
class CNewMutexUnguard {
 public:
  explicit CNewMutexUnguard(CNewMutex& mutex) : mutex_(mutex) { mutex_.Unlock(); }
  ~CNewMutexUnguard() { mutex_.Lock(); }
  CNewMutexUnguard(const CNewMutexUnguard&) = delete;
  CNewMutexUnguard& operator=(const CNewMutexUnguard&) = delete;

 private:
  CNewMutex& mutex_;
};

}  // namespace tavix::net
