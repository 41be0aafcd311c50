/*
 * Runs posted calls one at a time, in posting order, on a single thread, and hands each int result
 * back as an event queued to the context object's thread. The mutex guards the job list and the
 * busy and stop flags.
 */
#include "View/devices/DeviceCallWorker.h"

#include <QMetaObject>

namespace tavix {

DeviceCallWorker::DeviceCallWorker() : thread_([this] { Run(); }) {}

DeviceCallWorker::~DeviceCallWorker() {
  {
    // Stopping does not discard work: the loop ends only when the list is empty, so the join waits
    // for queued calls.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void DeviceCallWorker::Post(std::function<int()> call, QObject* context, std::function<void(int)> done) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(Job{std::move(call), context, std::move(done)});
  }
  wake_.notify_one();
}

void DeviceCallWorker::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void DeviceCallWorker::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    if (jobs_.empty()) break;  // stopping with nothing left
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    // Unlocked during the call, so a slow device does not block Post.
    lock.unlock();
    const int result = job.call ? job.call() : 0;
    QObject* context = job.context;
    if (context != nullptr && job.done) {
      QMetaObject::invokeMethod(
          context, [done = std::move(job.done), result] { done(result); }, Qt::QueuedConnection);
    }
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
  busy_ = false;
  idle_.notify_all();
}

}  // namespace tavix
