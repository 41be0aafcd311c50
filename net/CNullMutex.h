#pragma once
// The lock of a TCP object whose creator gives none: locks nothing.
#include "net/CNewMutex.h"

namespace tavix::net {

class CNullMutex : public CNewMutex {
 public:
  int Lock() override { return 0; }
  int Unlock() override { return 0; }
};

}  // namespace tavix::net
