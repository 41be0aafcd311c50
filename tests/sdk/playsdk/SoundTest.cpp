// The sound of play ports: the audio frames of the one port whose sound is on reach the
// sound output decoded, as the tone that was sent, at the port's volume; a sound output
// that does not keep up drops sound, never pictures; AVI conversion keeps the sound as a
// second stream.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/AudioOutput.h"
#include "platform/AudioSink.h"
#include "sdk/devproto/G711.h"
#include "sdk/playsdk/PlaySdk.h"
#include "tests/sdk/playsdk/TestStreams.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToneCheck.h"

namespace tavix::playsdk::test {
namespace sound_test {
namespace {

using devproto::FrameCodec;

// Feeds play ports a video stream with a generated tone between its pictures, and checks the sound
// that reaches a recording sink or a converted file. WithTone builds the stream, the fixture puts
// its own sink behind the process-wide AudioOutput, and PlaySdk_PlaySound chooses the port that is
// heard. The playback tests first wait until every picture is drawn, and those that examine the
// samples then wait for the output to go idle, because sound reaches the sink asynchronously. Drop
// counters are running totals, so they are read before feeding and compared afterwards.
constexpr int kFrames = 30;             // pictures with sound
constexpr int kPictures = kFrames + 1;  // and one more, after which all the sound was handled
constexpr uint32_t kRate = 8000;
// 8000 / 25 = 320 samples, the 40 ms that one picture lasts.
constexpr size_t kSamplesPerFrame = kRate / 25;  // the stream runs at 25 pictures a second
constexpr int kWaitMs = 20000;

// The video stream with, after each picture but the last, the tone's sound of the picture's
// 40 ms.
std::vector<uint8_t> WithTone(const TestStream& video, FrameCodec codec, double hz) {
  std::vector<uint8_t> out;
  // Counts samples across all frames, so the sine carries on over frame borders instead of
  // restarting its phase in each one.
  uint64_t n = 0;
  for (size_t i = 0; i < video.headers.size(); ++i) {
    // A picture ends where the next one starts; the last has no next offset and ends with the
    // stream.
    const size_t end = i + 1 < video.offsets.size() ? video.offsets[i + 1] : video.bytes.size();
    out.insert(out.end(), video.bytes.begin() + static_cast<std::ptrdiff_t>(video.offsets[i]),
               video.bytes.begin() + static_cast<std::ptrdiff_t>(end));
    // Leaving before the last picture gets sound gives 30 audio frames for 31 pictures. Once the
    // last picture is drawn, all sound ahead of it has been handled.
    if (i + 1 == video.headers.size()) break;
    std::vector<uint8_t> payload;
    for (size_t k = 0; k < kSamplesPerFrame; ++k, ++n) {
      // The peak of 10000 fits well inside 16 bits, so the tone is not clipped.
      const auto s = static_cast<int16_t>(std::lround(10000 * std::sin(2 * M_PI * hz * static_cast<double>(n) / kRate)));
      if (codec == FrameCodec::G711Mu) {
        payload.push_back(devproto::LinearToMuLaw(s));
      } else if (codec == FrameCodec::G711A) {
        payload.push_back(devproto::LinearToALaw(s));
      } else {
        // PCM goes low byte first and takes 640 bytes a frame, where the two G.711 codecs take
        // 320.
        payload.push_back(static_cast<uint8_t>(s & 0xFF));
        payload.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
      }
    }
    devproto::FrameHeader h;
    h.type = static_cast<uint8_t>(devproto::FrameType::Audio);
    h.codec = static_cast<uint8_t>(codec);
    // In an audio frame the width field carries the sample rate, not a picture size.
    h.width = kRate;
    h.height = 1;
    h.timestampMs = video.headers[i].timestampMs;
    h.frameNumber = static_cast<uint32_t>(i);
    auto frame = devproto::EncodeFrame(h, payload.data(), payload.size());
    out.insert(out.end(), frame->begin(), frame->end());
  }
  return out;
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    video_ = MakeH264Stream(kPictures, 176, 144, 10);
    ASSERT_FALSE(video_.headers.empty()) << kNoEncoder;
    previous_ = platform::SetAudioSink(&sink_);
    // Waits until earlier sound is through, so that it cannot be counted as this test's.
    ASSERT_TRUE(platform::AudioOutput::Instance().WaitIdle(kWaitMs));
  }
  void TearDown() override {
    // Released first, since the output cannot go idle while the sink refuses sound. The former
    // sink is put back last, before sink_ is destroyed with the fixture.
    sink_.Hold(false);
    platform::AudioOutput::Instance().WaitIdle(kWaitMs);
    platform::SetAudioSink(previous_);
  }

  // Opens a live port that decodes without a window and counts its pictures.
  void OpenLive(int32_t port, DrawLog& log) {
    ASSERT_EQ(PlaySdk_SetStreamMode(port, 0), 1);
    ASSERT_EQ(PlaySdk_OpenStream(port, nullptr, 0, 4 << 20), 1);
    ASSERT_EQ(PlaySdk_SetDrawCallback(port, &DrawLog::Callback, reinterpret_cast<intptr_t>(&log)), 1);
    ASSERT_EQ(PlaySdk_Play(port, 0), 1);
  }

  // Sound that reached the sink, or was dropped on the way, since `droppedBefore`.
  size_t SamplesAccounted(uint64_t droppedBefore) {
    EXPECT_TRUE(platform::AudioOutput::Instance().WaitIdle(kWaitMs));
    // Adding the dropped samples keeps the sum exact even if the output had to discard some on a
    // slow machine.
    return sink_.samples().size() + (platform::AudioOutput::Instance().droppedSamples() - droppedBefore);
  }

  TestStream video_;
  platform::RecordingAudioSink sink_;
  platform::IAudioSink* previous_ = nullptr;
};

TEST_F(SoundTest, TheSoundPortPlaysItsToneInEveryCodecAtItsVolume) {
  struct Case {
    const char* name;
    FrameCodec codec;
    double hz;
    int32_t volume;
  };
  const Case cases[] = {{"µ-law", FrameCodec::G711Mu, 1000, 0xFFFF},
                        {"A-law", FrameCodec::G711A, 700, 0xFFFF},
                        {"PCM 16-bit", FrameCodec::Pcm16, 1500, 0xFFFF},
                        {"µ-law at half volume", FrameCodec::G711Mu, 1000, 0x8000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sink is shared by all cases, so the previous tone has to go before the next is measured.
    sink_.Clear();
    const uint64_t dropped = platform::AudioOutput::Instance().droppedSamples();
    DrawLog log;
    const int32_t port = 80;
    OpenLive(port, log);
    ASSERT_EQ(PlaySdk_SetVolume(port, c.volume), 1);
    ASSERT_EQ(PlaySdk_PlaySound(port), 1);
    const auto bytes = WithTone(video_, c.codec, c.hz);
    ASSERT_EQ(PlaySdk_InputData(port, bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
    // Closing waits for the last picture, so that no sound is still undecoded when the port goes.
    ASSERT_TRUE(log.WaitForCount(kPictures));
    ASSERT_EQ(PlaySdk_CloseStream(port), 1);

    // 30 frames x 320 samples = 9600, or 1.2 s.
    EXPECT_EQ(SamplesAccounted(dropped), kFrames * kSamplesPerFrame) << "every audio frame, whole";
    const auto samples = sink_.samples();
    // Drops are allowed above, so this makes sure at least half a second, 4000 samples, is left to
    // measure.
    ASSERT_GE(samples.size(), kRate / 2);
    EXPECT_EQ(sink_.sampleRate(), kRate);
    EXPECT_NEAR(tavix::test::StrongestFrequency(samples, kRate), c.hz, c.hz * 0.02);
    // The RMS of a sine is its peak over the square root of 2: about 7071 at full volume and 3536
    // at 0x8000. The 5% margin leaves room for G.711 rounding.
    const double expectedRms = 10000 / std::sqrt(2.0) * c.volume / 0xFFFF;
    EXPECT_NEAR(tavix::test::Rms(samples), expectedRms, expectedRms * 0.05);
  }
}

TEST_F(SoundTest, OnlyTheLastPortGivenTheSoundIsHeard) {
  DrawLog quiet;
  DrawLog loud;
  OpenLive(81, quiet);
  OpenLive(82, loud);
  ASSERT_EQ(PlaySdk_PlaySound(81), 1);
  ASSERT_EQ(PlaySdk_PlaySound(82), 1);
  EXPECT_EQ(PlaySdk_IsSoundOn(81), 0) << "the sound moved to the other port";
  EXPECT_EQ(PlaySdk_IsSoundOn(82), 1);
  const uint64_t dropped = platform::AudioOutput::Instance().droppedSamples();
  const auto first = WithTone(video_, FrameCodec::G711Mu, 600);
  const auto second = WithTone(video_, FrameCodec::G711Mu, 1200);
  ASSERT_EQ(PlaySdk_InputData(81, first.data(), static_cast<uint32_t>(first.size())), 1);
  ASSERT_EQ(PlaySdk_InputData(82, second.data(), static_cast<uint32_t>(second.size())), 1);
  ASSERT_TRUE(quiet.WaitForCount(kPictures));
  ASSERT_TRUE(loud.WaitForCount(kPictures));
  // Both ports were fed 9600 samples, but only one port's worth may arrive; hearing both would
  // give 19200.
  EXPECT_EQ(SamplesAccounted(dropped), kFrames * kSamplesPerFrame);
  // Within 2% of 1200 Hz, so the 600 Hz tone of port 81 cannot pass.
  EXPECT_NEAR(tavix::test::StrongestFrequency(sink_.samples(), kRate), 1200, 24);

  // Sound off: the next sound of the port is not played.
  sink_.Clear();
  ASSERT_EQ(PlaySdk_StopSound(82), 1);
  ASSERT_EQ(PlaySdk_InputData(82, second.data(), static_cast<uint32_t>(second.size())), 1);
  // The log goes on counting from the first feed, so the second is finished at 62 pictures.
  ASSERT_TRUE(loud.WaitForCount(2 * kPictures));
  EXPECT_TRUE(platform::AudioOutput::Instance().WaitIdle(kWaitMs));
  EXPECT_TRUE(sink_.samples().empty());
  EXPECT_EQ(PlaySdk_CloseStream(81), 1);
  EXPECT_EQ(PlaySdk_CloseStream(82), 1);
}

TEST_F(SoundTest, ASoundOutputThatDoesNotKeepUpDropsSoundNotPictures) {
  sink_.Hold(true);  // the sound card takes nothing
  // Read before feeding, because the counter also holds drops from earlier tests.
  const uint64_t droppedBlocks = platform::AudioOutput::Instance().droppedBlocks();
  DrawLog log;
  const int32_t port = 83;
  OpenLive(port, log);
  ASSERT_EQ(PlaySdk_PlaySound(port), 1);
  const auto bytes = WithTone(video_, FrameCodec::G711A, 800);
  ASSERT_EQ(PlaySdk_InputData(port, bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
  ASSERT_TRUE(log.WaitForCount(kPictures)) << "every picture while the sound waits";
  ASSERT_EQ(PlaySdk_CloseStream(port), 1);
  // 1.2 s of sound for a queue of 1 s: the oldest went.
  EXPECT_GT(platform::AudioOutput::Instance().droppedBlocks(), droppedBlocks);
  sink_.Hold(false);
}

TEST_F(SoundTest, ConversionWritesTheSoundAsASecondStreamAsLongAsTheVideo) {
  if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) {
    FAIL() << "ffprobe is not installed; scripts/install-deps.sh installs ffmpeg, which brings it";
  }
  const auto path = (tavix::test::MakeTempDir("avi") / "sound.avi").string();
  const int32_t port = 492;
  // Mode 1 here, where the playback tests use 0; this port is never played, and the file is
  // written from the input alone.
  ASSERT_EQ(PlaySdk_SetStreamMode(port, 1), 1);
  ASSERT_EQ(PlaySdk_OpenStream(port, nullptr, 0, 4 << 20), 1);
  ASSERT_EQ(PlaySdk_StartFileWrite(port, path.c_str(), 1), 1);
  const auto bytes = WithTone(video_, FrameCodec::G711A, 500);
  ASSERT_EQ(PlaySdk_InputData(port, bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
  // Writing is stopped before ffprobe reads the file, so that the probe sees a finished one.
  ASSERT_EQ(PlaySdk_StopFileWrite(port), 1);
  ASSERT_EQ(PlaySdk_CloseStream(port), 1);

  // Video comes first, and the A-law sound is stored as A-law, not converted to PCM.
  EXPECT_EQ(tavix::test::ProbeStreams(path), "h264,video\npcm_alaw,audio\n");
  const double video = tavix::test::ProbeEnd(path, "v");
  EXPECT_NEAR(video, kPictures / 25.0, 0.05);
  // The video lasts 31 / 25 = 1.24 s and the sound 30 x 40 ms = 1.2 s; the margin covers the last
  // picture, which has no sound.
  EXPECT_NEAR(tavix::test::ProbeEnd(path, "a"), video, 0.1);
}

}  // namespace
}  // namespace sound_test
}  // namespace tavix::playsdk::test
