#pragma once
// The conversion queue: one job at a time, each job writing an AVI file through a
// file-mode play port fed from a local file or a device stream.
//
// A job completes when its source is exhausted (local: every byte of the file accepted by
// the port; device: a position report with done >= total, or done -1) and the port holds
// no pending data; the next scheduler step then completes the AVI and starts the next job.
// Two device jobs are duplicates only for the same device, channel, start and end.
//
// Locking: one mutex guards the lists and the running job. It is never held while the
// host is called (port input, source stops, busy tests, opens), so the host's callbacks
// may call back into the queue; jobs are looked up again by id after every such call.
// The scheduler, AddJob, CancelJob, GetJob and the queries run on the UI thread; the data
// and position calls come from source threads.
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/records/CDownloadQueue.h"
#include "core/records/DownloadQueueHost.h"

namespace tavix {

class DownloadConversionQueue : public CDownloadQueue {
 public:
  // Scheduler steps without any drop of the port's pending data, once the source is
  // exhausted, after which the remaining bytes (a cut last frame) are given up.
  static constexpr int kDrainStallSteps = 3;
  // Candidates "(n)name" tried for a unique output name.
  static constexpr int kMaxNameTries = 10000;

  // The host outlives the queue.
  explicit DownloadConversionQueue(DownloadQueueHost& host);
  ~DownloadConversionQueue() override = default;
  DownloadConversionQueue(const DownloadConversionQueue&) = delete;
  DownloadConversionQueue& operator=(const DownloadConversionQueue&) = delete;

  int32_t AddJob(const DownloadJob& job) override;
  int32_t CancelJob(int32_t id) override;
  void CancelAll() override;
  int32_t GetJob(int32_t id, DownloadJob* job, std::vector<DownloadJob>* list) override;
  int32_t HasJobForChannel(int32_t deviceId, const NetSdkRecordFile& record, int32_t runningOnly) override;
  int32_t HasJobForFile(const std::string& path) override;
  int32_t Schedule() override;
  int32_t OnDownloadData(int32_t handle, const uint8_t* data, uint32_t length) override;
  void OnDownloadPos(int32_t handle, uint32_t doneKb, uint32_t totalKb) override;
  int32_t OnSourceLost(int32_t handle) override;

  // The first free name of "folder/(n)name" for n = 1, 2 ... when the path exists; the
  // path itself when it does not; "" when every candidate exists.
  static std::string MakeUniqueFileName(const std::string& path);

 private:
  struct Running {
    int32_t jobId = 0;      // 0: none
    int32_t port = -1;
    int32_t source = 0;     // 0: none yet
    bool local = false;
    bool opening = false;   // the port or source is being opened (lock released)
    bool exhausted = false; // every byte of the source reached the port
    uint32_t lastPending = 0;
    int stalledSteps = 0;
  };
  struct EarlyPosition {
    uint32_t done = 0;
    uint32_t total = 0;
  };

  using Lock = std::unique_lock<std::mutex>;

  DownloadJob* FindActive(int32_t id);
  bool IsDuplicate(const DownloadJob& job) const;
  // Starts the waiting job; its state afterwards (1 when it runs). Lock held on entry and
  // return, released around the host's calls.
  int32_t StartJob(Lock& lock, int32_t id);
  // Stops the running job's source and port (lock released meanwhile); run_ is cleared.
  void StopCurrent(Lock& lock);
  // Stops the running job and settles it by its state: complete and cancelled jobs leave,
  // failed ones move to the failed list, blocked ones stay. Output kept only when complete.
  void FinishCurrent(Lock& lock);
  // Re-checks a device job's login and channel (lock released for the busy test); true
  // when its state changed.
  bool RefreshJobState(Lock& lock, int32_t id);
  // The running job's completion once its source is exhausted (lock released for the
  // pending query).
  void CheckDrained(Lock& lock);
  // Moves or removes a job that ended outside the running slot by its state.
  void SettleIdle(int32_t id);

  DownloadQueueHost& host_;
  std::mutex mutex_;
  std::list<DownloadJob> active_;    // guarded by mutex_, in the order added
  std::list<DownloadJob> failed_;    // guarded by mutex_: jobs that ended in -2, -3, -4
  Running run_;                      // guarded by mutex_
  std::map<int32_t, EarlyPosition> early_;  // guarded by mutex_: positions while opening
  int32_t lastId_ = 0;               // guarded by mutex_
};

}  // namespace tavix
