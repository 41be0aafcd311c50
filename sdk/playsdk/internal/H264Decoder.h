#pragma once
// H.264 (Annex B) to BGRA pictures with libavcodec and libswscale. Used by one thread at a
// time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sdk/playsdk/VideoSurface.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace tavix::playsdk {

struct ColourSettings {
  int brightness = 64;
  int contrast = 64;
  int saturation = 64;
  int hue = 64;
  bool operator==(const ColourSettings&) const = default;
};

class H264Decoder {
 public:
  H264Decoder();
  ~H264Decoder();
  H264Decoder(const H264Decoder&) = delete;
  H264Decoder& operator=(const H264Decoder&) = delete;

  bool Ok() const { return context_ != nullptr; }
  // Drops reference pictures (after a jump in the stream).
  void Reset();
  // Decodes one access unit; `data` has kPayloadPadding readable bytes past `size`. Every
  // picture that comes out is converted and appended to `out`. False on a decode error.
  bool Decode(const uint8_t* data, size_t size, bool highQuality, const ColourSettings& colour,
              std::vector<std::shared_ptr<VideoFrame>>& out);

 private:
  std::shared_ptr<VideoFrame> Convert(const AVFrame* frame, bool highQuality, const ColourSettings& colour);
  // A picture of this size to write into: a pooled one nobody else holds any more, or a
  // new one. Saves allocating, zeroing and faulting in a picture's pages per frame.
  std::shared_ptr<VideoFrame> Blank(int width, int height);

  AVCodecContext* context_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* sws_ = nullptr;
  ColourSettings swsColour_;
  std::vector<std::shared_ptr<VideoFrame>> pool_;  // pictures handed out; reused once only the pool holds them
};

}  // namespace tavix::playsdk
