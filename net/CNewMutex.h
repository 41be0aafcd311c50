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

}  // namespace tavix::net
