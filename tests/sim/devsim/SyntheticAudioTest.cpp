// Sound of simulated channels: the demonstration set's channels with sound, and live
// streams that carry a channel's own tone after each picture, as long as the pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "sdk/devproto/G711.h"
#include "sdk/devproto/MediaPackets.h"
#include "sdk/devproto/StreamFrame.h"
#include "sim/devsim/DemoSet.h"
#include "sim/devsim/LiveStreams.h"
#include "sim/devsim/SyntheticAudio.h"
#include "tests/support/ToneCheck.h"

namespace tavix::devsim {
namespace {

using devproto::FrameCodec;
using devproto::FrameType;

// Ten seconds is the upper bound of one wait. The waits end as soon as enough frames are in, so
// just a failing run spends it.
constexpr int kAudioWaitMs = 10000;

// The codec list holds one byte per channel, with 0 for a channel without sound, so its length is
// checked along with its values: 4, 16, 1 and 32 entries. Codec bytes on more channels, or a list
// of another length, fail the comparison.
TEST(SyntheticAudioTest, TheDemonstrationSetHasSoundOnTheCameraAndOneChannelOfEachRecorder) {
  const auto devices = DemoSet::DemonstrationDevices();
  ASSERT_EQ(devices.size(), 4u);
  const uint8_t mu = static_cast<uint8_t>(FrameCodec::G711Mu);
  const uint8_t a = static_cast<uint8_t>(FrameCodec::G711A);
  std::vector<uint8_t> nvr(16, 0);
  nvr[0] = a;
  EXPECT_EQ(devices[0].profile.AudioCodecs(), (std::vector<uint8_t>{mu, 0, 0, 0}));
  EXPECT_EQ(devices[1].profile.AudioCodecs(), nvr);
  EXPECT_EQ(devices[2].profile.AudioCodecs(), (std::vector<uint8_t>{mu}));
  std::vector<uint8_t> big(32, 0);
  big[0] = mu;
  EXPECT_EQ(devices[3].profile.AudioCodecs(), big);
}

// The bytes sent on one link, in order.
class ByteLink {
 public:
  // The returned function keeps a bare pointer to this link, so the link must outlive the streams
  // that send through it. It reports success even for bytes that do not decode. Those are left out
  // of the stream and show up later as missing frames.
  LiveStreams::SendFn Sender() {
    return [this](const std::vector<uint8_t>& bytes) {
      auto packet = devproto::Packet::Parse(bytes.data(), bytes.size());
      // A packet that does not parse becomes a failed result here, so the one check under the lock
      // covers both kinds of failure.
      auto data = packet ? devproto::DecodeLiveData(*packet)
                         : devproto::Result<devproto::LiveData>(devproto::DecodeError::BadField, "not a packet");
      std::lock_guard<std::mutex> lock(mutex_);
      if (data) stream_.insert(stream_.end(), data->data.begin(), data->data.end());
      changed_.notify_all();
      return true;
    };
  }
  // The condition decodes the whole stream again at each wake-up. It runs with the mutex held,
  // which is why it calls FramesLocked: Frames would lock the same mutex a second time.
  bool WaitFrames(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(kAudioWaitMs), [&] { return FramesLocked().size() >= count; });
  }
  // The whole frames received so far.
  std::vector<std::pair<devproto::FrameHeader, std::vector<uint8_t>>> Frames() {
    std::lock_guard<std::mutex> lock(mutex_);
    return FramesLocked();
  }

 private:
  // The caller holds mutex_. Decoding starts at byte 0 on each call, so no parse position has to
  // be kept between calls.
  std::vector<std::pair<devproto::FrameHeader, std::vector<uint8_t>>> FramesLocked() const {
    std::vector<std::pair<devproto::FrameHeader, std::vector<uint8_t>>> frames;
    size_t at = 0;
    while (at + devproto::kFrameHeaderSize <= stream_.size()) {
      auto header = devproto::DecodeFrameHeader(&stream_[at], stream_.size() - at);
      EXPECT_TRUE(header) << header.what();
      // A frame may be spread over several packets. While its payload is incomplete the loop stops
      // before it, and a later call finds it whole. The header is tested first because
      // payloadLength may be read from a decoded header alone.
      if (!header || at + devproto::kFrameHeaderSize + header->payloadLength > stream_.size()) break;
      const auto* payload = &stream_[at + devproto::kFrameHeaderSize];
      frames.emplace_back(*header, std::vector<uint8_t>(payload, payload + header->payloadLength));
      at += devproto::kFrameHeaderSize + header->payloadLength;
    }
    return frames;
  }

  // Guards stream_, which the sender function fills while the test waits or reads.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<uint8_t> stream_;
};

TEST(SyntheticAudioTest, AChannelWithSoundSendsItsToneAfterEachPictureAndTheOthersNone) {
  ByteLink withSound, silent;
  LiveStreams::Options o;
  o.deviceName = "Test";
  o.channels = 2;
  o.fps = 25;
  o.mainWidth = 176;
  o.mainHeight = 144;
  // One codec for two channels: the second channel has no entry of its own, and the end of the
  // test expects it to stay silent.
  o.audioCodecs = {static_cast<uint8_t>(FrameCodec::G711A)};
  LiveStreams live(o, nullptr);
  live.AttachLink(1, 0, withSound.Sender(), [] {});
  live.AttachLink(1, 1, silent.Sender(), [] {});
  ASSERT_TRUE(live.HandleRequest(1, devproto::EncodeLiveChannelRequest({0, 0, true})));
  ASSERT_TRUE(live.HandleRequest(1, devproto::EncodeLiveChannelRequest({1, 0, true})));
  // 25 pictures and their sound: a second.
  ASSERT_TRUE(withSound.WaitFrames(50));
  ASSERT_TRUE(silent.WaitFrames(25));
  live.Stop();

  std::vector<int16_t> samples;
  size_t pictures = 0;
  // No picture has this time, so sound that came before the first picture would fail the timestamp
  // comparison.
  int64_t lastPictureMs = -1;
  for (const auto& [h, payload] : withSound.Frames()) {
    if (h.type != static_cast<uint8_t>(FrameType::Audio)) {
      ++pictures;
      lastPictureMs = h.timestampMs;
      continue;
    }
    EXPECT_EQ(h.codec, static_cast<uint8_t>(FrameCodec::G711A));
    // In a sound frame the two size fields carry other values: the sample rate stands in width,
    // and height is 1.
    EXPECT_EQ(h.width, SyntheticAudio::kSampleRate);
    EXPECT_EQ(h.height, 1);
    EXPECT_EQ(h.timestampMs, lastPictureMs) << "the sound of the picture before it";
    EXPECT_EQ(payload.size(), 320u) << "40 ms at 8 kHz";
    for (uint8_t code : payload) samples.push_back(devproto::ALawToLinear(code));
  }
  EXPECT_GE(pictures, 25u);
  // The last picture's sound may have been on its way when the streams stopped.
  EXPECT_GE(samples.size(), (pictures - 1) * 320);
  // Each picture brings 320 samples, so 25 pictures allow between 24 * 320 = 7680 and 25 * 320 =
  // 8000.
  EXPECT_LE(samples.size(), pictures * 320);
  EXPECT_NEAR(tavix::test::StrongestFrequency(samples, 8000), SyntheticAudio::ToneHz(0),
              SyntheticAudio::ToneHz(0) * 0.02);
  for (const auto& [h, payload] : silent.Frames()) {
    EXPECT_NE(h.type, static_cast<uint8_t>(FrameType::Audio)) << "channel 2 has no sound";
  }
}

// The sample rate does not divide evenly by most of these rates. At 7 pictures a second a picture
// lasts 8000 / 7 = 1142.86 samples, so the counts must differ from picture to picture, yet 21
// pictures must add up to exactly 24000. Rounding each picture alike would let the sound drift
// away from the pictures.
TEST(SyntheticAudioTest, SoundRunsAsLongAsThePicturesAtAnyRate) {
  for (int fps : {1, 7, 12, 25, 30}) {
    size_t total = 0;
    for (int64_t k = 0; k < fps * 3; ++k) total += SyntheticAudio::SamplesForFrame(k, fps);
    EXPECT_EQ(total, 3u * SyntheticAudio::kSampleRate) << fps << " pictures a second";
  }
}

}  // namespace
}  // namespace tavix::devsim
