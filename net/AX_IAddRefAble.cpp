#include "net/AX_IAddRefAble.h"

namespace tavix::net {

AX_IAddRefAble::AX_IAddRefAble() { countLock_.Init(); }

AX_IAddRefAble::~AX_IAddRefAble() { countLock_.Destroy(); }

int32_t AX_IAddRefAble::AddRef() {
  countLock_.Lock();
  const int32_t count = ++count_;
  countLock_.Unlock();
  return count;
}

int32_t AX_IAddRefAble::DecrementCount() {
  countLock_.Lock();
  const int32_t count = --count_;
  countLock_.Unlock();
  return count;
}

int32_t AX_IAddRefAble::Release() {
  const int32_t count = DecrementCount();
  if (count > 0) return count;
  delete this;
  return 0;
}

int32_t AX_IAddRefAble::RefCount() const {
  countLock_.Lock();
  const int32_t count = count_;
  countLock_.Unlock();
  return count;
}

}  // namespace tavix::net
