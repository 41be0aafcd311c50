#pragma once
// One playback or download of recorded video on a simulated device: the files of a span
// (or one file) are generated frame by frame at their recorded times with SyntheticVideo
// and sent as 0xBB packets: "started", data chunks, positions, then "end of stream" (or
// "stopped"). Playback is paced to the recorded times (scaled by the speed); a download
// goes as fast as the link takes it. A seek restarts at the key frame at or before the
// target. One thread per stream; every control call returns at once.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "sdk/devproto/MediaPackets.h"
#include "sdk/devproto/Packet.h"
#include "sim/devsim/RecordingSchedule.h"
#include "sim/devsim/SyntheticAudio.h"
#include "sim/devsim/SyntheticVideo.h"

namespace tavix::devsim {

class RecordingStream {
 public:
  // Sends one packet on the extra link; false when the link failed or the stream was asked
  // to stop while the link was full. The flag tells the sender when to give up waiting.
  using Sender = std::function<bool(const devproto::Packet&, const std::atomic<bool>& stopFlag)>;

  struct Request {
    int channel = 0;
    bool download = false;
    // By time: device-local seconds of the first and the last second of the span.
    int64_t start = 0;
    int64_t end = 0;
    // By file: the file (start and end above are ignored).
    bool byFile = false;
    RecordedFile file;
    // The channel's sound (devproto::FrameCodec), 0: none. Each video frame is followed
    // by the sound of its time.
    uint8_t audioCodec = 0;
  };

  RecordingStream(const RecordingSchedule& schedule, SyntheticVideoOptions video, Request request, Sender sender);
  ~RecordingStream();
  RecordingStream(const RecordingStream&) = delete;
  RecordingStream& operator=(const RecordingStream&) = delete;

  // `finished` runs on the stream's thread when it ends.
  void Start(std::function<void()> finished = nullptr);
  // Asks the thread to end ("stopped" is sent when the link still works).
  void Stop();
  void Join();
  // Seconds from the start of the span, or KB from its start when the time is -1.
  void Seek(int32_t timeOffset, int32_t positionKb);
  void Pause(bool paused);
  // 0 normal; 1..4 faster (x2..x16); -1..-4 slower.
  void SetSpeed(int32_t speed);
  bool finished() const;
  int channel() const { return request_.channel; }

 private:
  struct Segment {
    RecordedFile file;
    int64_t from = 0;  // device-local seconds, inclusive
    int64_t to = 0;    // exclusive
  };
  struct Cursor {
    size_t segment = 0;
    int64_t frame = 0;  // frame index from the file's start
  };

  void Run();
  bool SendEvent(devproto::PlayEvent event, devproto::ResultCode result, uint32_t counter);
  bool SendFrame(const std::vector<uint8_t>& bytes);
  // The key frame at or before a target (device-local ms), and the KB the span holds before it.
  Cursor CursorAt(int64_t targetMs, uint32_t* kbBefore) const;
  int64_t FrameLocalMs(const Cursor& cursor) const;
  int64_t SegmentEndFrame(const Segment& segment) const;
  uint32_t KbOfSeconds(int64_t seconds) const;

  const RecordingSchedule& schedule_;
  const SyntheticVideoOptions video_;
  const Request request_;
  const Sender sender_;
  std::vector<Segment> segments_;  // fixed before the thread starts
  uint32_t totalKb_ = 0;
  uint32_t bytesPerSecond_ = 0;
  int64_t spanStart_ = 0;  // device-local seconds
  std::thread thread_;
  std::function<void()> finishedHook_;  // set before the thread starts
  uint32_t chunk_ = 0;  // thread only

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> stop_{false};  // set under mutex_; the sender polls it
  bool finished_ = false;    // guarded by mutex_
  bool paused_ = false;      // guarded by mutex_
  int32_t speed_ = 0;        // guarded by mutex_
  bool seekPending_ = false;  // guarded by mutex_
  int32_t seekTime_ = -1;    // guarded by mutex_
  int32_t seekKb_ = -1;      // guarded by mutex_
  uint64_t changes_ = 0;     // guarded by mutex_: counts pace changes (re-anchors the clock)
};

}  // namespace tavix::devsim
