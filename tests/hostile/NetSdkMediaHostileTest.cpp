// Devices that attack the network library's media and message paths: a live media link
// that falls silent, floods of device messages and of talk audio while the callback is
// behind, and a device that never answers its media bind.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "sdk/devproto/NotifyPackets.h"
#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/DeviceServer.h"
#include "tests/sdk/netsdk/NetSdkFixture.h"
#include "tests/sdk/netsdk/ScriptedDevice.h"
#include "tests/support/LiveRecorders.h"

namespace tavix::netsdk::test {
namespace {

namespace kind = devproto::kind;
using tavix::test::StreamEventLog;

// Log lines that contain a text, awaited.
class LogWatch {
 public:
  explicit LogWatch(std::string text) : text_(std::move(text)) {
    previous_ = platform::SetLogSink([this](platform::LogLevel, const std::string& line) {
      if (line.find(text_) == std::string::npos) return;
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(line);
      changed_.notify_all();
    });
  }
  ~LogWatch() { platform::SetLogSink(previous_); }
  bool Wait(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return lines_.size() >= count; });
  }
  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  const std::string text_;
  platform::LogSink previous_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};

// A callback that holds its first call until released and then records what came; the
// test awaits the payload it sent last.
class HeldCallback {
 public:
  void Called(std::vector<uint8_t> payload) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.notify_all();
    ++calls_;
    entered_ = true;
    changed_.wait(lock, [&] { return released_; });
    last_ = std::move(payload);
    changed_.notify_all();
  }
  bool WaitEntered() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return entered_; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  bool WaitLast(const std::vector<uint8_t>& payload) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return last_ == payload; });
  }
  uint64_t calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool released_ = false;
  uint64_t calls_ = 0;
  std::vector<uint8_t> last_;
};

// Returns once the device's main link has been read up to here: the reply comes after
// everything the device sent before it.
void ReadUpToHere(int32_t login) {
  std::vector<uint8_t> names(32 * 4);
  int32_t count = 0;
  ASSERT_EQ(NetSdk_QueryChannelNames(login, names.data(), static_cast<uint32_t>(names.size()), &count, kWaitMs), 1);
}

NetSdkQueueStats Stats() {
  NetSdkQueueStats stats{};
  EXPECT_EQ(NetSdk_GetQueueStats(&stats), 1);
  return stats;
}

TEST(NetSdkMediaHostile, SilentMediaLinkRaisesStreamEvent1) {
  ScriptedDevice device(nullptr);  // binds the media link, then sends nothing on it
  ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
  StreamEventLog events;
  ASSERT_EQ(NetSdk_Ordinal157(&StreamEventLog::Callback, reinterpret_cast<intptr_t>(&events)), 1);
  EXPECT_EQ(NetSdk_SetMediaSilenceTime(0), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_ARGUMENT);
  ASSERT_EQ(NetSdk_SetMediaSilenceTime(200), 1);
  const int32_t login = NetSdk_Login("127.0.0.1", device.port(), "admin", "12345", nullptr, nullptr);
  ASSERT_GT(login, 0);
  const int32_t handle = NetSdk_StartRealPlay(login, 1, 0, 0);
  ASSERT_GT(handle, 0) << std::hex << NetSdk_GetLastError();
  ASSERT_TRUE(events.Wait(1));
  const auto got = events.events();
  EXPECT_EQ(got[0].kind, NETSDK_STREAM_LIVE_LOST);
  EXPECT_EQ(got[0].handle, handle);
  EXPECT_EQ(got[0].login, login);
  EXPECT_EQ(NetSdk_StopRealPlay(handle), 1);
  NetSdk_Cleanup();
}

class NetSdkMediaHostileDevice : public NetSdkTest {
 protected:
  void TearDown() override {
    held_.Release();  // a test that stopped early must not leave the library's thread waiting
    NetSdkTest::TearDown();
  }
  HeldCallback held_;
};

int32_t OnHeldMessage(int32_t command, int32_t, const uint8_t* buffer, uint32_t length, const char*, int32_t,
                      intptr_t user) {
  std::vector<uint8_t> payload{static_cast<uint8_t>(command & 0xff)};
  payload.insert(payload.end(), buffer, buffer + length);
  reinterpret_cast<HeldCallback*>(user)->Called(std::move(payload));
  return 1;
}

TEST_F(NetSdkMediaHostileDevice, MessageFloodStaysUnderTheCapAndCountsDrops) {
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  HeldCallback& held = held_;
  ASSERT_EQ(NetSdk_SetMessageCallback(&OnHeldMessage, reinterpret_cast<intptr_t>(&held)), 1);
  ASSERT_EQ(NetSdk_Ordinal85(login), 1);
  for (uint8_t k : {kind::kExternalAlarm, kind::kMotion, kind::kVideoLoss, kind::kVideoCover, kind::kSoundDetect,
                    kind::kDiskFull, kind::kDiskError, kind::kEncoderAlarm}) {
    ASSERT_TRUE(server_->WaitForSubscribers(k, 1, kWaitMs));
  }
  ASSERT_TRUE(held.WaitEntered());  // the dispatcher now sits in the callback
  ReadUpToHere(login);              // the other subscription states are queued
  const NetSdkQueueStats before = Stats();
  const uint64_t callsBefore = held.calls();
  LogWatch watch("device messages dropped");

  const size_t flood = 3 * before.messageCap;
  for (size_t i = 0; i < flood; ++i) {
    ASSERT_EQ(server_->SendNotification(kind::kExternalAlarm, {static_cast<uint8_t>(i & 1), 0, 0, 0}), 1u);
  }
  ASSERT_EQ(server_->SendNotification(kind::kVideoLoss, {1, 1, 1, 1}), 1u);
  ReadUpToHere(login);
  ASSERT_TRUE(watch.Wait(1));  // dropping started while the callback is held
  EXPECT_EQ(Stats().messageQueued, before.messageCap);
  held.Release();
  ASSERT_TRUE(held.WaitLast({0x03, 1, 1, 1, 1}));

  const NetSdkQueueStats after = Stats();
  EXPECT_LE(after.messagePeak, after.messageCap);
  EXPECT_EQ(after.messageCap, 1024u);
  EXPECT_EQ(after.messageQueued, 0u);
  const uint64_t drops = after.messageDrops - before.messageDrops;
  const uint64_t delivered = held.calls() - callsBefore;
  EXPECT_GT(drops, 0u);
  // Every message queued before, of the flood and the marker reached the callback or was counted.
  EXPECT_EQ(delivered + drops, before.messageQueued + flood + 1);
  EXPECT_EQ(watch.lines().size(), 2u);  // one line when the burst began, one with its count
  EXPECT_NE(watch.lines().back().find(std::to_string(drops)), std::string::npos) << watch.lines().back();
  ASSERT_EQ(NetSdk_SetMessageCallback(nullptr, 0), 1);
}

void OnHeldTalk(int32_t, const uint8_t* data, uint32_t length, uint8_t, intptr_t user) {
  reinterpret_cast<HeldCallback*>(user)->Called(std::vector<uint8_t>(data, data + length));
}

TEST_F(NetSdkMediaHostileDevice, TalkAudioFloodStaysUnderTheCapAndCountsDrops) {
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  HeldCallback& held = held_;
  const int32_t talk = NetSdk_StartTalk(login, &OnHeldTalk, reinterpret_cast<intptr_t>(&held));
  ASSERT_GT(talk, 0) << std::hex << NetSdk_GetLastError();
  const auto audio = [](uint8_t fill) {
    auto packet = devproto::EncodeNotification({kind::kTalkAudio, std::vector<uint8_t>(160, fill)});
    return packet->Serialize();
  };
  ASSERT_EQ(server_->SendRaw(audio(0x10)), 1u);
  ASSERT_TRUE(held.WaitEntered());  // the talk thread now sits in the callback
  const NetSdkQueueStats before = Stats();
  ASSERT_EQ(before.talkQueued, 0u);
  const uint64_t callsBefore = held.calls();
  LogWatch watch("talk audio dropped");

  const size_t flood = 5 * before.talkCap;
  for (size_t i = 0; i < flood; ++i) ASSERT_EQ(server_->SendRaw(audio(0x20)), 1u);
  ASSERT_EQ(server_->SendRaw(audio(0x7E)), 1u);
  ReadUpToHere(login);
  ASSERT_TRUE(watch.Wait(1));
  EXPECT_EQ(Stats().talkQueued, before.talkCap);
  held.Release();
  ASSERT_TRUE(held.WaitLast(std::vector<uint8_t>(160, 0x7E)));

  const NetSdkQueueStats after = Stats();
  EXPECT_LE(after.talkPeak, after.talkCap);
  EXPECT_EQ(after.talkQueued, 0u);
  const uint64_t drops = after.talkDrops - before.talkDrops;
  const uint64_t delivered = held.calls() - callsBefore;
  EXPECT_GT(drops, 0u);
  EXPECT_EQ(delivered + drops, flood + 1);
  EXPECT_EQ(watch.lines().size(), 2u);
  EXPECT_NE(watch.lines().back().find(std::to_string(drops)), std::string::npos) << watch.lines().back();
  EXPECT_EQ(NetSdk_StopTalk(talk), 1);
}

TEST_F(NetSdkMediaHostileDevice, UnansweredMediaBindHoldsUpOnlyItsOwnDevice) {
  devsim::DeviceServer silent(devsim::DeviceServer::Settings{}, Profile());
  ASSERT_TRUE(silent.Start());
  silent.HoldMediaBinds(true);
  NetSdkNetworkParam param{};
  param.words[0] = 2 * kWaitMs;  // the held open must not end by its time-out during the test
  ASSERT_EQ(NetSdk_SetNetworkParam(&param), 1);
  const int32_t silentLogin = NetSdk_Login("127.0.0.1", silent.port(), "admin", "12345", nullptr, nullptr);
  ASSERT_GT(silentLogin, 0);
  const int32_t login = Login();
  ASSERT_GT(login, 0);

  std::atomic<bool> silentReturned{false};
  auto silentStart = std::async(std::launch::async, [&] {
    const int32_t handle = NetSdk_StartRealPlay(silentLogin, 0, 0, 0);
    silentReturned = true;
    return handle;
  });
  ASSERT_TRUE(silent.WaitForHeldMediaBinds(1, kWaitMs));  // its open now waits for the bind answer

  const int32_t handle = NetSdk_StartRealPlay(login, 0, 0, 0);
  EXPECT_GT(handle, 0) << std::hex << NetSdk_GetLastError();
  EXPECT_FALSE(silentReturned.load());  // done while the other device still holds its bind

  silent.HoldMediaBinds(false);
  const int32_t silentHandle = silentStart.get();
  EXPECT_GT(silentHandle, 0);
  EXPECT_EQ(NetSdk_StopRealPlay(handle), 1);
  EXPECT_EQ(NetSdk_StopRealPlay(silentHandle), 1);
  NetSdk_Cleanup();
  silent.Stop();
}

}  // namespace
}  // namespace tavix::netsdk::test
