#pragma once
// Local recording files: the writer that collects a live stream into 307,200-byte blocks,
// and the table of the files being written from each real-play connection.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "ui/base/CSectionLock.h"

namespace tavix {

// One file being written. Consecutive files of one recording overlap: after Reopen the new
// file begins with the last complete block of the old one and the block still being filled.
class CLocalRecordFile {
 public:
  static constexpr int32_t kBlockSize = 307200;

  CLocalRecordFile();
  // Closes the file (the block being filled is written).
  ~CLocalRecordFile();
  CLocalRecordFile(const CLocalRecordFile&) = delete;
  CLocalRecordFile& operator=(const CLocalRecordFile&) = delete;

  // Closes any open file, then creates (truncates) `path`. 0, or -1.
  int32_t Open(const std::string& path);
  // Writes the block being filled and closes; the block stays as the start of the next file.
  int32_t Close();
  // Any length, in as many blocks as it fills. -1 without data or file, or when a block
  // cannot be written (that block's bytes of this call are dropped).
  int32_t Write(const uint8_t* data, int32_t length);
  // Closes, creates `path` and writes the last complete block into it first. 0, or -1.
  int32_t Reopen(const std::string& path);

  // Blocks of the stream that never reached this file (dropped before the writer).
  void NoteLostBlocks(int64_t count) { lostBlocks_ += count; }
  int64_t TakeLostBlocks() { return std::exchange(lostBlocks_, 0); }

  int64_t BytesCounted() const { return bytesCounted_; }
  int32_t BlockCount() const { return count_; }
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

 private:
  int32_t Create(const std::string& path);
  bool WriteAll(const uint8_t* data, size_t size);

  int fd_ = -1;
  std::string path_;
  bool writeFailureLogged_ = false;
  int64_t bytesCounted_ = 0;
  std::unique_ptr<uint8_t[]> current_;
  int32_t count_ = 0;
  std::unique_ptr<uint8_t[]> previous_;
  bool hasPrevious_ = false;
  int64_t lostBlocks_ = 0;
};

// The files written from each real-play handle, several per handle, one per path.
class CRealPlayRecordings {
 public:
  CRealPlayRecordings() { lock_.Init(); }
  CRealPlayRecordings(const CRealPlayRecordings&) = delete;
  CRealPlayRecordings& operator=(const CRealPlayRecordings&) = delete;

  // Start (flag 1): 0, or -1 when the file cannot be created or the path already records
  // from the handle. Stop (flag 0): the file's size in KB, or -1 when no such recording.
  int32_t SetRecordFile(int32_t handle, const std::string& path, int32_t start);
  // 0 when the recording continues in `newPath`; -1 otherwise (the recording has ended,
  // except when the handle does not record). `sizeKb`: the current file's size.
  int32_t SwitchRecordFile(int32_t handle, const std::string& currentPath, const std::string& newPath,
                           int32_t* sizeKb);
  // Bytes counted / 1024, or -1.
  int32_t GetRecordFileSize(int32_t handle, const std::string& path);
  // Every file of the handle, in path order; a handle without recordings is ignored. 0.
  int32_t WriteRecordData(int32_t handle, const uint8_t* data, int32_t length);
  // True while at least one file records from the handle. Never waits for file writing
  // (callable from the network data threads).
  bool HasRecordings(int32_t handle);
  // A block of the handle was dropped before the writer: counted for each of its files.
  // Never waits for file writing.
  void NoteLostBlock(int32_t handle);
  // Logs each file's lost blocks with its path and starts counting again; the total.
  int64_t ReportLostBlocks();

 private:
  using FileMap = std::map<std::string, std::unique_ptr<CLocalRecordFile>>;
  // Hands the losses noted for the handle to its current files; lock_ held.
  void FlushLost(int32_t handle, FileMap& files);
  // Keeps the handle's entry in handleLost_ in step with recordings_; lock_ held.
  void SyncHandle(int32_t handle);

  CSectionLock lock_;
  std::map<int32_t, FileMap> recordings_;  // guarded by lock_
  // Taken after lock_ or alone, never across file I/O: the recording handles and the blocks
  // lost for each since its file set last changed.
  std::mutex handlesMutex_;
  std::map<int32_t, int64_t> handleLost_;
};

}  // namespace tavix
