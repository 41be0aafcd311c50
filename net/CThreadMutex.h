#pragma once
// A re-entrant lock: the holding thread may lock it again; every Lock needs its Unlock.
#include "net/CNewMutex.h"
#include "ui/base/CSectionLock.h"

namespace tavix::net {

class CThreadMutex : public CNewMutex {
 public:
  CThreadMutex();
  ~CThreadMutex() override;

  int Lock() override;
  int Unlock() override;
  // Takes the lock when that is possible without waiting.
  bool TryLock();
  bool IsHeldByCurrentThread() const { return section_.IsHeldByCurrentThread(); }

 private:
  CSectionLock section_;
};

}  // namespace tavix::net
