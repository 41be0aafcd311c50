/*
 * Passes every call on to section_, which exists from construction to destruction; Lock and Unlock
 * always report 0.
 */
#include "net/CThreadMutex.h"

namespace tavix::net {

CThreadMutex::CThreadMutex() { section_.Init(); }

CThreadMutex::~CThreadMutex() { section_.Destroy(); }

int CThreadMutex::Lock() {
  section_.Lock();
  return 0;
}

int CThreadMutex::Unlock() {
  section_.Unlock();
  return 0;
}

bool CThreadMutex::TryLock() { return section_.TryLock(); }

}  // namespace tavix::net
