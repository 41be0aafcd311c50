#pragma once
// Base of every reference-counted network object. The count starts at 0; the creator
// takes the first reference, and the last Release deletes the object.
#include <cstdint>

#include "ui/base/CSectionLock.h"

namespace tavix::net {

class AX_IAddRefAble {
 public:
  AX_IAddRefAble();
  virtual ~AX_IAddRefAble();
  AX_IAddRefAble(const AX_IAddRefAble&) = delete;
  AX_IAddRefAble& operator=(const AX_IAddRefAble&) = delete;

  // Adds one reference; returns the new count.
  virtual int32_t AddRef();
  // Drops one reference; returns the count left, or 0 when the object was deleted.
  virtual int32_t Release();

  int32_t RefCount() const;

 protected:
  // Subtracts one under the count lock and returns the new count (no deletion).
  int32_t DecrementCount();

 private:
  mutable CSectionLock countLock_;
  int32_t count_ = 0;  // guarded by countLock_
};

}  // namespace tavix::net
