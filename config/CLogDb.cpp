/*
 * Sorts log rows and queries into SQLite files, one per month and kind, which are opened on first
 * use and kept in files_. Enqueue and Query look the file up under managerMutex_, take a share of
 * it and let the lock go before they push or read, so a slow query does not block rows for other
 * files. Close takes the whole list away at once, drains each file and adds its losses to
 * closedCounts_, so DropCounts still has them afterwards.
 */
#include "config/CLogDb.h"

#include <sqlite3.h>

#include "config/FileNameRule.h"
#include "platform/CivilTime.h"
#include "platform/Log.h"
#include "ui/base/FileUtils.h"

namespace tavix {

namespace {

// Two kinds exist: 1 stays 1, and anything else, such as 7 or -1, counts as 0.
int32_t NormalKind(int32_t kind) { return kind == 1 ? 1 : 0; }

}  // namespace

CLogDb::~CLogDb() {
  Close();
  if (openFailed_) {
    TAVIX_LOG_WARN(std::to_string(openFailed_) + " log rows lost because their month file could not be opened");
  }
}

void CLogDb::Close() {
  std::vector<std::shared_ptr<LogDbFile>> files;
  int64_t alarmLimit;
  {
    std::lock_guard<std::mutex> lock(managerMutex_);
    files.swap(files_);
    held_ = false;
    alarmLimit = alarmDrainMs_;
  }
  // In list order; no manager lock is held while a writer is waited for. A writer or query
  // that still holds a file frees it when done; rows pushed after the drain are refused.
  for (auto& file : files) {
    file->Drain(file->kind() == 1 ? alarmLimit : -1);
    LogDropCounts counts = file->DropCounts();
    file.reset();
    std::lock_guard<std::mutex> lock(managerMutex_);
    closedCounts_.queueFull += counts.queueFull;
    closedCounts_.atExit += counts.atExit;
    closedCounts_.insertFailed += counts.insertFailed;
    closedCounts_.unusable += counts.unusable;
  }
}

void CLogDb::SetBaseDir(const std::string& folder) {
  std::lock_guard<std::mutex> lock(managerMutex_);
  baseDir_ = folder;
}

// Takes no lock itself: OpenMonth calls it with managerMutex_ held, and a std::mutex must not be
// locked twice by one thread.
std::string CLogDb::MonthFilePath(time_t time, int32_t kind) const {
  const char* rule = NormalKind(kind) == 1 ? kAlarmRule : kOrdinaryRule;
  return JoinPath(baseDir_, ExpandFileNameRule(rule, "", "", "", "", "", time, ""));
}

std::shared_ptr<LogDbFile> CLogDb::FindLocked(int32_t year, int32_t month, int32_t kind) const {
  for (const auto& file : files_) {
    // With months 1 to 12 the sum is different for each month: December 2024 gives 24300, January
    // 2025 gives 24301.
    if (file->kind() == kind && file->year() * 12 + file->month() == year * 12 + month) return file;
  }
  return nullptr;
}

std::shared_ptr<LogDbFile> CLogDb::OpenMonth(time_t time, int32_t kind) {
  kind = NormalKind(kind);
  struct tm local {};
  if (!localtime_r(&time, &local)) return nullptr;
  const int32_t year = local.tm_year + 1900;
  const int32_t month = local.tm_mon + 1;
  if (std::shared_ptr<LogDbFile> file = FindLocked(year, month, kind)) return file;

  const std::string path = MonthFilePath(time, kind);
  const std::string utf8 = WideToUtf8(path);
  // SQLite takes an empty name as a request for a temporary database, so the open below would
  // succeed and the rows would vanish with it.
  if (utf8.empty()) return nullptr;
  MakeDirectoryPath(utf8);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(utf8.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // A failed open usually still hands back a handle, which carries the message and must be
    // closed; it is null only when memory ran out.
    TAVIX_LOG_WARN("cannot open log file " + utf8 + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 5000);
  auto file = std::make_shared<LogDbFile>(kind, year, month, db, utf8);
  files_.push_back(file);
  // A file whose table cannot be made stays listed, not usable, until the next start.
  file->EnsureTable();
  return file;
}

int CLogDb::Enqueue(const LogEntry& entry) {
  // A file refuses the row only when a Close took it off the list in the meantime; the next
  // round opens the month again.
  for (;;) {
    std::shared_ptr<LogDbFile> file;
    std::shared_ptr<const std::function<void()>> hook;
    bool held;
    {
      std::lock_guard<std::mutex> lock(managerMutex_);
      file = OpenMonth(entry.updateTime, entry.kind);
      held = held_;
      hook = fileUseHook_;
      if (!file) {
        ++openFailed_;
        // Reports loss 1, then 1000, 2000 and so on, so a folder that stays unreachable does not
        // flood the log.
        if (openFailed_ == 1 || openFailed_ % 1000 == 0) {
          TAVIX_LOG_WARN("log row lost: month file cannot be opened (" + std::to_string(openFailed_) + " so far)");
        }
        return -1;
      }
    }
    // Called outside the lock, so the hook can itself call Close without blocking on
    // managerMutex_.
    if (hook) (*hook)();
    if (file->Push(entry, !held)) return 0;
  }
}

int CLogDb::Query(LogQuery& query) {
  query.results.clear();
  if (query.month < 1 || query.month > 12) return -2;
  const time_t first = platform::LocalCivilSeconds({query.year, query.month, 1});
  std::shared_ptr<LogDbFile> file;
  std::shared_ptr<const std::function<void()>> hook;
  {
    std::lock_guard<std::mutex> lock(managerMutex_);
    file = OpenMonth(first, query.kind);
    hook = fileUseHook_;
  }
  if (!file) return -2;
  if (hook) (*hook)();
  return file->Query(query);
}

void CLogDb::SetFileUseHookForTest(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(managerMutex_);
  // Held through a shared pointer so that a thread that already picked up the old hook can finish
  // calling it after it is replaced here.
  fileUseHook_ = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
}


void CLogDb::HoldWriters(bool hold) {
  std::lock_guard<std::mutex> lock(managerMutex_);
  held_ = hold;
  if (!hold) {
    for (auto& file : files_) file->StartWriterIfNeeded();
  }
}

void CLogDb::SetAlarmDrainLimit(int64_t ms) {
  std::lock_guard<std::mutex> lock(managerMutex_);
  // Close passes -1 for ordinary files, which are written out without a limit, so a negative value
  // must not reach Drain for an alarm file.
  alarmDrainMs_ = ms < 0 ? 0 : ms;
}

size_t CLogDb::PendingRows() const {
  std::lock_guard<std::mutex> lock(managerMutex_);
  size_t pending = 0;
  for (const auto& file : files_) pending += file->Pending();
  return pending;
}

LogDropCounts CLogDb::DropCounts() const {
  std::lock_guard<std::mutex> lock(managerMutex_);
  LogDropCounts total = closedCounts_;
  total.openFailed = openFailed_;
  for (const auto& file : files_) {
    LogDropCounts counts = file->DropCounts();
    total.queueFull += counts.queueFull;
    total.atExit += counts.atExit;
    total.insertFailed += counts.insertFailed;
    total.unusable += counts.unusable;
  }
  return total;
}

}  // namespace tavix
