/*
 * Runs logins of devices, decoders and decoder servers, health checks, clock synchronisation and
 * backup copies on background threads, so that these calls do not block the UI thread. The UI
 * thread fills locked queues and then launches a job's worker or wakes the device login worker,
 * which serves four queues in turn. Workers read fresh records from the core and report through
 * notices posted to the main window. Starting and stopping rest on a run flag, a generation that
 * decides which worker owns a job, and a count of live threads.
 */
#include "app/CAutoRunDlg.h"

#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/IAutoRunCore.h"
#include "app/ShellNotice.h"
#include "config/CClientConfig.h"
#include "core/BackupFileItem.h"
#include "platform/AppMessages.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/FileUtils.h"

namespace tavix {

namespace {

constexpr int kIdleWaitMs = 100;
constexpr int kStartupLoginPauseMs = 50;
constexpr int64_t kHealthPeriodMs = 30000;
constexpr uint64_t kNoRequestWake = UINT64_MAX;

template <typename Record>
bool HasId(const std::deque<Record>& queue, int id) {
  return std::any_of(queue.begin(), queue.end(), [id](const Record& r) { return r.id == id; });
}

bool HasId(const std::deque<int32_t>& queue, int id) {
  return std::find(queue.begin(), queue.end(), id) != queue.end();
}

// Called on worker threads, which must not touch widgets, so the text travels as a record whose
// ownership goes with the posted message.
void PostNotice(const std::string& title, const std::string& text, int32_t kind, int32_t appearMs, int32_t stayMs,
                int32_t disappearMs, int32_t spare) {
  auto notice = std::make_unique<ShellNotice>();
  notice->title = title;
  notice->text = text;
  notice->kind = kind;
  notice->appearMs = appearMs;
  notice->stayMs = stayMs;
  notice->disappearMs = disappearMs;
  notice->spare = spare;
  platform::PostToMainWindow(platform::WM_NOTICE_RECORD, 0, 0, std::move(notice));
}

std::string LoginSucceedText(const std::string& name, int id, const std::string& address) {
  return Tr("Login Succeed!") + "\r\n" + name + "(ID:" + std::to_string(id) + ";IP:" + address + ")";
}

}  // namespace

// One job: its run and idle flags and, for a job served by threads, the threads started
// for it. A worker owns the job while the job's generation is the one it started with.
struct CAutoRunDlg::Job {
  explicit Job(const char* jobName) : name(jobName) {}
  const char* name;
  std::atomic<int> run{0};
  // 1 when no current worker serves the job. A disowned worker may still be finishing its call
  // meanwhile.
  std::atomic<int> idle{1};
  // Raised by Launch and by Disown. A worker started as 1, disowned (2) and followed by a new
  // launch (3) ends after its call, although run is 1 again.
  std::atomic<uint32_t> generation{0};
  int live = 0;                      // threads not ended; guarded by Jobs::stateMutex
  std::vector<std::thread> threads;  // touched on the UI thread only
};

struct CAutoRunDlg::Ticket {
  Job* job;
  uint32_t generation;
};

// Each queue has its own mutex, and a worker gives it up before it logs anything in, so queueing
// does not wait for a login. Where two locks are needed, the queue's lock is taken first and
// stateMutex second; the other order could deadlock with StopAllJobs.
struct CAutoRunDlg::Jobs {
  // Flags only: they gate steps of the device login worker.
  Job startupDevices{"start-up device job"};
  Job requested{"requested device login job"};
  Job timeSync{"clock synchronisation job"};
  // Served by threads.
  Job deviceWorker{"device login worker"};
  Job startupDecoders{"start-up decoder worker"};
  Job startupVorns{"start-up decoder-server worker"};
  Job health{"health check worker"};
  Job backup{"backup worker"};
  Job nvd{"decoder login worker"};
  Job vorn{"decoder-server login worker"};

  std::array<Job*, 7> Threaded() {
    return {&deviceWorker, &startupDecoders, &startupVorns, &health, &backup, &nvd, &vorn};
  }

  // The device queues hold ids; a worker reads the record when it takes the id.
  mutable std::mutex startupDevicesLock;
  std::deque<int32_t> startupDeviceQueue;
  mutable std::mutex requestedLock;
  std::deque<int32_t> requestedQueue;
  mutable std::mutex retryLock;
  std::deque<int32_t> retryQueue;
  // Failed retries in a row and the earliest next attempt (steady clock, ms), by device id;
  // kept while the device stays out, so queueing it again does not hurry it.
  struct RetryState {
    int failures = 0;
    int64_t dueMs = 0;
  };
  std::map<int, RetryState> retryStates;  // guarded by retryLock
  RetryBackoff retryBackoff{kLoginRetryFirstMs, kLoginRetryCeilingMs};  // the device login worker's
  mutable std::mutex timeSyncLock;
  std::deque<int> timeSyncQueue;
  mutable std::mutex startupDecodersLock;
  std::deque<NvdDeviceInfo> startupDecoderQueue;
  mutable std::mutex startupVornsLock;
  std::deque<VornServerInfo> startupVornQueue;
  mutable std::mutex nvdLock;
  std::deque<NvdDeviceInfo> nvdQueue;
  mutable std::mutex vornLock;
  std::deque<VornServerInfo> vornQueue;
  std::mutex backupLock;  // held while the core's backup list is counted and read
  std::vector<BackupFileItem> failedBackups;

  // Flag changes, thread ends and requests; never held while another lock is taken.
  std::mutex stateMutex;
  std::condition_variable stateChanged;
  // Counts queueings and starts, so a worker can tell whether anything was asked since it began
  // its pass.
  uint64_t requests = 0;  // guarded by stateMutex
};

CAutoRunDlg::CAutoRunDlg(IAutoRunCore& core, CClientConfig& config, QWidget* parent)
    : QWidget(parent), core_(core), config_(config), jobs_(std::make_unique<Jobs>()) {
  CInitLanguage::GetInstance();  // created here, on the UI thread, before any worker looks up a text
  setObjectName(QStringLiteral("CAutoRunDlg"));
  timeSyncTimer_ = new QTimer(this);
  timeSyncTimer_->setInterval(kTimeSyncIntervalMs);
  connect(timeSyncTimer_, &QTimer::timeout, this, [this] { OnTimer(kTimeSyncTimer); });
}

CAutoRunDlg::~CAutoRunDlg() {
  timeSyncTimer_->stop();
  StopAllJobs();
  for (Job* job : jobs_->Threaded()) {
    bool busy;
    {
      std::lock_guard lock(jobs_->stateMutex);
      busy = job->live > 0;
    }
    if (busy) TAVIX_LOG_WARN(std::string("start-up worker: joining the ") + job->name + " after its call");
    // Joined without a time limit: the threads use jobs_, core_ and config_, so none of these may
    // go while a call is running. Destroying a joinable std::thread would end the program.
    for (std::thread& thread : job->threads) thread.join();
    job->threads.clear();
  }
}

bool CAutoRunDlg::Create() {
  hide();
  return true;
}

// ---- flags and threads -----------------------------------------------------------------

bool CAutoRunDlg::Running(const Ticket& ticket) const {
  // The run flag catches a plain stop such as StopDeviceLoginWorker, which leaves the generation
  // alone; the generation catches a stop followed by a new launch.
  return ticket.job->run.load() != 0 && ticket.job->generation.load() == ticket.generation;
}

// Sleeps at most ms, less when the worker has to end or, with a real seen value, when a request
// came in. The condition is tested before sleeping, so a change made before the call is not
// missed.
void CAutoRunDlg::Pause(const Ticket& ticket, int ms, uint64_t seen) {
  std::unique_lock lock(jobs_->stateMutex);
  jobs_->stateChanged.wait_for(lock, std::chrono::milliseconds(ms), [&] {
    return !Running(ticket) || (seen != kNoRequestWake && jobs_->requests != seen);
  });
}

// The mutex is taken even when nothing is counted. Otherwise a notification could fall between a
// waiter's test and its sleep, and the worker would sleep its full time.
void CAutoRunDlg::WakeWorkers(bool request) {
  {
    std::lock_guard lock(jobs_->stateMutex);
    if (request) ++jobs_->requests;
  }
  jobs_->stateChanged.notify_all();
}

// Joins only when all threads of the job have passed the count in Finish, so the joins return
// almost at once. With one still in a call, the ended ones also stay in the list until a later
// launch, stop or the destructor.
void CAutoRunDlg::ReapEnded(Job& job) {
  {
    std::lock_guard lock(jobs_->stateMutex);
    if (job.live != 0) return;
  }
  for (std::thread& thread : job.threads) thread.join();
  job.threads.clear();
}

void CAutoRunDlg::Launch(Job& job, void (CAutoRunDlg::*body)(const Ticket&)) {
  ReapEnded(job);
  Ticket ticket{&job, 0};
  {
    // Flags and count change together before the thread exists, so a stop that follows straight
    // away sees a live worker to wait for.
    std::lock_guard lock(jobs_->stateMutex);
    ticket.generation = job.generation.fetch_add(1) + 1;  // an older worker of the job ends
    job.run.store(1);
    job.idle.store(0);
    ++job.live;
  }
  jobs_->stateChanged.notify_all();
  try {
    job.threads.emplace_back([this, ticket, body] {
      (this->*body)(ticket);
      Finish(ticket);
    });
  } catch (const std::system_error& e) {
    TAVIX_LOG_ERROR(std::string("start-up worker: cannot start the ") + job.name + ": " + e.what());
    // No thread will call Finish, so the bookkeeping is undone here. Setting idle back to 1 lets
    // the next queued login try a launch again.
    std::lock_guard lock(jobs_->stateMutex);
    --job.live;
    if (job.generation.load() == ticket.generation) {
      job.run.store(0);
      job.idle.store(1);
    }
  }
}

void CAutoRunDlg::Finish(const Ticket& ticket) {
  {
    std::lock_guard lock(jobs_->stateMutex);
    // A newer worker may own the job already, and its idle flag must stay 0. The live count goes
    // down either way, because it counts threads, not owners.
    if (ticket.job->generation.load() == ticket.generation) ticket.job->idle.store(1);
    --ticket.job->live;
  }
  jobs_->stateChanged.notify_all();
}

namespace {

// Clears the job's run flag unless a newer worker owns the job.
template <typename JobT, typename TicketT>
void ClearRunIfCurrent(std::mutex& state, JobT& job, const TicketT& ticket) {
  // Test and write share one lock, so a Launch cannot slip in between and have its new run flag
  // cleared by the old worker.
  std::lock_guard lock(state);
  if (job.generation.load() == ticket.generation) job.run.store(0);
}

}  // namespace

// ---- queueing --------------------------------------------------------------------------

int CAutoRunDlg::QueueDeviceLogin(const DeviceInfo& device) {
  {
    std::lock_guard lock(jobs_->requestedLock);
    if (!HasId(jobs_->requestedQueue, device.id)) jobs_->requestedQueue.push_back(device.id);
  }
  WakeWorkers(true);
  return 0;
}

int CAutoRunDlg::QueueDeviceLoginRetry(const DeviceInfo& device) {
  {
    std::lock_guard lock(jobs_->retryLock);
    if (!HasId(jobs_->retryQueue, device.id)) jobs_->retryQueue.push_back(device.id);
  }
  WakeWorkers(true);
  return 0;
}

int CAutoRunDlg::QueueNvdLogin(const NvdDeviceInfo& decoder) {
  {
    std::lock_guard lock(jobs_->nvdLock);
    // The whole record is stored because its title names the decoder in the notice when the core
    // no longer has it.
    if (!HasId(jobs_->nvdQueue, decoder.id)) jobs_->nvdQueue.push_back(decoder);
  }
  // The worker sets its idle flag under the queue's lock when it finds the queue empty.
  if (jobs_->nvd.idle.load() == 1) Launch(jobs_->nvd, &CAutoRunDlg::NvdLoginWorker);
  return 0;
}

int CAutoRunDlg::QueueVORNLogin(const VornServerInfo& server) {
  {
    std::lock_guard lock(jobs_->vornLock);
    if (!HasId(jobs_->vornQueue, server.id)) jobs_->vornQueue.push_back(server);
  }
  // A record pushed before the worker finds the queue empty is taken by that worker; one pushed
  // later finds idle set and starts a new one.
  if (jobs_->vorn.idle.load() == 1) Launch(jobs_->vorn, &CAutoRunDlg::VornLoginWorker);
  return 0;
}

int CAutoRunDlg::QueueTimeSync(int deviceId) {
  bool any;
  {
    std::lock_guard lock(jobs_->timeSyncLock);
    std::deque<int>& queue = jobs_->timeSyncQueue;
    if (std::find(queue.begin(), queue.end(), deviceId) == queue.end()) queue.push_back(deviceId);
    any = !queue.empty();
  }
  // The clock step stays off until something is queued. After StopAllJobs has cleared the flag,
  // the next call also releases ids left in the queue.
  if (any) jobs_->timeSync.run.store(1);
  WakeWorkers(true);
  return 0;
}

void CAutoRunDlg::StartFileBackup() {
  bool start;
  {
    // The worker clears its run flag under this lock after it found the list empty.
    std::lock_guard lock(jobs_->backupLock);
    // Reads run, not idle, because idle follows only after the closing notice is posted. The file
    // must be in the core's list before this call: listed before the worker's empty test it is
    // still copied, listed later it gets a new worker.
    start = jobs_->backup.run.load() == 0;
  }
  if (start) Launch(jobs_->backup, &CAutoRunDlg::FileBackupWorker);
}

size_t CAutoRunDlg::QueueLength(Queue queue) const {
  const Jobs& j = *jobs_;
  const auto sizeOf = [](std::mutex& lock, const auto& records) {
    std::lock_guard guard(lock);
    return records.size();
  };
  switch (queue) {
    case Queue::StartupDevices: return sizeOf(j.startupDevicesLock, j.startupDeviceQueue);
    case Queue::RequestedLogins: return sizeOf(j.requestedLock, j.requestedQueue);
    case Queue::LoginRetries: return sizeOf(j.retryLock, j.retryQueue);
    case Queue::TimeSync: return sizeOf(j.timeSyncLock, j.timeSyncQueue);
    case Queue::StartupDecoders: return sizeOf(j.startupDecodersLock, j.startupDecoderQueue);
    case Queue::StartupVorns: return sizeOf(j.startupVornsLock, j.startupVornQueue);
    case Queue::DecoderLogins: return sizeOf(j.nvdLock, j.nvdQueue);
    case Queue::VornLogins: return sizeOf(j.vornLock, j.vornQueue);
  }
  return 0;
}

// ---- control ---------------------------------------------------------------------------

void CAutoRunDlg::FillStartupQueues() {
  // The lists are read from the core before a queue's lock is taken. Duplicates are not filtered;
  // the workers skip an entry that is logged in by the time they take it.
  std::vector<DeviceSummary> devices;
  core_.ListDeviceSummaries(devices);
  {
    std::lock_guard lock(jobs_->startupDevicesLock);
    for (const DeviceSummary& d : devices) jobs_->startupDeviceQueue.push_back(d.id);
  }
  std::vector<NvdDeviceInfo> decoders;
  core_.ListDecoders(decoders);
  {
    std::lock_guard lock(jobs_->startupDecodersLock);
    jobs_->startupDecoderQueue.insert(jobs_->startupDecoderQueue.end(), decoders.begin(), decoders.end());
  }
  std::vector<VornServerInfo> servers;
  core_.ListVornServers(servers);
  {
    std::lock_guard lock(jobs_->startupVornsLock);
    jobs_->startupVornQueue.insert(jobs_->startupVornQueue.end(), servers.begin(), servers.end());
  }
  WakeWorkers(true);
}

void CAutoRunDlg::StartDeviceLoginWorker() { Launch(jobs_->deviceWorker, &CAutoRunDlg::DeviceLoginWorker); }

// Only sets a flag: the start-up ids are taken by the device login worker, so nothing happens
// until that one runs.
void CAutoRunDlg::StartStartupDeviceJob() {
  jobs_->startupDevices.run.store(1);
  WakeWorkers(true);
}

void CAutoRunDlg::StartRequestedLoginJob() {
  jobs_->requested.run.store(1);
  WakeWorkers(true);
}

void CAutoRunDlg::StartStartupDecoderJob() { Launch(jobs_->startupDecoders, &CAutoRunDlg::StartupDecoderWorker); }
void CAutoRunDlg::StartStartupVornJob() { Launch(jobs_->startupVorns, &CAutoRunDlg::StartupVornWorker); }
void CAutoRunDlg::StartHealthJob() { Launch(jobs_->health, &CAutoRunDlg::HealthCheckWorker); }

void CAutoRunDlg::StopDeviceLoginWorker() {
  jobs_->deviceWorker.run.store(0);
  WakeWorkers(false);
}

void CAutoRunDlg::StopStartupDeviceJob() {
  jobs_->startupDevices.run.store(0);
  WakeWorkers(false);
}

void CAutoRunDlg::StopStartupDecoderJob() {
  jobs_->startupDecoders.run.store(0);
  WakeWorkers(false);
}

void CAutoRunDlg::StopStartupVornJob() {
  jobs_->startupVorns.run.store(0);
  WakeWorkers(false);
}

namespace {

// Stops a job and takes it from its workers: a worker still in a call ends after it.
template <typename JobT>
void Disown(std::mutex& state, JobT& job) {
  std::lock_guard lock(state);
  job.run.store(0);
  // Also keeps the old worker's Finish from touching idle, which the stop methods set themselves.
  job.generation.fetch_add(1);
}

}  // namespace

void CAutoRunDlg::StopHealthJob() {
  Jobs& j = *jobs_;
  Disown(j.stateMutex, j.health);
  j.stateChanged.notify_all();
  // The calling thread blocks here for at most the SDK wait time. A negative value counts as 0,
  // which only tests whether the worker has ended.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, core_.SdkWaitMs()));
  bool ended;
  {
    std::unique_lock lock(j.stateMutex);
    ended = j.stateChanged.wait_until(lock, deadline, [&] { return j.health.live == 0; });
  }
  if (!ended) TAVIX_LOG_WARN("start-up worker: the health check worker did not end in time");
  j.health.idle.store(1);
  ReapEnded(j.health);
}

void CAutoRunDlg::RestartHealthJob(bool on) {
  Jobs& j = *jobs_;
  Disown(j.stateMutex, j.health);
  j.stateChanged.notify_all();
  if (on) StartHealthJob();
}

void CAutoRunDlg::StopAllJobs() {
  Jobs& j = *jobs_;
  Disown(j.stateMutex, j.health);
  {
    std::lock_guard lock(j.startupDevicesLock);
    // Stopped and emptied under the lock the worker holds when it tests the flag and takes an id,
    // so it finds either the old state or a stopped, empty job.
    Disown(j.stateMutex, j.startupDevices);
    j.startupDeviceQueue.clear();
  }
  {
    std::lock_guard lock(j.startupDecodersLock);
    Disown(j.stateMutex, j.startupDecoders);
    j.startupDecoderQueue.clear();
  }
  {
    std::lock_guard lock(j.startupVornsLock);
    Disown(j.stateMutex, j.startupVorns);
    j.startupVornQueue.clear();
  }
  {
    std::lock_guard lock(j.retryLock);
    Disown(j.stateMutex, j.deviceWorker);
    // The retry states stay, so a device queued again keeps its failure count and due time.
    j.retryQueue.clear();
  }
  {
    std::lock_guard lock(j.requestedLock);
    Disown(j.stateMutex, j.requested);
    j.requestedQueue.clear();
  }
  {
    std::lock_guard lock(j.backupLock);
    Disown(j.stateMutex, j.backup);
    core_.ClearBackupFiles();
    j.failedBackups.clear();
  }
  {
    std::lock_guard lock(j.nvdLock);
    Disown(j.stateMutex, j.nvd);
    j.nvdQueue.clear();
  }
  {
    std::lock_guard lock(j.vornLock);
    Disown(j.stateMutex, j.vorn);
    j.vornQueue.clear();
  }
  {
    std::lock_guard lock(j.timeSyncLock);  // its queue stays
    Disown(j.stateMutex, j.timeSync);
  }
  j.stateChanged.notify_all();

  // One bound for all: the SDK wait time, the longest a worker's core call should take.
  const int waitMs = std::max(0, core_.SdkWaitMs());
  // With 3000 ms in all, a first worker that takes 2000 ms leaves 1000 ms for those after it. Once
  // the deadline has passed, a worker is only tested, not waited for.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (Job* job : {&j.startupDevices, &j.startupDecoders, &j.startupVorns, &j.deviceWorker, &j.health, &j.requested,
                   &j.backup, &j.nvd, &j.vorn, &j.timeSync}) {
    std::unique_lock lock(j.stateMutex);
    if (job->live > 0) {
      lock.unlock();
      TAVIX_LOG(platform::LogLevel::Debug, std::string("start-up worker: waiting for the ") + job->name);
      lock.lock();
      if (!j.stateChanged.wait_until(lock, deadline, [job] { return job->live == 0; })) {
        lock.unlock();
        TAVIX_LOG_WARN(std::string("start-up worker: the ") + job->name + " did not end within " +
                       std::to_string(waitMs) + " ms; it ends after its call");
      }
    }
    // Set also for a worker still in its call: it no longer owns the job, and a login queued next
    // must be able to launch a new one.
    job->idle.store(1);
  }
  for (Job* job : j.Threaded()) ReapEnded(*job);
}

void CAutoRunDlg::StartConfiguredJobs() {
  // Comes before the starts because the start-up decoder and server workers end as soon as they
  // find their queue empty. The queues are filled even with automatic login off.
  FillStartupQueues();
  if (config_.Tavix_AutoLoginDevice == 1) {
    StartStartupDeviceJob();
    StartStartupDecoderJob();
    StartStartupVornJob();
  }
  // This worker also serves start-up devices, requested logins and clock synchronisation. Without
  // AutoReLogin it is not started here, and those ids wait in their queues.
  if (config_.AutoReLogin == 1) StartDeviceLoginWorker();
  if (config_.Tavix_ShowAllDevHealthDlg == 1) StartHealthJob();
  StartRequestedLoginJob();
  if (config_.AutoSyncDeviceTime == 1) StartTimeSyncTimer();
}

void CAutoRunDlg::StopForReload() {
  // The timer goes first because a later tick could queue devices and switch the clock step on
  // again.
  StopTimeSyncTimer();
  StopAllJobs();
  StopDeviceLoginWorker();
  StopStartupDeviceJob();
  StopStartupDecoderJob();
  StopStartupVornJob();
}

void CAutoRunDlg::OnDestroy() {
  StopTimeSyncTimer();
  StopAllJobs();
}

// ---- timer 12 ----------------------------------------------------------------------------

void CAutoRunDlg::StartTimeSyncTimer() { timeSyncTimer_->start(); }
void CAutoRunDlg::StopTimeSyncTimer() { timeSyncTimer_->stop(); }
bool CAutoRunDlg::TimeSyncTimerActive() const { return timeSyncTimer_->isActive(); }

void CAutoRunDlg::OnTimer(int id) {
  if (id != kTimeSyncTimer) return;
  CheckTimeSync(config_.AutoSyncTime_Hour, config_.AutoSyncTime_Minute, config_.AutoSyncTime_Second);
}

// Queues the listed devices once a day, at the first timer tick at or after the given time on an
// enabled weekday. A program started later that day still catches up.
void CAutoRunDlg::CheckTimeSync(int hour, int minute, int second) {
  const time_t now = platform::WallTime();
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return;
  const int weekday = local.tm_wday;  // 0 Sunday
  if (weekday < 0 || weekday > 6 || config_.SyncTime_WeekEnable[static_cast<size_t>(weekday)] != 1) return;

  config_.LoadLastSyncTime();
  const int year = local.tm_year + 1900;
  const int month = local.tm_mon + 1;
  const int day = local.tm_mday;
  // A day number for the equality test, not a calendar count. Twelve months of 31 slots make 372,
  // so different dates give different numbers: 31 January adds 31 + 31 = 62, 1 February 62 + 1 =
  // 63.
  const int64_t today = int64_t{year} * 372 + month * 31 + day;
  const int64_t lastDay =
      int64_t{config_.LastSyncTime_Year} * 372 + config_.LastSyncTime_Month * 31 + config_.LastSyncTime_Day;
  if (today == lastDay) return;
  if (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec < hour * 3600 + minute * 60 + second) return;

  std::vector<DeviceSummary> devices;
  core_.ListDeviceSummaries(devices);
  for (const DeviceSummary& d : devices) QueueTimeSync(d.id);

  // The day is marked when the ids are queued, not when the clocks are set, so later ticks today
  // do not queue them again.
  config_.LastSyncTime_Year = year;
  config_.LastSyncTime_Month = month;
  config_.LastSyncTime_Day = day;
  config_.LastSyncTime_Hour = local.tm_hour;
  config_.LastSyncTime_Minute = local.tm_min;
  config_.LastSyncTime_Second = local.tm_sec;
  config_.SaveLastSyncTime();
}

// ---- workers ---------------------------------------------------------------------------

void CAutoRunDlg::DeviceLoginWorker(const Ticket& ticket) {
  Jobs& j = *jobs_;
  while (Running(ticket)) {
    uint64_t seen;
    {
      // Read before the queues are looked at: a request that arrives during the pass makes the
      // count differ, and the pause at the end returns at once.
      std::lock_guard lock(j.stateMutex);
      seen = j.requests;
    }
    int work = 0;

    // 1. Start-up devices: silent.
    int id = 0;
    {
      std::lock_guard lock(j.startupDevicesLock);
      if (j.startupDevices.run.load() != 0 && !j.startupDeviceQueue.empty()) {
        id = j.startupDeviceQueue.front();
        j.startupDeviceQueue.pop_front();
        // Counts what is left, not what was taken: of three ids the first leaves 2 and the next
        // pass follows at once, while the last leaves 0 and the pass may sleep.
        work += static_cast<int>(j.startupDeviceQueue.size());
      }
    }
    if (id != 0) {
      const DeviceInfo d = core_.GetDevice(id);
      if (d.id == id && d.loginHandle == 0) core_.LoginDevice(id);
    }
    if (!Running(ticket)) break;

    // 2. Requested logins: a notice either way.
    id = 0;
    {
      std::lock_guard lock(j.requestedLock);
      if (j.requested.run.load() != 0 && !j.requestedQueue.empty()) {
        id = j.requestedQueue.front();
        j.requestedQueue.pop_front();
        work += static_cast<int>(j.requestedQueue.size());
      }
    }
    if (id != 0) {
      DeviceInfo d = core_.GetDevice(id);
      if (d.id == id && d.loginHandle == 0) core_.LoginDevice(id);
      // The outcome is taken from a second read, not from the call's result. A device that was
      // logged in already gets the success notice without a new login.
      d = core_.GetDevice(id);
      if (d.id == id) {
        const std::string title = GetText(d.title);
        const std::string text =
            d.loginHandle != 0
                ? LoginSucceedText(title, id, GetText(d.ip))
                : Tr("Login Faild!") + "\r\n" + title + "(" + Tr(core_.GetLoginErrorText(id)) + ")";
        PostNotice(Tr("Device Login:"), text, 0, 10, 3000, 10, 10);
      }
    }
    if (!Running(ticket)) break;

    // 3. Retries: a device stays queued until it logs in or leaves the table, and each
    // waits its backoff between attempts. Only a retry that ended (in, or gone) counts as
    // work: a pass that logged nobody in sleeps.
    id = 0;
    {
      const int64_t now = RetryBackoff::NowMs();
      std::lock_guard lock(j.retryLock);
      // Takes the first id that is due, not simply the front: with device 7 waiting for its time
      // and device 9 without a state, 9 is tried and 7 keeps its place.
      for (auto it = j.retryQueue.begin(); it != j.retryQueue.end(); ++it) {
        const auto state = j.retryStates.find(*it);
        if (state != j.retryStates.end() && state->second.dueMs > now) continue;
        id = *it;
        j.retryQueue.erase(it);
        break;
      }
    }
    if (id != 0) {
      DeviceInfo d = core_.GetDevice(id);
      bool ended = true;
      if (d.id == id && d.loginHandle == 0) {
        core_.LoginDevice(id);
        d = core_.GetDevice(id);
        if (d.id == id && d.loginHandle == 0) {
          ended = false;
          std::lock_guard lock(j.retryLock);
          Jobs::RetryState& state = j.retryStates[id];
          ++state.failures;
          state.dueMs = RetryBackoff::NowMs() + j.retryBackoff.DelayMs(state.failures);
          // The id was off the queue during the login, so it may have been queued again meanwhile;
          // the test keeps it single.
          if (!HasId(j.retryQueue, id)) j.retryQueue.push_back(id);
        }
      }
      if (ended) {
        std::lock_guard lock(j.retryLock);
        j.retryStates.erase(id);
        ++work;
      }
    }
    if (!Running(ticket)) break;

    // 4. Clock synchronisation: a device not logged in waits at the end of the queue.
    if (j.timeSync.run.load() == 1) {
      id = 0;
      {
        std::lock_guard lock(j.timeSyncLock);
        if (!j.timeSyncQueue.empty()) {
          id = j.timeSyncQueue.front();
          j.timeSyncQueue.pop_front();
        }
      }
      if (id != 0) {
        const DeviceInfo d = core_.GetDevice(id);
        if (d.id != 0) {
          if (d.loggedIn == 1) {
            core_.SyncDeviceTime(id, platform::WallTime(), config_.Snapshot()->SyncTimeRestartDevice);
          } else {
            {
              std::lock_guard lock(j.timeSyncLock);
              if (std::find(j.timeSyncQueue.begin(), j.timeSyncQueue.end(), id) == j.timeSyncQueue.end()) {
                j.timeSyncQueue.push_back(id);
              }
            }
            // Keeps a lone logged-out device from being cycled without rest. work is unchanged, so
            // in an otherwise idle pass the pause below follows, and the next try comes after up
            // to 200 ms.
            Pause(ticket, kIdleWaitMs);
          }
        }
      }
    }

    // 5. Nothing left: wait for a request, a stop or 100 ms.
    if (work < 1) Pause(ticket, kIdleWaitMs, seen);
  }
}

void CAutoRunDlg::StartupDecoderWorker(const Ticket& ticket) {
  Jobs& j = *jobs_;
  while (Running(ticket)) {
    int id = 0;
    bool empty;
    {
      std::lock_guard lock(j.startupDecodersLock);
      empty = j.startupDecoderQueue.empty();
      if (!empty) {
        id = j.startupDecoderQueue.front().id;
        j.startupDecoderQueue.pop_front();
      }
    }
    if (empty) {
      // The job is over once the queue is empty; decoders added later need another
      // StartStartupDecoderJob.
      ClearRunIfCurrent(j.stateMutex, *ticket.job, ticket);
      break;
    }
    const NvdDeviceInfo d = core_.GetDecoder(id);
    if (id != 0 && d.id == id && d.loggedIn != 1) {
      core_.LoginDecoder(id);
      Pause(ticket, kStartupLoginPauseMs);
    }
  }
}

void CAutoRunDlg::StartupVornWorker(const Ticket& ticket) {
  Jobs& j = *jobs_;
  while (Running(ticket)) {
    int id = 0;
    bool empty;
    {
      std::lock_guard lock(j.startupVornsLock);
      empty = j.startupVornQueue.empty();
      if (!empty) {
        id = j.startupVornQueue.front().id;
        j.startupVornQueue.pop_front();
      }
    }
    if (empty) {
      ClearRunIfCurrent(j.stateMutex, *ticket.job, ticket);
      break;
    }
    const VornServerInfo d = core_.GetVornServer(id);
    if (id != 0 && d.id == id && d.loggedIn != 1) {
      core_.LoginVornServer(id);
      Pause(ticket, kStartupLoginPauseMs);
    }
  }
}

void CAutoRunDlg::NvdLoginWorker(const Ticket& ticket) {
  Jobs& j = *jobs_;
  while (Running(ticket)) {
    NvdDeviceInfo queued;
    {
      std::lock_guard lock(j.nvdLock);
      if (j.nvdQueue.empty()) {
        // Under the queue's lock: a record queued after this finds the flag set.
        std::lock_guard state(j.stateMutex);
        // Finish sets the flag once more after the loop, but not if a newer worker was launched in
        // between.
        if (ticket.job->generation.load() == ticket.generation) ticket.job->idle.store(1);
        break;
      }
      queued = j.nvdQueue.front();
      j.nvdQueue.pop_front();
    }
    NvdDeviceInfo d = core_.GetDecoder(queued.id);
    if (d.loggedIn == 1) continue;
    core_.LoginDecoder(queued.id);
    d = core_.GetDecoder(queued.id);
    const std::string name = GetText(d.id != 0 ? d.title : queued.title);
    if (d.loggedIn == 1) {
      PostNotice(Tr("Device Login:"), LoginSucceedText(name, queued.id, GetText(d.ip)), 0, 10, 1000, 10, 1000);
    } else {
      PostNotice(Tr("Device Login:"), Tr("Login Faild!") + "\r\n" + name, 0, 10, 1000, 10, 10);
    }
  }
}

void CAutoRunDlg::VornLoginWorker(const Ticket& ticket) {
  Jobs& j = *jobs_;
  while (Running(ticket)) {
    VornServerInfo queued;
    {
      std::lock_guard lock(j.vornLock);
      if (j.vornQueue.empty()) {
        std::lock_guard state(j.stateMutex);
        if (ticket.job->generation.load() == ticket.generation) ticket.job->idle.store(1);
        break;
      }
      queued = j.vornQueue.front();
      j.vornQueue.pop_front();
    }
    VornServerInfo d = core_.GetVornServer(queued.id);
    if (d.loggedIn == 1) continue;
    core_.LoginVornServer(queued.id);
    d = core_.GetVornServer(queued.id);
    const std::string name = GetText(d.id != 0 ? d.title : queued.title);
    if (d.loggedIn == 1) {
      PostNotice(Tr("Device Login:"), LoginSucceedText(name, queued.id, GetText(d.ip)), 0, 10, 1000, 10, 1000);
    } else {
      // The manager's (translated) text of the server's last login error.
      PostNotice(Tr("Device Login:"), Tr("Login Faild!") + "\r\n" + name + "\n" + core_.VornErrorText(d.lastError), 0,
                 10, 1000, 10, 10);
    }
  }
}

void CAutoRunDlg::HealthCheckWorker(const Ticket& ticket) {
  // Passes start 30 s apart on the monotonic clock; the first one at once.
  bool first = true;
  int64_t last = 0;
  while (Running(ticket)) {
    const int64_t now = platform::MonotonicMs();
    // Measured from start to start: after a pass begun at 5000 ms the next begins at the first
    // look past 35000 ms, or right after the pause when the pass itself took longer.
    if (first || now - last > kHealthPeriodMs) {
      last = now;
      first = false;
      std::vector<DeviceSummary> devices;
      core_.ListLoggedInDeviceSummaries(devices);
      for (const DeviceSummary& d : devices) {
        if (!Running(ticket)) break;
        core_.CheckDeviceHealth(d.id);
      }
    }
    Pause(ticket, kIdleWaitMs);
  }
}

void CAutoRunDlg::FileBackupWorker(const Ticket& ticket) {
  Jobs& j = *jobs_;
  while (Running(ticket)) {
    BackupFileItem item;
    bool done = false;
    size_t failed = 0;
    {
      std::lock_guard lock(j.backupLock);
      if (core_.GetBackupCount() < 1) {
        ClearRunIfCurrent(j.stateMutex, *ticket.job, ticket);
        failed = j.failedBackups.size();
        j.failedBackups.clear();
        done = true;
      } else {
        // Only read here: the entry stays in the core's list during the copy and is removed
        // afterwards, so the count includes the file being copied.
        item = core_.FrontBackupFile();
      }
    }
    if (done) {
      // With two failures the text is "Backup 2 files faild!" before translation.
      const std::string text = failed == 0 ? Tr("Backup files succeed!")
                                           : Tr("Backup") + " " + std::to_string(failed) + " " + Tr("files faild!");
      PostNotice(Tr("Prompt:"), text, 0, 10, 1000, 10, 10);
      break;
    }
    // Never over an existing file: it counts as a failed copy.
    const int result = CopyFilesToFolder(item.destination, {item.source}, true);
    // A failed file is noted and then removed from the list like a copied one; it is not tried
    // again.
    if (result != 0) {
      item.result = Tr(result == -1 ? "Source file is not exist!" : "Copy file faild!");
      std::lock_guard lock(j.backupLock);
      j.failedBackups.push_back(item);
    }
    if (!Running(ticket)) break;  // a stop emptied the list
    core_.PopBackupFile();
    Pause(ticket, kIdleWaitMs);
  }
}

}  // namespace tavix
