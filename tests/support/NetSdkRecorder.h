/*
 * Callback threads hand events to AddMessage and AddDisconnect, which run an optional hook, then
 * append a record under the shared mutex and wake the waiters. A test waits for a count and then
 * takes a copy of the lists, so callbacks can go on adding while it looks. A record is added only
 * after its hook returns, so a successful wait also means the hooks of the counted records have
 * finished.
 */
#pragma once
// Collects what the network library's message and disconnect callbacks deliver. Waits are
// bounded and return as soon as what they wait for has happened.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavix::test {

inline constexpr int kDeviceWaitMs = 5000;

// Also holds a disconnect, with command 0 and an empty buffer.
struct ReceivedMessage {
  int32_t command = 0;
  int32_t login = 0;
  std::vector<uint8_t> buffer;
  std::string address;
  int32_t port = 0;
  std::thread::id thread;
};

// An optional hook runs inside the message callback.
class Recorder {
 public:
  void AddMessage(ReceivedMessage message) {
    std::function<void(const ReceivedMessage&)> hook;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Counts the message callbacks now between entry and the end of their hook. If a second
      // enters while the first is still in its hook, running_ reaches 2, and maxRunning_ stays 2
      // after both have left.
      ++running_;
      maxRunning_ = std::max(maxRunning_, running_);
      hook = hook_;
    }
    // The hook is a copy called without the lock, so it may block or call this recorder without
    // deadlock. The message it handles is not yet in messages_.
    if (hook) hook(message);
    std::lock_guard<std::mutex> lock(mutex_);
    --running_;
    messages_.push_back(std::move(message));
    changed_.notify_all();
  }
  void AddDisconnect(int32_t login, const std::string& address, int32_t port) {
    std::function<void(int32_t)> hook;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      hook = disconnectHook_;
    }
    if (hook) hook(login);
    std::lock_guard<std::mutex> lock(mutex_);
    disconnects_.push_back({0, login, {}, address, port, std::this_thread::get_id()});
    changed_.notify_all();
  }
  void SetHook(std::function<void(const ReceivedMessage&)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    hook_ = std::move(hook);
  }
  void SetDisconnectHook(std::function<void(int32_t)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    disconnectHook_ = std::move(hook);
  }
  bool WaitMessages(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(kDeviceWaitMs), [&] { return messages_.size() >= count; });
  }
  // Waits until `count` messages of one login have arrived.
  bool WaitMessagesOf(int32_t login, size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(kDeviceWaitMs), [&] {
      return static_cast<size_t>(std::count_if(messages_.begin(), messages_.end(),
                                               [&](const ReceivedMessage& m) { return m.login == login; })) >= count;
    });
  }
  bool WaitDisconnects(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(kDeviceWaitMs),
                             [&] { return disconnects_.size() >= count; });
  }
  std::vector<ReceivedMessage> messages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
  }
  std::vector<ReceivedMessage> messagesOf(int32_t login) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<ReceivedMessage> out;
    std::copy_if(messages_.begin(), messages_.end(), std::back_inserter(out),
                 [&](const ReceivedMessage& m) { return m.login == login; });
    return out;
  }
  std::vector<ReceivedMessage> disconnects() {
    std::lock_guard<std::mutex> lock(mutex_);
    return disconnects_;
  }
  int maxRunning() {
    std::lock_guard<std::mutex> lock(mutex_);
    return maxRunning_;
  }
  // Hooks and maxRunning_ are kept. Later waits count from zero, but a message whose hook is still
  // running is added after the clear.
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.clear();
    disconnects_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<ReceivedMessage> messages_;
  std::vector<ReceivedMessage> disconnects_;
  std::function<void(const ReceivedMessage&)> hook_;
  std::function<void(int32_t)> disconnectHook_;
  int running_ = 0;
  int maxRunning_ = 0;
};

}  // namespace tavix::test
