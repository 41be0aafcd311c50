#pragma once
// Reader-writer lock: many shared holders or one exclusive holder. The exclusive holder
// may acquire it again, exclusively or shared; every acquisition is matched by one
// release on the same thread. A shared holder must not ask for exclusive access.
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tavix::relaynet {

class CRWLock {
 public:
  CRWLock() = default;
  CRWLock(const CRWLock&) = delete;
  CRWLock& operator=(const CRWLock&) = delete;

  void AcquireShared();
  void ReleaseShared();
  void AcquireExclusive();
  void ReleaseExclusive();

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int readers_ = 0;                // guarded by mutex_: shared holders other than the writer
  std::thread::id writer_;         // guarded by mutex_: the exclusive holder, if any
  int writerDepth_ = 0;            // guarded by mutex_: the writer's acquisitions of both kinds
};

}  // namespace tavix::relaynet
