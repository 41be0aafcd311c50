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

void DecodePool::Push(std::function<void()> work) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    wake = idle_ > 0;  // a busy worker comes back to the queue by itself
  }
  if (wake) ready_.notify_one();
}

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
    lock.unlock();
    work();
    work = nullptr;  // drops what the work held before the lock is taken again
    lock.lock();
  }
}

}  // namespace tavix::playsdk
