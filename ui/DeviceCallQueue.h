#pragma once
// An ordered worker for calls that reach a device (PTZ, outputs, reboots, clock setting,
// talk, renames ...): the UI thread posts them and goes on; one thread runs them one after
// the other in the order posted, so a stop always follows its start. A result can come
// back to a QObject on its own thread; it is dropped when that object is gone by then.
//
// Closing (or destroying) the queue refuses new calls, lets the worker finish the calls
// already posted (a stop that was posted still reaches the device) and joins it. The
// owner closes the queue before anything its calls use (the core) goes away.
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace tavix {

class DeviceCallQueue {
 public:
  using Call = std::function<void()>;
  // Calls waiting beyond this many are refused (logged): a stuck device must not let the
  // queue grow without end.
  static constexpr size_t kDefaultCapacity = 1024;

  explicit DeviceCallQueue(std::string name = "device calls", size_t capacity = kDefaultCapacity);
  ~DeviceCallQueue();
  DeviceCallQueue(const DeviceCallQueue&) = delete;
  DeviceCallQueue& operator=(const DeviceCallQueue&) = delete;

  // Queues the call; false (the call dropped, logged) once closed, when full or for an
  // empty call.
  bool Post(Call call);
  // Queues the call; its result is handed to done on the context's thread, unless the
  // context was destroyed first.
  template <class Result>
  bool Post(std::function<Result()> call, QObject* context, std::function<void(Result)> done) {
    QPointer<QObject> target(context);
    return Post([call = std::move(call), target, done = std::move(done)]() mutable {
      Result result = call();
      QObject* receiver = target.data();
      if (receiver == nullptr || !done) return;
      QMetaObject::invokeMethod(
          receiver, [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); },
          Qt::QueuedConnection);
    });
  }

  // Waits until every call posted before has returned; false when that took longer than
  // timeoutMs. Must not be called from a queued call.
  bool WaitIdle(int timeoutMs);
  // Refuses new calls, runs those queued, joins the worker. Further calls do nothing.
  void Close();

  // Calls queued or running.
  size_t Pending() const;
  bool Closed() const;
  // Calls refused so far (closed, full or empty).
  size_t Refused() const;
  // True on the worker thread (for checks inside calls).
  bool OnWorker() const;

 private:
  void Run();

  const std::string name_;
  const size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;  // the worker: a call or the close
  std::condition_variable idle_;  // WaitIdle: nothing queued or running
  std::deque<Call> calls_;
  bool running_ = false;  // a call is running now
  bool closing_ = false;
  size_t refused_ = 0;
  std::thread worker_;
};

}  // namespace tavix
