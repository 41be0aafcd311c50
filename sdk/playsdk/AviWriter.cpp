#include "sdk/playsdk/internal/AviWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/Log.h"

namespace tavix::playsdk {

using devproto::FrameCodec;
using devproto::FrameType;

AviWriter::~AviWriter() { Close(); }

bool AviWriter::Open(const std::string& path) {
  Close();
  if (avformat_alloc_output_context2(&context_, nullptr, "avi", path.c_str()) < 0 || context_ == nullptr) {
    context_ = nullptr;
    return false;
  }
  packet_ = av_packet_alloc();
  if (packet_ == nullptr || avio_open(&context_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
    TAVIX_LOG_WARN("cannot create AVI file " + path);
    av_packet_free(&packet_);
    avformat_free_context(context_);
    context_ = nullptr;
    return false;
  }
  started_ = false;
  failed_ = false;
  lastPts_ = -1;
  frames_ = 0;
  return true;
}

bool AviWriter::Start(const devproto::FrameHeader& header) {
  if (header.width == 0 || header.height == 0) return false;
  AVStream* stream = avformat_new_stream(context_, nullptr);
  if (stream == nullptr) return false;
  fps_ = header.fps > 0 ? header.fps : 25;
  stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
  stream->codecpar->codec_id = AV_CODEC_ID_H264;
  stream->codecpar->width = header.width;
  stream->codecpar->height = header.height;
  stream->time_base = AVRational{1, fps_};
  stream->avg_frame_rate = AVRational{fps_, 1};
  stream->r_frame_rate = AVRational{fps_, 1};
  if (avformat_write_header(context_, nullptr) < 0) {
    TAVIX_LOG_WARN("cannot write the AVI header");
    return false;
  }
  firstTimestamp_ = header.timestampMs;
  started_ = true;
  return true;
}

bool AviWriter::Write(const devproto::FrameHeader& header, const uint8_t* data, size_t size) {
  if (context_ == nullptr || failed_) return false;
  if (header.codec != static_cast<uint8_t>(FrameCodec::H264)) return true;
  const bool key = header.type == static_cast<uint8_t>(FrameType::VideoKey);
  if (!key && header.type != static_cast<uint8_t>(FrameType::VideoDelta)) return true;
  if (!started_) {
    if (!key) return true;
    if (!Start(header)) {
      failed_ = true;
      return false;
    }
  }
  if (size == 0 || size > INT32_MAX) return true;
  AVStream* stream = context_->streams[0];
  // Time stamps place the frame; the file's rate is constant, so each frame takes at least
  // one step.
  const int64_t elapsed = header.timestampMs - firstTimestamp_;
  int64_t pts = elapsed > 0 ? av_rescale_q(elapsed, AVRational{1, 1000}, stream->time_base) : 0;
  if (pts <= lastPts_) pts = lastPts_ + 1;
  lastPts_ = pts;
  packet_->data = const_cast<uint8_t*>(data);
  packet_->size = static_cast<int>(size);
  packet_->stream_index = 0;
  packet_->pts = pts;
  packet_->dts = pts;
  packet_->duration = 1;
  packet_->flags = key ? AV_PKT_FLAG_KEY : 0;
  const int written = av_write_frame(context_, packet_);
  packet_->data = nullptr;
  packet_->size = 0;
  if (written < 0) {
    failed_ = true;
    return false;
  }
  ++frames_;
  return true;
}

bool AviWriter::Close() {
  if (context_ == nullptr) return true;
  bool ok = !failed_;
  if (started_ && av_write_trailer(context_) < 0) ok = false;
  if (avio_closep(&context_->pb) < 0) ok = false;
  avformat_free_context(context_);
  context_ = nullptr;
  av_packet_free(&packet_);
  started_ = false;
  return ok;
}

}  // namespace tavix::playsdk
