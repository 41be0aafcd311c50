#pragma once
// A simulated device on a loopback port and the network library started against it, with
// recorders for device messages and disconnect reports. Waits are bounded and return as
// soon as what they wait for has happened.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/DeviceServer.h"

namespace tavix::netsdk::test {

inline constexpr int kWaitMs = 5000;

struct ReceivedMessage {
  int32_t command = 0;
  int32_t login = 0;
  std::vector<uint8_t> buffer;
  std::string address;
  int32_t port = 0;
  std::thread::id thread;
};

// Collects what the callbacks deliver; an optional hook runs inside the message callback.
class Recorder {
 public:
  void AddMessage(ReceivedMessage message) {
    std::function<void(const ReceivedMessage&)> hook;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++running_;
      maxRunning_ = std::max(maxRunning_, running_);
      hook = hook_;
    }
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
    return changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return messages_.size() >= count; });
  }
  bool WaitDisconnects(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                             [&] { return disconnects_.size() >= count; });
  }
  std::vector<ReceivedMessage> messages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
  }
  std::vector<ReceivedMessage> disconnects() {
    std::lock_guard<std::mutex> lock(mutex_);
    return disconnects_;
  }
  int maxRunning() {
    std::lock_guard<std::mutex> lock(mutex_);
    return maxRunning_;
  }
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

class NetSdkTest : public ::testing::Test {
 protected:
  static int32_t OnMessage(int32_t command, int32_t login, const uint8_t* buffer, uint32_t length,
                           const char* address, int32_t port, intptr_t user) {
    auto* r = reinterpret_cast<Recorder*>(user);
    r->AddMessage({command, login, std::vector<uint8_t>(buffer, buffer + length), address ? address : "", port,
                   std::this_thread::get_id()});
    return 1;
  }
  static void OnDisconnect(int32_t login, const char* address, int32_t port, intptr_t user) {
    reinterpret_cast<Recorder*>(user)->AddDisconnect(login, address ? address : "", port);
  }

  static devsim::DeviceProfile Profile() {
    devsim::DeviceProfile profile;
    profile.serial = "TVX0042";
    profile.deviceType = 31;
    profile.channels = 4;
    profile.alarmInputs = 4;
    profile.alarmOutputs = 2;
    profile.disks = 2;
    profile.user = "admin";
    profile.password = "12345";
    profile.firmware = "2.4.1 build 7";
    return profile;
  }

  void SetUp() override {
    server_ = std::make_unique<devsim::DeviceServer>(devsim::DeviceServer::Settings{}, Profile());
    ASSERT_TRUE(server_->Start());
    ASSERT_EQ(NetSdk_Init(&OnDisconnect, reinterpret_cast<intptr_t>(&recorder_)), 1);
    ASSERT_EQ(NetSdk_SetMessageCallback(&OnMessage, reinterpret_cast<intptr_t>(&recorder_)), 1);
  }

  void TearDown() override {
    NetSdk_Cleanup();
    server_->Stop();
  }

  int32_t Login(NetSdkDeviceInfo* info = nullptr, int32_t* error = nullptr) {
    return NetSdk_LoginEx("127.0.0.1", server_->port(), "admin", "12345", 0, nullptr, info, error);
  }

  std::unique_ptr<devsim::DeviceServer> server_;
  Recorder recorder_;
};

}  // namespace tavix::netsdk::test
