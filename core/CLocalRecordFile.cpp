/*
 * Collects the live stream of real-play connections in memory and writes it to local files one
 * full block at a time. Data for a handle goes to each of its files, and each file keeps its last
 * complete block so that a switch to the next file can repeat it. The file table is guarded by
 * lock_, which is held during block writes. A second map under handlesMutex_ mirrors the recording
 * handles and takes loss counts, so data threads need not wait for the disk. Those counts are
 * handed to the files before a handle's file set changes.
 */
#include "core/CLocalRecordFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/Log.h"
#include "ui/base/CScopedLock.h"

namespace tavix {

namespace {

int64_t LogLostBlocks(CLocalRecordFile& file) {
  const int64_t lost = file.TakeLostBlocks();
  if (lost > 0) TAVIX_LOG_WARN("recording lost " + std::to_string(lost) + " blocks of its stream: " + file.Path());
  return lost;
}

}  // namespace

// The buffers start uninitialized: only the first count_ bytes of current_ are read, and previous_
// only once hasPrevious_ is set.
CLocalRecordFile::CLocalRecordFile()
    : current_(std::make_unique_for_overwrite<uint8_t[]>(kBlockSize)),
      previous_(std::make_unique_for_overwrite<uint8_t[]>(kBlockSize)) {}

CLocalRecordFile::~CLocalRecordFile() { Close(); }

int32_t CLocalRecordFile::Create(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    TAVIX_LOG_WARN("recording file cannot be created: " + path + ": " + std::strerror(errno));
    return -1;
  }
  fd_ = fd;
  path_ = path;
  writeFailureLogged_ = false;
  return 0;
}

// Continues after short writes and interrupted calls until everything is out. A failure is logged
// once per created file, as Create resets the flag.
bool CLocalRecordFile::WriteAll(const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (!writeFailureLogged_) {
        writeFailureLogged_ = true;
        const char* why = written < 0 ? std::strerror(errno) : "nothing written";
        TAVIX_LOG_WARN("recording file write failed, data missing from " + path_ + ": " + why);
      }
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

int32_t CLocalRecordFile::Open(const std::string& path) {
  Close();
  return Create(path);
}

int32_t CLocalRecordFile::Close() {
  if (fd_ < 0) return 0;
  // count_ is kept, so Reopen carries the same partial block on into the next file.
  if (count_ > 0) WriteAll(current_.get(), static_cast<size_t>(count_));
  ::close(fd_);
  fd_ = -1;
  return 0;
}

int32_t CLocalRecordFile::Write(const uint8_t* data, int32_t length) {
  if (data == nullptr || fd_ < 0 || length < 0) return -1;
  int32_t left = length;
  int64_t taken = 0;
  while (left > 0) {
    // With count_ at 300000 and 10000 bytes arriving, room is 7200: these complete the block and
    // the other 2800 start the next. An exact fit is written at once, so count_ stays below
    // kBlockSize.
    const int32_t room = kBlockSize - count_;
    if (left < room) {
      std::memcpy(current_.get() + count_, data, static_cast<size_t>(left));
      count_ += left;
      taken += left;
      break;
    }
    std::memcpy(current_.get() + count_, data, static_cast<size_t>(room));
    if (!WriteAll(current_.get(), kBlockSize)) {
      // count_ is unchanged here, so the next call refills this block from the same position; only
      // blocks already written are counted.
      bytesCounted_ += taken;
      return -1;
    }
    // Swapping keeps the written block for Reopen without copying it.
    std::swap(current_, previous_);
    hasPrevious_ = true;
    count_ = 0;
    data += room;
    left -= room;
    taken += room;
  }
  bytesCounted_ += taken;
  return 0;
}

int32_t CLocalRecordFile::Reopen(const std::string& path) {
  Close();
  if (Create(path) != 0) return -1;
  // Before the first complete block, bytesCounted_ equals count_ already and needs no correction.
  if (!hasPrevious_) return 0;
  if (!WriteAll(previous_.get(), kBlockSize)) {
    ::close(fd_);
    fd_ = -1;
    return -1;
  }
  // The new file counts the repeated block plus the bytes still in memory: with count_ at 2800
  // that is 310000.
  bytesCounted_ = kBlockSize + int64_t{count_};
  return 0;
}

int32_t CRealPlayRecordings::SetRecordFile(int32_t handle, const std::string& path, int32_t start) {
  if (start == 1) {
    CScopedLock lock(lock_);
    FileMap& files = recordings_[handle];
    if (files.count(path) != 0) return -1;
    auto file = std::make_unique<CLocalRecordFile>();
    if (file->Open(path) != 0) {
      // The lookup above created the handle's entry; an empty one would make SyncHandle take the
      // handle for recording.
      if (files.empty()) recordings_.erase(handle);
      return -1;
    }
    // Earlier losses belong to the files already recording, so they are handed over before the new
    // file joins.
    FlushLost(handle, files);
    files.emplace(path, std::move(file));
    SyncHandle(handle);
    return 0;
  }
  std::unique_ptr<CLocalRecordFile> file;
  {
    CScopedLock lock(lock_);
    auto entry = recordings_.find(handle);
    if (entry == recordings_.end()) return -1;
    auto found = entry->second.find(path);
    if (found == entry->second.end()) return -1;
    FlushLost(handle, entry->second);
    file = std::move(found->second);
    entry->second.erase(found);
    if (entry->second.empty()) recordings_.erase(entry);
    SyncHandle(handle);
  }
  // The file has left the table, so its last block is written without holding lock_. The size
  // already includes that block.
  const auto sizeKb = static_cast<int32_t>(file->BytesCounted() / 1024);
  LogLostBlocks(*file);
  file->Close();
  return sizeKb;
}

int32_t CRealPlayRecordings::SwitchRecordFile(int32_t handle, const std::string& currentPath,
                                              const std::string& newPath, int32_t* sizeKb) {
  CScopedLock lock(lock_);
  auto entry = recordings_.find(handle);
  if (entry == recordings_.end()) return -1;
  auto found = entry->second.find(currentPath);
  if (found == entry->second.end()) {
    // The size becomes 0 for an unknown path but is left untouched for an unknown handle.
    if (sizeKb) *sizeKb = 0;
    return -1;
  }
  FlushLost(handle, entry->second);
  std::unique_ptr<CLocalRecordFile> file = std::move(found->second);
  entry->second.erase(found);
  if (sizeKb) *sizeKb = static_cast<int32_t>(file->BytesCounted() / 1024);
  LogLostBlocks(*file);
  // A path this handle records to (or the file just finished) is never truncated: the
  // recording ends with its old file complete.
  const bool refused = newPath == currentPath || entry->second.count(newPath) != 0;
  int32_t result = -1;
  if (refused) {
    TAVIX_LOG_WARN("recording not moved to a file in use, ended in " + currentPath);
    file->Close();
  } else if (file->Reopen(newPath) == 0) {
    // The same object moves to the new key, so its buffers carry on without a gap.
    entry->second.emplace(newPath, std::move(file));
    result = 0;
  } else {
    TAVIX_LOG_WARN("recording ended, last file " + currentPath + ", next file failed: " + newPath);
  }
  if (entry->second.empty()) recordings_.erase(entry);
  SyncHandle(handle);
  return result;
}

int32_t CRealPlayRecordings::GetRecordFileSize(int32_t handle, const std::string& path) {
  CScopedLock lock(lock_);
  auto entry = recordings_.find(handle);
  if (entry == recordings_.end()) return -1;
  auto found = entry->second.find(path);
  if (found == entry->second.end()) return -1;
  return static_cast<int32_t>(found->second->BytesCounted() / 1024);
}

int32_t CRealPlayRecordings::WriteRecordData(int32_t handle, const uint8_t* data, int32_t length) {
  CScopedLock lock(lock_);
  auto entry = recordings_.find(handle);
  if (entry == recordings_.end()) return 0;
  // Results are ignored so that one failing file does not keep the data from the others.
  for (auto& [path, file] : entry->second) file->Write(data, length);
  return 0;
}

bool CRealPlayRecordings::HasRecordings(int32_t handle) {
  std::lock_guard guard(handlesMutex_);
  return handleLost_.count(handle) != 0;
}

void CRealPlayRecordings::NoteLostBlock(int32_t handle) {
  std::lock_guard guard(handlesMutex_);
  auto entry = handleLost_.find(handle);
  if (entry != handleLost_.end()) ++entry->second;
}

void CRealPlayRecordings::FlushLost(int32_t handle, FileMap& files) {
  int64_t lost = 0;
  {
    std::lock_guard guard(handlesMutex_);
    auto entry = handleLost_.find(handle);
    // Read and reset under one lock, so a loss noted at the same moment counts either now or at
    // the next flush.
    if (entry != handleLost_.end()) lost = std::exchange(entry->second, 0);
  }
  if (lost == 0) return;
  for (auto& [path, file] : files) file->NoteLostBlocks(lost);
}

void CRealPlayRecordings::SyncHandle(int32_t handle) {
  const bool recording = recordings_.count(handle) != 0;
  std::lock_guard guard(handlesMutex_);
  if (recording) {
    // An existing entry keeps its count, since emplace does not overwrite.
    handleLost_.emplace(handle, 0);
  } else {
    handleLost_.erase(handle);
  }
}

// The total is summed per file: 3 blocks lost on a handle with two files give 6.
int64_t CRealPlayRecordings::ReportLostBlocks() {
  CScopedLock lock(lock_);
  int64_t total = 0;
  for (auto& [handle, files] : recordings_) {
    FlushLost(handle, files);
    for (auto& [path, file] : files) total += LogLostBlocks(*file);
  }
  return total;
}

}  // namespace tavix
