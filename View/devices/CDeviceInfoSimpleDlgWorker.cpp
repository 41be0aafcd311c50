/*
 * Runs a callback on its own thread, steered by flags that mutex_ guards. Wake sets pending_, Run
 * swaps it for busy_ and makes the call, and Stop sets stop_ and joins. Start clears the flags
 * before it creates the thread, so the worker can be started again after Stop.
 */
#include "View/devices/CDeviceInfoSimpleDlgWorker.h"

#include <system_error>
#include <utility>

#include "platform/Log.h"

namespace tavix {

CDeviceHealthWorker::CDeviceHealthWorker(Collect collect) : collect_(std::move(collect)) {}

CDeviceHealthWorker::~CDeviceHealthWorker() { Stop(); }

bool CDeviceHealthWorker::Start() {
  if (thread_.joinable()) return true;
  {
    std::lock_guard lock(mutex_);
    stop_ = false;
    pending_ = false;
  }
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error& e) {
    TAVIX_LOG_WARN(std::string("device status: the health worker cannot start: ") + e.what());
    return false;
  }
  return true;
}

void CDeviceHealthWorker::Wake() {
  {
    std::lock_guard lock(mutex_);
    if (stop_ || !thread_.joinable()) return;
    pending_ = true;
  }
  wake_.notify_one();
}

void CDeviceHealthWorker::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    pending_ = false;
  }
  wake_.notify_one();
  if (stopHook_) stopHook_();
  thread_.join();
  idle_.notify_all();
}

void CDeviceHealthWorker::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return stop_ || (!pending_ && !busy_); });
}

void CDeviceHealthWorker::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || pending_; });
    if (stop_) break;
    pending_ = false;
    busy_ = true;
    // The lock is released for the callback so that Wake can set pending_ meanwhile; the wait
    // above then returns at once and the collection runs again.
    lock.unlock();
    if (collect_) collect_(deviceId_.load());
    collections_.fetch_add(1);
    lock.lock();
    busy_ = false;
    if (!pending_) idle_.notify_all();
  }
  busy_ = false;
  idle_.notify_all();
}

}  // namespace tavix
