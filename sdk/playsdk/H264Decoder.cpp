#include "sdk/playsdk/internal/H264Decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>

#include "platform/Log.h"
#include "sdk/playsdk/internal/PictureAdjust.h"

namespace tavix::playsdk {

namespace {
// 64 is neutral: brightness moves from -1 to +1 (16.16 fixed point, where 1 is the whole
// range), contrast and saturation scale from 0 to 2 times.
void SetColourDetails(SwsContext* sws, const ColourSettings& colour) {
  const int* table = sws_getCoefficients(SWS_CS_DEFAULT);
  sws_setColorspaceDetails(sws, table, 0, table, 1, ((colour.brightness - 64) << 16) / 64,
                           (colour.contrast << 16) / 64, (colour.saturation << 16) / 64);
}

// libswscale's conversions write and read whole blocks of 16 pixels: rows of pictures
// and planes are padded to them.
constexpr int kRowAlign = 64;
int AlignedRow(int bytes) { return (bytes + kRowAlign - 1) / kRowAlign * kRowAlign; }

int ScaleFlags(bool highQuality) { return highQuality ? SWS_BICUBIC : SWS_FAST_BILINEAR; }
// Scaling to the shown size: bilinear (widened when shrinking, as libswscale does) is what
// a smooth scale of the surface gave, at about half the cost of bicubic.
int ResizeFlags(bool highQuality) { return highQuality ? SWS_BILINEAR : SWS_FAST_BILINEAR; }

// Halves a plane: each output byte is the mean of a 2 x 2 block of `source`, which has
// 2 * width x 2 * height bytes.
void HalvePlane(const uint8_t* source, int sourceStride, int width, int height, uint8_t* target, int targetStride) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* a = source + static_cast<ptrdiff_t>(2 * y) * sourceStride;
    const uint8_t* b = a + sourceStride;
    uint8_t* out = target + static_cast<ptrdiff_t>(y) * targetStride;
    int x = 0;
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi16(0x00FF);
    for (; x + 16 <= width; x += 16) {
      const __m128i v0 = _mm_avg_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 2 * x)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * x)));
      const __m128i v1 = _mm_avg_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 2 * x + 16)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * x + 16)));
      const __m128i h0 = _mm_avg_epu16(_mm_and_si128(v0, low), _mm_srli_epi16(v0, 8));
      const __m128i h1 = _mm_avg_epu16(_mm_and_si128(v1, low), _mm_srli_epi16(v1, 8));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(h0, h1));
    }
#endif
    for (; x < width; ++x) {
      out[x] = static_cast<uint8_t>((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 2) >> 2);
    }
  }
}

// How many times a picture is halved to be shown at width x height: as often as it still
// covers that size, at most twice, and only 4:2:0 pictures whose sides halve evenly.
int Halvings(const AVFrame* frame, int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  if (frame->format != AV_PIX_FMT_YUV420P && frame->format != AV_PIX_FMT_YUVJ420P) return 0;
  int shift = 0;
  while (shift < 2) {
    const int step = 2 << shift;  // the chroma planes halve too
    if (frame->width % step != 0 || frame->height % step != 0) break;
    if ((frame->width >> (shift + 1)) < width || (frame->height >> (shift + 1)) < height) break;
    ++shift;
  }
  return shift;
}
}  // namespace

DecodedPlanes::DecodedPlanes(const AVFrame* source) : frame(av_frame_clone(source)) {}

DecodedPlanes::~DecodedPlanes() { av_frame_free(&frame); }

std::shared_ptr<VideoFrame> DecodedPlanes::ToBgra() const {
  if (frame == nullptr || frame->width <= 0 || frame->height <= 0) return nullptr;
  SwsContext* sws = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                   frame->width, frame->height, AV_PIX_FMT_BGRA, ScaleFlags(highQuality), nullptr,
                                   nullptr, nullptr);
  if (sws == nullptr) return nullptr;
  SetColourDetails(sws, colour);
  auto picture = std::make_shared<VideoFrame>();
  picture->width = frame->width;
  picture->height = frame->height;
  picture->stride = AlignedRow(frame->width * 4);
  picture->pixels.resize(static_cast<size_t>(picture->stride) * static_cast<size_t>(frame->height));
  uint8_t* dst[4] = {picture->pixels.data(), nullptr, nullptr, nullptr};
  int dstStride[4] = {picture->stride, 0, 0, 0};
  const int rows = sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
  sws_freeContext(sws);
  if (rows != frame->height) return nullptr;
  RotateHue(*picture, colour.hue);
  picture->timestampMs = timestampMs;
  picture->frameNumber = frameNumber;
  return picture;
}

H264Decoder::H264Decoder() {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  if (codec == nullptr) {
    TAVIX_LOG_ERROR("no H.264 decoder in libavcodec");
    return;
  }
  context_ = avcodec_alloc_context3(codec);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (context_ == nullptr || frame_ == nullptr || packet_ == nullptr) {
    avcodec_free_context(&context_);
    return;
  }
  context_->thread_count = 1;  // the ports already share the cores
  context_->flags |= AV_CODEC_FLAG_LOW_DELAY;
  if (avcodec_open2(context_, codec, nullptr) < 0) {
    TAVIX_LOG_ERROR("cannot open the H.264 decoder");
    avcodec_free_context(&context_);
  }
}

H264Decoder::~H264Decoder() {
  sws_freeContext(sws_);
  av_packet_free(&packet_);
  av_buffer_unref(&packetBuffer_);
  av_frame_free(&frame_);
  avcodec_free_context(&context_);
}

void H264Decoder::Reset() {
  if (context_ != nullptr) avcodec_flush_buffers(context_);
}

bool H264Decoder::Decode(const uint8_t* data, size_t size, bool highQuality, const ColourSettings& colour,
                         int width, int height, std::vector<DecodedPicture>& out) {
  if (context_ == nullptr || data == nullptr || size == 0 || size > INT32_MAX) return false;
  // libavcodec keeps a packet that is not reference-counted by copying it into a buffer
  // it allocates; handing it a buffer of ours that it has let go of again saves that
  // allocation and free per packet.
  const size_t needed = size + AV_INPUT_BUFFER_PADDING_SIZE;
  if (packetBuffer_ == nullptr || !av_buffer_is_writable(packetBuffer_) ||
      static_cast<size_t>(packetBuffer_->size) < needed) {
    av_buffer_unref(&packetBuffer_);
    packetBuffer_ = av_buffer_alloc(needed + needed / 2);  // room for somewhat larger frames
    if (packetBuffer_ == nullptr) return false;
  }
  std::memcpy(packetBuffer_->data, data, size);
  std::memset(packetBuffer_->data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
  packet_->buf = av_buffer_ref(packetBuffer_);
  if (packet_->buf == nullptr) return false;
  packet_->data = packetBuffer_->data;
  packet_->size = static_cast<int>(size);
  const int sent = avcodec_send_packet(context_, packet_);
  av_packet_unref(packet_);
  bool ok = sent >= 0;
  for (;;) {
    const int got = avcodec_receive_frame(context_, frame_);
    if (got < 0) break;
    DecodedPicture decoded;
    decoded.decodedWidth = frame_->width;
    decoded.decodedHeight = frame_->height;
    const int halvings = Halvings(frame_, width, height);
    // Shown no larger than the (halved) picture on either side, the picture is made at the
    // shown size, so the surface only copies it; a window larger on a side gets the
    // (halved) picture and scales it up itself (a picture made larger would cost the
    // decode worker and every hand-over more than the surface's scale).
    const int halvedWidth = frame_->width >> halvings;
    const int halvedHeight = frame_->height >> halvings;
    const bool shrink = width > 0 && height > 0 && width <= halvedWidth && height <= halvedHeight;
    const int outWidth = shrink ? width : halvedWidth;
    const int outHeight = shrink ? height : halvedHeight;
    decoded.picture = halvings > 0 ? ConvertHalved(frame_, halvings, highQuality, colour, outWidth, outHeight)
                                   : Convert(frame_, highQuality, colour, outWidth, outHeight);
    if (decoded.picture && (outWidth != frame_->width || outHeight != frame_->height)) {
      decoded.planes = std::make_shared<DecodedPlanes>(frame_);
      decoded.planes->colour = colour;
      decoded.planes->highQuality = highQuality;
    }
    if (decoded.picture) out.push_back(std::move(decoded));
    av_frame_unref(frame_);
  }
  return ok;
}

std::shared_ptr<VideoFrame> H264Decoder::Convert(const AVFrame* frame, bool highQuality, const ColourSettings& colour,
                                                 int outWidth, int outHeight) {
  if (frame->width <= 0 || frame->height <= 0) return nullptr;
  const bool scaled = outWidth != frame->width || outHeight != frame->height;
  return ConvertPlanes(frame->data, frame->linesize, frame->width, frame->height, frame->format,
                       scaled ? ResizeFlags(highQuality) : ScaleFlags(highQuality), colour, outWidth, outHeight);
}

std::shared_ptr<VideoFrame> H264Decoder::ConvertHalved(const AVFrame* frame, int halvings, bool highQuality,
                                                       const ColourSettings& colour, int outWidth, int outHeight) {
  // Halved planes cost far less to convert than libswscale's scaling of the whole
  // picture; it scales only what is left (less than a factor of two), or nothing.
  const uint8_t* source[3] = {frame->data[0], frame->data[1], frame->data[2]};
  int sourceStride[3] = {frame->linesize[0], frame->linesize[1], frame->linesize[2]};
  int width = frame->width;
  int height = frame->height;
  for (int pass = 0; pass < halvings; ++pass) {
    width /= 2;
    height /= 2;
    auto& planes = halved_[pass];
    for (int p = 0; p < 3; ++p) {
      const int w = p == 0 ? width : width / 2;
      const int h = p == 0 ? height : height / 2;
      const int stride = AlignedRow(w);
      planes[static_cast<size_t>(p)].resize(static_cast<size_t>(stride) * static_cast<size_t>(h) + kRowAlign);
      HalvePlane(source[p], sourceStride[p], w, h, planes[static_cast<size_t>(p)].data(), stride);
      source[p] = planes[static_cast<size_t>(p)].data();
      sourceStride[p] = stride;
    }
  }
  const uint8_t* const data[4] = {source[0], source[1], source[2], nullptr};
  const int linesize[4] = {sourceStride[0], sourceStride[1], sourceStride[2], 0};
  const bool scaled = outWidth != width || outHeight != height;
  return ConvertPlanes(data, linesize, width, height, frame->format, scaled ? ResizeFlags(highQuality) : SWS_BICUBIC,
                       colour, outWidth, outHeight);
}

std::shared_ptr<VideoFrame> H264Decoder::ConvertPlanes(const uint8_t* const data[], const int linesize[], int width,
                                                       int height, int format, int flags, const ColourSettings& colour,
                                                       int outWidth, int outHeight) {
  // One context per decoder (a port, so a window), made again only when a size, the
  // format or the flags change. Not sws_getCachedContext: libswscale adds flags of its own
  // to some contexts (an odd output width), which that call then takes for a change and
  // makes the context again for every picture.
  // A scale to an odd width takes libswscale's slow full-chroma path (five times the cost):
  // it scales to the even width one column wider, and the picture leaves that column out.
  const bool scaled = outWidth != width || outHeight != height;
  const int scaleWidth = scaled && outWidth % 2 != 0 ? outWidth + 1 : outWidth;
  const ScaleKey key{width, height, format, scaleWidth, outHeight, flags};
  if (sws_ == nullptr || !(key == swsKey_)) {
    sws_freeContext(sws_);
    sws_ = sws_getContext(width, height, static_cast<AVPixelFormat>(format), scaleWidth, outHeight, AV_PIX_FMT_BGRA,
                          flags, nullptr, nullptr, nullptr);
    if (sws_ == nullptr) return nullptr;
    swsKey_ = key;
    SetColourDetails(sws_, colour);
    swsColour_ = colour;
  } else if (!(colour == swsColour_)) {
    SetColourDetails(sws_, colour);
    swsColour_ = colour;
  }
  auto picture = Blank(scaleWidth, outHeight);
  uint8_t* dst[4] = {picture->pixels.data(), nullptr, nullptr, nullptr};
  int dstStride[4] = {picture->stride, 0, 0, 0};
  if (sws_scale(sws_, data, linesize, 0, height, dst, dstStride) != outHeight) return nullptr;
  picture->width = outWidth;
  return picture;
}

std::shared_ptr<VideoFrame> H264Decoder::Blank(int width, int height) {
  // Enough for the pictures a port keeps (queue, last clean and last shown) plus a few
  // held by the surface; beyond that pictures are allocated as before.
  constexpr size_t kPoolSize = 12;
  const int stride = AlignedRow(width * 4);
  const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
  std::shared_ptr<VideoFrame> picture;
  for (auto& pooled : pool_) {
    // The pool is this decoder's only, and one thread at a time uses the decoder: a count
    // of one cannot grow behind our back.
    if (pooled.use_count() != 1) continue;
    std::atomic_thread_fence(std::memory_order_acquire);  // pairs with the last holder's release
    if (pooled->pixels.size() != bytes) {
      pooled = std::make_shared<VideoFrame>();  // another size: start afresh
    }
    picture = pooled;
    break;
  }
  if (!picture) {
    picture = std::make_shared<VideoFrame>();
    if (pool_.size() < kPoolSize) pool_.push_back(picture);
  }
  *picture = VideoFrame{width, height, stride, std::move(picture->pixels)};
  picture->pixels.resize(bytes);
  return picture;
}

}  // namespace tavix::playsdk
