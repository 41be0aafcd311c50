/*
 * Encodes synthetic moving pictures with libx264, wraps each packet in a device stream frame and
 * records where every frame lies, so that tests can cut or seek in the bytes and still know the
 * right answer. The two search functions walk those records. DecodeJpeg reduces a picture file to
 * its size and mean brightness. DrawLog and TestSurface are the receiving ends: callbacks append
 * under a mutex and notify, while the test thread waits on the same condition variable for a total
 * count.
 */
#include "tests/sdk/playsdk/TestStreams.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

namespace tavix::playsdk::test {

using devproto::FrameHeader;

TestStream MakeH264Stream(int count, int width, int height, int gop) {
  TestStream out;
  av_log_set_level(AV_LOG_ERROR);
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (codec == nullptr) return out;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->width = width;
  ctx->height = height;
  ctx->pix_fmt = AV_PIX_FMT_YUV420P;
  ctx->time_base = AVRational{1, 25};
  ctx->framerate = AVRational{25, 1};
  ctx->gop_size = gop;
  // Without B-frames packets leave the encoder in picture order, which the numbering by packet
  // count in drain relies on.
  ctx->max_b_frames = 0;
  av_opt_set(ctx->priv_data, "preset", "ultrafast", 0);
  av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
  // Equal largest and smallest key intervals with scene detection off put key frames exactly on
  // multiples of gop. Repeated headers place SPS and PPS in every key frame, so decoding can begin
  // at any of them.
  const std::string params = "repeat-headers=1:scenecut=0:keyint=" + std::to_string(gop) + ":min-keyint=" + std::to_string(gop);
  av_opt_set(ctx->priv_data, "x264-params", params.c_str(), 0);
  if (avcodec_open2(ctx, codec, nullptr) < 0) {
    avcodec_free_context(&ctx);
    return out;
  }
  AVFrame* frame = av_frame_alloc();
  frame->width = width;
  frame->height = height;
  frame->format = AV_PIX_FMT_YUV420P;
  av_frame_get_buffer(frame, 0);
  AVPacket* packet = av_packet_alloc();
  // Takes packets until the encoder wants more input or has ended. The number of headers so far is
  // the frame number, and it sets the time: frame 3 is stamped kStreamStartMs + 120.
  auto drain = [&] {
    while (avcodec_receive_packet(ctx, packet) >= 0) {
      FrameHeader h;
      const bool key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
      h.type = static_cast<uint8_t>(key ? devproto::FrameType::VideoKey : devproto::FrameType::VideoDelta);
      h.codec = static_cast<uint8_t>(devproto::FrameCodec::H264);
      h.width = static_cast<uint16_t>(width);
      h.height = static_cast<uint16_t>(height);
      h.fps = 25;
      h.frameNumber = static_cast<uint32_t>(out.headers.size());
      h.timestampMs = kStreamStartMs + static_cast<int64_t>(out.headers.size()) * 40;
      // Filled in here because h itself is kept in out.headers and should agree with the payload
      // stored beside it.
      h.payloadLength = static_cast<uint32_t>(packet->size);
      auto encoded = devproto::EncodeFrame(h, packet->data, static_cast<size_t>(packet->size));
      out.offsets.push_back(out.bytes.size());
      out.bytes.insert(out.bytes.end(), encoded->begin(), encoded->end());
      out.headers.push_back(h);
      out.payloads.emplace_back(packet->data, packet->data + packet->size);
      av_packet_unref(packet);
    }
  };
  for (int i = 0; i < count; ++i) {
    // The encoder may still hold a reference to the last picture's buffer; writing into it unasked
    // could change a picture not yet encoded.
    av_frame_make_writable(frame);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // A diagonal ramp that shifts by 5 per picture, so the frames differ. Rows are addressed
        // through linesize, which may be larger than the width.
        frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(x * 2 + y + i * 5);
      }
    }
    for (int y = 0; y < height / 2; ++y) {
      std::memset(frame->data[1] + y * frame->linesize[1], 100 + i, static_cast<size_t>(width / 2));
      std::memset(frame->data[2] + y * frame->linesize[2], 160, static_cast<size_t>(width / 2));
    }
    frame->pts = i;
    avcodec_send_frame(ctx, frame);
    drain();
  }
  // A null frame tells the encoder that the input is over; the drain after it collects whatever
  // was held back.
  avcodec_send_frame(ctx, nullptr);
  drain();
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
  return out;
}

// Returns offsets.size() when no frame starts that late, so a caller has to compare before
// indexing.
size_t FirstFrameAtOrAfter(const TestStream& stream, size_t offset) {
  size_t i = 0;
  while (i < stream.offsets.size() && stream.offsets[i] < offset) ++i;
  return i;
}

// Returns headers.size() when no key frame follows; a from that already is a key frame comes back
// unchanged.
size_t NextKeyFrame(const TestStream& stream, size_t from) {
  size_t i = from;
  while (i < stream.headers.size() && stream.headers[i].type != static_cast<uint8_t>(devproto::FrameType::VideoKey)) ++i;
  return i;
}

JpegFacts DecodeJpeg(const std::string& bytes) {
  JpegFacts facts;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
  if (codec == nullptr || bytes.empty()) return facts;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::vector<uint8_t> padded(bytes.begin(), bytes.end());
  // libavcodec may read beyond the end of a packet, so zeroed padding follows the data.
  // packet->size leaves the padding out.
  padded.resize(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  packet->data = padded.data();
  packet->size = static_cast<int>(bytes.size());
  if (avcodec_open2(ctx, codec, nullptr) >= 0 && avcodec_send_packet(ctx, packet) >= 0 &&
      avcodec_receive_frame(ctx, frame) >= 0) {
    facts.decoded = true;
    facts.width = frame->width;
    facts.height = frame->height;
    double sum = 0;
    for (int y = 0; y < frame->height; ++y) {
      for (int x = 0; x < frame->width; ++x) sum += frame->data[0][y * frame->linesize[0] + x];
    }
    // The mean covers visible pixels only, as the loops stop at the width and skip the rest of
    // each line.
    facts.meanLuma = sum / (static_cast<double>(frame->width) * frame->height);
  }
  // The bytes belong to padded, so the packet lets go of them before it is freed.
  packet->data = nullptr;
  packet->size = 0;
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  return facts;
}

// The user value carries the DrawLog's address, so the log has to outlive the port's callbacks.
// Painting is done before the timestamp is added: a thread woken by the count finds this picture
// already painted.
void DrawLog::Callback(int32_t, PlaySdkDrawContext* dc, intptr_t user) {
  auto* self = reinterpret_cast<DrawLog*>(user);
  if (self->paintWhite) {
    for (int32_t y = 0; y < dc->height; ++y) std::memset(dc->pixels + y * dc->stride, 0xFF, static_cast<size_t>(dc->width) * 4);
  }
  std::lock_guard lock(self->mutex_);
  self->timestamps_.push_back(dc->timestampMs);
  self->changed_.notify_all();
}

bool DrawLog::WaitForCount(size_t count, std::chrono::seconds limit) {
  std::unique_lock lock(mutex_);
  // The result is the condition's value, so a timeout gives false. The count is the total since
  // the log was made, not the number of new pictures since this call.
  return changed_.wait_for(lock, limit, [&] { return timestamps_.size() >= count; });
}

std::vector<int64_t> DrawLog::Timestamps() {
  std::lock_guard lock(mutex_);
  return timestamps_;
}

size_t DrawLog::Count() {
  std::lock_guard lock(mutex_);
  return timestamps_.size();
}

void TestSurface::FrameReady(int32_t port) {
  // The picture is taken before the lock is held, so waiting threads are not blocked by TakeFrame.
  // It may come back empty; such a call adds to ready_ but not to pictures_, and WaitForCount
  // counts pictures only.
  auto picture = TakeFrame(port);
  std::lock_guard lock(mutex_);
  ++ready_;
  if (picture) pictures_.push_back(std::move(picture));
  changed_.notify_all();
}

bool TestSurface::WaitForCount(size_t count, std::chrono::seconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return pictures_.size() >= count; });
}

std::vector<std::shared_ptr<const VideoFrame>> TestSurface::Pictures() {
  std::lock_guard lock(mutex_);
  // Copies the shared pointers, so the pictures stay valid for the caller while more arrive.
  return pictures_;
}

}  // namespace tavix::playsdk::test
