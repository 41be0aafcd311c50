#pragma once
// The queue of download and conversion jobs that the record dialogs fill: device files
// downloaded and converted to AVI, local files converted. The client core owns one and
// asks it about the jobs it holds; the queue has its own lock. The core never calls it
// while holding its playback lock.
//
// CDownloadQueueNone is the program's queue until the job engine exists: it refuses every
// job and so holds none.
#include <cstdint>
#include <string>

#include "sdk/netsdk/NetSdk.h"

namespace tavix {

struct DownloadJob {
  static constexpr int32_t kTypeLocalFile = 1;
  static constexpr int32_t kTypeDevice = 2;

  int32_t id = 0;          // given by the queue
  int32_t type = kTypeDevice;
  NetSdkRecordFile record{};
  int32_t deviceId = 0;
  std::string sourcePath;  // local file, or the record's file name
  std::string outputPath;
  int32_t state = 0;       // 0 waiting
};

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
  // 0 when the handle's job fed the block to its port, 1 when the port refused it, -1 when
  // no job owns the handle.
  virtual int32_t OnDownloadData(int32_t handle, const uint8_t* data, uint32_t length) = 0;
  // Progress of the job that owns the handle.
  virtual void OnDownloadPos(int32_t handle, uint32_t doneKb, uint32_t totalKb) = 0;
  // Cancels every queued and running job.
  virtual void CancelAll() = 0;
};

class CDownloadQueueNone : public CDownloadQueue {
 public:
  int32_t AddJob(const DownloadJob& job) override;
  int32_t HasJobForChannel(int32_t, const NetSdkRecordFile&, int32_t) override { return 0; }
  int32_t HasJobForFile(const std::string&) override { return 0; }
  int32_t OnDownloadData(int32_t, const uint8_t*, uint32_t) override { return -1; }
  void OnDownloadPos(int32_t, uint32_t, uint32_t) override {}
  void CancelAll() override {}
};

}  // namespace tavix
