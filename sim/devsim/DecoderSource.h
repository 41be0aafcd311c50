#pragma once
// One source a simulated decoder decodes: a login to a device over the network library,
// a live stream of one of its channels and an H.264 decoder (libavcodec) that keeps the
// latest picture. A thread of its own logs in and starts the stream, so that the decoder
// answers at once; the decoding runs on the library's stream thread. A failed login or
// stream leaves the source in "no signal". Stop (or the destructor) ends everything and
// joins the thread; after it no stream call reaches the source any more. A source that
// gives no picture for the silence time (from its start or its last picture) counts as
// "no signal" until pictures come again.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace tavix::devsim {

struct SourceTarget {
  std::string address;  // dotted IPv4
  uint16_t port = 0;
  int channel = 0;      // from 0
  int stream = 0;       // 0 main, non-zero extra
  std::string user;
  std::string password;
  bool operator==(const SourceTarget&) const = default;
  // "127.0.0.1:40001 CH2 MAIN": what a pane shows (no credentials).
  std::string Label() const;
};

class DecoderSource {
 public:
  enum class State { Connecting, Decoding, NoSignal };

  explicit DecoderSource(SourceTarget target);
  ~DecoderSource();
  DecoderSource(const DecoderSource&) = delete;
  DecoderSource& operator=(const DecoderSource&) = delete;

  void Stop();
  const SourceTarget& target() const { return target_; }
  // At monotonic time `nowMs` (the real clock: pictures come in real time).
  State state(int64_t nowMs, int silenceMs) const;
  uint32_t frames() const { return frames_.load(); }
  // Scales the latest picture into an RGB24 area; false when there is none yet.
  bool Draw(uint8_t* rgb, int stride, int width, int height);

 private:
  static void OnData(int32_t handle, int32_t dataType, const uint8_t* data, uint32_t length, intptr_t user);
  void Connect();
  void Decode(const uint8_t* data, uint32_t length);

  const SourceTarget target_;
  std::atomic<State> state_{State::Connecting};
  std::atomic<uint32_t> frames_{0};
  std::atomic<int64_t> lastMs_;  // the start, then the last picture (monotonic)
  std::atomic<bool> stop_{false};
  std::thread thread_;

  std::mutex handleMutex_;
  int32_t login_ = 0;  // guarded by handleMutex_
  int32_t play_ = 0;   // guarded by handleMutex_

  std::mutex decodeMutex_;
  AVCodecContext* codec_ = nullptr;  // guarded by decodeMutex_
  AVFrame* decoded_ = nullptr;       // guarded by decodeMutex_
  AVFrame* latest_ = nullptr;        // guarded by decodeMutex_
  AVPacket* packet_ = nullptr;       // guarded by decodeMutex_
  SwsContext* scaler_ = nullptr;     // guarded by decodeMutex_
  std::vector<uint8_t> scratch_;     // guarded by decodeMutex_
};

}  // namespace tavix::devsim
