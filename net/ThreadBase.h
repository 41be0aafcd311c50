#pragma once
// A worker thread that calls Run again and again until it is asked to stop or Run answers
// a negative value. Stopping is always cooperative: the current pass ends, then the thread
// ends and is joined. A derived class must call Stop in its own destructor, so no pass runs
// on a half-destroyed object.
#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace tavix::net {

class ThreadBase {
 public:
  ThreadBase();
  // Stops the thread (see the class comment).
  virtual ~ThreadBase();
  ThreadBase(const ThreadBase&) = delete;
  ThreadBase& operator=(const ThreadBase&) = delete;

  // Starts the thread; true when it runs (also when it already did), false when the system
  // could not create it.
  virtual bool Start();
  // Asks the loop to end after the current pass and waits for the thread; on the worker
  // thread itself only asks. True.
  virtual bool Stop();
  // The same as Stop: the thread is never killed while it may hold a lock. The argument
  // is not used. True.
  virtual bool Terminate(int exitCode);
  // One pass of work; a negative answer ends the loop.
  virtual int Run();

  // 0: the system's default.
  void SetStackSize(int32_t bytes) { stackSize_ = bytes; }
  bool IsRunning() const { return running_.load(std::memory_order_acquire); }
  // The id of the current or last worker (1, 2, ... for the process), 0 before the first.
  uint32_t ThreadId() const { return threadId_.load(std::memory_order_acquire); }
  // True on the worker thread of this object.
  bool IsWorkerThread() const;

 private:
  static void* ThreadProc(void* self);
  // Joins an ended or stopping worker; the caller holds handleLock_.
  void JoinLocked();

  int32_t stackSize_ = 0;
  std::atomic<bool> running_{false};
  std::atomic<bool> stopRequested_{true};
  std::atomic<uint32_t> threadId_{0};
  std::mutex handleLock_;
  pthread_t handle_{};      // guarded by handleLock_
  bool joinable_ = false;  // guarded by handleLock_
  std::atomic<pthread_t> worker_{};  // set by the worker itself
};

}  // namespace tavix::net
