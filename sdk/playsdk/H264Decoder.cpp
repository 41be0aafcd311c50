#include "sdk/playsdk/internal/H264Decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>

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

int ScaleFlags(bool highQuality) { return highQuality ? SWS_BICUBIC : SWS_FAST_BILINEAR; }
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
  picture->stride = frame->width * 4;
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
  av_frame_free(&frame_);
  avcodec_free_context(&context_);
}

void H264Decoder::Reset() {
  if (context_ != nullptr) avcodec_flush_buffers(context_);
}

bool H264Decoder::Decode(const uint8_t* data, size_t size, bool highQuality, const ColourSettings& colour,
                         int width, int height, std::vector<DecodedPicture>& out) {
  if (context_ == nullptr || data == nullptr || size == 0 || size > INT32_MAX) return false;
  packet_->data = const_cast<uint8_t*>(data);
  packet_->size = static_cast<int>(size);
  const int sent = avcodec_send_packet(context_, packet_);
  packet_->data = nullptr;
  packet_->size = 0;
  bool ok = sent >= 0;
  for (;;) {
    const int got = avcodec_receive_frame(context_, frame_);
    if (got < 0) break;
    DecodedPicture decoded;
    decoded.decodedWidth = frame_->width;
    decoded.decodedHeight = frame_->height;
    // Never larger than decoded: a bigger window scales the picture up when it draws it.
    const int w = width > 0 ? std::min(width, frame_->width) : frame_->width;
    const int h = height > 0 ? std::min(height, frame_->height) : frame_->height;
    decoded.picture = Convert(frame_, w, h, highQuality, colour);
    if (decoded.picture && (w != frame_->width || h != frame_->height)) {
      decoded.planes = std::make_shared<DecodedPlanes>(frame_);
      decoded.planes->colour = colour;
      decoded.planes->highQuality = highQuality;
    }
    if (decoded.picture) out.push_back(std::move(decoded));
    av_frame_unref(frame_);
  }
  return ok;
}

std::shared_ptr<VideoFrame> H264Decoder::Convert(const AVFrame* frame, int width, int height, bool highQuality,
                                                 const ColourSettings& colour) {
  if (frame->width <= 0 || frame->height <= 0 || width <= 0 || height <= 0) return nullptr;
  const int flags = ScaleFlags(highQuality);
  SwsContext* previous = sws_;
  sws_ = sws_getCachedContext(sws_, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), width,
                              height, AV_PIX_FMT_BGRA, flags, nullptr, nullptr, nullptr);
  if (sws_ == nullptr) return nullptr;
  if (sws_ != previous || !(colour == swsColour_) || width != swsWidth_ || height != swsHeight_ ||
      flags != swsFlags_) {
    SetColourDetails(sws_, colour);
    swsColour_ = colour;
    swsWidth_ = width;
    swsHeight_ = height;
    swsFlags_ = flags;
  }
  auto picture = Blank(width, height);
  uint8_t* dst[4] = {picture->pixels.data(), nullptr, nullptr, nullptr};
  int dstStride[4] = {picture->stride, 0, 0, 0};
  if (sws_scale(sws_, frame->data, frame->linesize, 0, frame->height, dst, dstStride) != height) return nullptr;
  return picture;
}

std::shared_ptr<VideoFrame> H264Decoder::Blank(int width, int height) {
  // Enough for the pictures a port keeps (queue, last clean and last shown) plus a few
  // held by the surface; beyond that pictures are allocated as before.
  constexpr size_t kPoolSize = 12;
  const size_t bytes = static_cast<size_t>(width) * 4 * static_cast<size_t>(height);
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
  *picture = VideoFrame{width, height, width * 4, std::move(picture->pixels)};
  picture->pixels.resize(bytes);
  return picture;
}

}  // namespace tavix::playsdk
