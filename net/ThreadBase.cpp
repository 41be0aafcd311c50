/*
 * Repeats Run on a thread of its own until a stop is requested or Run answers a negative value.
 * Start and Stop take turns on handleLock_, which guards the handle and the join, while ThreadProc
 * reports through the atomic flags. An ended worker stays joinable until the next Start, Stop or
 * the destructor deals with it.
 */
#include "net/ThreadBase.h"

#include <string>

#include "net/NetDiagnostics.h"

namespace tavix::net {

namespace {

std::atomic<uint32_t> gNextThreadId{0};

}  // namespace

ThreadBase::ThreadBase() = default;

ThreadBase::~ThreadBase() {
  Stop();
  std::lock_guard<std::mutex> guard(handleLock_);
  // Destroyed from its own Run: nobody is left to join the thread.
  if (joinable_) pthread_detach(handle_);
  joinable_ = false;
}

bool ThreadBase::IsWorkerThread() const {
  // running_ is asked first, because worker_ keeps its value after the thread ends and the system
  // may give the same handle to another thread.
  return running_.load(std::memory_order_acquire) &&
         pthread_equal(pthread_self(), worker_.load(std::memory_order_acquire)) != 0;
}

void ThreadBase::JoinLocked() {
  if (!joinable_) return;
  pthread_join(handle_, nullptr);
  joinable_ = false;
  handle_ = pthread_t{};
}

bool ThreadBase::Start() {
  std::lock_guard<std::mutex> guard(handleLock_);
  if (running_.load(std::memory_order_acquire) && !stopRequested_.load(std::memory_order_acquire)) return true;
  if (joinable_ && pthread_equal(pthread_self(), handle_) != 0) {
    // Called from Run after a Stop of its own: the loop simply goes on.
    stopRequested_.store(false, std::memory_order_release);
    return true;
  }
  // A worker that ended on its own (or is still ending after Stop) is reaped first.
  JoinLocked();
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  if (stackSize_ > 0) pthread_attr_setstacksize(&attr, static_cast<size_t>(stackSize_));
  threadId_.store(gNextThreadId.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_release);
  stopRequested_.store(false, std::memory_order_release);
  // Set before the thread exists: stored afterwards, it could overwrite the false of a worker that
  // ended at once.
  running_.store(true, std::memory_order_release);
  const int created = pthread_create(&handle_, &attr, &ThreadBase::ThreadProc, this);
  pthread_attr_destroy(&attr);
  if (created != 0) {
    stopRequested_.store(true, std::memory_order_release);
    running_.store(false, std::memory_order_release);
    handle_ = pthread_t{};
    WriteNetDiagnostic("thread create failed: " + std::to_string(created) + "\n");
    return false;
  }
  joinable_ = true;
  return true;
}

void* ThreadBase::ThreadProc(void* self) {
  auto* thread = static_cast<ThreadBase*>(self);
  thread->worker_.store(pthread_self(), std::memory_order_release);
  const uint32_t id = thread->threadId_.load(std::memory_order_acquire);
  while (!thread->stopRequested_.load(std::memory_order_acquire)) {
    if (thread->Run() < 0) {
      WriteNetDiagnostic("thread=" + std::to_string(id) + " exit because of return value!\n");
      break;
    }
  }
  thread->stopRequested_.store(true, std::memory_order_release);
  thread->running_.store(false, std::memory_order_release);
  WriteNetDiagnostic("thread exit: " + std::to_string(id) + "\n");
  return nullptr;
}

bool ThreadBase::Stop() {
  // Set before taking the lock, so the worker can finish its pass while this call still waits.
  stopRequested_.store(true, std::memory_order_release);
  std::lock_guard<std::mutex> guard(handleLock_);
  // A thread cannot join itself, so on the worker the handle is left for a later call.
  if (!joinable_ || pthread_equal(pthread_self(), handle_) != 0) return true;
  JoinLocked();
  return true;
}

bool ThreadBase::Terminate(int) { return Stop(); }

int ThreadBase::Run() { return -1; }

}  // namespace tavix::net
