#pragma once
// One open play port: its source buffer, frame scanner, decoders and picture queue; audio
// frames wait among the pictures and go to the sound output in their turn. A live
// port is decoded on the shared decode pool, one worker at a time; a file port, whose
// pictures wait for their time, on a thread of its own. Play, pause, speed, flush and stop
// are flags latched under the session mutex; the worker runs callbacks with the mutex
// released, and Stop waits for the worker unless it is called from the port's callback.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sdk/playsdk/internal/AudioDecoder.h"
#include "sdk/playsdk/internal/AviWriter.h"
#include "sdk/playsdk/internal/H264Decoder.h"
#include "sdk/playsdk/internal/PlayPacer.h"
#include "sdk/playsdk/PlaySdk.h"
#include "sdk/playsdk/internal/StreamScanner.h"
#include "sdk/playsdk/VideoSurface.h"

namespace tavix::playsdk {

struct KeyFrameIndexEntry {
  uint64_t offset = 0;  // stream offset of the key frame's header
  int64_t timestampMs = 0;
};

class PlaySession : public std::enable_shared_from_this<PlaySession> {
 public:
  PlaySession(int32_t port, int32_t mode, uint32_t bufferSize);
  ~PlaySession();
  PlaySession(const PlaySession&) = delete;
  PlaySession& operator=(const PlaySession&) = delete;

  bool InputData(const uint8_t* data, uint32_t size);
  void SetDrawCallback(PlaySdkDrawCallback callback, intptr_t user);
  void SetDrawFilter(PlaySdkDrawFilter filter, intptr_t user);
  bool Play(intptr_t window);
  void Stop();
  void Pause(bool pause);
  void ChangeSpeed(int step);
  void FlushSource();
  void FlushBuffers();
  uint32_t PendingBytes();
  uint32_t QueuedPictures();
  uint32_t DroppedPictures();
  int32_t SeekKB(uint32_t kb);
  // Region 0 selects the part of the picture the port's window shows; regions 1 to
  // kMaxRegion show a part of it in a window of their own. False for a bad region.
  static constexpr int32_t kMaxRegion = 15;
  bool SetDisplayRegion(int32_t region, const PlaySdkRect& rect, intptr_t window, bool enable);
  bool PictureSize(int32_t& width, int32_t& height);
  void SetColour(const ColourSettings& colour);
  ColourSettings Colour();
  void SetQuality(bool high);
  void SetFluency(int level);
  void SetSound(bool on);
  bool SoundOn();
  void SetVolume(int32_t volume);
  int32_t Volume();
  std::shared_ptr<const VideoFrame> LastPicture();
  bool StartFileWrite(const std::string& path);
  bool StopFileWrite();
  bool QueryInfo(int32_t kind, int32_t* words);
  bool Repaint();
  void SetOverlay(int32_t flag, uint32_t colour);
  std::shared_ptr<const VideoFrame> TakeFrame();
  // The oldest picture queued for `window`: the port's window or a display region's.
  std::shared_ptr<const VideoFrame> TakeFrameFor(intptr_t window);
  std::vector<KeyFrameIndexEntry> KeyFrameIndex();

 private:
  struct ExtraRegion {
    PlaySdkRect rect{0, 0, 0, 0};
    intptr_t window = 0;
    std::deque<std::shared_ptr<const VideoFrame>> pictures;  // cropped, for the region's surface
  };
  struct Encoded {
    devproto::FrameHeader header;
    std::vector<uint8_t> payload;  // padded
  };

  enum class Due { Now, Later, Stale };

  // The file port's thread.
  void Run();
  // A turn of a live port on a pool worker.
  void Drain();
  // Payload buffers of frames done with, for the next frames.
  std::vector<uint8_t> SparePayloadLocked();
  void KeepPayloadLocked(std::vector<uint8_t> payload);
  // Queues a turn on the pool when a live port has work and none is queued or running.
  void ScheduleLocked();
  // One piece of work: a repaint, the delivery of waiting pictures, or one frame decoded
  // and delivered. False when there is nothing to do now.
  bool Step(std::unique_lock<std::mutex>& lock, H264Decoder& decoder, uint64_t& seen);
  // Delivers the decoded pictures in turn; false when they have to wait for a pause.
  bool DeliverReady(std::unique_lock<std::mutex>& lock);
  void StopLocked(std::unique_lock<std::mutex>& lock);
  void DropSourceLocked();
  void DropPicturesLocked();
  // Waits until the picture is due (file mode with a window). Stale when interrupted by
  // stop, flush, or a change that makes the picture stale; Later when a live port is paused.
  Due WaitUntilDue(std::unique_lock<std::mutex>& lock, int64_t timestampMs, uint64_t generation);
  void Deliver(std::unique_lock<std::mutex>& lock, DecodedPicture decoded);
  // Hands the shown picture to every display region with a window of its own.
  void DeliverToRegions(std::unique_lock<std::mutex>& lock, const std::shared_ptr<VideoFrame>& shown,
                        uint64_t generation);
  // Decodes an audio frame and queues it on the sound output when the port's sound is on.
  void PlayAudio(std::unique_lock<std::mutex>& lock, Encoded frame);
  void BeginCallback(std::unique_lock<std::mutex>& lock);
  void EndCallback(std::unique_lock<std::mutex>& lock);

  const int32_t port_;
  const bool fileMode_;
  const bool pooled_;  // live: decoded on the pool
  const uint32_t capacity_;

  std::mutex mutex_;                   // guards every member below
  std::condition_variable changed_;    // any flag, the queues or the callback state
  StreamScanner scanner_;
  std::deque<Encoded> encoded_;        // complete frames waiting for the worker
  size_t encodedBytes_ = 0;
  std::deque<DecodedPicture> ready_;               // decoded, not yet delivered
  std::vector<std::vector<uint8_t>> spare_;        // payload buffers to reuse
  std::deque<std::shared_ptr<const VideoFrame>> pictures_;  // for the surface
  std::shared_ptr<const VideoFrame> lastClean_;  // last picture before the overlay, when whole
  std::shared_ptr<const DecodedPlanes> lastPlanes_;  // or its planes, when shown smaller
  int decodedWidth_ = 0;                         // of the last picture
  int decodedHeight_ = 0;
  std::shared_ptr<const VideoFrame> lastShown_;  // last picture as delivered
  std::vector<KeyFrameIndexEntry> index_;  // a file port's key frames
  AviWriter writer_;
  uint64_t generation_ = 0;      // raised by every flush and seek
  bool waitKey_ = true;          // decoding (re)starts at a key frame
  bool playing_ = false;
  bool paused_ = false;
  bool stopping_ = false;        // the worker is asked to leave
  bool inCallback_ = false;
  std::thread::id callbackThread_;
  PlayPacer pacer_;
  intptr_t window_ = 0;
  PlaySdkDrawCallback drawCallback_ = nullptr;
  intptr_t drawUser_ = 0;
  PlaySdkDrawFilter drawFilter_ = nullptr;
  intptr_t drawFilterUser_ = 0;
  bool regionEnabled_ = false;
  PlaySdkRect region_{0, 0, 0, 0};
  std::map<int32_t, ExtraRegion> regions_;  // display regions 1..kMaxRegion
  ColourSettings colour_;
  bool highQuality_ = true;
  size_t queueLimit_ = 3;
  bool sound_ = false;
  int32_t volume_ = 0xFFFF;      // scales the sound
  int32_t overlayFlag_ = 0;
  uint32_t overlayColour_ = 0;
  uint32_t dropped_ = 0;
  uint32_t decoded_ = 0;
  int headerWidth_ = 0;
  int headerHeight_ = 0;
  int headerFps_ = 0;
  uint64_t videoBytes_ = 0;       // payload bytes between the first and last video time stamp
  int64_t firstVideoMs_ = -1;
  int64_t lastVideoMs_ = -1;
  bool repaint_ = false;
  std::thread worker_;           // a file port's
  bool scheduled_ = false;       // live: a turn is queued on the pool or running
  bool running_ = false;         // live: a pool worker is in its turn
  std::thread::id runner_;       // live: that worker
  std::unique_ptr<H264Decoder> decoder_;  // live: used by the worker in its turn only
  uint64_t decoderGeneration_ = 0;        // live: the generation the decoder last saw
  std::vector<DecodedPicture> frameOut_;  // the worker's only: pictures of one frame
  AudioDecoder audioDecoder_;             // the worker's only
};

}  // namespace tavix::playsdk
