// The sound output: a queue that never makes its producer wait, keeps at most a second of
// sound and counts what it drops; and the ALSA side without a sound device.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/AudioOutput.h"
#include "platform/AudioSink.h"
#include "platform/AudioSource.h"
#include "platform/Log.h"
#include "tests/support/ScopedEnv.h"

namespace tavix::platform {
namespace {

constexpr int kWaitMs = 10000;

TEST(AudioOutputTest, AFullQueueDropsTheOldestSoundAndCountsIt) {
  RecordingAudioSink sink;
  IAudioSink* previous = SetAudioSink(&sink);
  AudioOutput& output = AudioOutput::Instance();
  ASSERT_TRUE(output.WaitIdle(kWaitMs));
  const uint64_t droppedBlocks = output.droppedBlocks();
  const uint64_t droppedSamples = output.droppedSamples();
  sink.Hold(true);
  // 30 blocks of 40 ms, each of its own number: 1.2 s for a queue of 1 s.
  for (int16_t block = 0; block < 30; ++block) output.Queue(std::vector<int16_t>(320, block), 8000);
  const uint64_t dropped = output.droppedBlocks() - droppedBlocks;
  EXPECT_GE(dropped, 4u);
  EXPECT_LE(dropped, 5u);
  sink.Hold(false);
  ASSERT_TRUE(output.WaitIdle(kWaitMs));
  SetAudioSink(previous);

  const auto samples = sink.samples();
  EXPECT_EQ(samples.size() + (output.droppedSamples() - droppedSamples), 30u * 320) << "played or counted";
  EXPECT_TRUE(std::is_sorted(samples.begin(), samples.end())) << "in order";
  ASSERT_FALSE(samples.empty());
  EXPECT_EQ(samples.back(), 29) << "the newest sound is kept";
  EXPECT_EQ(sink.sampleRate(), 8000u);
}

TEST(AudioOutputTest, WithoutASoundDeviceOneWarningIsLoggedAndNothingFails) {
  ASSERT_STREQ(SoundDeviceName(), "none") << "tests run without a sound device";
  int warnings = 0;
  LogSink previousLog = SetLogSink([&](LogLevel level, const std::string&) {
    if (level == LogLevel::Warning) ++warnings;
  });
  IAudioSink* previousSink = SetAudioSink(nullptr);
  const std::vector<int16_t> samples(160, 1000);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(CurrentAudioSink()->Write(samples.data(), samples.size(), 8000));
  EXPECT_EQ(warnings, 1) << "playing";
  IAudioSource* previousSource = SetAudioSource(nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(CurrentAudioSource()->Open(8000), nullptr);
  EXPECT_EQ(warnings, 2) << "capturing";
  SetAudioSource(previousSource);
  SetAudioSink(previousSink);
  SetLogSink(previousLog);
}

// The ALSA library's own complaints about a device it cannot find reach the program's log
// at debug level, never the terminal; so do debug lines without a sink of their own.
TEST(AudioOutputTest, AlsaMessagesGoToTheLogNotToTheTerminal) {
  test::ScopedEnv device("TAVIX_SOUND_DEVICE", std::string("tavix_no_such_pcm"));
  std::vector<std::string> alsa;
  LogSink previousLog = SetLogSink([&](LogLevel level, const std::string& line) {
    if (level == LogLevel::Debug && line.find("ALSA") != std::string::npos) alsa.push_back(line);
  });
  IAudioSource* previousSource = SetAudioSource(nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(CurrentAudioSource()->Open(8000), nullptr);
  const std::string terminal = testing::internal::GetCapturedStderr();
  SetAudioSource(previousSource);
  SetLogSink(previousLog);
  EXPECT_EQ(terminal.find("ALSA"), std::string::npos) << terminal;
  ASSERT_FALSE(alsa.empty());
  EXPECT_NE(alsa[0].find("tavix_no_such_pcm"), std::string::npos) << alsa[0];

  testing::internal::CaptureStderr();
  TAVIX_LOG_DEBUG("a debug line");
  TAVIX_LOG_INFO("an info line");
  const std::string lines = testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines.find("a debug line"), std::string::npos) << lines;
  EXPECT_NE(lines.find("INFO"), std::string::npos) << lines;
}

TEST(AudioOutputTest, TheToneSourceContinuesAcrossReads) {
  ToneAudioSource source(1000, 8000);
  auto capture = source.Open(8000);
  ASSERT_NE(capture, nullptr);
  std::vector<int16_t> first(3), second(3);
  ASSERT_TRUE(capture->Read(first.data(), first.size()));
  ASSERT_TRUE(capture->Read(second.data(), second.size()));
  // 1 kHz at 8 kHz: an eighth of a turn per sample.
  const std::vector<int16_t> expected{0, 5657, 8000};
  EXPECT_EQ(first, expected);
  EXPECT_EQ(second, (std::vector<int16_t>{5657, 0, -5657}));
}

}  // namespace
}  // namespace tavix::platform
