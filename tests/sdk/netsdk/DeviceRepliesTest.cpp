// Device answers a simulated device never gives: impossible clock readings, more channel
// names than the device has channels, and a login refused only by its result byte.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/netsdk/NetSdk.h"
#include "tests/sdk/netsdk/ScriptedDevice.h"
#include "tests/support/NetSdkRecorder.h"

namespace tavix::netsdk::test {
namespace {

// Pits the library against a ScriptedDevice, whose handler receives each request packet and
// returns the packets to send back, an empty list meaning no answer from the script. That lets a
// test choose reply contents freely: clock fields out of range, surplus names, a contradictory
// login result, or an old reply ahead of the right one. The checks cover the return value and also
// what the caller's buffers hold afterwards.
constexpr int kReplyWaitMs = tavix::test::kDeviceWaitMs;

class DeviceRepliesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(NetSdk_Init(nullptr, 0), 1); }
  void TearDown() override { NetSdk_Cleanup(); }
  static int32_t Login(const ScriptedDevice& device) {
    return NetSdk_Login("127.0.0.1", device.port(), "admin", "12345", nullptr, nullptr);
  }
};

TEST_F(DeviceRepliesTest, ImpossibleDeviceTimesAreRefused) {
  // The handler captures this by reference and encodes it when a request arrives, so assigning it
  // before a query sets the next clock reading. One login can then serve all the cases.
  devproto::DeviceTime answer;
  ScriptedDevice device([&](const devproto::Packet& request) -> std::vector<devproto::Packet> {
    if (request.command() != devproto::cmd::kControl) return {};
    std::vector<uint8_t> body(devproto::kDeviceTimeSize);
    devproto::EncodeDeviceTime(answer, body.data());
    auto reply = devproto::EncodeControlReply(static_cast<uint32_t>(devproto::ControlType::GetTime),
                                              devproto::ResultCode::Ok, body);
    return {*reply};
  });
  const int32_t login = Login(device);
  ASSERT_GT(login, 0);
  // Near misses sit beside valid readings: 29 February is accepted in 2032, a leap year, and
  // refused in 2031. Each refused case breaks a single field or the day's fit to its month.
  const struct {
    devproto::DeviceTime time;
    bool valid;
  } cases[] = {
      {{2031, 2, 28, 23, 59, 30}, true},  {{2032, 2, 29, 0, 0, 0}, true},   {{-5, 6, 1, 12, 0, 0}, false},
      {{2031, 99, 1, 12, 0, 0}, false},   {{2031, 0, 1, 12, 0, 0}, false},  {{2031, 6, 32, 12, 0, 0}, false},
      {{2031, 6, 0, 12, 0, 0}, false},    {{2031, 2, 29, 12, 0, 0}, false}, {{2031, 6, 1, 25, 0, 0}, false},
      {{2031, 6, 1, -1, 0, 0}, false},    {{2031, 6, 1, 12, 60, 0}, false}, {{2031, 6, 1, 12, 0, 60}, false},
      {{2031, 6, 1, 12, 0, -7}, false},   {{10000, 1, 1, 0, 0, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.time.year << "-" << c.time.month << "-" << c.time.day << " " << c.time.hour
                                    << ":" << c.time.minute << ":" << c.time.second);
    answer = c.time;
    // The sevens are a marker: a refused reading must leave the whole structure as it was, with no
    // fields filled in before the check failed.
    NetSdkTime read{7, 7, 7, 7, 7, 7};
    const NetSdkTime untouched = read;
    if (c.valid) {
      ASSERT_EQ(NetSdk_QueryDeviceTime(login, &read, kReplyWaitMs), 1);
      EXPECT_EQ(read.year, c.time.year);
      EXPECT_EQ(read.second, c.time.second);
    } else {
      EXPECT_EQ(NetSdk_QueryDeviceTime(login, &read, kReplyWaitMs), 0);
      EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_MALFORMED);
      EXPECT_EQ(std::memcmp(&read, &untouched, sizeof read), 0);
    }
  }
}

TEST_F(DeviceRepliesTest, ChannelNamesBeyondTheChannelCountAreIgnored) {
  ScriptedDevice device(
      [](const devproto::Packet& request) -> std::vector<devproto::Packet> {
        if (request.command() != devproto::cmd::kNamesQuery) return {};
        std::vector<std::string> names;
        // Twelve names go out although the device is set up with three channels.
        for (int i = 0; i < 12; ++i) names.push_back("Name " + std::to_string(i + 1));
        return {*devproto::EncodeNamesReply(devproto::NamesKind::Channels, devproto::ResultCode::Ok, names)};
      },
      3);
  const int32_t login = Login(device);
  ASSERT_GT(login, 0);
  // The expected count is the smaller of the caller's room and the three channels. With room for 2
  // the call still succeeds and returns 2, and with no room it succeeds with 0.
  const struct {
    uint32_t entries;  // room in the caller's buffer
    int32_t expected;
  } cases[] = {{16, 3}, {3, 3}, {2, 2}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    // One byte beyond sixteen entries keeps something to check behind the buffer even when the
    // caller offers all sixteen.
    std::vector<uint8_t> buffer(16 * 32 + 1, 0xEE);
    int32_t count = -1;
    ASSERT_EQ(NetSdk_QueryChannelNames(login, buffer.data(), c.entries * 32, &count, kReplyWaitMs), 1);
    EXPECT_EQ(count, c.expected);
    for (int32_t i = 0; i < c.expected; ++i) {
      EXPECT_STREQ(reinterpret_cast<const char*>(&buffer[static_cast<size_t>(i) * 32]),
                   ("Name " + std::to_string(i + 1)).c_str());
    }
    // This range includes the places where names 4 to 12 would land if the reply's own count were
    // followed.
    for (size_t at = static_cast<size_t>(c.expected) * 32; at < buffer.size(); ++at) {
      ASSERT_EQ(buffer[at], 0xEE) << "written at " << at;
    }
  }
}

TEST_F(DeviceRepliesTest, LoginRefusedByItsResultByteFails) {
  const struct {
    devproto::ResultCode result;
    int32_t loginError;
  } cases[] = {
      {devproto::ResultCode::AccessDenied, NETSDK_LOGIN_OTHER},
      {devproto::ResultCode::Failed, NETSDK_LOGIN_OTHER},
      {devproto::ResultCode::Busy, NETSDK_LOGIN_BUSY},
  };
  // Each case gets its own device, since the login answer is fixed before the login is tried.
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.result));
    // A login reply of the success layout (status 0, login id, summary) whose result says no.
    devproto::LoginReply accepted;
    accepted.channels = 4;
    accepted.loginId = 77;
    accepted.summary.channels = 4;
    devproto::Packet reply = devproto::EncodeLoginReply(accepted);
    // The result is overwritten after encoding, so the rest of the packet still looks like an
    // accepted login with id 77. The library must look at the result before it trusts that id;
    // Busy keeps its own login error, while the other two share one.
    reply.SetResult(c.result);
    ScriptedDevice device(nullptr);
    device.AnswerLoginsWith(reply);
    int32_t loginError = -1;
    EXPECT_EQ(NetSdk_Login("127.0.0.1", device.port(), "admin", "12345", nullptr, &loginError), 0);
    EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_LOGIN);
    EXPECT_EQ(loginError, c.loginError);
  }
}

// A device that sends, before each reply, the reply it gave the previous request of the
// same reply code again. The stale copy names another request (command number, channel,
// state or control type) and must not answer the one waiting.
TEST_F(DeviceRepliesTest, AStaleReplyNamingAnotherRequestIsDropped) {
  // Holds the last reply for each reply code, so a config reply is replayed ahead of the next
  // config reply and does not mix with codes of other kinds.
  std::map<uint8_t, devproto::Packet> previous;
  ScriptedDevice device([&](const devproto::Packet& request) -> std::vector<devproto::Packet> {
    devproto::Packet reply;
    std::vector<uint8_t> word(4);
    switch (request.command()) {
      case devproto::cmd::kGetConfig:
        // The record holds its command number and channel field.
        devproto::WriteU32(word.data(), request.U32(16) << 16 | request.U8(24) << 8 | request.U8(25));
        // The word identifies the request: block number in the upper half, then request bytes 24
        // and 25. Block 8 of channel 2 gives 8 << 16 | 3, because the channel field holds the
        // channel plus one; a device-wide request leaves it 0.
        reply = *devproto::EncodeGetConfigReply(request, devproto::ResultCode::Ok, 4, word);
        break;
      case devproto::cmd::kStateQuery: {
        std::vector<uint8_t> words(12, 0);  // the three words of a state; the type in the first
        devproto::WriteU32(words.data(), request.U32(12));
        reply = *devproto::EncodeStateReply(request.U32(12), devproto::ResultCode::Ok, words);
        break;
      }
      case devproto::cmd::kControl: {
        std::vector<uint8_t> body;
        // Only a clock query gets a body. The reply to setting the time has none, so it cannot
        // pass for a reading.
        if (request.U32(12) == static_cast<uint32_t>(devproto::ControlType::GetTime)) {
          body.resize(devproto::kDeviceTimeSize);
          devproto::EncodeDeviceTime({2031, 5, 6, 7, 8, 9}, body.data());
        }
        reply = *devproto::EncodeControlReply(request.U32(12), devproto::ResultCode::Ok, body);
        break;
      }
      default:
        return {};
    }
    std::vector<devproto::Packet> out;
    // The old reply must go out first, and the new one is stored only after this lookup; storing
    // it earlier would replay the current answer instead of a stale one.
    if (auto it = previous.find(reply.command()); it != previous.end()) out.push_back(it->second);
    out.push_back(reply);
    previous[reply.command()] = reply;
    return out;
  });
  const int32_t login = Login(device);
  ASSERT_GT(login, 0);
  uint8_t buffer[12];
  uint32_t length = 0;
  auto word = [&] { return devproto::ReadU32(buffer); };
  // The order of the steps is part of the test, because each replayed reply comes from an earlier
  // step. Block 8 is preceded by block 17's reply, so accepting the stale copy would yield 17 <<
  // 16 instead of 8 << 16. The calls share one buffer, which is why each result is checked before
  // the next call.
  const struct {
    const char* what;
    std::function<int32_t()> call;
    uint32_t expected;
  } steps[] = {
      {"block 17", [&] { return NetSdk_GetDevConfig(login, 17, buffer, 4, &length, kReplyWaitMs); }, 17u << 16},
      {"block 8 after 17's reply again", [&] { return NetSdk_GetDevConfig(login, 8, buffer, 4, &length, kReplyWaitMs); },
       8u << 16},
      {"block 8 of channel 2 after the device-wide one again",
       [&] { return NetSdk_GetChannelConfig(login, 8, 2, buffer, 4, &length, kReplyWaitMs); }, 8u << 16 | 3},
      {"state 0x101", [&] { return NetSdk_QueryDevState(login, 0x101, buffer, 12, &length, kReplyWaitMs); }, 0x101},
      {"state 0x102 after 0x101's reply again",
       [&] { return NetSdk_QueryDevState(login, 0x102, buffer, 12, &length, kReplyWaitMs); }, 0x102},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_EQ(step.call(), 1) << NetSdk_GetLastError();
    EXPECT_EQ(word(), step.expected);
  }
  // Setting the time puts its reply in the store, ready to be replayed ahead of the clock answer
  // below.
  const NetSdkTime set{2031, 1, 2, 3, 4, 5};
  ASSERT_EQ(NetSdk_SetDeviceTime(login, &set), 1);
  NetSdkTime read{};
  ASSERT_EQ(NetSdk_QueryDeviceTime(login, &read, kReplyWaitMs), 1) << "the set-time reply again is no clock reading";
  EXPECT_EQ(read.year, 2031);
  // The script answers with a fixed 07:08:09 whatever was set, so second 9, not 5, shows that the
  // value came from the clock reply.
  EXPECT_EQ(read.second, 9);
  NetSdk_Logout(login);
}

}  // namespace
}  // namespace tavix::netsdk::test
