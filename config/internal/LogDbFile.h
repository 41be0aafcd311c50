#pragma once
// One open month file of the log database: its connection, its queue of rows waiting to
// be written and the writer thread that exists only while the queue has work.
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "config/LogDropCounts.h"
#include "config/LogEntry.h"
#include "config/LogQuery.h"

namespace tavix {

class SqliteStatement;

class LogDbFile {
 public:
  // Rows allowed to wait; one more is appended after the oldest is dropped.
  static constexpr size_t kMaxQueued = 5000;
  // Rows the writer inserts in one transaction.
  static constexpr size_t kBatchRows = 512;

  // Takes ownership of the open connection.
  LogDbFile(int32_t kind, int32_t year, int32_t month, sqlite3* db, std::string path);
  ~LogDbFile();
  LogDbFile(const LogDbFile&) = delete;
  LogDbFile& operator=(const LogDbFile&) = delete;

  int32_t kind() const { return kind_; }
  int32_t year() const { return year_; }
  int32_t month() const { return month_; }
  const std::string& path() const { return path_; }

  // Probes D_Logs and creates it when missing. 0, or -2 (connection closed, not usable).
  int EnsureTable();

  // Appends the row (dropping the oldest when full); starts the writer when none runs and
  // startWriter is true. False, taking nothing, once Drain has run: the file is closing.
  bool Push(const LogEntry& entry, bool startWriter);
  // Starts the writer when rows wait and none runs.
  void StartWriterIfNeeded();
  // Waits for the writer to finish the queue; with a limit (ms >= 0) the writer is asked
  // to stop after that long (at once for 0, starting none) and the rows left are dropped
  // and counted. Then joins it and
  // logs what the file lost. Runs once; the destructor runs it without a limit. Later
  // rows are refused by Push.
  void Drain(int64_t limitMs);

  // One row in its own statement: 0, or -1 when SQLite refuses it or the file is unusable.
  int Insert(const LogEntry& entry);
  // Fills query.results (emptied first); 0 or the SQLite code of a failed query.
  int Query(LogQuery& query);

  LogDropCounts DropCounts() const;
  // Rows waiting in the queue.
  size_t Pending();

 private:
  void WriterLoop();
  void WriteBatch(const std::vector<LogEntry>& batch);
  void StartWriterLocked();
  bool InsertBatchLocked(const std::vector<LogEntry>& batch);
  bool InsertLocked(const LogEntry& entry);
  static bool RunInsert(SqliteStatement& insert, const LogEntry& entry);

  const int32_t kind_;
  const int32_t year_;
  const int32_t month_;
  const std::string path_;

  std::mutex dbMutex_;  // guards db_ and usable_ (every SQLite call on the file)
  sqlite3* db_;
  bool usable_ = false;

  // The queue lock is never held during SQLite work, so a writer of a log row never waits
  // for the disk. Never taken while dbMutex_ is held.
  std::mutex queueMutex_;       // guards queue_, running_, stopped_, writer_, drained_
  std::condition_variable stoppedChanged_;
  std::deque<LogEntry> queue_;
  bool running_ = false;        // the writer is asked to go on
  bool stopped_ = true;         // no writer thread runs
  std::thread writer_;
  bool drained_ = false;        // Drain ran; Push refuses later rows

  std::atomic<uint64_t> droppedFull_{0};
  std::atomic<uint64_t> droppedAtExit_{0};
  std::atomic<uint64_t> insertFailed_{0};
  std::atomic<uint64_t> droppedUnusable_{0};
};

}  // namespace tavix
