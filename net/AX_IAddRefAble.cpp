/*
 * Counts references under a lock and deletes the object once the count is no longer above zero.
 */
#include "net/AX_IAddRefAble.h"

#include "ui/base/CScopedLock.h"

namespace tavix::net {

AX_IAddRefAble::AX_IAddRefAble() { countLock_.Init(); }

AX_IAddRefAble::~AX_IAddRefAble() { countLock_.Destroy(); }

int32_t AX_IAddRefAble::AddRef() {
  CScopedLock guard(countLock_);
  return ++count_;
}

int32_t AX_IAddRefAble::DecrementCount() {
  CScopedLock guard(countLock_);
  return --count_;
}

int32_t AX_IAddRefAble::Release() {
  const int32_t count = DecrementCount();
  // The guard in DecrementCount has already ended, so the destructor does not destroy a held lock.
  if (count > 0) return count;
  delete this;
  return 0;
}

int32_t AX_IAddRefAble::RefCount() const {
  CScopedLock guard(countLock_);
  return count_;
}

}  // namespace tavix::net
