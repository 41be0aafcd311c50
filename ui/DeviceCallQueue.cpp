#include "ui/DeviceCallQueue.h"

#include <chrono>
#include <exception>

#include "platform/Log.h"

namespace tavix {

DeviceCallQueue::DeviceCallQueue(std::string name, size_t capacity)
    : name_(std::move(name)), capacity_(capacity == 0 ? 1 : capacity), worker_([this] { Run(); }) {}

DeviceCallQueue::~DeviceCallQueue() { Close(); }

bool DeviceCallQueue::Post(Call call) {
  std::string refusal;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!call) {
      refusal = "an empty call";
    } else if (closing_) {
      refusal = "a call after closing";
    } else if (calls_.size() >= capacity_) {
      refusal = "a call beyond " + std::to_string(capacity_) + " waiting";
    } else {
      calls_.push_back(std::move(call));
      wake_.notify_one();
      return true;
    }
    ++refused_;
  }
  TAVIX_LOG_WARN(name_ + ": refused " + refusal);
  return false;
}

bool DeviceCallQueue::WaitIdle(int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                        [this] { return calls_.empty() && !running_; });
}

void DeviceCallQueue::Close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    wake_.notify_one();
  }
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

size_t DeviceCallQueue::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_.size() + (running_ ? 1 : 0);
}

bool DeviceCallQueue::Closed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closing_;
}

size_t DeviceCallQueue::Refused() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return refused_;
}

bool DeviceCallQueue::OnWorker() const { return std::this_thread::get_id() == worker_.get_id(); }

void DeviceCallQueue::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return closing_ || !calls_.empty(); });
    if (calls_.empty()) break;  // closing and nothing left
    Call call = std::move(calls_.front());
    calls_.pop_front();
    running_ = true;
    lock.unlock();
    try {
      call();
    } catch (const std::exception& e) {
      TAVIX_LOG_WARN(name_ + ": a call failed: " + e.what());
    } catch (...) {
      TAVIX_LOG_WARN(name_ + ": a call failed");
    }
    call = nullptr;  // its captures go before the next call runs
    lock.lock();
    running_ = false;
    if (calls_.empty()) idle_.notify_all();
  }
  idle_.notify_all();
}

}  // namespace tavix
