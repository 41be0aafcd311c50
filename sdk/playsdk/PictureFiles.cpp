/*
 * Saves a picture as a BMP or JPEG file, dropping its alpha channel. Both writers first check the
 * picture's layout, then build the complete file in memory and pass it to one shared routine that
 * puts it on disk. The path is therefore not touched until encoding has succeeded. BMP is laid out
 * by hand; JPEG uses libswscale for the colour conversion and libavcodec's MJPEG encoder.
 */
#include "sdk/playsdk/internal/PictureFiles.h"

#include <cstdio>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "platform/Log.h"

namespace tavix::playsdk {

namespace {

// The writers read rows without further bounds checks and rely on this: a row holds at least four
// bytes a pixel, and the buffer holds all rows at full stride.
bool PictureOk(const VideoFrame& p) {
  return p.width > 0 && p.height > 0 && p.stride >= p.width * 4 &&
         p.pixels.size() >= static_cast<size_t>(p.stride) * static_cast<size_t>(p.height);
}

// Stores the low byte first whatever the machine's byte order; the caller must have sized the
// buffer.
void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

bool WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) {
    TAVIX_LOG_WARN("cannot create picture file " + path);
    return false;
  }
  if (std::fwrite(data, 1, size, file.get()) != size) return false;
  // Released first, so the deleter does not close the file a second time. The result matters
  // because buffered bytes may reach the disk only now, and a full disk shows up here.
  return std::fclose(file.release()) == 0;
}

}  // namespace

bool WriteBmp(const VideoFrame& p, const std::string& path) {
  if (!PictureOk(p)) return false;
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and takes 16.
  const size_t row = (static_cast<size_t>(p.width) * 3 + 3) & ~static_cast<size_t>(3);
  const size_t imageSize = row * static_cast<size_t>(p.height);
  const size_t headers = 14 + 40;
  // The zero fill also supplies the row padding and the header fields not set below, among them
  // compression, where 0 means none.
  std::vector<uint8_t> out(headers + imageSize, 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, static_cast<uint32_t>(out.size()));
  Put32(out, 10, static_cast<uint32_t>(headers));
  Put32(out, 14, 40);
  Put32(out, 18, static_cast<uint32_t>(p.width));
  Put32(out, 22, static_cast<uint32_t>(p.height));  // positive: bottom-up rows
  Put16(out, 26, 1);
  Put16(out, 28, 24);
  Put32(out, 34, static_cast<uint32_t>(imageSize));
  Put32(out, 38, 2835);  // 72 dpi
  Put32(out, 42, 2835);
  for (int y = 0; y < p.height; ++y) {
    const uint8_t* src = p.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(p.stride);
    // The picture's top row goes last in the file.
    uint8_t* dst = out.data() + headers + static_cast<size_t>(p.height - 1 - y) * row;
    for (int x = 0; x < p.width; ++x) {
      // BMP also stores blue first, so the bytes keep their order.
      dst[x * 3] = src[x * 4];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  return WriteBytes(path, out.data(), out.size());
}

bool WriteJpeg(const VideoFrame& p, const std::string& path) {
  if (!PictureOk(p)) return false;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  if (codec == nullptr) {
    TAVIX_LOG_ERROR("no JPEG encoder in libavcodec");
    return false;
  }
  struct Free {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
    void operator()(AVFrame* f) const { av_frame_free(&f); }
    void operator()(AVPacket* k) const { av_packet_free(&k); }
    void operator()(SwsContext* s) const { sws_freeContext(s); }
  };
  std::unique_ptr<AVCodecContext, Free> context(avcodec_alloc_context3(codec));
  std::unique_ptr<AVFrame, Free> frame(av_frame_alloc());
  std::unique_ptr<AVPacket, Free> packet(av_packet_alloc());
  if (!context || !frame || !packet) return false;
  context->width = p.width;
  context->height = p.height;
  context->pix_fmt = AV_PIX_FMT_YUV420P;
  context->color_range = AVCOL_RANGE_JPEG;  // full-range samples, as JPEG stores them
  context->time_base = AVRational{1, 25};
  // Selects a fixed quantiser instead of a target bit rate; the quality below is given in
  // libavcodec's lambda units, for a quantiser of 3.
  context->flags |= AV_CODEC_FLAG_QSCALE;
  context->global_quality = FF_QP2LAMBDA * 3;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return false;
  frame->width = p.width;
  frame->height = p.height;
  frame->format = AV_PIX_FMT_YUV420P;
  frame->color_range = AVCOL_RANGE_JPEG;
  frame->quality = context->global_quality;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return false;
  std::unique_ptr<SwsContext, Free> sws(sws_getContext(p.width, p.height, AV_PIX_FMT_BGRA, p.width, p.height,
                                                       AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
  if (!sws) return false;
  const int* table = sws_getCoefficients(SWS_CS_ITU601);
  // Both ranges are marked full, to match the JPEG range set above. Brightness 0 and factors of 1
  // << 16, which is 1.0 in 16.16 fixed point, leave the picture unadjusted.
  sws_setColorspaceDetails(sws.get(), table, 1, table, 1, 0, 1 << 16, 1 << 16);
  const uint8_t* src[4] = {p.pixels.data(), nullptr, nullptr, nullptr};
  const int srcStride[4] = {p.stride, 0, 0, 0};
  sws_scale(sws.get(), src, srcStride, 0, p.height, frame->data, frame->linesize);
  if (avcodec_send_frame(context.get(), frame.get()) < 0) return false;
  // A null frame tells the encoder that no more input follows, so it gives out the picture at
  // once.
  avcodec_send_frame(context.get(), nullptr);
  if (avcodec_receive_packet(context.get(), packet.get()) < 0) return false;
  // An MJPEG packet is a complete JPEG image and can be written as it is.
  return WriteBytes(path, packet->data, static_cast<size_t>(packet->size));
}

}  // namespace tavix::playsdk
