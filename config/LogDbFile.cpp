/*
 * Queues log rows in memory and writes them in batches to one SQLite file from a background
 * thread. EnsureTable settles whether the file is usable, and rows are stored or found only while
 * it is. Push appends under queueMutex_ and may start WriterLoop, which takes batches out and
 * hands them to WriteBatch under dbMutex_; Insert and Query go straight to the database under that
 * second mutex. No method here holds both mutexes at once, so a slow write does not hold up Push.
 * Drain ends the intake, and the destructor drains before it closes the connection.
 */
#include "config/internal/LogDbFile.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "config/internal/SqlConditions.h"
#include "config/internal/SqliteStatement.h"
#include "platform/Log.h"
#include "ui/base/ParseText.h"
#include "ui/base/TextConvert.h"

namespace tavix {

namespace {

constexpr const char* kCreateLogTable =
    "CREATE TABLE D_Logs (L_ID INTEGER PRIMARY KEY, I_LogType INT, I_SubType INT, C_StartTime varchar(20), "
    "C_StopTime varchar(20), L_SrcDevID BIGINT, I_SrcChannelIdx INT, L_DesDevID BIGINT, I_DesChannelIdx INT, "
    "I_Option INT, C_Information varchar(256), C_FileName varchar(256), C_OtherInfo varchar(256), "
    "C_UserID varchar(256), C_UpdateTime varchar(20))";

// L_ID is left out so that SQLite assigns it. RunInsert binds the fourteen marks by number in this
// order.
constexpr const char* kInsert =
    "INSERT INTO D_Logs (I_LogType, I_SubType, C_StartTime, C_StopTime, L_SrcDevID, I_SrcChannelIdx, "
    "L_DesDevID, I_DesChannelIdx, I_Option, C_Information, C_FileName, C_OtherInfo, C_UserID, C_UpdateTime) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Query reads the columns by their zero-based place in this list, so the two must change together.
constexpr const char* kSelect =
    "SELECT L_ID, I_LogType, I_SubType, C_StartTime, C_StopTime, L_SrcDevID, I_SrcChannelIdx, L_DesDevID, "
    "I_DesChannelIdx, I_Option, C_Information, C_FileName, C_OtherInfo, C_UserID, C_UpdateTime FROM D_Logs";

constexpr size_t kMaxLogTextChars = 1023;

// Local time as fixed-width text with the largest unit first, such as 2024-05-07 08:09:05, which
// lets Query compare times as plain strings.
std::string FormatTime(time_t time) {
  struct tm local {};
  localtime_r(&time, &local);
  char text[64];
  size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(text, n);
}

// Any time on 2000-01-01 (local) counts as "not given" in a query.
bool IsNotSet(time_t time) {
  struct tm local {};
  localtime_r(&time, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 100, 0 and 1 mean 2000-01-01.
  return local.tm_year == 100 && local.tm_mon == 0 && local.tm_mday == 1;
}

// Loss messages: the first one and every thousandth, so a flood does not flood the log.
bool ShouldReport(uint64_t count) { return count == 1 || count % 1000 == 0; }

}  // namespace

LogDbFile::LogDbFile(int32_t kind, int32_t year, int32_t month, sqlite3* db, std::string path)
    : kind_(kind), year_(year), month_(month), path_(std::move(path)), db_(db) {}

LogDbFile::~LogDbFile() {
  // A negative limit gives the writer all the time it needs for the queue. If Drain has already
  // run, this returns at once. It must come before the close, because the writer uses db_.
  Drain(-1);
  std::lock_guard<std::mutex> lock(dbMutex_);
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

int LogDbFile::EnsureTable() {
  std::lock_guard<std::mutex> lock(dbMutex_);
  bool exists;
  {
    // The condition matches no row, so this only tests whether the table can be read. The inner
    // block ends the statement before the table is created or the connection closed.
    SqliteStatement probe(db_, "SELECT 1 FROM D_Logs WHERE 1 = 2 ");
    exists = probe.ok() && probe.Run();
  }
  if (!exists && !SqliteExec(db_, kCreateLogTable)) {
    // The warning is built before the close because sqlite3_errmsg needs the open connection.
    TAVIX_LOG_WARN("log table cannot be created in " + path_ + ": " + sqlite3_errmsg(db_));
    sqlite3_close_v2(db_);
    db_ = nullptr;
    usable_ = false;
    return -2;
  }
  usable_ = true;
  return 0;
}

// Returns false once Drain has begun, and the row is then not taken. When the queue is full the
// oldest row gives way to the new one, so the call does not wait for the database. With
// startWriter false the row stays queued until a later Push or StartWriterIfNeeded starts the
// writer, or Drain does.
bool LogDbFile::Push(const LogEntry& entry, bool startWriter) {
  uint64_t dropped = 0;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (drained_) return false;
    if (queue_.size() > kMaxQueued) {
      queue_.pop_front();
      dropped = ++droppedFull_;
    }
    queue_.push_back(entry);
    if (startWriter) StartWriterLocked();
  }
  // Reported outside the lock (a log sink may be slow).
  if (dropped && ShouldReport(dropped)) {
    TAVIX_LOG_WARN("log queue of " + path_ + " full: " + std::to_string(dropped) + " oldest rows dropped so far");
  }
  return true;
}

void LogDbFile::StartWriterIfNeeded() {
  std::lock_guard<std::mutex> lock(queueMutex_);
  StartWriterLocked();
}

// The caller holds queueMutex_. Does nothing while a writer is active or no row waits, so there is
// at most one writer at a time.
void LogDbFile::StartWriterLocked() {
  if (!stopped_ || queue_.empty()) return;
  // A writer that set stopped_ has nothing left to do but return.
  if (writer_.joinable()) writer_.join();
  // Set before the thread exists. The new thread blocks on queueMutex_ until the caller lets go,
  // so it sees both flags in their new state.
  running_ = true;
  stopped_ = false;
  try {
    writer_ = std::thread(&LogDbFile::WriterLoop, this);
  } catch (const std::system_error& error) {
    // No thread now: the rows stay queued and the next row or the exit tries again.
    running_ = false;
    stopped_ = true;
    TAVIX_LOG_WARN("log writer for " + path_ + " cannot start: " + error.what());
  }
}

// running_ is the request to go on and stopped_ is the writer's answer that it has finished. When
// Drain clears running_, the loop ends at its next check even if rows are left.
void LogDbFile::WriterLoop() {
  std::vector<LogEntry> batch;
  for (;;) {
    batch.clear();
    {
      std::lock_guard<std::mutex> lock(queueMutex_);
      if (!running_ || queue_.empty()) {
        // Stopped is set in the same step that finds the queue empty, so a row appended
        // after this always finds no writer and starts one.
        running_ = false;
        stopped_ = true;
        stoppedChanged_.notify_all();
        return;
      }
      size_t n = std::min(queue_.size(), kBatchRows);
      // The rows are moved out, and the emptied entries are erased under the same lock, so nobody
      // else sees them.
      batch.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.begin() + n));
      queue_.erase(queue_.begin(), queue_.begin() + n);
    }
    // Runs without queueMutex_, so rows can be queued while the database is busy.
    WriteBatch(batch);
  }
}

void LogDbFile::WriteBatch(const std::vector<LogEntry>& batch) {
  std::lock_guard<std::mutex> lock(dbMutex_);
  if (!usable_) {
    // fetch_add returns the count before the addition, so only the first dropped batch is
    // reported.
    uint64_t before = droppedUnusable_.fetch_add(batch.size());
    if (before == 0) TAVIX_LOG_WARN("log file " + path_ + " has no usable table: its rows are dropped");
    return;
  }
  // One transaction for the batch; a passing fault (a full disk freed, a busy file) gets
  // a second try before the rows go one by one.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (InsertBatchLocked(batch)) return;
  }
  // The batch did not go in as a whole: try each row on its own, and count what still fails.
  uint64_t failed = 0;
  // These inserts run outside a transaction and each commits by itself. If one row of three is
  // refused, both batch attempts are rolled back, then two rows go in here and failed ends at 1.
  for (const auto& entry : batch) {
    if (!InsertLocked(entry)) ++failed;
  }
  if (failed) {
    uint64_t total = insertFailed_.fetch_add(failed) + failed;
    TAVIX_LOG_WARN("log file " + path_ + ": " + std::to_string(failed) + " rows could not be written (" +
                   std::to_string(total) + " so far): " + sqlite3_errmsg(db_));
  }
}

// All or nothing: on false the rows are meant to be tried again, so none may remain from this
// attempt or they would be stored twice. The caller holds dbMutex_.
bool LogDbFile::InsertBatchLocked(const std::vector<LogEntry>& batch) {
  if (!SqliteExec(db_, "BEGIN")) return false;
  bool allIn;
  {
    SqliteStatement insert(db_, kInsert);
    allIn = insert.ok();
    for (size_t i = 0; allIn && i < batch.size(); ++i) {
      // One prepared statement serves the whole batch and has to be reset before each new set of
      // values.
      insert.Reset();
      allIn = RunInsert(insert, batch[i]);
    }
  }
  if (allIn && SqliteExec(db_, "COMMIT")) return true;
  // SQLite ends the transaction by itself on some errors, and autocommit is then on again. A
  // ROLLBACK is sent only while the transaction is still open, for example after a COMMIT that met
  // a busy file.
  if (!sqlite3_get_autocommit(db_)) SqliteExec(db_, "ROLLBACK");
  return false;
}

bool LogDbFile::InsertLocked(const LogEntry& entry) {
  SqliteStatement insert(db_, kInsert);
  return RunInsert(insert, entry);
}

// Shared by the batch and the single insert. The numbers are the one-based marks of kInsert; id
// and kind are not stored.
bool LogDbFile::RunInsert(SqliteStatement& insert, const LogEntry& entry) {
  insert.Bind(1, int64_t{entry.logType});
  insert.Bind(2, int64_t{entry.subType});
  insert.Bind(3, FormatTime(entry.startTime));
  insert.Bind(4, FormatTime(entry.stopTime));
  insert.Bind(5, int64_t{entry.srcDeviceId});
  insert.Bind(6, int64_t{entry.srcChannelIndex});
  insert.Bind(7, int64_t{entry.desDeviceId});
  insert.Bind(8, int64_t{entry.desChannelIndex});
  insert.Bind(9, int64_t{entry.option});
  insert.Bind(10, entry.information);
  insert.Bind(11, entry.fileName);
  insert.Bind(12, entry.otherInfo);
  insert.Bind(13, entry.userId);
  insert.Bind(14, FormatTime(entry.updateTime));
  return insert.Run();
}

// Writes at once, past the queue, and waits for dbMutex_ if a batch is being written. A failure is
// returned as -1 and does not enter the drop counts.
int LogDbFile::Insert(const LogEntry& entry) {
  std::lock_guard<std::mutex> lock(dbMutex_);
  if (!usable_) return -1;
  return InsertLocked(entry) ? 0 : -1;
}

// Closes the intake for good; a second call does nothing. A negative limit waits without end, a
// positive one gives the writer that many milliseconds, and after that it may finish only the
// batch in hand. Rows still queued are counted as lost at exit.
void LogDbFile::Drain(int64_t limitMs) {
  std::unique_lock<std::mutex> lock(queueMutex_);
  if (drained_) return;
  drained_ = true;
  // A limit of 0 means no wait at all: no writer is started for the rows left.
  if (limitMs != 0) StartWriterLocked();
  if (limitMs >= 0) {
    if (!stoppedChanged_.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return stopped_; })) {
      running_ = false;  // the writer stops after its current batch
    }
  }
  // Needed even after the limit has run out, since the writer may still be inside WriteBatch.
  // Waiting releases queueMutex_, which the writer needs in order to set stopped_.
  stoppedChanged_.wait(lock, [this] { return stopped_; });
  if (writer_.joinable()) writer_.join();
  if (!queue_.empty()) {
    droppedAtExit_ += queue_.size();
    TAVIX_LOG_WARN("log file " + path_ + " closed with " + std::to_string(queue_.size()) + " rows unwritten");
    queue_.clear();
  }
  LogDropCounts counts = DropCounts();
  if (counts.Total()) {
    TAVIX_LOG_WARN("log file " + path_ + " lost rows: queue full " + std::to_string(counts.queueFull) +
                   ", at exit " + std::to_string(counts.atExit) + ", insert failed " +
                   std::to_string(counts.insertFailed) + ", no table " + std::to_string(counts.unusable));
  }
}

// Finds only rows already in the file, not those still queued. An unusable file gives 0 and an
// empty list.
int LogDbFile::Query(LogQuery& query) {
  query.results.clear();
  std::lock_guard<std::mutex> lock(dbMutex_);
  if (!usable_) return 0;
  SqlConditions c;
  if (query.logType != -1) c.Add("I_LogType = ?", {int64_t{query.logType}});
  if (query.subType != -1) c.Add("I_SubType = ?", {int64_t{query.subType}});
  const bool hasStart = !IsNotSet(query.startTime);
  const bool hasStop = !IsNotSet(query.stopTime);
  const std::string s = FormatTime(query.startTime);
  const std::string e = FormatTime(query.stopTime);
  // A row matches if it spans the window's start, spans its end or lies inside it. For 10:00 to
  // 11:00 these are rows such as 09:50 to 10:10, 10:50 to 11:30 and 10:20 to 10:30.
  if (hasStart && hasStop) {
    c.Add("(C_StartTime <= ? AND C_StopTime >= ?) OR (C_StartTime <= ? AND C_StopTime >= ?) OR "
          "(C_StartTime >= ? AND C_StopTime <= ?)",
          {s, s, e, e, s, e});
  } else if (hasStart) {
    // With no end given, a row matches if it is under way at the start time or begins at or after
    // it.
    c.Add("(C_StartTime <= ? AND C_StopTime >= ?) OR C_StartTime >= ?", {s, s, s});
  } else if (hasStop) {
    // The mirror case: under way at the stop time, or ended by then.
    c.Add("(C_StartTime <= ? AND C_StopTime >= ?) OR C_StopTime <= ?", {e, e, e});
  }
  if (query.srcDeviceId != -1) c.Add("L_SrcDevID = ?", {int64_t{query.srcDeviceId}});
  if (query.srcChannelIndex != -1) c.Add("I_SrcChannelIdx = ?", {int64_t{query.srcChannelIndex}});
  if (query.desDeviceId != -1) c.Add("L_DesDevID = ?", {int64_t{query.desDeviceId}});
  if (query.desChannelIndex != -1) c.Add("I_DesChannelIdx = ?", {int64_t{query.desChannelIndex}});
  if (query.option != -1) c.Add("I_Option = ?", {int64_t{query.option}});
  if (!query.userId.empty()) c.Add("C_UserID = ?", {query.userId});
  // Together with the order by L_ID this allows reading in pages: the next page starts at the last
  // id plus one.
  c.Add("L_ID >= ?", {int64_t{query.firstId}});

  SqliteStatement select(db_, std::string(kSelect) + c.Where() + " ORDER BY L_ID");
  c.BindTo(select);
  const size_t maxRows = query.maxRows > 0 ? static_cast<size_t>(query.maxRows) : 1;
  // The size is tested before Step, so no further row is fetched once the list is full.
  while (query.results.size() < maxRows && select.Step() == SQLITE_ROW) {
    LogEntry entry;
    entry.id = static_cast<int32_t>(select.ColumnInt64(0));
    entry.logType = static_cast<int32_t>(select.ColumnInt64(1));
    entry.subType = static_cast<int32_t>(select.ColumnInt64(2));
    entry.startTime = ParseDateText(select.ColumnText(3));
    entry.stopTime = ParseDateText(select.ColumnText(4));
    entry.srcDeviceId = static_cast<int32_t>(select.ColumnInt64(5));
    entry.srcChannelIndex = static_cast<int32_t>(select.ColumnInt64(6));
    entry.desDeviceId = static_cast<int32_t>(select.ColumnInt64(7));
    entry.desChannelIndex = static_cast<int32_t>(select.ColumnInt64(8));
    entry.option = static_cast<int32_t>(select.ColumnInt64(9));
    // The texts are shortened only on reading; RunInsert binds them at full length.
    entry.information = Utf8TruncateChars(select.ColumnText(10), kMaxLogTextChars);
    entry.fileName = Utf8TruncateChars(select.ColumnText(11), kMaxLogTextChars);
    entry.otherInfo = Utf8TruncateChars(select.ColumnText(12), kMaxLogTextChars);
    entry.userId = Utf8TruncateChars(select.ColumnText(13), kMaxLogTextChars);
    entry.updateTime = ParseDateText(select.ColumnText(14));
    query.results.push_back(std::move(entry));
  }
  return select.result();
}

// Rows the writer has already taken out for its current batch are not included.
size_t LogDbFile::Pending() {
  std::lock_guard<std::mutex> lock(queueMutex_);
  return queue_.size();
}

// Reads atomics without a lock, which lets Drain call it while holding queueMutex_. The values are
// loaded one after another, so they need not belong to the same instant. openFailed stays 0 here.
LogDropCounts LogDbFile::DropCounts() const {
  LogDropCounts counts;
  counts.queueFull = droppedFull_.load();
  counts.atExit = droppedAtExit_.load();
  counts.insertFailed = insertFailed_.load();
  counts.unusable = droppedUnusable_.load();
  return counts;
}

}  // namespace tavix
