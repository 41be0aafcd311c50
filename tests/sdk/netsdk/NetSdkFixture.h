/*
 * Connects each test with a device server and the SDK. SetUp starts the server, then initialises
 * the library and registers the static callbacks with the address of recorder_ as their user
 * value, which the callbacks turn back into the recorder. A test acts on the client through the
 * NetSdk calls and on the device through server_. TearDown shuts the library down before the
 * server, so that stopping the server is not recorded as a lost link.
 */
#pragma once
// A simulated device on a loopback port and the network library started against it, with
// recorders for device messages and disconnect reports (tests/support/NetSdkRecorder.h).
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
#include "tests/support/NetSdkRecorder.h"

namespace tavix::netsdk::test {

inline constexpr int kWaitMs = tavix::test::kDeviceWaitMs;

using tavix::test::ReceivedMessage;
using tavix::test::Recorder;

class NetSdkTest : public ::testing::Test {
 protected:
  static int32_t OnMessage(int32_t command, int32_t login, const uint8_t* buffer, uint32_t length,
                           const char* address, int32_t port, intptr_t user) {
    auto* r = reinterpret_cast<Recorder*>(user);
    // The bytes are copied into the record, so a test can read them after the callback has
    // returned. A null address becomes an empty string, since a std::string must not be built from
    // null.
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

  // A derived fixture can override this, because SetUp calls it after the object is fully
  // constructed.
  virtual devsim::DeviceServer::Settings ServerSettings() const { return {}; }

  void SetUp() override {
    server_ = std::make_unique<devsim::DeviceServer>(ServerSettings(), Profile());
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
