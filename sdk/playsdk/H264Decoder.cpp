#include "sdk/playsdk/internal/H264Decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <atomic>

#include "platform/Log.h"

namespace tavix::playsdk {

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
                         std::vector<std::shared_ptr<VideoFrame>>& out) {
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
    if (auto picture = Convert(frame_, highQuality, colour)) out.push_back(std::move(picture));
    av_frame_unref(frame_);
  }
  return ok;
}

std::shared_ptr<VideoFrame> H264Decoder::Convert(const AVFrame* frame, bool highQuality, const ColourSettings& colour) {
  if (frame->width <= 0 || frame->height <= 0) return nullptr;
  const int flags = highQuality ? SWS_BICUBIC : SWS_FAST_BILINEAR;
  SwsContext* previous = sws_;
  sws_ = sws_getCachedContext(sws_, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                              frame->width, frame->height, AV_PIX_FMT_BGRA, flags, nullptr, nullptr, nullptr);
  if (sws_ == nullptr) return nullptr;
  if (sws_ != previous || !(colour == swsColour_)) {
    // 64 is neutral: brightness moves from -1 to +1 (16.16 fixed point, where 1 is the
    // whole range), contrast and saturation scale from 0 to 2 times.
    const int* table = sws_getCoefficients(SWS_CS_DEFAULT);
    sws_setColorspaceDetails(sws_, table, 0, table, 1, ((colour.brightness - 64) << 16) / 64,
                             (colour.contrast << 16) / 64, (colour.saturation << 16) / 64);
    swsColour_ = colour;
  }
  auto picture = Blank(frame->width, frame->height);
  uint8_t* dst[4] = {picture->pixels.data(), nullptr, nullptr, nullptr};
  int dstStride[4] = {picture->stride, 0, 0, 0};
  if (sws_scale(sws_, frame->data, frame->linesize, 0, frame->height, dst, dstStride) != frame->height) return nullptr;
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
