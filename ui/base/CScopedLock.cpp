/*
 * Enters the section lock on construction and leaves it on destruction, with state_ telling
 * whether this guard has an entry to give back.
 */
#include "ui/base/CScopedLock.h"

namespace tavix {

CScopedLock::CScopedLock(CSectionLock* lock) : lock_(lock) { Lock(); }

CScopedLock::~CScopedLock() { Unlock(); }

int CScopedLock::Lock() {
  if (lock_ == nullptr) return kNotHeld;
  if (state_ != kNotHeld) return 0;
  state_ = lock_->Lock();
  return state_;
}

int CScopedLock::Unlock() {
  if (state_ == kNotHeld) return kNotHeld;
  state_ = kNotHeld;
  return lock_->Unlock();
}

}  // namespace tavix
