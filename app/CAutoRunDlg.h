#pragma once
// The start-up worker: a hidden child of the main dialog that owns the shell's background
// jobs: device, decoder and decoder-server logins at start and on request, device login
// retries, the daily clock synchronisation, the periodic health check and the backup copy.
// Each queue has its own lock; a worker copies a record out and releases the lock before it
// calls the core. Notices reach the main window as WM_NOTICE_RECORD with an owned record.
#include <QWidget>
#include <cstdint>
#include <memory>

#include "View/decoders/model/DecoderRecords.h"
#include "core/DeviceInfo.h"

namespace tavix {

class CClientConfig;
class IAutoRunCore;

class CAutoRunDlg : public QWidget {
 public:
  static constexpr int kTemplateId = 192;
  static constexpr int kTimeSyncTimer = 12;
  static constexpr int kTimeSyncIntervalMs = 10000;

  CAutoRunDlg(IAutoRunCore& core, CClientConfig& config, QWidget* parent = nullptr);
  // Stops every job (StopAllJobs).
  ~CAutoRunDlg() override;

  bool Create();

  // Queueing, on the UI thread; keyed by id, a second copy is not added. 0.
  int QueueDeviceLogin(const DeviceInfo& device);
  int QueueDeviceLoginRetry(const DeviceInfo& device);
  int QueueNvdLogin(const NvdDeviceInfo& decoder);
  int QueueVORNLogin(const VornServerInfo& server);
  int QueueTimeSync(int deviceId);
  // Starts the backup copy of the core's backup list when it is not running.
  void StartFileBackup();

  void FillStartupQueues();
  void StartDeviceLoginWorker();
  void StartStartupDeviceJob();
  void StartRequestedLoginJob();
  void StartStartupDecoderJob();
  void StartStartupVornJob();
  void StartHealthJob();
  void StopDeviceLoginWorker();
  void StopStartupDeviceJob();
  void StopStartupDecoderJob();
  void StopStartupVornJob();
  void StopHealthJob();
  // Stops every job and empties their queues; returns once every started worker ended.
  void StopAllJobs();

  // Timer 12 (every 10 s while daily clock synchronisation is on).
  void StartTimeSyncTimer();
  void StopTimeSyncTimer();
  // The clock check of timer 12 with the configured time of day.
  void CheckTimeSync(int hour, int minute, int second);

 private:
  struct Jobs;
  IAutoRunCore& core_;
  CClientConfig& config_;
  std::unique_ptr<Jobs> jobs_;
};

}  // namespace tavix
