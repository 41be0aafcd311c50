#pragma once
// The one place through which recorded streams are opened: device recordings by time or
// by file (network playback, delivered to the data callback), downloads into files, and
// local recording files, which a reader thread pushes 4,096 bytes at a time into the same
// data callback, moving on only when the callback takes a block. Also the record-file and
// record-existence queries.
//
// Handles: network handles are the SDK's. A local file's handle is an entry of a handle
// table, kept in 256 .. 524,287, below every handle the SDK's tables give out (those carry
// a generation of at least 1 above bit 20), so the two kinds never meet in one number.
//
// Locking: the lock guards the readers and their positions and is never held while the
// data callback runs, so the callback may take any lock, and a caller holding that lock
// may seek. Closing a local handle returns once no callback for it runs any more (from
// the callback itself it returns at once).
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/records/CLocalReplay.h"
#include "core/records/ReplaySdkApi.h"
#include "platform/HandleTable.h"

namespace tavix {

class CReplayManager {
 public:
  using RecordTime = NetSdkTime;
  using RecordFileRecord = NetSdkRecordFile;

  // The client core's callbacks with their user values: the position callback of network
  // playbacks and downloads by file, that of downloads by time, and the data callback of
  // network playbacks and local files (called with the handle, 0, data, length, user).
  struct Callbacks {
    NetSdkPlayPosCallback filePos = nullptr;
    intptr_t filePosUser = 0;
    NetSdkTimePosCallback timePos = nullptr;
    intptr_t timePosUser = 0;
    NetSdkPlayDataCallback data = nullptr;
    intptr_t dataUser = 0;
  };

  // Source kinds and operations of Control.
  static constexpr int32_t kKindNetwork = 3;
  static constexpr int32_t kKindDownload = 4;
  static constexpr int32_t kKindLocal = 5;
  static constexpr int32_t kOpStop = 1;
  static constexpr int32_t kOpPosition = 2;
  static constexpr int32_t kOpTime = 7;

  static constexpr uint32_t kChunkBytes = 4096;
  static constexpr int64_t kIdlePauseMs = 10;
  // How long Stop and the destructor wait for the reader thread (monotonic clock).
  static constexpr int64_t kStopWaitMs = 5000;
  static constexpr size_t kMaxLocalReaders = 255;

  // Starts the reader thread.
  explicit CReplayManager(const Callbacks& callbacks, const ReplaySdkApi& sdk = ReplaySdkApi{});
  CReplayManager(const CReplayManager&) = delete;
  CReplayManager& operator=(const CReplayManager&) = delete;
  // Stops the reader thread (waiting at most kStopWaitMs for it), closes every reader.
  ~CReplayManager();

  // The five wait words of the core's network settings; the first is the queries' wait.
  void SetWaitTimes(int32_t w0, int32_t w1, int32_t w2, int32_t w3, int32_t w4);
  void SetWaitTimes(const std::array<int32_t, 5>& words) {
    SetWaitTimes(words[0], words[1], words[2], words[3], words[4]);
  }
  int32_t WaitTimeMs() const { return waitTimes_[0].load(); }
  std::array<int32_t, 5> WaitTimes() const;

  // Network playback; the handle, or -1 (login 0, missing times or record, SDK refusal).
  int32_t StreamByTime(int32_t login, int32_t channel, const RecordTime* start, const RecordTime* end);
  int32_t StreamByFile(int32_t login, const RecordFileRecord* record);
  // Download into a file (by time for record type 255): the handle; -1 for login 0 or a
  // busy SDK (0x80000055, 0x80000005); -2 for any other failure, a bad path included.
  int32_t DownloadToFile(int32_t login, const RecordFileRecord* record, const std::string& path);

  // Stop, seek by KB, seek by seconds of a source; always 0. See the kinds above.
  int32_t Control(int32_t handle, int32_t kind, int32_t operation, int32_t value);

  // Opens a local file for the reader thread: the handle and *sizeKb (length / 1024), or
  // -1 when it cannot be opened (or too many are open).
  int32_t OpenLocalFile(const std::string& path, int32_t* sizeKb);

  // Record-file query, up to three tries: 0 or -1. An empty card goes as an empty text.
  int32_t QueryRecordFiles(int32_t recordType, int32_t login, int32_t channel, const RecordTime* start,
                           const RecordTime* end, const std::string& card, RecordFileRecord* buffer,
                           uint32_t bufferSize, int32_t* count);
  // 1 when the device reports recordings in the span, else 0 (0 without a call for login 0).
  int32_t QueryRecordExists(int32_t login, int32_t channel, const RecordTime* start, const RecordTime* end);

  // Asks the reader thread to end and waits for it (at most kStopWaitMs). True when it ended.
  bool Stop();
  bool IsStopRequested() const;
  bool IsReaderRunning() const;

  // A copy of a reader's state, for the core's checks; false for an unknown handle.
  struct LocalState {
    bool open = false;
    int64_t size = 0;
    int64_t position = 0;
  };
  bool GetLocalState(int32_t handle, LocalState* state) const;
  size_t LocalReaderCount() const;

  // The names the core uses.
  int32_t PlayBackByTime(int32_t login, int32_t channel, const RecordTime* start, const RecordTime* end) {
    return StreamByTime(login, channel, start, end);
  }
  int32_t PlayBackByFile(int32_t login, const RecordFileRecord* record) { return StreamByFile(login, record); }
  int32_t StartDownload(int32_t login, const RecordFileRecord* record, const std::string& path) {
    return DownloadToFile(login, record, path);
  }
  int32_t RecordExists(int32_t login, int32_t channel, const RecordTime* start, const RecordTime* end) {
    return QueryRecordExists(login, channel, start, end);
  }
  void RequestStop() { Stop(); }
  void SetTimeouts(const std::array<int32_t, 5>& words) { SetWaitTimes(words); }

  // Local handle <-> handle-table entry (exposed for tests).
  static int32_t LocalHandleFromEntry(int32_t entry);
  static int32_t EntryFromLocalHandle(int32_t handle);

 private:
  struct Reader {
    CLocalReplay file;     // guarded by State::mutex
    uint64_t moves = 0;    // guarded by State::mutex: counts position changes from outside
    bool closed = false;   // guarded by State::mutex
  };
  // Shared with the reader thread, so that a thread left behind by a bounded wait still
  // finds its state alive.
  struct State {
    Callbacks callbacks;
    mutable std::mutex mutex;
    std::condition_variable changed;                     // callback ended, thread ended, wake-up
    std::map<int32_t, std::shared_ptr<Reader>> readers;  // guarded by mutex; by handle
    platform::TypedHandleTable<Reader> entries;          // live local handles; changed under mutex
    int32_t inCallback = 0;                              // guarded by mutex: handle being delivered
    bool wake = false;                                   // guarded by mutex
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    std::thread::id thread;                              // guarded by mutex: the reader thread
  };

  static void ThreadMain(const std::shared_ptr<State>& state);
  // One pass over the readers: 0 a block was taken, 1 blocks were only refused, -1 none
  // had anything to offer.
  static int Pump(State& state);
  // Waits (under lock) until the reader thread ended or the bound passed.
  bool WaitForEnd(std::unique_lock<std::mutex>& lock) const;
  std::shared_ptr<Reader> FindLocked(int32_t handle) const;
  void CloseLocal(int32_t handle);

  const ReplaySdkApi sdk_;
  std::shared_ptr<State> state_;
  std::array<std::atomic<int32_t>, 5> waitTimes_{};
  std::thread thread_;
};

}  // namespace tavix
