#pragma once
// The log database: monthly SQLite files "{Y4}_{M2}.db" (ordinary logs) and
// "Alarm_{Y4}_{M2}.db" (alarm logs) in one folder, each with table D_Logs. Writers hand a
// row to Enqueue, which queues it for its month file; a writer thread of that file
// inserts the queued rows. Files stay open until Close or destruction, which write the
// ordinary logs out completely and give the alarm logs a limited time. Writes, queries and
// Close may come from any thread at once.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "config/internal/LogDbFile.h"
#include "config/LogDropCounts.h"
#include "config/LogEntry.h"
#include "config/LogQuery.h"

namespace tavix {

class CLogDb {
 public:
  static constexpr const char* kOrdinaryRule = "{Y4}_{M2}.db";
  static constexpr const char* kAlarmRule = "Alarm_{Y4}_{M2}.db";
  // How long the exit waits for an alarm file's writer before dropping its rows.
  static constexpr int64_t kAlarmDrainMs = 10000;

  CLogDb() = default;
  ~CLogDb();
  CLogDb(const CLogDb&) = delete;
  CLogDb& operator=(const CLogDb&) = delete;

  // The folder of the month files; set once, before the first write.
  void SetBaseDir(const std::string& folder);
  const std::string& baseDir() const { return baseDir_; }

  // Queues the row for the file of its kind and its update time's month: 0, or -1 when
  // that file cannot be opened (the row is counted as lost). Never touches the disk
  // except to open a month file the first time.
  int Enqueue(const LogEntry& entry);
  // Fills query.results from the month file of the query's kind, year and month (opened
  // and created when missing): -2 when it cannot be opened, else 0 or the SQLite code.
  int Query(LogQuery& query);

  // While held, rows only queue up (no writer starts); releasing starts the writers of
  // every file with rows waiting. Destruction releases. For maintenance and tests.
  void HoldWriters(bool hold);
  // Limit of the exit wait for alarm files, in ms (default kAlarmDrainMs).
  void SetAlarmDrainLimit(int64_t ms);

  // Writes out and closes every open month file as the destructor does (ordinary files
  // completely, alarm files within the drain limit). A later write opens files again.
  void Close();

  // Called by Enqueue and Query after they took their month file from the list and let go
  // of the list's lock, before they use the file (null: none). For tests that close the
  // database at that point.
  void SetFileUseHookForTest(std::function<void()> hook);

  // Rows waiting to be written, over all open files.
  size_t PendingRows() const;

  // Rows lost so far, over all files, closed ones included.
  LogDropCounts DropCounts() const;
  // The path of a month file of the kind for the time (not opened).
  std::string MonthFilePath(time_t time, int32_t kind) const;

 private:
  // Under the manager lock: finds the month file, opening it (with its table check) when
  // it is not open. Null when it cannot be opened. A caller keeps its share while it uses
  // the file after the lock, so a concurrent Close cannot free it underneath.
  std::shared_ptr<LogDbFile> OpenMonth(time_t time, int32_t kind);
  std::shared_ptr<LogDbFile> FindLocked(int32_t year, int32_t month, int32_t kind) const;

  std::string baseDir_;
  mutable std::mutex managerMutex_;  // guards files_, held_, openFailed_; taken before a file's locks
  std::vector<std::shared_ptr<LogDbFile>> files_;
  bool held_ = false;
  uint64_t openFailed_ = 0;
  LogDropCounts closedCounts_;       // losses of files already closed; guarded by managerMutex_
  int64_t alarmDrainMs_ = kAlarmDrainMs;
  std::shared_ptr<const std::function<void()>> fileUseHook_;  // guarded by managerMutex_
};

}  // namespace tavix
