#pragma once
// One playback or download of a login: what the extra link's thread hands over for its
// channel (started, data, positions, end, a lost link) is queued and handed to the
// caller's callbacks, or written to the download file, on the stream's own thread. A data
// block the callback refuses is offered again until it is taken or the stream stops.
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sdk/netsdk/NetSdk.h"

namespace tavix::netsdk {

class PlaybackStream : public std::enable_shared_from_this<PlaybackStream> {
 public:
  struct Callbacks {
    NetSdkPlayPosCallback pos = nullptr;
    intptr_t posUser = 0;
    NetSdkPlayDataCallback data = nullptr;
    intptr_t dataUser = 0;
    NetSdkTimePosCallback timePos = nullptr;  // downloads by time
    intptr_t timePosUser = 0;
  };

  // Downloads write into `file` (opened by the caller; owned from here on).
  PlaybackStream(int32_t login, int channel, bool download, Callbacks callbacks, std::FILE* file,
                 std::vector<NetSdkRecordFile> spanFiles, int64_t spanStartLocal);
  ~PlaybackStream();
  PlaybackStream(const PlaybackStream&) = delete;
  PlaybackStream& operator=(const PlaybackStream&) = delete;

  int32_t login() const { return login_; }
  int channel() const { return channel_; }
  bool download() const { return download_; }
  void SetHandle(int32_t handle) { handle_ = handle; }

  // From the link thread.
  void OnStarted(uint8_t result, uint32_t totalKb);
  void OnData(std::vector<uint8_t> bytes);
  void OnPosition(uint32_t doneKb, uint32_t totalKb, uint32_t timeOffset);
  void OnEnd();
  void OnLost();

  // Waits for the device's "started" until the monotonic deadline: the result byte, or -1
  // on time-out, -2 when the link was lost first.
  int WaitStarted(int64_t deadlineMs);
  // Starts the delivery thread.
  void Start();
  // Ends delivery: no callback starts after it returns; from the stream's own callback it
  // returns at once and the thread ends when the callback is over.
  void Stop();

 private:
  enum class Kind { Data, Position, End, Lost };
  struct Item {
    Kind kind = Kind::Data;
    std::vector<uint8_t> bytes;
    uint32_t done = 0;
    uint32_t total = 0;
    uint32_t timeOffset = 0;
  };

  void Push(Item item);
  void Run();
  void Report(uint32_t total, uint32_t done, uint32_t timeOffset);
  bool WriteFile(const uint8_t* data, size_t size);
  bool FlushFile();

  const int32_t login_;
  const int channel_;
  const bool download_;
  const Callbacks callbacks_;
  const std::vector<NetSdkRecordFile> spanFiles_;
  const int64_t spanStartLocal_;
  int32_t handle_ = 0;  // set before Start
  std::FILE* file_;     // delivery thread only (closed by the destructor)
  std::vector<uint8_t> block_;  // delivery thread only: the block being filled
  uint32_t lastTotal_ = 0;      // delivery thread only

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Item> queue_;        // guarded by mutex_
  size_t queuedBytes_ = 0;        // guarded by mutex_
  int started_ = -1;              // guarded by mutex_: the started result, -1 not yet, -2 lost
  bool stop_ = false;             // guarded by mutex_
  bool ended_ = false;            // guarded by mutex_: end or loss queued; later items dropped
  std::thread thread_;
  std::thread::id threadId_;      // set by Start
};

}  // namespace tavix::netsdk
