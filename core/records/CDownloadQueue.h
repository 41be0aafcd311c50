#pragma once
// The queue of conversion jobs that the record pages fill: device recordings (a file or a
// channel's time span) and local record files converted into AVI files, one job at a
// time. The client core owns one and routes the bytes and positions of the streams that no
// playback window owns to it; the conversion page drives its scheduler once a second.
//
// CDownloadQueue is the interface the core and the pages call, so that tests can give the
// core a fake. DownloadConversionQueue is the real queue.
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/netsdk/NetSdk.h"

namespace tavix {

struct DownloadJob {
  static constexpr int32_t kTypeLocalFile = 1;
  static constexpr int32_t kTypeDevice = 2;

  // States: 0 waiting, 1 converting, 2 complete; failures below 0.
  static constexpr int32_t kWaiting = 0;
  static constexpr int32_t kConverting = 1;
  static constexpr int32_t kComplete = 2;
  static constexpr int32_t kCancelled = -1;
  static constexpr int32_t kSourceError = -2;
  static constexpr int32_t kOutputError = -3;
  static constexpr int32_t kDecoderError = -4;
  static constexpr int32_t kNotLoggedIn = -5;
  static constexpr int32_t kChannelPlayed = -6;
  static constexpr int32_t kChannelDownloaded = -7;

  int32_t id = 0;          // given by the queue: 1, 2, 3 ...; -1 in a query or cancel: every job
  int32_t type = kTypeDevice;
  NetSdkRecordFile record{};  // device job: the file, or a span (record type 255)
  int32_t deviceId = 0;       // device job
  int32_t loginHandle = 0;    // device job: the login last seen; 0 for a local job
  std::string sourcePath;     // local file, or the record's file name (display)
  std::string outputPath;     // the AVI file; made unique when the job starts
  uint32_t total = 0;         // local: source size in KB; device: the reported total (display)
  uint64_t done = 0;          // local: bytes fed; device: the reported done amount
  int64_t sourceBytes = 0;    // local: source size in bytes once the job started
  int32_t state = kWaiting;
};

// The English text of a job state (translated by the page), or "" for an unknown one.
const char* DownloadJobStateText(int32_t state);

class CDownloadQueue {
 public:
  virtual ~CDownloadQueue() = default;

  // Adds the job as waiting with the next id: 0; -1 when refused (a duplicate, a device
  // that is not logged in, or no engine).
  virtual int32_t AddJob(const DownloadJob& job) = 0;
  // Non-zero when a device job of the device and the record's channel exists (with
  // runningOnly 1: one that runs).
  virtual int32_t HasJobForChannel(int32_t deviceId, const NetSdkRecordFile& record, int32_t runningOnly) = 0;
  // Non-zero when a local-file job has that source path.
  virtual int32_t HasJobForFile(const std::string& path) = 0;
  // 0 when the handle's job fed the block to its port, 1 when the port refused it (offer
  // the same bytes again), -1 when no job owns the handle (the bytes are dropped).
  virtual int32_t OnDownloadData(int32_t handle, const uint8_t* data, uint32_t length) = 0;
  // Progress of the job that owns the handle.
  virtual void OnDownloadPos(int32_t handle, uint32_t doneKb, uint32_t totalKb) = 0;
  // Cancels every queued and running job and empties the lists.
  virtual void CancelAll() = 0;

  // Marks the job cancelled (id -1: cancels all); the next step ends it. 0.
  virtual int32_t CancelJob(int32_t id) {
    (void)id;
    return 0;
  }
  // Id -1: appends a copy of every job (active, then failed) to *list; otherwise copies the
  // job with that id into *job. 0, or -1 when there is no such job. Cancelled jobs met on
  // the way are dropped.
  virtual int32_t GetJob(int32_t id, DownloadJob* job, std::vector<DownloadJob>* list) {
    (void)id;
    (void)job;
    (void)list;
    return id == -1 ? 0 : -1;
  }
  // One scheduler step: 1 when something changed, 0 when nothing did and jobs remain, -1
  // when no job is listed.
  virtual int32_t Schedule() { return -1; }
  // The network stream of the handle was lost: the job it feeds fails as a source error
  // at the next step. 0, or -1 when no running job reads the handle (or its stream had
  // already delivered everything).
  virtual int32_t OnSourceLost(int32_t handle) {
    (void)handle;
    return -1;
  }
};

}  // namespace tavix
