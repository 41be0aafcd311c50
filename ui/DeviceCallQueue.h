#pragma once
// An ordered worker for calls that reach a device (PTZ, outputs, reboots, clock setting,
// talk, renames ...): the UI thread posts them and goes on; one thread runs them one after
// the other in the order posted, so a stop always follows its start. A result can come
// back to a QObject on its own thread; it is dropped when that object is gone by then.
//
// Closing (or destroying) the queue refuses new calls and lets the worker finish the calls
// already posted (a stop that was posted still reaches the device), for at most the close
// wait (the SDK's wait time). When a call is still stuck in the SDK by then, the close
// drops what is still queued (logged) and returns; the worker ends on its own once that
// call comes back. The owner closes the queue before anything its calls use (the core)
// goes away; a call captures what it uses, not its poster, which may be gone by then.
// Before that, the owner waits for the workers that closes left behind (WaitDetached).
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

namespace tavix {

class DeviceCallQueue {
 public:
  using Call = std::function<void()>;
  // Calls waiting beyond this many are refused (logged): a stuck device must not let the
  // queue grow without end.
  static constexpr size_t kDefaultCapacity = 1024;
  // The SDK's default wait time.
  static constexpr int kDefaultCloseWaitMs = 3000;

  explicit DeviceCallQueue(std::string name = "device calls", size_t capacity = kDefaultCapacity,
                           int closeWaitMs = kDefaultCloseWaitMs);
  ~DeviceCallQueue();
  DeviceCallQueue(const DeviceCallQueue&) = delete;
  DeviceCallQueue& operator=(const DeviceCallQueue&) = delete;

  // Queues the call; false (the call dropped, logged) once closed, when full or for an
  // empty call. UI thread only (checked in debug and test builds).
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
  // The same for any callable and handler, the result type taken from the call.
  template <class F, class Done, class Result = std::invoke_result_t<F&>>
  bool Post(F call, QObject* context, Done done) {
    return Post<Result>(std::function<Result()>(std::move(call)), context,
                        std::function<void(Result)>(std::move(done)));
  }

  // Waits until every call posted before has returned; false when that took longer than
  // timeoutMs. Must not be called from a queued call.
  bool WaitIdle(int timeoutMs);
  // The same without a limit (tests and benchmarks).
  void WaitIdle();
  // Refuses new calls, runs those queued for at most the close wait and joins the worker;
  // past the wait drops what is still queued and leaves the running call to end on its
  // own. Further calls do nothing.
  void Close();

  // Waits until every worker that a close left running has ended; false when some still
  // run after timeoutMs (logged). The program calls it before the core goes away.
  static bool WaitDetached(int timeoutMs);
  // Workers left running by closes that are still in their call.
  static size_t DetachedRunning();

  // Calls queued or running.
  size_t Pending() const;
  bool Closed() const;
  // Calls refused so far (closed, full or empty).
  size_t Refused() const;
  // Calls a close dropped unrun because a call was still running after its wait.
  size_t Dropped() const;
  // True on the worker thread (for checks inside calls).
  bool OnWorker() const;

 private:
  // What the worker uses: shared with it, since it may outlive a close that gave up on it.
  struct State;
  static void Run(State& state);

  const size_t capacity_;
  const int closeWaitMs_;
  const std::shared_ptr<State> state_;
  std::thread worker_;  // joined, or detached by a close that gave up
  const std::thread::id workerId_;
};

}  // namespace tavix
