/*
 * Builds an event and a counting semaphore from a mutex, a condition variable and a guarded state.
 * Both wait through one helper that rechecks the state under the lock, so a spurious wake-up
 * releases nobody, and a waiter takes its signal or count before it lets go of the lock.
 */
#include "platform/Events.h"

#include <algorithm>
#include <chrono>

namespace tavix::platform {
namespace {

// Time-outs beyond this (about 30 years) wait without limit, so the deadline never overflows.
constexpr int64_t kLongestTimeoutMs = int64_t{1000} * 60 * 60 * 24 * 365 * 30;

template <typename Predicate>
bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, int64_t timeoutMs,
             Predicate ready) {
  // A time-out of 0 is not endless: it goes to wait_for and merely polls the state.
  if (timeoutMs < 0 || timeoutMs > kLongestTimeoutMs) {
    cv.wait(lock, ready);
    return true;
  }
  return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

}  // namespace

CEvent::CEvent(bool manualReset, bool initiallySet) : manual_(manualReset), set_(initiallySet) {}

void CEvent::Set() {
  std::lock_guard<std::mutex> lock(mutex_);
  set_ = true;
  // Every waiter wakes; with auto-reset only the first to run takes the signal, the
  // others see it cleared and wait on.
  cv_.notify_all();
}

void CEvent::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  set_ = false;
}

bool CEvent::Wait(int64_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!WaitFor(cv_, lock, timeoutMs, [this] { return set_; })) return false;
  // Signals are not counted: two Set calls before a Wait release one waiter, not two.
  if (!manual_) set_ = false;
  return true;
}

bool CEvent::IsSet() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return set_;
}

CSemaphore::CSemaphore(int64_t initialCount, int64_t maximumCount)
    : count_(0), max_(std::max<int64_t>(1, maximumCount)) {
  // count_ is declared before max_ and so initialized first; the clamp has to wait for the body,
  // where max_ is known.
  count_ = std::clamp<int64_t>(initialCount, 0, max_);
}

bool CSemaphore::Release(int64_t count) {
  if (count <= 0) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  // Compared as a difference so that no sum can overflow: with max_ 5 and count_ 3, a count of 3
  // exceeds the 2 left and is refused whole.
  if (count > max_ - count_) return false;
  count_ += count;
  if (count == 1) {
    cv_.notify_one();
  } else {
    cv_.notify_all();
  }
  return true;
}

bool CSemaphore::Wait(int64_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!WaitFor(cv_, lock, timeoutMs, [this] { return count_ > 0; })) return false;
  --count_;
  return true;
}

int64_t CSemaphore::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return count_;
}

}  // namespace tavix::platform
