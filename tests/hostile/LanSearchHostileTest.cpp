// Hostile and plain peers of the LAN search: replies without a device tag, replies with
// another device's tag, and one socket posing as thousands of devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "libs/lanscout/LanScout.h"
#include "platform/Log.h"
#include "sdk/devproto/SearchPackets.h"
#include "tests/libs/lanscout/LanScoutTestSupport.h"

namespace tavix::lanscout {
namespace {

using namespace devproto;
using test::CallbackLog;
using test::ScriptedDevice;
using Bytes = std::vector<uint8_t>;

const Bytes kTag = MakeDeviceTag({0x02, 0x11, 0x22, 0x33, 0x44, 0x55}, "SER1");
const Bytes kOtherTag = MakeDeviceTag({0x02, 0x66, 0x77, 0x88, 0x99, 0xAA}, "SER2");
const Bytes kNoTag;

// The search reply of a device at 10.<n>: every n gives another device.
Bytes DeviceReply(uint32_t n, const Bytes& tag) {
  DeviceNetConfig c;
  c.SetAddress(ParseIpv4("10." + std::to_string((n >> 16) & 0xFF) + "." + std::to_string((n >> 8) & 0xFF) + "." +
                         std::to_string(n & 0xFF)));
  c.SetMask(ParseIpv4("255.0.0.0"));
  c.SetPort(37777);
  return *EncodeBinarySearchReply(c, tag);
}

// Keeps the log lines written while it lives.
class LogLines {
 public:
  LogLines() {
    previous_ = platform::SetLogSink([this](platform::LogLevel, const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(line);
    });
  }
  ~LogLines() { platform::SetLogSink(previous_); }
  size_t Count(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<size_t>(
        std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) { return l.find(text) != l.npos; }));
  }

 private:
  platform::LogSink previous_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

class LanSearchHostile : public ::testing::Test {
 protected:
  void SetUp() override {
    CallbackLog::Get().Reset();
    ASSERT_EQ(NET_SetSearchTarget("127.0.0.1", device_.port()), 1);
  }
  void TearDown() override {
    NET_FinishOperate();
    NET_SetMaxFoundDevices(4096);
  }

  // Starts a search and finds device number 1 with kTag.
  void FindOneDevice() {
    ASSERT_EQ(NET_SearchDev(&CallbackLog::OnFound, 0), 1);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(device_.Receive().has_value());
    device_.Reply(DeviceReply(0, kTag));
    ASSERT_TRUE(CallbackLog::Get().WaitRecords(1));
  }
  // Logs in to device 1 and answers with `replies`: the login's result and the size of
  // its request.
  int LoginAnsweredBy(const std::vector<Bytes>& replies, int* requestSize = nullptr) {
    auto result = std::async(std::launch::async, [] { return NET_LoginDev("admin", "pw", 1); });
    auto request = device_.Receive();
    EXPECT_TRUE(request.has_value());
    if (requestSize) *requestSize = request ? static_cast<int>(request->size()) : -1;
    for (const Bytes& reply : replies) device_.Reply(reply);
    return result.get();
  }
  // Runs `send` while a login to device 1 waits; the login's accept goes out after it, so
  // when the login returns the library has handled every datagram `send` sent.
  void Barrier(const std::function<void()>& send) {
    auto result = std::async(std::launch::async, [] { return NET_LoginDev("admin", "pw", 1); });
    auto request = device_.Receive();
    ASSERT_TRUE(request.has_value());
    send();
    device_.Reply(*EncodeLanLoginReply({0, 0, kTag}));
    ASSERT_EQ(result.get(), static_cast<int>(request->size()));
  }

  ScriptedDevice device_;
};

TEST_F(LanSearchHostile, LoginRepliesWithoutATagCountAndOtherTagsDoNot) {
  FindOneDevice();
  const Bytes plainAccept = *EncodeLanLoginReply({0, 0, kNoTag});
  ASSERT_EQ(plainAccept.size(), 32u);
  struct Case {
    const char* what;
    std::vector<Bytes> replies;
    int expected;  // 0: the number of bytes sent
  };
  const std::vector<Case> cases = {
      {"plain accept", {plainAccept}, 0},
      {"plain refusal", {*EncodeLanLoginReply({1, 1, kNoTag})}, -2},
      {"another device's accept, then a plain refusal",
       {*EncodeLanLoginReply({0, 0, kOtherTag}), *EncodeLanLoginReply({1, 1, kNoTag})},
       -2},
      {"the device's own tag", {*EncodeLanLoginReply({1, 3, kTag})}, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int requestSize = 0;
    const int result = LoginAnsweredBy(c.replies, &requestSize);
    EXPECT_EQ(result, c.expected == 0 ? requestSize : c.expected);
  }
}

TEST_F(LanSearchHostile, ModifyReplyWithoutATagCountsAndOtherTagsDoNot) {
  FindOneDevice();
  ASSERT_GT(NET_ModifyDevIP(ParseIpv4("10.0.0.7"), ParseIpv4("255.0.0.0"), ParseIpv4("10.0.0.1"), 1,
                            &CallbackLog::OnModify, 5),
            0);
  ASSERT_TRUE(device_.Receive().has_value());
  const Bytes plain = *EncodeModifyReply(4, kNoTag);
  ASSERT_EQ(plain.size(), 32u);
  device_.Reply(*EncodeModifyReply(0, kOtherTag));  // a device that was not asked
  device_.Reply(plain);
  device_.Reply(*EncodeModifyReply(0, kNoTag));  // nothing awaits a second answer
  Barrier([] {});
  ASSERT_TRUE(CallbackLog::Get().WaitModifies(1));
  const std::vector<test::ModifyOutcome> outcomes = CallbackLog::Get().Modifies();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].code, 3);
  EXPECT_EQ(outcomes[0].user, 5);
}

// One socket answers as ever more devices. The list stops at its cap (a lowered one, and
// the default of 4,096 in a real run); the rest are counted and logged once.
TEST_F(LanSearchHostile, FloodOfFakeDevicesStopsAtTheCap) {
  EXPECT_EQ(NET_SetMaxFoundDevices(0), -1);
  EXPECT_EQ(NET_SetMaxFoundDevices(4097), -1);
  constexpr uint32_t kBeyond = 300;
  constexpr uint32_t kBatch = 100;  // few enough for the socket's receive buffer
  for (int cap : {16, 0}) {
    SCOPED_TRACE(cap);
    if (cap > 0) {
      ASSERT_EQ(NET_SetMaxFoundDevices(cap), 1);
    }
    const uint32_t listed = cap > 0 ? static_cast<uint32_t>(cap) : 4096;
    CallbackLog::Get().Reset();
    LogLines log;
    FindOneDevice();  // device 0
    for (uint32_t next = 1; next < listed + kBeyond;) {
      Barrier([&] {
        for (uint32_t end = std::min(next + kBatch, listed + kBeyond); next < end; ++next) {
          device_.Reply(DeviceReply(next, kTag));
        }
      });
    }
    // Devices listed already answering again are no drops.
    Barrier([&] {
      for (uint32_t n = 0; n < 10; ++n) device_.Reply(DeviceReply(n, kTag));
    });
    EXPECT_EQ(CallbackLog::Get().Records().size(), listed);
    EXPECT_EQ(NET_GetDroppedDevices(), static_cast<int64_t>(kBeyond));
    EXPECT_EQ(log.Count("replies of further devices are dropped"), 1u);
    NET_FinishOperate();
    EXPECT_EQ(log.Count(std::to_string(kBeyond) + " replies of devices beyond the list's " +
                        std::to_string(listed) + " were dropped"),
              1u);
    EXPECT_EQ(NET_GetDroppedDevices(), 0);
    NET_SetMaxFoundDevices(4096);
  }
}

}  // namespace
}  // namespace tavix::lanscout
