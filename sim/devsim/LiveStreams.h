#pragma once
// Live video of a simulated device: one broadcaster per running channel and stream type,
// whose one encoder serves every session that started it (0x11). Data goes out as 0xBC
// chunks on the session's media link of the channel; each link has its own writer thread
// and a bounded queue, and a link that stops reading is dropped instead of holding up the
// encoder or the other viewers. A session's first data of a stream starts with a key
// frame. With Options::sharedClip the streams replay one clip per stream type and size,
// encoded once per process, instead of encoding each channel. Thread-safe.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sdk/devproto/Packet.h"
#include "sim/devsim/PtzState.h"

namespace tavix::devsim {

class LiveStreams {
 public:
  struct Options {
    std::string deviceName;
    int channels = 4;
    int fps = 25;
    int gop = 50;
    int mainWidth = 704, mainHeight = 576;  // stream type 0
    int subWidth = 352, subHeight = 288;    // stream types 1 and 2
    size_t maxQueuedBytes = 4 << 20;        // per link; a link further behind is dropped
    std::function<int64_t()> deviceClockMs;  // the device clock (default: the wall clock)
    int heartbeatMs = 5000;                  // 0xB1 after this long with nothing else to send
    // Every stream sends the frames of one clip (one group of pictures, encoded on first
    // use) in a loop with its own time stamps, frame numbers and sequence, instead of
    // encoding its channel: the picture shows no channel, clock or PTZ view of its own.
    bool sharedClip = false;
    // The audio codec of each channel (devproto::FrameCodec), 0 or missing: no sound. A
    // channel with sound sends an audio frame after each video frame, as long as it.
    std::vector<uint8_t> audioCodecs;
  };
  // Sends whole serialized packets on a link (blocking); false when the link failed.
  using SendFn = std::function<bool(const std::vector<uint8_t>&)>;
  // Closes a link from outside (its reader then sees the end).
  using DropFn = std::function<void()>;

  LiveStreams(Options options, const PtzState* ptz);
  ~LiveStreams();
  LiveStreams(const LiveStreams&) = delete;
  LiveStreams& operator=(const LiveStreams&) = delete;

  // The session's media link of a channel was bound; an older one of the same session and
  // channel is dropped. `owner` names the link (compared only, never used).
  void AttachLink(uint32_t session, int channel, SendFn send, DropFn drop, const void* owner = nullptr);
  // The link `owner` closed: its writer ends and the session's streams of the channel stop,
  // unless a newer link of the channel took its place.
  void DetachLink(uint32_t session, int channel, const void* owner = nullptr);
  // A 0x11 of the session (mask or channel form); false (logged) when malformed.
  bool HandleRequest(uint32_t session, const devproto::Packet& request);
  // Stops every stream and drops every link of the session.
  void EndSession(uint32_t session);
  // Stops every encoder and writer; safe to call twice.
  void Stop();

  // Fault injection: bytes as they are on every attached link; returns the links reached.
  size_t SendRaw(const std::vector<uint8_t>& bytes);
  // Drops every attached link; returns how many.
  size_t DropLinks();
  // Drops the attached links of one channel (every session's); returns how many. The
  // other channels keep streaming.
  size_t DropChannelLinks(int channel);

  size_t runningEncoders() const;
  size_t viewers(int channel, int streamType) const;
  bool WaitForViewers(int channel, int streamType, size_t count, int timeoutMs) const;
  size_t links() const;
  uint64_t droppedLinks() const { return dropped_.load(); }
  uint64_t framesSent() const { return framesSent_.load(); }
  // Clips encoded for Options::sharedClip in this process so far.
  static uint64_t clipsEncoded();

 private:
  struct Link;
  struct Stream;
  using LinkKey = std::pair<uint32_t, int>;    // session, channel
  using StreamKey = std::pair<int, int>;       // channel, stream type

  void Start(uint32_t session, int channel, int streamType, bool channelForm);
  void StopView(uint32_t session, int channel, int streamType);
  void RetireIfIdle(const StreamKey& key);  // mutex_ held
  void Encode(const std::shared_ptr<Stream>& stream);
  void Write(const std::shared_ptr<Link>& link);
  // Queues bytes on the link; drops the link when its queue is full.
  void Push(const std::shared_ptr<Link>& link, std::vector<std::vector<uint8_t>> packets);
  static void CloseLink(const std::shared_ptr<Link>& link);
  void JoinRetired(bool all);

  const Options options_;
  const PtzState* ptz_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<LinkKey, std::shared_ptr<Link>> links_;        // guarded by mutex_
  std::map<StreamKey, std::shared_ptr<Stream>> streams_;  // guarded by mutex_
  std::vector<std::shared_ptr<Stream>> retired_;          // guarded by mutex_: encoders ending
  std::vector<std::shared_ptr<Link>> closedLinks_;        // guarded by mutex_: writers ending
  bool stopped_ = false;                                  // guarded by mutex_
  std::atomic<uint64_t> dropped_{0};
  std::atomic<uint64_t> framesSent_{0};
};

}  // namespace tavix::devsim
