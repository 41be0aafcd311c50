/*
 * Records H.264 video with optional G.711 or PCM sound into an AVI file through libavformat. The
 * streams must be declared before the header is written, so Write drops what comes before the
 * first key frame, then holds frames back until sound turns up or a probe time has passed. Start
 * then writes the header and sends the held frames through Write again, and Close finishes the
 * file. A failure while writing sets failed_, which stops further writes until Open is called
 * again.
 */
#include "sdk/playsdk/internal/AviWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include "platform/Log.h"

namespace tavix::playsdk {

using devproto::FrameCodec;
using devproto::FrameType;

namespace {
bool IsAudioCodec(uint8_t codec) {
  return codec == static_cast<uint8_t>(FrameCodec::G711Mu) || codec == static_cast<uint8_t>(FrameCodec::G711A) ||
         codec == static_cast<uint8_t>(FrameCodec::Pcm16);
}
int BytesPerSample(uint8_t codec) { return codec == static_cast<uint8_t>(FrameCodec::Pcm16) ? 2 : 1; }
int Channels(const devproto::FrameHeader& h) { return h.height == 0 ? 1 : h.height; }
}  // namespace

AviWriter::~AviWriter() { Close(); }

bool AviWriter::Open(const std::string& path) {
  // Finishes a recording still in progress; its result is not reported here.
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
  keySeen_ = false;
  started_ = false;
  failed_ = false;
  pending_.clear();
  video_ = {};
  audio_ = {};
  audioStream_ = -1;
  lastPts_ = -1;
  frames_ = 0;
  audioSamples_ = 0;
  return true;
}

// Runs once per file, from Write when the probe ends or from Close. It needs the key frame's
// header in video_ and fails if that has no picture size.
bool AviWriter::Start() {
  if (video_.width == 0 || video_.height == 0) return false;
  AVStream* stream = avformat_new_stream(context_, nullptr);
  if (stream == nullptr) return false;
  fps_ = video_.fps > 0 ? video_.fps : 25;
  stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
  stream->codecpar->codec_id = AV_CODEC_ID_H264;
  stream->codecpar->width = video_.width;
  stream->codecpar->height = video_.height;
  // One tick is one frame: 40 ms at 25 frames a second.
  stream->time_base = AVRational{1, fps_};
  stream->avg_frame_rate = AVRational{fps_, 1};
  stream->r_frame_rate = AVRational{fps_, 1};
  // Codec 0 means no sound arrived during the probe. audioStream_ then stays -1 and WriteAudio
  // skips sound that comes later.
  if (audio_.codec != 0) {
    AVStream* sound = avformat_new_stream(context_, nullptr);
    if (sound == nullptr) return false;
    const int channels = Channels(audio_);
    const int bytes = BytesPerSample(audio_.codec);
    AVCodecParameters* p = sound->codecpar;
    p->codec_type = AVMEDIA_TYPE_AUDIO;
    p->codec_id = audio_.codec == static_cast<uint8_t>(FrameCodec::G711Mu)  ? AV_CODEC_ID_PCM_MULAW
                  : audio_.codec == static_cast<uint8_t>(FrameCodec::G711A) ? AV_CODEC_ID_PCM_ALAW
                                                                            : AV_CODEC_ID_PCM_S16LE;
    p->sample_rate = audio_.width;
    av_channel_layout_default(&p->ch_layout, channels);
    p->bits_per_coded_sample = 8 * bytes;
    p->block_align = bytes * channels;
    // For 16-bit stereo at 8000 Hz this gives 16 bits a sample, blocks of 4 bytes and 256000 bits
    // a second.
    p->bit_rate = static_cast<int64_t>(audio_.width) * 8 * bytes * channels;
    sound->time_base = AVRational{1, static_cast<int>(audio_.width)};
    audioStream_ = sound->index;
  }
  if (avformat_write_header(context_, nullptr) < 0) {
    TAVIX_LOG_WARN("cannot write the AVI header");
    return false;
  }
  // Set before the replay, so that Write sends the held frames to the file instead of queueing
  // them again.
  started_ = true;
  std::vector<Pending> waiting = std::move(pending_);
  pending_.clear();
  for (const Pending& p : waiting) {
    if (!Write(p.header, p.data.data(), p.data.size())) return false;
  }
  return true;
}

// Frames of other kinds are skipped and still count as success. False means that no file is open
// or that this or an earlier write failed.
bool AviWriter::Write(const devproto::FrameHeader& header, const uint8_t* data, size_t size) {
  if (context_ == nullptr || failed_) return false;
  const bool key = header.type == static_cast<uint8_t>(FrameType::VideoKey);
  const bool video = header.codec == static_cast<uint8_t>(FrameCodec::H264) &&
                     (key || header.type == static_cast<uint8_t>(FrameType::VideoDelta));
  const bool audio = header.type == static_cast<uint8_t>(FrameType::Audio) && IsAudioCodec(header.codec) &&
                     header.width != 0 && Channels(header) <= 8;
  if (!video && !audio) return true;
  if (!keySeen_) {
    // Delta frames cannot be decoded without the key frame before them, so the file begins with
    // one, and firstTimestamp_ becomes its time zero.
    if (!key) return true;
    keySeen_ = true;
    video_ = header;
    firstTimestamp_ = header.timestampMs;
  }
  if (!started_) {
    // The first sound frame fixes the format of the sound stream.
    if (audio && audio_.codec == 0) audio_ = header;
    // The bytes are copied because the frame may be written long after this call has returned. The
    // frame that ends the probe is queued too, and Start writes it with the rest.
    pending_.push_back(Pending{header, std::vector<uint8_t>(data, data + size)});
    if (audio_.codec != 0 || header.timestampMs - firstTimestamp_ >= kAudioProbeMs) {
      if (!Start()) {
        failed_ = true;
        return false;
      }
    }
    return true;
  }
  const bool ok = video ? WriteVideo(header, data, size) : WriteAudio(header, data, size);
  if (!ok) failed_ = true;
  return ok;
}

bool AviWriter::WriteVideo(const devproto::FrameHeader& header, const uint8_t* data, size_t size) {
  if (size == 0 || size > INT32_MAX) return true;
  AVStream* stream = context_->streams[0];
  // Time stamps place the frame; the file's rate is constant, so each frame takes at least
  // one step.
  const int64_t elapsed = header.timestampMs - firstTimestamp_;
  // At 25 frames a second, 90 ms is 2.25 ticks and becomes 2. If the last frame already took 2,
  // this one moves to 3, since time stamps in a stream must rise.
  int64_t pts = elapsed > 0 ? av_rescale_q(elapsed, AVRational{1, 1000}, stream->time_base) : 0;
  if (pts <= lastPts_) pts = lastPts_ + 1;
  lastPts_ = pts;
  packet_->data = const_cast<uint8_t*>(data);
  packet_->size = static_cast<int>(size);
  packet_->stream_index = 0;
  packet_->pts = pts;
  packet_->dts = pts;
  packet_->duration = 1;
  packet_->flags = header.type == static_cast<uint8_t>(FrameType::VideoKey) ? AV_PKT_FLAG_KEY : 0;
  const int written = av_write_frame(context_, packet_);
  packet_->data = nullptr;
  packet_->size = 0;
  if (written < 0) return false;
  ++frames_;
  return true;
}

bool AviWriter::WriteAudio(const devproto::FrameHeader& header, const uint8_t* data, size_t size) {
  // Sound of another format than the stream's, or sound from before the first picture.
  if (audioStream_ < 0 || header.codec != audio_.codec || header.width != audio_.width ||
      Channels(header) != Channels(audio_) || header.timestampMs < firstTimestamp_) {
    return true;
  }
  const size_t block = static_cast<size_t>(BytesPerSample(header.codec) * Channels(header));
  // Keeps whole blocks: 1023 bytes of 16-bit stereo become 1020, which is 255 samples per channel.
  size -= size % block;
  if (size == 0 || size > INT32_MAX) return true;
  const auto samples = static_cast<int64_t>(size / block);
  packet_->data = const_cast<uint8_t*>(data);
  packet_->size = static_cast<int>(size);
  packet_->stream_index = audioStream_;
  // Sound is placed by the count of samples already written, not by its time stamp: after 8000
  // samples at 8000 Hz, the next packet starts at one second.
  packet_->pts = audioSamples_;
  packet_->dts = audioSamples_;
  packet_->duration = samples;
  packet_->flags = AV_PKT_FLAG_KEY;
  const int written = av_write_frame(context_, packet_);
  packet_->data = nullptr;
  packet_->size = 0;
  if (written < 0) return false;
  audioSamples_ += samples;
  return true;
}

bool AviWriter::Close() {
  if (context_ == nullptr) return true;
  bool ok = !failed_;
  // A recording shorter than the probe still has all its frames in pending_; starting now writes
  // them out.
  if (ok && keySeen_ && !started_ && !Start()) ok = false;
  // The trailer may follow only a written header, which started_ records. It is written even after
  // a failed frame, to complete what is there.
  if (started_ && av_write_trailer(context_) < 0) ok = false;
  // Closing flushes buffered output, so a write error can first show up here.
  if (avio_closep(&context_->pb) < 0) ok = false;
  avformat_free_context(context_);
  context_ = nullptr;
  av_packet_free(&packet_);
  pending_.clear();
  keySeen_ = false;
  started_ = false;
  return ok;
}

}  // namespace tavix::playsdk
