/*
 * Turns a running sample counter into sine samples, codes each as one G.711 byte and wraps the
 * bytes as an audio frame. The counter and the frame number live in the instance and move on with
 * each call of Next, so a caller that takes its counts from SamplesForFrame gets sound that keeps
 * pace with the pictures.
 */
#include "sim/devsim/SyntheticAudio.h"

#include <cmath>

#include "sdk/devproto/G711.h"
#include "sdk/devproto/StreamFrame.h"

namespace tavix::devsim {

using devproto::FrameCodec;

double SyntheticAudio::ToneHz(int channel) { return 400.0 + 100.0 * (channel % 32); }

size_t SyntheticAudio::SamplesForFrame(int64_t index, int fps) {
  if (fps <= 0 || index < 0) return 0;
  // Differences of rounded-down totals carry the remainder along: at 30 fps the counts go 266,
  // 267, 267, which makes 800 in three frames.
  const auto at = [fps](int64_t k) { return k * kSampleRate / fps; };
  return static_cast<size_t>(at(index + 1) - at(index));
}

SyntheticAudio::SyntheticAudio(int channel, uint8_t codec, uint8_t streamType)
    : channel_(channel),
      codec_(codec == static_cast<uint8_t>(FrameCodec::G711A) ? codec : static_cast<uint8_t>(FrameCodec::G711Mu)),
      streamType_(streamType),
      step_(2.0 * M_PI * ToneHz(channel) / kSampleRate) {}

std::vector<uint8_t> SyntheticAudio::Next(size_t count, int64_t timestampMs) {
  std::vector<uint8_t> payload(count);
  const bool aLaw = codec_ == static_cast<uint8_t>(FrameCodec::G711A);
  for (size_t i = 0; i < count; ++i) {
    // Tones are whole numbers of hertz, so wrapping the counter after one second (8000 samples)
    // keeps the phase unbroken.
    const auto sample =
        static_cast<int16_t>(std::lround(kAmplitude * std::sin(step_ * static_cast<double>(sample_++ % kSampleRate))));
    payload[i] = aLaw ? devproto::LinearToALaw(sample) : devproto::LinearToMuLaw(sample);
  }
  devproto::FrameHeader header;
  header.type = static_cast<uint8_t>(devproto::FrameType::Audio);
  header.codec = codec_;
  header.streamType = streamType_;
  header.channel = static_cast<uint8_t>(channel_);
  header.width = static_cast<uint16_t>(kSampleRate);
  header.height = 1;
  header.timestampMs = timestampMs;
  header.frameNumber = number_++;
  auto frame = devproto::EncodeFrame(header, payload.data(), payload.size());
  return frame ? std::move(*frame) : std::vector<uint8_t>{};
}

}  // namespace tavix::devsim
