#pragma once
// Recording files played by a decode channel: recognition of the five kinds, the summary
// (frame count, start and end time), the frame index built in a thread of its own, and
// seeking by fraction, time and frame.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/cardlink/CardLink.h"

namespace tavix::cardlink {

// ---- JQAV frame header (24 bytes, little-endian) ------------------------------------------
constexpr int kJqavHeaderBytes = 24;
constexpr int32_t kMinFrameBytes = 5;
constexpr int32_t kMaxFrameBytes = 512000;
constexpr uint8_t kJqavSeekType = 0xFD;

struct JqavHeader {
  uint8_t type = 0;
  uint32_t number = 0;
  int32_t length = 0;
  uint32_t time = 0;
};
bool JqavMagic(const uint8_t* p);
// True when magic, length (5..512000) and checksum (sum of bytes 0..22) hold.
bool ParseJqavHeader(const uint8_t* p, JqavHeader* out);
// Writes a valid header (tests and tools).
void WriteJqavHeader(uint8_t* p, uint8_t type, uint32_t number, int32_t length, uint32_t time);

// ---- Packed times ------------------------------------------------------------------------
// bits 0-5 second, 6-11 minute, 12-16 hour, 17-21 day, 22-25 month, 26-31 year - 2000.
bool PackedTimeValid(uint32_t packed);
JqTime PackedToRecord(uint32_t packed);  // zeros when not valid
uint32_t PackTime(int year, int month, int day, int hour, int minute, int second);
uint32_t RecordToPacked(const JqTime& t);
// Seconds of a packed time on the local calendar; false when not valid or not a date.
bool PackedToSeconds(uint32_t packed, int64_t* seconds);
uint32_t SecondsToPacked(int64_t seconds, bool utc);

// ---- Byte sources ------------------------------------------------------------------------
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual int64_t Size() const = 0;
  // Bytes read at `offset` (fewer at the end), or -1 on an error.
  virtual int64_t ReadAt(int64_t offset, uint8_t* out, int64_t count) = 0;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int64_t Size() const override { return static_cast<int64_t>(size_); }
  int64_t ReadAt(int64_t offset, uint8_t* out, int64_t count) override;

 private:
  const uint8_t* data_;
  size_t size_;
};

class FileSource : public ByteSource {
 public:
  ~FileSource() override;
  bool Open(const std::string& path);
  int64_t Size() const override { return size_; }
  int64_t ReadAt(int64_t offset, uint8_t* out, int64_t count) override;

 private:
  std::FILE* file_ = nullptr;
  int64_t size_ = -1;
};

// ---- Index ---------------------------------------------------------------------------------
struct IndexEntry {
  int64_t offset = 0;      // of the frame's header
  uint32_t length = 0;     // not filled for JQAV
  uint32_t number = 0;     // relative to the first seek frame (other kinds: running count)
  uint32_t rate = 0;       // not filled for JQAV
  uint32_t time = 0;       // packed
};

// File kinds.
enum FileKind : int { kKindNone = 0, kKindPs = 1, kKindJqpt = 2, kKindF2 = 3, kKindMpeg4 = 4, kKindJqav = 5 };

struct Recognition {
  int kind = kKindNone;
  int64_t startOffset = 0;
};
// Recognises the kind from the beginning of the source.
Recognition RecognizeKind(ByteSource& source);

struct Summary {
  uint32_t totalFrames = 0;
  uint32_t startTime = 0;
  uint32_t endTime = 0;
};
// The JQAV summary: first seek frame within 4 MiB of the start, last frame header within
// 2 MiB of the end.
Summary SummarizeJqav(ByteSource& source);

// What an index build leaves behind.
struct BuildResult {
  bool ok = false;
  int64_t scanLimit = 0;
  bool haveSummary = false;  // kinds 1 to 3 fill the summary from their entries
  Summary summary;
};
// Builds the index of one kind from `start`, appending each entry through `append`;
// stops when `running` is cleared. `scanLimit` is the size at opening.
BuildResult BuildIndex(int kind, ByteSource& source, int64_t start, int64_t scanLimit,
                       const std::atomic<bool>& running, const std::function<void(const IndexEntry&)>& append);

// ---- The reader of one opened file -----------------------------------------------------------
class PlayFileReader {
 public:
  PlayFileReader() = default;
  ~PlayFileReader();
  PlayFileReader(const PlayFileReader&) = delete;
  PlayFileReader& operator=(const PlayFileReader&) = delete;

  // Recognises, summarises and starts the index thread: 3, or 0 when the file is not
  // usable (too long a path, unreadable, 1024 bytes or less).
  int Open(const std::string& path);
  // Stops the index thread and forgets the index.
  void Close();
  // Waits (at most `ms`) for the index thread to finish; true when it has.
  bool WaitIndexReady(int ms);
  bool IndexReady() const { return indexReady_.load(); }

  void SeekToFraction(double fraction);
  int LocateByTime(const JqTime& time);
  int LocateByFrame(uint32_t frame);

  uint32_t TotalFrames() const;
  int FileTime() const;
  int CurrentFrameTime() const;
  int PositionPercent() const;
  JqTime StartTime() const;
  JqTime EndTime() const;
  JqTime CurrentTime() const;
  // Accumulates the DSP's rendered count across its restarts.
  uint32_t PlayedFrames(uint32_t rendered);

  void SetCurrentFrame(int32_t frame) { currentFrame_.store(frame); }
  int32_t CurrentFrame() const { return currentFrame_.load(); }
  int64_t ReadPosition() const { return readPosition_.load(); }
  void SetReadPosition(int64_t position) { readPosition_.store(position); }
  void AddReadPosition(int64_t bytes) { readPosition_.fetch_add(bytes); }
  bool Repositioned() const { return repositioned_.load(); }
  int64_t ScanLimit() const;
  int64_t StartOffset() const { return startOffset_; }
  int Kind() const { return kind_; }
  size_t IndexSize() const;
  std::vector<IndexEntry> IndexCopy() const;

 private:
  void IndexThread();
  void ComputeFileTime();  // under mutex_
  // Entry for a relative frame number; false when the index is empty. Under mutex_.
  bool Lookup(uint32_t value, IndexEntry* entry, bool* last) const;

  std::string path_;
  int kind_ = kKindNone;
  int64_t startOffset_ = 0;
  std::atomic<bool> indexReady_{false};
  std::atomic<bool> running_{false};
  std::atomic<int32_t> currentFrame_{-1};
  std::atomic<int64_t> readPosition_{0};
  std::atomic<bool> repositioned_{false};
  mutable std::mutex mutex_;  // everything below
  int fileTime_ = 0;
  uint32_t totalFrames_ = 0;
  uint32_t startTime_ = 0;
  uint32_t endTime_ = 0;
  int64_t scanLimit_ = 0;
  std::vector<IndexEntry> index_;
  uint32_t playedFrames_ = 0;
  uint32_t lastRendered_ = 0;
  std::thread thread_;
};

}  // namespace tavix::cardlink
