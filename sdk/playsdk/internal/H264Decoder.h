#pragma once
// H.264 (Annex B) to BGRA pictures with libavcodec and libswscale. Used by one thread at a
// time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sdk/playsdk/VideoSurface.h"

struct AVBufferRef;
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

// A decoded picture kept in the decoder's own planes (a reference, no copy), for a
// full-size BGRA picture made only when asked for (snapshots of ports shown smaller).
struct DecodedPlanes {
  explicit DecodedPlanes(const AVFrame* source);
  ~DecodedPlanes();
  DecodedPlanes(const DecodedPlanes&) = delete;
  DecodedPlanes& operator=(const DecodedPlanes&) = delete;

  // The whole picture in BGRA with the colour settings it was decoded with (hue turn
  // included); null when the planes are missing or the conversion fails.
  std::shared_ptr<VideoFrame> ToBgra() const;

  AVFrame* frame = nullptr;
  ColourSettings colour;
  bool highQuality = true;
  int64_t timestampMs = 0;
  uint32_t frameNumber = 0;
};

// One picture out of the decoder.
struct DecodedPicture {
  std::shared_ptr<VideoFrame> picture;          // BGRA at the size asked for
  std::shared_ptr<DecodedPlanes> planes;        // the whole picture, when `picture` is smaller
  int decodedWidth = 0;
  int decodedHeight = 0;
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
  // picture that comes out is converted and appended to `out`. Shown at `width` x `height`
  // (0 x 0: the decoded size), a picture is first halved once or twice while a half still
  // covers that size (2 x 2 means of its planes); when the shown size is then no larger on
  // either side, libswscale scales it the rest of the way in the conversion's pass, else it
  // stays at the halved size. False on a decode error.
  bool Decode(const uint8_t* data, size_t size, bool highQuality, const ColourSettings& colour, int width,
              int height, std::vector<DecodedPicture>& out);

 private:
  std::shared_ptr<VideoFrame> Convert(const AVFrame* frame, bool highQuality, const ColourSettings& colour,
                                      int outWidth, int outHeight);
  std::shared_ptr<VideoFrame> ConvertHalved(const AVFrame* frame, int halvings, bool highQuality,
                                            const ColourSettings& colour, int outWidth, int outHeight);
  // BGRA at outWidth x outHeight from planes of width x height.
  std::shared_ptr<VideoFrame> ConvertPlanes(const uint8_t* const data[], const int linesize[], int width, int height,
                                            int format, int flags, const ColourSettings& colour, int outWidth,
                                            int outHeight);
  // A picture of this size to write into: a pooled one nobody else holds any more, or a
  // new one. Saves allocating, zeroing and faulting in a picture's pages per frame.
  std::shared_ptr<VideoFrame> Blank(int width, int height);

  AVCodecContext* context_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVBufferRef* packetBuffer_ = nullptr;  // the packets' bytes, reused once libavcodec let go of them
  SwsContext* sws_ = nullptr;
  // What sws_ was made for.
  struct ScaleKey {
    int width = 0, height = 0, format = -1, outWidth = 0, outHeight = 0, flags = 0;
    bool operator==(const ScaleKey&) const = default;
  };
  ScaleKey swsKey_;
  ColourSettings swsColour_;
  std::array<std::array<std::vector<uint8_t>, 3>, 2> halved_;  // the planes after each halving
  std::vector<std::shared_ptr<VideoFrame>> pool_;  // pictures handed out; reused once only the pool holds them
};

}  // namespace tavix::playsdk
