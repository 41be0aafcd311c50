/*
 * Calls posted by the UI thread wait in a deque under one mutex, and a single worker thread takes
 * them out in order and runs each with the mutex released, so a slow device holds up neither
 * posters nor readers of the counters. The worker co-owns the state block, so one that Close
 * leaves behind can go on using it after the queue object is gone. Such workers are counted
 * process-wide until they end, and WaitDetached waits for that count to reach zero.
 */
#include "ui/DeviceCallQueue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

#include "platform/Log.h"
#include "platform/ThreadCheck.h"

namespace tavix {

struct DeviceCallQueue::State {
  explicit State(std::string n) : name(std::move(n)) {}
  // Constant, so the log lines read it without the mutex.
  const std::string name;
  std::mutex mutex;
  std::condition_variable wake;  // the worker: a call or the close
  std::condition_variable idle;  // WaitIdle and Close: nothing queued or running, the worker ended
  // The rest under mutex.
  std::deque<Call> calls;
  bool running = false;  // a call is running now
  bool closing = false;
  bool finished = false;  // the worker left its loop
  size_t refused = 0;
  size_t dropped = 0;
  bool detached = false;  // a close gave up on the worker
};

namespace {

// The workers closes left running, process-wide.
struct DetachedWorkers {
  std::mutex mutex;
  std::condition_variable ended;
  size_t running = 0;  // under mutex
};

// Never destroyed: a worker may still end while the program exits.
DetachedWorkers& Detached() {
  static DetachedWorkers* workers = new DetachedWorkers;
  return *workers;
}

}  // namespace

// Members are initialised in the order the class declares them, so the state exists before the
// thread that uses it starts. The worker's id is kept apart because a joined or detached
// std::thread no longer reports it.
DeviceCallQueue::DeviceCallQueue(std::string name, size_t capacity, int closeWaitMs)
    : capacity_(capacity == 0 ? 1 : capacity),
      closeWaitMs_(closeWaitMs < 0 ? 0 : closeWaitMs),
      state_(std::make_shared<State>(std::move(name))),
      worker_([state = state_] { Run(*state); }),
      workerId_(worker_.get_id()) {}

DeviceCallQueue::~DeviceCallQueue() { Close(); }

bool DeviceCallQueue::Post(Call call) {
  TAVIX_ASSERT_UI_THREAD();
  State& s = *state_;
  std::string refusal;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!call) {
      refusal = "an empty call";
    } else if (s.closing) {
      refusal = "a call after closing";
    } else if (s.calls.size() >= capacity_) {
      // The limit counts waiting calls only, since a running one has already left the deque: with
      // capacity 1, one call may run while another waits.
      refusal = "a call beyond " + std::to_string(capacity_) + " waiting";
    } else {
      s.calls.push_back(std::move(call));
      s.wake.notify_one();
      return true;
    }
    ++s.refused;
  }
  // Logged after the mutex is released, so writing the log does not hold up the worker.
  TAVIX_LOG_WARN(s.name + ": refused " + refusal);
  return false;
}

// The running flag is tested too, because the running call is no longer in the deque. Calls posted
// during the wait prolong it.
bool DeviceCallQueue::WaitIdle(int timeoutMs) {
  State& s = *state_;
  std::unique_lock<std::mutex> lock(s.mutex);
  return s.idle.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                         [&s] { return s.calls.empty() && !s.running; });
}

void DeviceCallQueue::WaitIdle() {
  State& s = *state_;
  std::unique_lock<std::mutex> lock(s.mutex);
  s.idle.wait(lock, [&s] { return s.calls.empty() && !s.running; });
}

void DeviceCallQueue::Close() {
  State& s = *state_;
  std::unique_lock<std::mutex> lock(s.mutex);
  s.closing = true;
  s.wake.notify_one();
  // An earlier close has already joined or detached the worker, or a queued call is closing its
  // own queue and cannot wait for itself; then the flag alone makes the loop end once the deque is
  // empty.
  if (!worker_.joinable() || std::this_thread::get_id() == workerId_) return;
  // One limit covers the running call and everything queued behind it together.
  if (s.idle.wait_for(lock, std::chrono::milliseconds(closeWaitMs_), [&s] { return s.finished; })) {
    lock.unlock();
    worker_.join();
    return;
  }
  // A call is stuck in the SDK: what waits behind it is dropped here, on the closing thread.
  std::deque<Call> dropped;
  // Swapped out under the mutex but destroyed on return, after the unlock, so destructors of
  // captures do not run with it held.
  dropped.swap(s.calls);
  s.dropped += dropped.size();
  // The flag and the count change while the state mutex is still held. The worker reads the flag
  // under that mutex, so it cannot count itself down before it was counted up, which would wrap
  // the unsigned count.
  s.detached = true;
  {
    std::lock_guard<std::mutex> count(Detached().mutex);
    ++Detached().running;
  }
  lock.unlock();
  worker_.detach();
  TAVIX_LOG_WARN(s.name + ": a call still runs after " + std::to_string(closeWaitMs_) + " ms; closed without it, " +
                 std::to_string(dropped.size()) + " queued calls dropped");
}

size_t DeviceCallQueue::Pending() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->calls.size() + (state_->running ? 1 : 0);
}

bool DeviceCallQueue::Closed() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->closing;
}

size_t DeviceCallQueue::Refused() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->refused;
}

size_t DeviceCallQueue::Dropped() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->dropped;
}

bool DeviceCallQueue::OnWorker() const { return std::this_thread::get_id() == workerId_; }

void DeviceCallQueue::Run(State& s) {
  std::unique_lock<std::mutex> lock(s.mutex);
  for (;;) {
    s.wake.wait(lock, [&s] { return s.closing || !s.calls.empty(); });
    // Closing alone does not end the loop: calls still queued run first.
    if (s.calls.empty()) break;  // closing and nothing left
    Call call = std::move(s.calls.front());
    s.calls.pop_front();
    // Set before the unlock, so nobody sees the moment between taking a call and running it as
    // idle.
    s.running = true;
    lock.unlock();
    // An exception leaving the thread function would terminate the program, so a failed call is
    // logged and the next one runs.
    try {
      call();
    } catch (const std::exception& e) {
      TAVIX_LOG_WARN(s.name + ": a call failed: " + e.what());
    } catch (...) {
      TAVIX_LOG_WARN(s.name + ": a call failed");
    }
    call = nullptr;  // its captures go before the next call runs
    lock.lock();
    // Cleared only after the captures were destroyed, so when WaitIdle succeeds they are gone as
    // well.
    s.running = false;
    if (s.calls.empty()) s.idle.notify_all();
  }
  s.finished = true;
  s.idle.notify_all();
  if (s.detached) {
    DetachedWorkers& workers = Detached();
    std::lock_guard<std::mutex> count(workers.mutex);
    --workers.running;
    workers.ended.notify_all();
  }
}

bool DeviceCallQueue::WaitDetached(int timeoutMs) {
  DetachedWorkers& workers = Detached();
  std::unique_lock<std::mutex> lock(workers.mutex);
  if (workers.ended.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                             [&workers] { return workers.running == 0; })) {
    return true;
  }
  // Copied under the mutex for the log line written after the unlock.
  const size_t left = workers.running;
  lock.unlock();
  TAVIX_LOG_WARN("device calls: " + std::to_string(left) + " calls still run after " + std::to_string(timeoutMs) +
                 " ms of waiting at the end");
  return false;
}

size_t DeviceCallQueue::DetachedRunning() {
  std::lock_guard<std::mutex> lock(Detached().mutex);
  return Detached().running;
}

}  // namespace tavix
