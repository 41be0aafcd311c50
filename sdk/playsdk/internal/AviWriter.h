#pragma once
// Writes the H.264 frames of the device stream into an AVI file by stream copy.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sdk/devproto/StreamFrame.h"

struct AVFormatContext;
struct AVPacket;

namespace tavix::playsdk {

class AviWriter {
 public:
  AviWriter() = default;
  ~AviWriter();
  AviWriter(const AviWriter&) = delete;
  AviWriter& operator=(const AviWriter&) = delete;

  // Creates the file; the AVI headers follow with the first key frame.
  bool Open(const std::string& path);
  // Frames before the first key frame, and frames that are not H.264 video, are skipped.
  bool Write(const devproto::FrameHeader& header, const uint8_t* data, size_t size);
  // Completes the file (index and headers). False when a write failed on the way.
  bool Close();

  bool IsOpen() const { return context_ != nullptr; }
  int64_t FramesWritten() const { return frames_; }

 private:
  bool Start(const devproto::FrameHeader& header);

  AVFormatContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
  bool started_ = false;
  bool failed_ = false;
  int fps_ = 25;
  int64_t firstTimestamp_ = 0;
  int64_t lastPts_ = -1;
  int64_t frames_ = 0;
};

}  // namespace tavix::playsdk
