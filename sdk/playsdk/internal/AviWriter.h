#pragma once
// Writes the device stream into an AVI file by stream copy: the H.264 frames as the video
// stream and, when the stream has sound, its audio frames (G.711 µ-law or A-law, PCM
// 16-bit) as a second stream.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/devproto/StreamFrame.h"

struct AVFormatContext;
struct AVPacket;

namespace tavix::playsdk {

class AviWriter {
 public:
  // After the first key frame, frames wait at most this long (in stream time) for the
  // stream's first audio frame before the headers are written without a sound stream.
  static constexpr int64_t kAudioProbeMs = 2000;

  AviWriter() = default;
  ~AviWriter();
  AviWriter(const AviWriter&) = delete;
  AviWriter& operator=(const AviWriter&) = delete;

  // Creates the file; the AVI headers follow the first key frame (and its sound).
  bool Open(const std::string& path);
  // Frames before the first key frame, frames of other types and codecs, and sound of
  // another format than the first are skipped.
  bool Write(const devproto::FrameHeader& header, const uint8_t* data, size_t size);
  // Completes the file (index and headers). False when a write failed on the way.
  bool Close();

  bool IsOpen() const { return context_ != nullptr; }
  int64_t FramesWritten() const { return frames_; }
  int64_t AudioSamplesWritten() const { return audioSamples_; }

 private:
  struct Pending {
    devproto::FrameHeader header;
    std::vector<uint8_t> data;
  };
  // Writes the headers with the streams known now, then the frames waiting.
  bool Start();
  bool WriteVideo(const devproto::FrameHeader& header, const uint8_t* data, size_t size);
  bool WriteAudio(const devproto::FrameHeader& header, const uint8_t* data, size_t size);

  AVFormatContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
  bool keySeen_ = false;  // the first key frame came: frames wait in pending_ until Start
  bool started_ = false;  // headers written
  bool failed_ = false;
  std::vector<Pending> pending_;
  devproto::FrameHeader video_;  // the first key frame's
  devproto::FrameHeader audio_;  // the first audio frame's (codec 0: none)
  int fps_ = 25;
  int audioStream_ = -1;
  int64_t firstTimestamp_ = 0;
  int64_t lastPts_ = -1;
  int64_t frames_ = 0;
  int64_t audioSamples_ = 0;
};

}  // namespace tavix::playsdk
