#pragma once
// H.264 test streams made with libx264 and wrapped in device stream frames, and helpers
// that wait for pictures.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/devproto/StreamFrame.h"
#include "sdk/playsdk/PlaySdk.h"
#include "sdk/playsdk/VideoSurface.h"

namespace tavix::playsdk::test {

// 2026-06-15 10:20:30 UTC (12:20:30 in the pinned test zone).
inline constexpr int64_t kStreamStartMs = 1781518830000;

struct TestStream {
  std::vector<devproto::FrameHeader> headers;
  std::vector<size_t> offsets;    // of each frame header in `bytes`
  std::vector<uint8_t> bytes;     // the whole stream
  std::vector<std::vector<uint8_t>> payloads;
};

// `count` frames of width x height at 25 fps, a key frame (with SPS and PPS) every `gop`.
// Empty when libx264 is not available.
TestStream MakeH264Stream(int count, int width, int height, int gop);

// The failure message of a test whose stream came out empty.
inline constexpr const char* kNoEncoder =
    "libavcodec has no libx264 encoder; scripts/install-deps.sh installs ffmpeg, which brings it";

// Index of the first frame whose header starts at or after `offset`.
size_t FirstFrameAtOrAfter(const TestStream& stream, size_t offset);
// Index of the first key frame at or after frame `from`.
size_t NextKeyFrame(const TestStream& stream, size_t from);

struct JpegFacts {
  bool decoded = false;
  int width = 0;
  int height = 0;
  double meanLuma = 0;
};
// Decodes a JPEG file's bytes with libavcodec.
JpegFacts DecodeJpeg(const std::string& bytes);

// Collects what the draw callback sees.
class DrawLog {
 public:
  static void Callback(int32_t port, PlaySdkDrawContext* dc, intptr_t user);
  bool WaitForCount(size_t count, std::chrono::seconds limit = std::chrono::seconds(20));
  std::vector<int64_t> Timestamps();
  size_t Count();

  bool paintWhite = false;  // the overlay: the whole picture white

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int64_t> timestamps_;
};

// A surface that counts FrameReady calls and takes each picture.
class TestSurface : public VideoSurface {
 public:
  void FrameReady(int32_t port) override;
  bool WaitForCount(size_t count, std::chrono::seconds limit = std::chrono::seconds(20));
  std::vector<std::shared_ptr<const VideoFrame>> Pictures();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::shared_ptr<const VideoFrame>> pictures_;
  size_t ready_ = 0;
};

}  // namespace tavix::playsdk::test
