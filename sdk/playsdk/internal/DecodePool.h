#pragma once
// A few decode workers shared by every live port. A port queues itself when it has work
// and is not queued or running yet, so each port runs on one worker at a time and its
// frames are decoded in order; workers take ports in the order they were queued.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "sdk/playsdk/PlaySdkExport.h"

namespace tavix::playsdk {

class PLAYSDK_API DecodePool {
 public:
  // The process's pool: one worker per core (at least two), started on first use.
  static DecodePool& Instance();

  explicit DecodePool(size_t workers);
  ~DecodePool();  // finishes the queued work, then joins the workers
  DecodePool(const DecodePool&) = delete;
  DecodePool& operator=(const DecodePool&) = delete;

  // Runs `work` on a worker. The caller keeps one piece of work per port queued at most.
  void Push(std::function<void()> work);
  size_t workers() const { return threads_.size(); }
  // Around a callback into the application, which may take long: meanwhile the worker
  // does not count as coming back to the queue soon.
  void EnterCallback();
  void LeaveCallback();

 private:
  void Run();
  // Wakes a waiting worker when more work is queued than the busy ones will take next.
  bool ShouldWakeLocked() const;

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;  // guarded by mutex_
  std::atomic<size_t> queued_{0};            // queue_.size(), written under mutex_
  bool leaving_ = false;                     // guarded by mutex_
  size_t idle_ = 0;                          // guarded by mutex_: workers waiting for work
  std::atomic<size_t> inCallback_{0};        // workers in a callback
  std::vector<std::thread> threads_;
};

}  // namespace tavix::playsdk
