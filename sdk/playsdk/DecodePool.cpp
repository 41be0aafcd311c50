#include "sdk/playsdk/internal/DecodePool.h"

#include <pthread.h>

#include <algorithm>
#include <utility>

namespace tavix::playsdk {

DecodePool& DecodePool::Instance() {
  // Never destroyed: ports may be closed by exit-time code after statics are gone.
  static DecodePool* pool = new DecodePool(std::max(2u, std::thread::hardware_concurrency()));
  return *pool;
}

DecodePool::DecodePool(size_t workers) {
  threads_.reserve(std::max<size_t>(1, workers));
  for (size_t i = 0; i < std::max<size_t>(1, workers); ++i) threads_.emplace_back([this] { Run(); });
}

DecodePool::~DecodePool() {
  {
    std::lock_guard lock(mutex_);
    leaving_ = true;
  }
  ready_.notify_all();
  for (auto& thread : threads_) thread.join();
}

bool DecodePool::ShouldWakeLocked() const {
  // A busy worker comes back to the queue by itself: wake another only when more work
  // waits than the busy ones will take next. Fewer wake-ups, and a frame waits for at
  // most the decode in progress.
  const size_t held = std::min(inCallback_.load(), threads_.size() - idle_);
  const size_t busy = threads_.size() - idle_ - held;
  return idle_ > 0 && queue_.size() > busy;
}

void DecodePool::Push(std::function<void()> work) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    queued_.store(queue_.size());
    wake = ShouldWakeLocked();
  }
  if (wake) ready_.notify_one();
}

void DecodePool::EnterCallback() {
  // Push stores queued_ before it reads inCallback_, this the other way round: one of the
  // two sees the other, so queued work is not left to a worker held in a callback.
  inCallback_.fetch_add(1);
  if (queued_.load() == 0) return;
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    wake = ShouldWakeLocked();
  }
  if (wake) ready_.notify_one();
}

void DecodePool::LeaveCallback() { inCallback_.fetch_sub(1); }

void DecodePool::Run() {
  pthread_setname_np(pthread_self(), "playsdk-decode");
  std::unique_lock lock(mutex_);
  for (;;) {
    if (queue_.empty()) {
      if (leaving_) return;
      ++idle_;
      ready_.wait(lock);
      --idle_;
      continue;
    }
    std::function<void()> work = std::move(queue_.front());
    queue_.pop_front();
    queued_.store(queue_.size());
    lock.unlock();
    work();
    work = nullptr;  // drops what the work held before the lock is taken again
    lock.lock();
  }
}

}  // namespace tavix::playsdk
