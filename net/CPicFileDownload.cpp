/*
 * Downloads one file under a temporary name and renames it to the target only when it is complete,
 * so a failed attempt leaves the target as it was. Download opens the file, sends the request and
 * waits on done_, while the callbacks write the data and settle the outcome under lock_. A timeout
 * or an oversized answer stops the processor for good, and later calls return kDownloadNotStarted.
 */
#include "net/CPicFileDownload.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/FileIo.h"

namespace tavix::net {

namespace {

// The process id and counter keep parallel downloads apart, as in a.jpg.part-512-1. Appending to
// the target path keeps both names in one directory, as a plain rename needs a common file system.
std::string TemporaryPathFor(const std::string& localPath) {
  static std::atomic<uint32_t> counter{0};
  return localPath + ".part-" + std::to_string(getpid()) + "-" +
         std::to_string(counter.fetch_add(1, std::memory_order_relaxed) + 1);
}

}  // namespace

CPicFileDownload::CPicFileDownload(int waitMs, int connectWaitMs)
    : waitMs_(waitMs < 0 ? 0 : waitMs), processor_(1, this, true, connectWaitMs) {}

CPicFileDownload::~CPicFileDownload() {
  // Called before lock_ is taken, because the callbacks need that lock themselves.
  processor_.Stop();
  std::lock_guard<std::mutex> guard(lock_);
  DiscardLocked();
}

std::string CPicFileDownload::TemporaryPath() {
  std::lock_guard<std::mutex> guard(lock_);
  return temporaryPath_;
}

// The caller holds lock_. Repeated calls do no harm, since a closed file and a cleared path are
// skipped.
void CPicFileDownload::DiscardLocked() {
  if (file_ >= 0) close(file_);
  file_ = -1;
  if (!temporaryPath_.empty()) unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
}

void CPicFileDownload::SettleLocked(State state, int result) {
  state_ = state;
  result_ = result;
  // Signalled last, so the waiting thread finds state and result already set.
  if (done_) done_->Set();
}

int CPicFileDownload::Download(const std::string& url, const std::string& localPath, int64_t maxBytes) {
  if (stopped_) return kDownloadNotStarted;
  const std::string temporary = TemporaryPathFor(localPath);
  // O_EXCL makes the open fail if the name already exists, so no other file is overwritten.
  const int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (file < 0) return kDownloadFailed;
  if (!done_) {
    done_ = std::make_unique<platform::CEvent>(false, false);
  } else {
    // Clears a signal left by an earlier download, which would otherwise end the new wait at once.
    done_->Reset();
  }
  // The number is known before the request leaves, so the earliest answer is matched.
  const int number = processor_.ReserveRequestNumber();
  {
    std::lock_guard<std::mutex> guard(lock_);
    file_ = file;
    localPath_ = localPath;
    temporaryPath_ = temporary;
    result_ = kDownloadFailed;
    state_ = State::Waiting;
    sequence_ = number;
    written_ = 0;
    maxBytes_ = maxBytes < 0 ? 0 : maxBytes;
  }
  // A request that could not be sent removes the temporary file but leaves stopped_ unset, so the
  // object can be used again.
  if (processor_.Download(url, number) < 0) {
    std::lock_guard<std::mutex> guard(lock_);
    DiscardLocked();
    state_ = State::Idle;
    return kDownloadNotStarted;
  }
  if (!done_->Wait(waitMs_)) {
    // The worker is stopped before the file is touched, so the two never meet in it.
    processor_.Stop();
    stopped_ = true;
    std::lock_guard<std::mutex> guard(lock_);
    DiscardLocked();
    state_ = State::Idle;
    return kDownloadTimedOut;
  }
  std::unique_lock<std::mutex> guard(lock_);
  int result = result_;
  if (result == kDownloadTooLarge) {
    // The server may still be sending: its connection goes with the worker.
    guard.unlock();
    processor_.Stop();
    stopped_ = true;
    guard.lock();
  }
  if (state_ == State::Finished) {
    if (rename(temporaryPath_.c_str(), localPath_.c_str()) == 0) {
      // Clearing the path keeps DiscardLocked below from unlinking; after a failed rename it stays
      // set and the temporary file is removed.
      temporaryPath_.clear();
    } else {
      result = kDownloadFailed;
    }
  }
  DiscardLocked();
  state_ = State::Idle;
  return result;
}

int CPicFileDownload::onFileData(int32_t, int sequence, const char* data, int length, int contentLength) {
  std::lock_guard<std::mutex> guard(lock_);
  if (state_ != State::Waiting || sequence != sequence_ || file_ < 0) return 0;
  // The announced length can refuse a file before anything is written; the running total catches
  // the rest. With a limit of 1000, 900 written plus 100 passes, plus 101 fails.
  if (contentLength > maxBytes_ || written_ + length > maxBytes_) {
    DiscardLocked();
    SettleLocked(State::Failed, kDownloadTooLarge);
    return 0;
  }
  if (length <= 0) return 0;
  if (!platform::WriteAll(file_, data, static_cast<size_t>(length))) {
    DiscardLocked();
    SettleLocked(State::Failed, kDownloadFailed);
    return 0;
  }
  written_ += length;
  return 0;
}

int CPicFileDownload::onFileFinished(int32_t, int sequence) {
  std::lock_guard<std::mutex> guard(lock_);
  if (state_ != State::Waiting || sequence != sequence_) return 0;
  // An empty answer counts as a failure, so it never replaces an existing target.
  if (written_ == 0) {
    DiscardLocked();
    SettleLocked(State::Failed, kDownloadEmpty);
    return 0;
  }
  // A write error may surface only at close, so its result decides too. file_ is reset either way,
  // which prevents a second close.
  const bool closed = file_ < 0 || close(file_) == 0;
  file_ = -1;
  if (!closed) {
    DiscardLocked();
    SettleLocked(State::Failed, kDownloadFailed);
    return 0;
  }
  SettleLocked(State::Finished, kDownloadOk);
  return 0;
}

int CPicFileDownload::onFileFailed(int32_t, int sequence, int reason) {
  std::lock_guard<std::mutex> guard(lock_);
  // A notice after the outcome (the server closing the link afterwards) changes nothing;
  // a failed answer to another request neither.
  if (state_ != State::Waiting) return 0;
  // A closed connection ends the wait whatever its sequence number; other failures must match the
  // current request.
  if (reason != kPicFailClosed && sequence != sequence_) return 0;
  DiscardLocked();
  SettleLocked(State::Failed, kDownloadFailed);
  return 0;
}

}  // namespace tavix::net
