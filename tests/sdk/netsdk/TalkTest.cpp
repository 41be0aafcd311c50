// Talk with the simulated device: the chosen format (or the device's first), audio there
// and back from a tone source to a recording sink, silence without a capture device, and
// stopping from inside the talk callback.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/AudioOutput.h"
#include "platform/AudioSink.h"
#include "platform/AudioSource.h"
#include "tests/sdk/netsdk/NetSdkFixture.h"
#include "tests/support/ToneCheck.h"

namespace tavix::netsdk::test {
namespace {

// Runs two-way talk against the simulated device through the NetSdk calls. A test logs in, may
// choose a format, starts a talk with a callback, and then sends audio by hand or lets audio
// capture produce it. TalkLog stores what the callback receives, split by kind, and its mutex and
// condition variable let the test thread wait for data from callbacks. SoundCard replaces the
// platform's audio source and sink for one scope, while RelayTalk sends captured audio out and
// plays what returns. Where capture is used, it is started after the talk.
class TalkLog {
 public:
  static void Callback(int32_t talk, const uint8_t* data, uint32_t length, uint8_t kind, intptr_t user) {
    auto* log = reinterpret_cast<TalkLog*>(user);
    std::function<void(int32_t)> hook;
    {
      // The hook is copied under the lock and run after the lock is released. The mutex is not
      // recursive, so a hook that reached this log again while it was held would deadlock.
      std::lock_guard<std::mutex> lock(log->mutex_);
      hook = log->hook_;
    }
    // The hook runs before the data is stored, so a frame whose hook stops the talk is still
    // recorded.
    if (hook) hook(talk);
    // The bytes are copied into the log, so nothing depends on the caller's buffer after the
    // return. Kind 0 is captured audio; other kinds count as device audio.
    std::lock_guard<std::mutex> lock(log->mutex_);
    (kind == 0 ? log->captured_ : log->fromDevice_).emplace_back(data, data + length);
    log->changed_.notify_all();
  }
  void SetHook(std::function<void(int32_t)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    hook_ = std::move(hook);
  }
  bool WaitFromDevice(size_t bytes) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Bytes are counted over all chunks, because the device's audio need not arrive in the sizes
    // that were sent. The result is false if kWaitMs passes first.
    return changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return Joined(fromDevice_).size() >= bytes; });
  }
  bool WaitCaptured(size_t frames) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Here each callback counts as one frame, whatever its length.
    return changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return captured_.size() >= frames; });
  }
  std::vector<uint8_t> fromDevice() {
    std::lock_guard<std::mutex> lock(mutex_);
    return Joined(fromDevice_);
  }
  std::vector<std::vector<uint8_t>> captured() {
    std::lock_guard<std::mutex> lock(mutex_);
    return captured_;
  }

 private:
  // Takes no lock itself: both callers already hold mutex_, and locking again would deadlock.
  static std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void(int32_t)> hook_;
  std::vector<std::vector<uint8_t>> captured_, fromDevice_;
};

std::vector<uint8_t> Format(int32_t encoding) {
  // A 76-byte format block, zero except for the encoding in the first four bytes and a text at
  // offset 12. The five characters are copied without their terminator; the zero fill supplies it.
  std::vector<uint8_t> format(76, 0);
  std::memcpy(format.data(), &encoding, 4);
  std::memcpy(format.data() + 12, "G711u", 5);
  return format;
}

TEST_F(NetSdkTest, TalkAudioMakesTheRoundTrip) {
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  const auto format = Format(4);
  ASSERT_EQ(NetSdk_SetTalkOption(login, 2, format.data()), 1);
  // Option 1 accepts a null pointer, while option 2 needs a format block and refuses null.
  EXPECT_EQ(NetSdk_SetTalkOption(login, 1, nullptr), 1);
  TalkLog log;
  const int32_t talk = NetSdk_StartTalk(login, &TalkLog::Callback, reinterpret_cast<intptr_t>(&log));
  ASSERT_GT(talk, 0) << std::hex << NetSdk_GetLastError();
  ASSERT_EQ(server_->talk().activeTalks(), 1u);

  std::vector<uint8_t> audio(1000);
  // The pattern wraps at 256 (index 37 gives 259, stored as 3) and repeats only after 256 bytes,
  // so lost or reordered chunks show up in the comparison.
  for (size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<uint8_t>(i * 7);
  ASSERT_EQ(NetSdk_SendTalkData(talk, audio.data(), static_cast<uint32_t>(audio.size())), 1);
  EXPECT_TRUE(server_->talk().WaitForBytes(audio.size(), kWaitMs));
  ASSERT_TRUE(log.WaitFromDevice(audio.size()));
  EXPECT_EQ(log.fromDevice(), audio) << "the device plays the talker's audio back";
  EXPECT_EQ(NetSdk_PlayTalkAudio(audio.data(), static_cast<uint32_t>(audio.size())), 1);

  ASSERT_EQ(NetSdk_StopTalk(talk), 1);
  EXPECT_EQ(server_->talk().activeTalks(), 0u);
  // The stopped talk's handle is no longer valid, so the send fails on the handle even though its
  // data is good.
  EXPECT_EQ(NetSdk_SendTalkData(talk, audio.data(), 10), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_HANDLE);
}

TEST_F(NetSdkTest, CaptureHandsSilenceInTheTalkFormatAndStopWorksFromTheCallback) {
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  const auto format = Format(2);  // G.711 A-law: silence is 0xD5
  ASSERT_EQ(NetSdk_SetTalkOption(login, 2, format.data()), 1);
  TalkLog log;
  std::atomic<int> stops{0};
  log.SetHook([&](int32_t talk) {
    // The old value of the counter is compared, so the third callback stops the talk and later
    // ones would not try again. The stop is made inside the talk's own callback, so it must not
    // wait for that callback to end.
    if (stops++ == 2) {
      EXPECT_EQ(NetSdk_StopTalk(talk), 1);
    }
  });
  const int32_t talk = NetSdk_StartTalk(login, &TalkLog::Callback, reinterpret_cast<intptr_t>(&log));
  ASSERT_GT(talk, 0);
  ASSERT_EQ(NetSdk_StartAudioCapture(), 1);
  ASSERT_TRUE(log.WaitCaptured(3));
  // Capture ends before the frames are read, so a fourth frame delivered after the talk stopped
  // would be in the count.
  NetSdk_StopAudioCapture();
  const auto frames = log.captured();
  EXPECT_EQ(frames.size(), 3u) << "a callback came after the talk stopped";
  // 160 bytes are 20 ms of G.711: 8000 samples a second, one byte each.
  for (const auto& frame : frames) EXPECT_EQ(frame, std::vector<uint8_t>(160, 0xD5));
  EXPECT_EQ(NetSdk_StopTalk(talk), 0) << "already stopped from the callback";
}

// Talks as the client core does: captured audio goes to the device, the device's audio
// is played.
void RelayTalk(int32_t talk, const uint8_t* data, uint32_t length, uint8_t kind, intptr_t) {
  if (kind == 0) {
    NetSdk_SendTalkData(talk, data, length);
  } else if (kind == 1) {
    NetSdk_PlayTalkAudio(data, length);
  }
}

// A tone source and a recording sink in place of the sound card.
class SoundCard {
 public:
  // The second argument is the tone's amplitude, which the level check in the round-trip test
  // relies on.
  explicit SoundCard(double hz) : source_(hz, 9000) {
    previousSource_ = platform::SetAudioSource(&source_);
    previousSink_ = platform::SetAudioSink(&sink_);
  }
  // The order matters: capture stops first so that the source is no longer read, then playback
  // gets time to drain into the sink, and only then are the previous devices put back. The members
  // are destroyed after that. Being a destructor, it also runs when a failed ASSERT leaves the
  // test early.
  ~SoundCard() {
    NetSdk_StopAudioCapture();
    platform::AudioOutput::Instance().WaitIdle(kWaitMs);
    platform::SetAudioSource(previousSource_);
    platform::SetAudioSink(previousSink_);
  }
  platform::RecordingAudioSink& sink() { return sink_; }

 private:
  platform::ToneAudioSource source_;
  platform::RecordingAudioSink sink_;
  platform::IAudioSource* previousSource_ = nullptr;
  platform::IAudioSink* previousSink_ = nullptr;
};

TEST_F(NetSdkTest, ACapturedToneComesBackFromTheDeviceAndIsPlayedInEveryFormat) {
  struct Case {
    const char* name;
    int32_t encoding;
    double hz;
  };
  // Each case has its own pitch, so sound left over from the case before would fail the frequency
  // check.
  const Case cases[] = {{"G.711 µ-law", 4, 1000}, {"G.711 A-law", 2, 650}, {"PCM", 0, 1800}};
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundCard card(c.hz);
    // The server's byte counter runs on across the cases, so each one measures the difference.
    const uint64_t receivedBefore = server_->talk().bytesReceived();
    ASSERT_EQ(NetSdk_SetTalkOption(login, 2, Format(c.encoding).data()), 1);
    const int32_t talk = NetSdk_StartTalk(login, &RelayTalk, 0);
    ASSERT_GT(talk, 0);
    ASSERT_EQ(NetSdk_StartAudioCapture(), 1);
    // Half a second of sound: 25 packets of 20 ms.
    ASSERT_TRUE(card.sink().WaitForSamples(4000, kWaitMs));
    NetSdk_StopAudioCapture();
    ASSERT_EQ(NetSdk_StopTalk(talk), 1);
    // 20 ms at 8000 samples a second is 160 samples: 320 bytes as 16-bit PCM, 160 bytes as G.711.
    const size_t bytesPerPacket = c.encoding == 0 ? 320 : 160;
    const uint64_t received = server_->talk().bytesReceived() - receivedBefore;
    EXPECT_GT(received, 0u);
    EXPECT_EQ(received % bytesPerPacket, 0u) << "whole 20 ms packets";
    const auto samples = card.sink().samples();
    EXPECT_EQ(card.sink().sampleRate(), 8000u);
    EXPECT_NEAR(tavix::test::StrongestFrequency(samples, 8000), c.hz, c.hz * 0.02);
    // A sine's RMS is its amplitude divided by the square root of two, here about 6364; the
    // tolerance is 450 either way.
    EXPECT_NEAR(tavix::test::Rms(samples), 9000 / std::sqrt(2.0), 9000 * 0.05);
  }
}

TEST_F(NetSdkTest, WithoutAChosenFormatTheTalkUsesTheDevicesFirstFormat) {
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  // An all-zero block counts as no choice, although encoding 0 alone means PCM. The PCM block from
  // Format differs by its text at offset 12.
  for (bool setZero : {false, true}) {
    SCOPED_TRACE(setZero ? "an all-zero format set" : "no format set");
    if (setZero) {
      ASSERT_EQ(NetSdk_SetTalkOption(login, 2, std::vector<uint8_t>(76, 0).data()), 1);
    }
    const int32_t talk = NetSdk_StartTalk(login, &RelayTalk, 0);
    ASSERT_GT(talk, 0) << std::hex << NetSdk_GetLastError();
    const auto format = server_->talk().lastFormat();
    ASSERT_EQ(format.size(), 76u);
    int32_t encoding = -1;
    std::memcpy(&encoding, format.data(), 4);
    EXPECT_EQ(encoding, 2) << "the simulator lists G.711 A-law first";
    ASSERT_EQ(NetSdk_StopTalk(talk), 1);
  }
  // A device that lists no talk format: no talk, rather than one in a format never offered.
  server_->config().Put(9, -1, std::vector<uint8_t>(4932, 0));
  // This comes after the loop because the emptied format list stays in the server's configuration.
  EXPECT_EQ(NetSdk_StartTalk(login, &RelayTalk, 0), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_NOT_SUPPORTED);
  EXPECT_EQ(server_->talk().activeTalks(), 0u);
}

TEST_F(NetSdkTest, TalkRefusesBadArguments) {
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  EXPECT_EQ(NetSdk_SetTalkOption(login, 2, nullptr), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_ARGUMENT);
  // login + 1 stands for a handle that was not given out by this login.
  EXPECT_EQ(NetSdk_SetTalkOption(login + 1, 1, nullptr), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_HANDLE);
  EXPECT_EQ(NetSdk_StartTalk(login + 1, &TalkLog::Callback, 0), 0);
  EXPECT_EQ(NetSdk_StopTalk(999), 0);
  EXPECT_EQ(NetSdk_PlayTalkAudio(nullptr, 4), 0);
  const uint8_t byte = 0;
  EXPECT_EQ(NetSdk_SendTalkData(999, &byte, 1), 0);
}

}  // namespace
}  // namespace tavix::netsdk::test
