/*
 * Each Schedule call moves the queue one step: it settles a running job that has ended, re-checks
 * logins and channels, and starts a waiting job when the single slot in run_ is free. Between
 * steps the source threads only feed the port, store progress and set states or the exhausted
 * flag; they close nothing themselves. StartJob, StopCurrent and FinishCurrent own the opening and
 * closing of ports and sources. The host is called with the lock released, so a job pointer or a
 * field of run_ read before such a call must be read again after it.
 */
#include "core/records/DownloadConversionQueue.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>

#include "platform/Log.h"

namespace tavix {

namespace {

// The unsigned form of a done value of -1; OnDownloadPos stores the total in its place, so the job
// never shows 4,294,967,295 as its progress.
constexpr uint32_t kDoneAll = 0xFFFFFFFFu;
constexpr uint8_t kSpanRecordType = 255;
constexpr size_t kMaxEarlyPositions = 16;

bool SameTime(const NetSdkTime& a, const NetSdkTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second;
}

// The entry itself is looked at, not what it links to, so a link whose target is gone still counts
// as taken. A missing entry is recognised both by the error code and by the not_found type.
bool PathTaken(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(path, ec);
  // An unreadable entry counts as taken: the name is not used.
  return ec ? ec != std::errc::no_such_file_or_directory : status.type() != std::filesystem::file_type::not_found;
}

// Only a regular file is removed; a link or folder of that name stays. An empty path is normal
// here: StartJob passes one when no port could be opened. A file that is already gone causes no
// warning, because remove then returns false without an error.
void DeleteOutput(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) return;
  if (!std::filesystem::remove(path, ec) && ec) {
    TAVIX_LOG_WARN("conversion: unfinished output not deleted: " + path + " (" + ec.message() + ")");
  }
}

bool IsFailure(int32_t state) {
  return state == DownloadJob::kSourceError || state == DownloadJob::kOutputError ||
         state == DownloadJob::kDecoderError;
}

}  // namespace

DownloadConversionQueue::DownloadConversionQueue(DownloadQueueHost& host) : host_(host) {}

// The number goes before the name, so the extension stays last: with "/rec/a.avi" taken,
// "/rec/(1)a.avi" is tried, then "/rec/(2)a.avi". Nothing is created here.
std::string DownloadConversionQueue::MakeUniqueFileName(const std::string& path) {
  if (!PathTaken(path)) return path;
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (int n = 1; n <= kMaxNameTries; ++n) {
    const std::string candidate = folder + "(" + std::to_string(n) + ")" + name;
    if (!PathTaken(candidate)) return candidate;
  }
  return std::string();
}

// The pointer may be used only while the lock stays held, since another call can erase the entry
// once it is released. Ids start at 1, so 0 finds nothing.
DownloadJob* DownloadConversionQueue::FindActive(int32_t id) {
  for (DownloadJob& job : active_) {
    if (job.id == id) return &job;
  }
  return nullptr;
}

// Only active_ is searched, so a recording whose job failed can be added again. Output paths are
// not compared, because StartJob finds a free name for each job.
bool DownloadConversionQueue::IsDuplicate(const DownloadJob& job) const {
  for (const DownloadJob& other : active_) {
    if (other.type != job.type) continue;
    if (job.type == DownloadJob::kTypeLocalFile) {
      if (other.sourcePath == job.sourcePath) return true;
    } else if (other.deviceId == job.deviceId && other.record.channel == job.record.channel &&
               SameTime(other.record.start, job.record.start) && SameTime(other.record.end, job.record.end)) {
      return true;
    }
  }
  return false;
}

int32_t DownloadConversionQueue::AddJob(const DownloadJob& job) {
  if (job.type != DownloadJob::kTypeLocalFile && job.type != DownloadJob::kTypeDevice) return -1;
  if (job.outputPath.empty() || (job.type == DownloadJob::kTypeLocalFile && job.sourcePath.empty())) return -1;
  {
    Lock lock(mutex_);
    if (IsDuplicate(job)) return -1;
  }
  int32_t login = 0;
  if (job.type == DownloadJob::kTypeDevice) {
    login = host_.DeviceLogin(job.deviceId);
    if (login == 0) return -1;
  }
  Lock lock(mutex_);
  // Tested again because the list may have changed while DeviceLogin ran without the lock. The
  // limit keeps ++lastId_ from overflowing a signed integer.
  if (IsDuplicate(job) || lastId_ == INT32_MAX) return -1;
  DownloadJob added = job;
  added.state = DownloadJob::kWaiting;
  added.done = 0;
  added.total = 0;
  added.sourceBytes = 0;
  added.id = ++lastId_;
  // Keeping the handle lets the first RefreshJobState find the same login; with another value
  // there the job would first go to kNotLoggedIn.
  added.loginHandle = login;
  active_.push_back(added);
  return 0;
}

// Only marks the job. Its source, port and file are dealt with by the next Schedule, and an idle
// job's entry leaves in Schedule or GetJob. An unknown id also returns 0.
int32_t DownloadConversionQueue::CancelJob(int32_t id) {
  if (id == -1) {
    CancelAll();
    return 0;
  }
  Lock lock(mutex_);
  if (DownloadJob* job = FindActive(id)) {
    job->state = DownloadJob::kCancelled;
    return 0;
  }
  for (DownloadJob& job : failed_) {
    if (job.id == id) {
      job.state = DownloadJob::kCancelled;
      break;
    }
  }
  return 0;
}

void DownloadConversionQueue::CancelAll() {
  Lock lock(mutex_);
  // Read before StopCurrent clears run_. The job's entry must also outlive that call, since its
  // outputPath names the file to delete.
  const int32_t id = run_.jobId;
  if (id != 0) {
    StopCurrent(lock);
    const DownloadJob* job = FindActive(id);
    if (job != nullptr && job->state != DownloadJob::kComplete) DeleteOutput(job->outputPath);
  }
  active_.clear();
  failed_.clear();
  lastId_ = 0;
}

// Besides answering, this sweeps out cancelled jobs, which is why the loop goes on after the id
// was found. Jobs are appended to the list; what it already held stays.
int32_t DownloadConversionQueue::GetJob(int32_t id, DownloadJob* job, std::vector<DownloadJob>* list) {
  Lock lock(mutex_);
  bool found = false;
  for (std::list<DownloadJob>* jobs : {&active_, &failed_}) {
    for (auto it = jobs->begin(); it != jobs->end();) {
      // The running job's entry is kept even when cancelled: FinishCurrent still needs its
      // outputPath to delete the partial file.
      if (it->state == DownloadJob::kCancelled && !(jobs == &active_ && it->id == run_.jobId)) {
        it = jobs->erase(it);
        continue;
      }
      if (id == -1) {
        if (list != nullptr) list->push_back(*it);
      } else if (!found && it->id == id) {
        if (job != nullptr) *job = *it;
        found = true;
      }
      ++it;
    }
  }
  return id == -1 || found ? 0 : -1;
}

// Only the record's channel is compared, not its times, so a job for another hour of the same
// channel also gives 1. Failed jobs are not considered.
int32_t DownloadConversionQueue::HasJobForChannel(int32_t deviceId, const NetSdkRecordFile& record,
                                                  int32_t runningOnly) {
  Lock lock(mutex_);
  for (const DownloadJob& job : active_) {
    if (job.type == DownloadJob::kTypeDevice && job.deviceId == deviceId && job.record.channel == record.channel &&
        (runningOnly == 0 || job.state > 0)) {
      return 1;
    }
  }
  return 0;
}

int32_t DownloadConversionQueue::HasJobForFile(const std::string& path) {
  Lock lock(mutex_);
  for (const DownloadJob& job : active_) {
    if (job.type == DownloadJob::kTypeLocalFile && job.sourcePath == path) return 1;
  }
  return 0;
}

// Claims the slot, opens everything from a copy of the job without the lock, then takes the lock
// again to store the outcome. The port and its file come before the source, because a source may
// deliver data as soon as it is opened.
int32_t DownloadConversionQueue::StartJob(Lock& lock, int32_t id) {
  DownloadJob* job = FindActive(id);
  if (job == nullptr) return DownloadJob::kCancelled;
  if (job->state != DownloadJob::kWaiting) return job->state;
  const DownloadJob copy = *job;
  const bool local = copy.type == DownloadJob::kTypeLocalFile;
  run_ = Running{};
  run_.jobId = id;
  run_.local = local;
  // Must be set before the lock is released: until the handles are stored, data calls are then
  // told to retry and positions are kept in early_.
  run_.opening = true;
  early_.clear();
  lock.unlock();

  int32_t state = DownloadJob::kConverting;
  int32_t source = 0;
  int32_t login = 0;
  int64_t bytes = 0;
  bool writing = false;
  std::string output;
  const int32_t port = host_.OpenFilePort();
  if (port < 0) {
    state = DownloadJob::kDecoderError;
  } else {
    // Chosen at the start, not in AddJob, so a file that appeared while the job waited counts as
    // taken. An empty result ends in kDecoderError.
    output = MakeUniqueFileName(copy.outputPath);
    writing = !output.empty() && host_.StartFileWrite(port, output);
    if (!writing) state = DownloadJob::kDecoderError;
  }
  if (state == DownloadJob::kConverting && local) {
    source = host_.OpenLocalFile(copy.sourcePath, &bytes);
    // An empty file has nothing to convert.
    if (source > 0 && bytes <= 0) {
      host_.CloseSource(source, true);
      source = 0;
    }
    if (source <= 0) state = DownloadJob::kSourceError;
  } else if (state == DownloadJob::kConverting) {
    // Asked again because the device may have logged out or in since the job was added.
    login = host_.DeviceLogin(copy.deviceId);
    if (login == 0) {
      state = DownloadJob::kNotLoggedIn;
    } else {
      source = copy.record.recordType == kSpanRecordType ? host_.StreamByTime(login, copy.record)
                                                         : host_.StreamByFile(login, copy.record);
      if (source <= 0) state = DownloadJob::kSourceError;
    }
  }
  // No source has to be closed here: each failure leaves source at 0 or below, and the empty local
  // file was closed above. The port and writer are stopped before the file is deleted.
  if (state != DownloadJob::kConverting) {
    if (port >= 0) {
      if (writing) host_.StopFileWrite(port);
      host_.ClosePort(port);
    }
    DeleteOutput(output);
    TAVIX_LOG_WARN("conversion job " + std::to_string(id) + " not started: " + DownloadJobStateText(state));
  }

  lock.lock();
  run_.opening = false;
  job = FindActive(id);
  if (state != DownloadJob::kConverting) {
    // Frees the slot, so Schedule can start the next waiting job in the same pass. A cancel that
    // arrived during opening wins over the failure.
    run_ = Running{};
    early_.clear();
    if (job == nullptr) return DownloadJob::kCancelled;
    if (job->state != DownloadJob::kCancelled) job->state = state;
    return job->state;
  }
  // Stored before the job is checked, because StopCurrent closes only what run_ holds.
  run_.port = port;
  run_.source = source;
  if (job == nullptr) {  // every job was cancelled meanwhile
    StopCurrent(lock);
    DeleteOutput(output);
    return DownloadJob::kCancelled;
  }
  job->outputPath = output;
  job->done = 0;
  job->sourceBytes = bytes;
  // Whole KB, rounded down and capped to 32 bits: 5,000 bytes give 4. A device's total stays 0
  // until its first position report.
  job->total = local ? static_cast<uint32_t>(std::min<int64_t>(bytes / 1024, UINT32_MAX)) : 0;
  if (!local) job->loginHandle = login;
  if (job->state != DownloadJob::kCancelled) job->state = DownloadJob::kConverting;
  // Only now is the source's handle known, so its last early position can be picked out. Without
  // this replay, a final report that came during opening would be lost and the job would never
  // count as exhausted.
  const auto early = early_.find(source);
  const bool hasEarly = early != early_.end() && !local;
  const EarlyPosition position = hasEarly ? early->second : EarlyPosition{};
  early_.clear();
  if (hasEarly && job->state == DownloadJob::kConverting) {
    // OnDownloadPos locks the same non-recursive mutex, so calling it with the lock held would
    // deadlock.
    lock.unlock();
    OnDownloadPos(source, position.done, position.total);
    lock.lock();
    job = FindActive(id);
    if (job == nullptr) return DownloadJob::kCancelled;
  }
  return job->state;
}

// run_ is copied and cleared before the lock is released, so a data call arriving during the close
// finds no running job and gets -1, and nothing is closed twice.
void DownloadConversionQueue::StopCurrent(Lock& lock) {
  const Running running = run_;
  run_ = Running{};
  early_.clear();
  lock.unlock();
  // The source first: once it is stopped no data call can feed the port again.
  if (running.source > 0) host_.CloseSource(running.source, running.local);
  if (running.port >= 0) {
    host_.StopFileWrite(running.port);
    host_.ClosePort(running.port);
  }
  lock.lock();
}

void DownloadConversionQueue::FinishCurrent(Lock& lock) {
  const int32_t id = run_.jobId;
  StopCurrent(lock);
  DownloadJob* job = FindActive(id);
  if (job == nullptr) return;
  if (job->state != DownloadJob::kComplete) DeleteOutput(job->outputPath);
  // The job was stopped without having ended. Its partial file is gone, so it waits and later
  // starts over from the beginning.
  if (job->state == DownloadJob::kWaiting || job->state == DownloadJob::kConverting) {
    job->state = DownloadJob::kWaiting;
    return;
  }
  SettleIdle(id);
}

void DownloadConversionQueue::SettleIdle(int32_t id) {
  for (auto it = active_.begin(); it != active_.end(); ++it) {
    if (it->id != id) continue;
    if (IsFailure(it->state)) {
      // Copied before the erase, which invalidates the iterator; the loop must end right after.
      // Waiting and blocked jobs are left in place.
      failed_.push_back(*it);
      active_.erase(it);
    } else if (it->state == DownloadJob::kCancelled || it->state == DownloadJob::kComplete) {
      active_.erase(it);
    }
    return;
  }
}

// The login is tested before the channel, and the channel only when the job is not left in
// kNotLoggedIn. Local, failed, complete and cancelled jobs are not touched.
bool DownloadConversionQueue::RefreshJobState(Lock& lock, int32_t id) {
  DownloadJob* job = FindActive(id);
  if (job == nullptr || job->type != DownloadJob::kTypeDevice) return false;
  const int32_t before = job->state;
  if (before != DownloadJob::kWaiting && before != DownloadJob::kConverting && before != DownloadJob::kNotLoggedIn &&
      before != DownloadJob::kChannelPlayed && before != DownloadJob::kChannelDownloaded) {
    return false;
  }
  const int32_t deviceId = job->deviceId;
  const NetSdkRecordFile record = job->record;
  lock.unlock();
  const int32_t login = host_.DeviceLogin(deviceId);
  lock.lock();
  job = FindActive(id);
  if (job == nullptr || job->state == DownloadJob::kCancelled) return false;
  // A new login counts once as none: it must be seen twice before the job goes on.
  const bool loggedIn = login != 0 && login == job->loginHandle;
  // With 7 stored and 9 reported, this call stores 9 and a converting job becomes kNotLoggedIn;
  // the next call finds 9 again and sets kWaiting.
  if (!loggedIn) job->loginHandle = login;
  int32_t state = job->state;
  if ((state == DownloadJob::kWaiting || state == DownloadJob::kConverting) && !loggedIn) {
    state = DownloadJob::kNotLoggedIn;
  } else if (state == DownloadJob::kNotLoggedIn && loggedIn) {
    state = DownloadJob::kWaiting;
  }
  job->state = state;
  if (state != DownloadJob::kNotLoggedIn) {
    lock.unlock();
    const int32_t busy = host_.ChannelBusy(deviceId, record);
    lock.lock();
    job = FindActive(id);
    if (job == nullptr) return true;
    // Read again because a source thread may have set a failure during the busy test, and that
    // must not be overwritten.
    const int32_t now = job->state;
    if (now == DownloadJob::kWaiting || now == DownloadJob::kConverting || now == DownloadJob::kChannelPlayed ||
        now == DownloadJob::kChannelDownloaded) {
      if (busy == 1) {
        job->state = DownloadJob::kChannelPlayed;
      } else if (busy == 2) {
        job->state = DownloadJob::kChannelDownloaded;
      } else if (now == DownloadJob::kChannelPlayed || now == DownloadJob::kChannelDownloaded) {
        job->state = DownloadJob::kWaiting;
      }
    }
  }
  return job->state != before;
}

// An exhausted source is not enough, as the port may still be decoding. With a limit of 3, a
// steady 500 pending bytes are recorded by the first call and give completion on the fourth; any
// other amount restarts the count.
void DownloadConversionQueue::CheckDrained(Lock& lock) {
  if (run_.jobId == 0 || run_.opening || !run_.exhausted) return;
  const DownloadJob* job = FindActive(run_.jobId);
  if (job == nullptr || job->state != DownloadJob::kConverting) return;
  const int32_t id = run_.jobId;
  const int32_t port = run_.port;
  lock.unlock();
  const uint32_t pending = host_.PendingData(port);
  lock.lock();
  DownloadJob* current = FindActive(id);
  if (run_.jobId != id || current == nullptr || current->state != DownloadJob::kConverting) return;
  if (pending == 0) {
    current->state = DownloadJob::kComplete;
  } else if (pending == run_.lastPending) {
    if (++run_.stalledSteps >= kDrainStallSteps) {
      TAVIX_LOG_WARN("conversion job " + std::to_string(id) + ": the last " + std::to_string(pending) +
                     " bytes are no whole frame and are left out");
      current->state = DownloadJob::kComplete;
    }
  } else {
    run_.lastPending = pending;
    run_.stalledSteps = 0;
  }
}

// Returns 1 when something changed, 0 when nothing did, and -1 when nothing did and no active job
// is left. The step that empties the queue therefore still returns 1.
int32_t DownloadConversionQueue::Schedule() {
  Lock lock(mutex_);
  bool changed = false;
  if (run_.jobId != 0 && !run_.opening) {
    CheckDrained(lock);
    const DownloadJob* current = FindActive(run_.jobId);
    if (current == nullptr ||
        (current->state != DownloadJob::kWaiting && current->state != DownloadJob::kConverting)) {
      FinishCurrent(lock);
      changed = true;
    }
  }
  bool running = run_.jobId != 0;
  // Ids are collected first because the loop releases the lock and erases entries, which could
  // invalidate an iterator over active_.
  std::vector<int32_t> ids;
  for (const DownloadJob& job : active_) ids.push_back(job.id);
  for (const int32_t id : ids) {
    DownloadJob* job = FindActive(id);
    if (job == nullptr) continue;
    if (run_.jobId == id) {
      if (RefreshJobState(lock, id)) changed = true;
      job = FindActive(id);
      // A state below kConverting means the running job was blocked, failed or cancelled. Clearing
      // the flag lets a job later in the list start in this same pass.
      if (run_.jobId == id && (job == nullptr || job->state < DownloadJob::kConverting)) {
        FinishCurrent(lock);
        running = false;
        changed = true;
      }
      continue;
    }
    if (job->state == DownloadJob::kCancelled) {
      SettleIdle(id);
      changed = true;
      continue;
    }
    if (RefreshJobState(lock, id)) changed = true;
    job = FindActive(id);
    if (job == nullptr) continue;
    int32_t result = job->state;
    if (!running && result == DownloadJob::kWaiting) {
      result = StartJob(lock, id);
      changed = true;
    }
    if (run_.jobId == id) {
      if (result >= DownloadJob::kConverting) {
        running = true;
      } else {
        FinishCurrent(lock);  // cancelled while it started
      }
    } else if (result == DownloadJob::kCancelled || IsFailure(result)) {
      SettleIdle(id);
    }
  }
  if (changed) return 1;
  return active_.empty() ? -1 : 0;
}

// Returns 0 when the block was taken, 1 when the caller should offer it again, and -1 when it is
// not wanted.
int32_t DownloadConversionQueue::OnDownloadData(int32_t handle, const uint8_t* data, uint32_t length) {
  if (data == nullptr || length == 0 || handle == 0) return -1;
  Lock lock(mutex_);
  // A source being opened may deliver before its handle is known: offered again later.
  if (run_.opening) return 1;
  if (run_.jobId == 0 || run_.source != handle) return -1;
  const DownloadJob* job = FindActive(run_.jobId);
  if (job == nullptr || job->state != DownloadJob::kConverting) return -1;
  const int32_t id = run_.jobId;
  const int32_t port = run_.port;
  lock.unlock();
  const bool accepted = host_.InputData(port, data, length);
  lock.lock();
  DownloadJob* current = FindActive(id);
  if (run_.jobId != id || run_.source != handle || run_.port != port || current == nullptr) return -1;
  // A refused block is not counted, so offering it again cannot count it twice. For local files
  // done is in bytes and is measured against sourceBytes; device progress comes from
  // OnDownloadPos.
  if (accepted && run_.local) {
    current->done += length;
    if (static_cast<int64_t>(current->done) >= current->sourceBytes) run_.exhausted = true;
  }
  return accepted ? 0 : 1;
}

void DownloadConversionQueue::OnDownloadPos(int32_t handle, uint32_t doneKb, uint32_t totalKb) {
  if (handle == 0) return;
  Lock lock(mutex_);
  if (run_.opening) {
    // Each handle keeps its latest position, and a handle already in the full map can still be
    // updated.
    if (early_.size() < kMaxEarlyPositions || early_.count(handle) != 0) early_[handle] = EarlyPosition{doneKb, totalKb};
    return;
  }
  if (run_.jobId == 0 || run_.source != handle || run_.local) return;
  DownloadJob* job = FindActive(run_.jobId);
  if (job == nullptr || job->state != DownloadJob::kConverting) return;
  if (totalKb == 0) {
    job->state = DownloadJob::kDecoderError;
    return;
  }
  job->total = totalKb;
  job->done = doneKb == kDoneAll ? totalKb : doneKb;
  // Only the flag is set; the job completes in CheckDrained once the port has used up its data. A
  // later, smaller report does not clear it.
  if (doneKb == kDoneAll || doneKb >= totalKb) run_.exhausted = true;
}

int32_t DownloadConversionQueue::OnSourceLost(int32_t handle) {
  if (handle == 0) return -1;
  Lock lock(mutex_);
  // Once the source is exhausted its end is no error: everything has arrived and the port only has
  // to drain.
  if (run_.jobId == 0 || run_.opening || run_.source != handle || run_.local || run_.exhausted) return -1;
  DownloadJob* job = FindActive(run_.jobId);
  if (job == nullptr || job->state != DownloadJob::kConverting) return -1;
  job->state = DownloadJob::kSourceError;
  return 0;
}

}  // namespace tavix
