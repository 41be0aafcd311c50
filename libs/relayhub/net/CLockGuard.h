/*
 * Holds a CRWLock for a scope in the mode chosen at construction, with held_ making Unlock and
 * Relock harmless to repeat, so an early Unlock is not followed by a second release in the
 * destructor.
 */
#pragma once
// Scope guard over a CRWLock, shared or exclusive.
#include "libs/relayhub/net/CRWLock.h"

namespace tavix::relaynet {

class CLockGuard {
 public:
  CLockGuard(CRWLock& lock, bool exclusive, bool lockNow = true) : lock_(lock), exclusive_(exclusive) {
    if (lockNow) Relock();
  }
  ~CLockGuard() { Unlock(); }
  CLockGuard(const CLockGuard&) = delete;
  CLockGuard& operator=(const CLockGuard&) = delete;

  void Unlock() {
    if (!held_) return;
    held_ = false;
    if (exclusive_) {
      lock_.ReleaseExclusive();
    } else {
      lock_.ReleaseShared();
    }
  }
  void Relock() {
    if (held_) return;
    if (exclusive_) {
      lock_.AcquireExclusive();
    } else {
      lock_.AcquireShared();
    }
    held_ = true;
  }

 private:
  CRWLock& lock_;
  bool exclusive_;
  bool held_ = false;
};

}  // namespace tavix::relaynet
