/*
 * Counts the writer's nested acquisitions of both kinds in one depth and other threads' shared
 * holds in a second counter, under one mutex and one condition variable.
 */
#include "libs/relayhub/net/CRWLock.h"

namespace tavix::relaynet {

void CRWLock::AcquireShared() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (writerDepth_ > 0 && writer_ == std::this_thread::get_id()) {
    ++writerDepth_;
    return;
  }
  cv_.wait(lock, [&] { return writerDepth_ == 0; });
  ++readers_;
}

void CRWLock::ReleaseShared() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (writerDepth_ > 0 && writer_ == std::this_thread::get_id()) {
    if (--writerDepth_ == 0) {
      writer_ = {};
      cv_.notify_all();
    }
    return;
  }
  if (readers_ > 0 && --readers_ == 0) cv_.notify_all();
}

void CRWLock::AcquireExclusive() {
  std::unique_lock<std::mutex> lock(mutex_);
  const std::thread::id self = std::this_thread::get_id();
  if (writerDepth_ > 0 && writer_ == self) {
    ++writerDepth_;
    return;
  }
  cv_.wait(lock, [&] { return writerDepth_ == 0 && readers_ == 0; });
  writer_ = self;
  writerDepth_ = 1;
}

// On the writer's thread either kind of release lowers the depth: exclusive then shared makes 2,
// and two releases bring it to 0 and wake the waiters.
void CRWLock::ReleaseExclusive() { ReleaseShared(); }

}  // namespace tavix::relaynet
