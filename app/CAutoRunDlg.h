#pragma once
// The start-up worker: a hidden child of the main dialog that owns the shell's background
// jobs: device, decoder and decoder-server logins at start and on request, device login
// retries, the daily clock synchronisation, the periodic health check and the backup copy.
// Each queue has its own lock; a worker copies a record out and releases the lock before it
// calls the core. Notices reach the main window as WM_NOTICE_RECORD with an owned
// ShellNotice (app/ShellNotice.h).
//
// Threads: every public function is called on the UI thread. Run and idle flags are
// atomics; workers sleep in waits that a stop or a new request ends at once. A worker in
// the middle of a core call finishes that call; StopAllJobs waits for the workers at most
// the core's SDK wait time and logs each one that did not end by then. Such a worker no
// longer owns its job (a later start runs a new one); it ends after its call and is joined
// by the next start of its job or by the destructor.
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/RetryBackoff.h"
#include "core/DeviceInfo.h"
#include "core/decoders/DecoderRecords.h"

class QTimer;

namespace tavix {

class CClientConfig;
class IAutoRunCore;

class CAutoRunDlg : public QWidget {
 public:
  static constexpr int kTemplateId = 192;
  static constexpr int kTimeSyncTimer = 12;
  static constexpr int kTimeSyncIntervalMs = 10000;
  // A device that fails its login retry waits before the next one: twice as long after
  // each failure, from about the first wait up to the ceiling, each wait cut by a random
  // part of up to half.
  static constexpr int kLoginRetryFirstMs = 500;
  static constexpr int kLoginRetryCeilingMs = kRetryCeilingMs;

  CAutoRunDlg(IAutoRunCore& core, CClientConfig& config, QWidget* parent = nullptr);
  // Stops every job (StopAllJobs) and joins every worker.
  ~CAutoRunDlg() override;

  // Hidden, with timer 12 ready (not started). True.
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
  // Stops the health check and waits (bounded) until it ended.
  void StopHealthJob();
  // Restarts the health check without waiting (the settings dialog): a running check ends
  // at its next step and is joined later; on: a new one starts.
  void RestartHealthJob(bool on);
  // Stops every job and empties their queues; returns once every started worker ended, or
  // after the SDK wait time at the latest.
  void StopAllJobs();

  // The start-up order after a login, a re-login or an import: the start-up queues, then
  // the jobs the settings ask for (Tavix_AutoLoginDevice, AutoReLogin,
  // Tavix_ShowAllDevHealthDlg), the requested logins, and timer 12 with AutoSyncDeviceTime.
  void StartConfiguredJobs();
  // Before a re-login or an import: timer 12 off, every job stopped.
  void StopForReload();

  // Timer 12 (every 10 s while daily clock synchronisation is on).
  void StartTimeSyncTimer();
  void StopTimeSyncTimer();
  bool TimeSyncTimerActive() const;
  // Timer 12 runs the clock check with the configured time of day; other ids do nothing.
  void OnTimer(int id);
  // The clock check of timer 12 with the configured time of day.
  void CheckTimeSync(int hour, int minute, int second);
  // The window goes: every job stops.
  void OnDestroy();

  // The number of records waiting in a queue (for diagnostics).
  enum class Queue { StartupDevices, RequestedLogins, LoginRetries, TimeSync, StartupDecoders, StartupVorns,
                     DecoderLogins, VornLogins };
  size_t QueueLength(Queue queue) const;

 private:
  struct Jobs;
  struct Job;
  struct Ticket;

  void Launch(Job& job, void (CAutoRunDlg::*body)(const Ticket&));
  void Finish(const Ticket& ticket);
  bool Running(const Ticket& ticket) const;
  // Sleeps until the time passed, the worker's job stopped, or (with `seen`) a request
  // arrived after the wake count `seen`.
  void Pause(const Ticket& ticket, int ms, uint64_t seen = UINT64_MAX);
  void WakeWorkers(bool request);
  void ReapEnded(Job& job);

  void DeviceLoginWorker(const Ticket& ticket);
  void StartupDecoderWorker(const Ticket& ticket);
  void StartupVornWorker(const Ticket& ticket);
  void NvdLoginWorker(const Ticket& ticket);
  void VornLoginWorker(const Ticket& ticket);
  void HealthCheckWorker(const Ticket& ticket);
  void FileBackupWorker(const Ticket& ticket);

  IAutoRunCore& core_;
  CClientConfig& config_;
  std::unique_ptr<Jobs> jobs_;
  QTimer* timeSyncTimer_ = nullptr;
};

}  // namespace tavix
