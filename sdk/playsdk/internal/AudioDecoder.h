#pragma once
// Decodes the audio frames of the device stream to mono 16-bit samples: G.711 µ-law and
// A-law through libavcodec, PCM 16-bit as it is. A frame of several channels gives its
// first channel. Used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sdk/devproto/StreamFrame.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace tavix::playsdk {

class AudioDecoder {
 public:
  AudioDecoder() = default;
  ~AudioDecoder();
  AudioDecoder(const AudioDecoder&) = delete;
  AudioDecoder& operator=(const AudioDecoder&) = delete;

  // False (and `out` empty) for a codec it does not know or a frame it cannot decode.
  bool Decode(const devproto::FrameHeader& header, const uint8_t* data, size_t size, std::vector<int16_t>& out);

 private:
  bool OpenFor(uint8_t codec, int rate, int channels);
  void Close();

  AVCodecContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  uint8_t codec_ = 0;
  int rate_ = 0;
  int channels_ = 0;
};

}  // namespace tavix::playsdk
