/*
 * Turns one frame of audio into 16-bit samples of a single channel, the first one when the input
 * is interleaved. PCM is unpacked directly, while G.711 goes through a libavcodec context that is
 * kept between calls and made again when the codec, rate or channel count changes. In an audio
 * frame's header, width carries the sample rate and height the channel count.
 */
#include "sdk/playsdk/internal/AudioDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <cstring>
#include <limits>

namespace tavix::playsdk {

using devproto::FrameCodec;

AudioDecoder::~AudioDecoder() { Close(); }

void AudioDecoder::Close() {
  avcodec_free_context(&context_);
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  codec_ = 0;
}

// The old decoder is closed before the new one is set up, and a failure closes it again, so a
// non-null context_ after this call is open and matches codec_, rate_ and channels_.
bool AudioDecoder::OpenFor(uint8_t codec, int rate, int channels) {
  if (context_ != nullptr && codec == codec_ && rate == rate_ && channels == channels_) return true;
  Close();
  const AVCodecID id = codec == static_cast<uint8_t>(FrameCodec::G711Mu) ? AV_CODEC_ID_PCM_MULAW : AV_CODEC_ID_PCM_ALAW;
  const AVCodec* decoder = avcodec_find_decoder(id);
  if (decoder == nullptr) return false;
  context_ = avcodec_alloc_context3(decoder);
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  if (context_ == nullptr || packet_ == nullptr || frame_ == nullptr) {
    Close();
    return false;
  }
  context_->sample_rate = rate;
  av_channel_layout_default(&context_->ch_layout, channels);
  if (avcodec_open2(context_, decoder, nullptr) < 0) {
    Close();
    return false;
  }
  codec_ = codec;
  rate_ = rate;
  channels_ = channels;
  return true;
}

bool AudioDecoder::Decode(const devproto::FrameHeader& header, const uint8_t* data, size_t size,
                          std::vector<int16_t>& out) {
  out.clear();
  const int channels = header.height == 0 ? 1 : header.height;
  if (header.width == 0 || channels > 8 || data == nullptr || size == 0 ||
      size > static_cast<size_t>(std::numeric_limits<int>::max())) {
    return false;
  }
  if (header.codec == static_cast<uint8_t>(FrameCodec::Pcm16)) {
    const size_t step = 2 * static_cast<size_t>(channels);
    // An incomplete last group is dropped: 10 bytes of stereo, in steps of 4, give 2 samples.
    out.resize(size / step);
    for (size_t i = 0; i < out.size(); ++i) {
      out[i] = static_cast<int16_t>(data[i * step] | data[i * step + 1] << 8);
    }
    return !out.empty();
  }
  if (header.codec != static_cast<uint8_t>(FrameCodec::G711Mu) &&
      header.codec != static_cast<uint8_t>(FrameCodec::G711A)) {
    return false;
  }
  if (!OpenFor(header.codec, header.width, channels)) return false;
  packet_->data = const_cast<uint8_t*>(data);
  packet_->size = static_cast<int>(size);
  const int sent = avcodec_send_packet(context_, packet_);
  // The packet merely borrows the caller's bytes, so the pointer must not outlive this call.
  packet_->data = nullptr;
  packet_->size = 0;
  if (sent < 0) return false;
  // Takes all the output, as libavcodec may refuse further input while frames wait.
  while (avcodec_receive_frame(context_, frame_) == 0) {
    // The G.711 decoders give interleaved 16-bit samples.
    if (frame_->format == AV_SAMPLE_FMT_S16) {
      const auto* samples = reinterpret_cast<const int16_t*>(frame_->data[0]);
      for (int i = 0; i < frame_->nb_samples; ++i) out.push_back(samples[i * channels]);
    }
    av_frame_unref(frame_);
  }
  return !out.empty();
}

}  // namespace tavix::playsdk
