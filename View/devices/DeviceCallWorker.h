#pragma once
// An ordered worker for the calls that reach a device (outputs, reboot, time, talk,
// renames): they run one after another on one thread, off the UI thread, and each result
// comes back on the thread of a context object. The context must outlive the worker (the
// worker's destructor runs what is queued); results still queued when the context goes
// are dropped with its events.
#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tavix {

class DeviceCallWorker {
 public:
  DeviceCallWorker();
  // Runs what is queued, then joins the thread.
  ~DeviceCallWorker();
  DeviceCallWorker(const DeviceCallWorker&) = delete;
  DeviceCallWorker& operator=(const DeviceCallWorker&) = delete;

  // Queues the call; `done` gets its result on the context's thread (queued event).
  void Post(std::function<int()> call, QObject* context, std::function<void(int result)> done);
  // Blocks until every call queued so far has run (their results may still be posted).
  void WaitIdle();

 private:
  struct Job {
    std::function<int()> call;
    QObject* context = nullptr;
    std::function<void(int)> done;
  };
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> jobs_;  // guarded by mutex_
  bool busy_ = false;     // guarded by mutex_
  bool stop_ = false;     // guarded by mutex_
  std::thread thread_;
};

}  // namespace tavix
