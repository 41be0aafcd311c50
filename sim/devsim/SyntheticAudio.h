#pragma once
// A channel's synthetic sound: a steady sine tone whose frequency tells the channel apart,
// coded as G.711 (µ-law or A-law), 8 kHz mono, in audio frames of the device stream
// (frame type 3) that continue one another without a gap. One instance is used by one
// thread at a time.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavix::devsim {

class SyntheticAudio {
 public:
  static constexpr uint32_t kSampleRate = 8000;
  static constexpr int16_t kAmplitude = 8000;

  // The tone of a channel (0-based): 400 Hz for the first, 100 Hz more for each next, in
  // a cycle of 32 channels.
  static double ToneHz(int channel);
  // Samples that belong to video frame `index` (0-based) of a stream at `fps`, so that the
  // sound runs as long as the pictures.
  static size_t SamplesForFrame(int64_t index, int fps);

  // `codec` is the frame codec (devproto::FrameCodec G711Mu or G711A).
  SyntheticAudio(int channel, uint8_t codec, uint8_t streamType);

  // The next `count` samples as one whole frame (header and payload), stamped with the
  // device time.
  std::vector<uint8_t> Next(size_t count, int64_t timestampMs);

 private:
  const int channel_;
  const uint8_t codec_;
  const uint8_t streamType_;
  const double step_;
  uint64_t sample_ = 0;
  uint32_t number_ = 0;
};

}  // namespace tavix::devsim
