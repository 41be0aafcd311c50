#pragma once
// A synthetic camera picture encoded as H.264 (libx264 through libavcodec): a moving test
// pattern that shows the device name, channel, stream type and device clock, panned and
// zoomed by the PTZ view. Each call to Encode gives one frame wrapped in the device stream
// frame (sdk/devproto/StreamFrame.h); every key frame carries its parameter sets, so a
// reader may start at any key frame. Usable on its own (recordings, benchmarks) without a
// running server. One instance is used by one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavix::devsim {

// Where the camera looks: pan and tilt in picture pixels of the full-size pattern, zoom in
// percent (100 = no zoom). PtzState produces it.
struct PtzView {
  int pan = 0;
  int tilt = 0;
  int zoom = 100;
  bool operator==(const PtzView&) const = default;
};

struct SyntheticVideoOptions {
  std::string deviceName;
  int channel = 0;         // 0-based; the picture shows channel + 1
  uint8_t streamType = 0;  // 0 main, 1 and 2 extra streams
  int width = 0;           // 0: 704 for the main stream, 352 otherwise
  int height = 0;          // 0: 576 for the main stream, 288 otherwise
  int fps = 25;            // 1..60
  int gop = 50;            // frames from one key frame to the next, 1..600
  int bitRateKbps = 0;     // 0: a rate that suits the size
};

// One encoded frame: header and payload of the device stream.
struct SyntheticFrame {
  std::vector<uint8_t> bytes;
  bool key = false;
  int64_t timestampMs = 0;
  uint32_t frameNumber = 0;
};

class SyntheticVideo {
 public:
  // Null (and *error set) when the options are out of range or the encoder cannot open.
  static std::unique_ptr<SyntheticVideo> Create(const SyntheticVideoOptions& options, std::string* error = nullptr);
  ~SyntheticVideo();
  SyntheticVideo(const SyntheticVideo&) = delete;
  SyntheticVideo& operator=(const SyntheticVideo&) = delete;

  // Draws and encodes the picture at the device time (milliseconds since the epoch of the
  // device clock; the overlay shows it as local time). Returns false with *error set when
  // the encoder fails. The encoder has no delay: every call gives one frame.
  bool Encode(int64_t deviceTimeMs, const PtzView& view, SyntheticFrame* frame, std::string* error = nullptr);
  bool Encode(int64_t deviceTimeMs, SyntheticFrame* frame, std::string* error = nullptr) {
    return Encode(deviceTimeMs, PtzView{}, frame, error);
  }
  // The next frame is a key frame (a viewer joined).
  void RequestKeyFrame();

  int width() const;
  int height() const;
  int fps() const;
  int gop() const;
  const SyntheticVideoOptions& options() const;

 private:
  struct Impl;
  explicit SyntheticVideo(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavix::devsim
