/*
 * Keeps an index of recorded files in one SQLite table and turns filter structures into SQL
 * conditions. Open must succeed before rows can be stored or read, and EnsureTable then makes the
 * table fit the column list. Conditions are gathered as a text fragment plus its values, so each
 * value is bound as a parameter and never pasted into the SQL. Delete builds its own condition
 * set, while the path and time queries build theirs and share SelectRows, which runs the query and
 * appends the rows it finds.
 */
#include "config/CRecordListDb.h"

#include "config/FileNameRule.h"
#include "config/internal/SqlConditions.h"
#include "config/internal/SqliteStatement.h"
#include "platform/Log.h"
#include "ui/base/TextConvert.h"

namespace tavix {

namespace {

// This order is a contract: Insert binds its values in it and SelectRows reads columns 0 to 13 by
// it. EnsureTable also selects the whole list to find out whether a table is up to date.
constexpr const char* kColumns =
    "L_ID, L_DevID, I_ChannelIndex, L_SrcDevID, I_SrcChannelIndex, I_Type, C_StartTime, C_EndTime, "
    "I_FileType, C_CardSN, C_Info, C_FilePath, L_FileLen, C_UpdateTime";

constexpr const char* kCreateTable =
    "CREATE TABLE D_RecordList (L_ID BIGINT, L_DevID BIGINT, I_ChannelIndex INT, L_SrcDevID BIGINT, "
    "I_SrcChannelIndex INT, I_Type INT, C_StartTime varchar(20), C_EndTime varchar(20), I_FileType INT, "
    "C_CardSN varchar(20), C_Info varchar(256), C_FilePath varchar(256), L_FileLen BIGINT, "
    "C_UpdateTime varchar(20))";

// Texts read back keep at most this many characters.
constexpr size_t kMaxTextChars = 1023;

// How a path prefix matches, decided here for the whole index. The comparison is on the
// bytes, so case matters (Linux paths). An empty prefix matches every row. A prefix that
// ends with '/' or '\' matches every path that begins with it. Any other prefix names a
// folder or file itself (a mount point such as "/mnt/rec" is given without a trailing
// separator): it matches the path equal to it and the paths continuing with '/' or '\'
// after it, never "/mnt/rec2/...", which may lie on another file system.
constexpr const char* kPrefixUnderFolder = "substr(CAST(C_FilePath AS BLOB), 1, ?) = CAST(? AS BLOB)";
// The casts make substr count bytes, to fit the byte length bound to it; on text it would count
// characters and go wrong after a non-ASCII letter. Both sides are cast because SQLite never
// treats a blob as equal to a text.
constexpr const char* kPrefixNamed =
    "C_FilePath = ? OR substr(CAST(C_FilePath AS BLOB), 1, ?) IN (CAST(? AS BLOB), CAST(? AS BLOB))";

bool EndsWithSeparator(const std::string& text) {
  return !text.empty() && (text.back() == '/' || text.back() == '\\');
}

// Appends one parenthesised alternative to the fragment, joined by OR to those before it. The
// values must go in exactly in the order of the question marks in the chosen condition, since they
// are bound by position.
void AddPrefixCondition(std::string& fragment, std::vector<SqlConditions::Value>& values, const std::string& prefix) {
  if (!fragment.empty()) fragment += " OR ";
  fragment += '(';
  if (EndsWithSeparator(prefix)) {
    fragment += kPrefixUnderFolder;
    values.emplace_back(static_cast<int64_t>(prefix.size()));
    values.emplace_back(prefix);
  } else {
    fragment += kPrefixNamed;
    values.emplace_back(prefix);
    // One byte more than the prefix takes in the separator. For "/mnt/rec" (8 bytes) the first 9
    // bytes are compared: "/mnt/rec/a" gives "/mnt/rec/" and matches, "/mnt/rec2/a" gives
    // "/mnt/rec2" and does not.
    values.emplace_back(static_cast<int64_t>(prefix.size() + 1));
    values.emplace_back(prefix + "/");
    values.emplace_back(prefix + "\\");
  }
  fragment += ')';
}

std::string ReadText(const SqliteStatement& statement, int column) {
  return Utf8TruncateChars(statement.ColumnText(column), kMaxTextChars);
}

int32_t ReadInt(const SqliteStatement& statement, int column) {
  return static_cast<int32_t>(statement.ColumnInt64(column));
}

void AddTextIfGiven(SqlConditions& conditions, const char* fragment, const std::string& text) {
  if (!text.empty()) conditions.Add(fragment, {text});
}

void AddNumberIfGiven(SqlConditions& conditions, const char* fragment, int32_t value) {
  // -1 means "not given", so 0 is a real value to filter by, and a stored -1 cannot be searched
  // for this way.
  if (value != -1) conditions.Add(fragment, {static_cast<int64_t>(value)});
}

void AddContainsIfGiven(SqlConditions& conditions, const char* fragment, const std::string& text) {
  if (!text.empty()) conditions.Add(fragment, {LikeContainsPattern(text)});
}

// The conditions the delete and the time query share, in the order both write them: update
// span, device, channel, source, type, excluded types, file type, card and info; then what
// only the caller filters by (own), then the included types.
template <typename Fields, typename Own>
void AddRowConditions(SqlConditions& c, const Fields& f, Own&& own) {
  // Times are compared as text, so a span is right only when the stored and the given times share
  // a format whose text order is also time order.
  AddTextIfGiven(c, "C_UpdateTime >= ?", f.updateFrom);
  AddTextIfGiven(c, "C_UpdateTime <= ?", f.updateTo);
  AddNumberIfGiven(c, "L_DevID = ?", f.deviceId);
  AddNumberIfGiven(c, "I_ChannelIndex = ?", f.channelIndex);
  AddNumberIfGiven(c, "L_SrcDevID = ?", f.srcDeviceId);
  AddNumberIfGiven(c, "I_SrcChannelIndex = ?", f.srcChannelIndex);
  AddNumberIfGiven(c, "I_Type = ?", f.type);
  c.AddIn("I_Type", f.excludedTypes, true);
  AddNumberIfGiven(c, "I_FileType = ?", f.fileType);
  AddTextIfGiven(c, "C_CardSN = ?", f.cardSerial);
  AddContainsIfGiven(c, "C_Info LIKE ? ESCAPE '\\'", f.info);
  own();
  c.AddIn("I_Type", f.includedTypes, false);
}

}  // namespace

CRecordListDb::~CRecordListDb() { Close(); }

// Leaves the object closed but reusable: Open runs it before each new connection, the destructor
// at the end. It may be called twice, as the pointer is reset.
void CRecordListDb::Close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  open_ = 0;
}

int CRecordListDb::Open(const std::string& path) {
  // Remembered even when opening fails, so path() tells the last path tried, not the one that is
  // open.
  path_ = path;
  Close();
  const std::string utf8 = WideToUtf8(path);
  if (utf8.empty()) {
    TAVIX_LOG_WARN("recording index path empty or too long");
    return 0;
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(utf8.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    TAVIX_LOG_WARN("cannot open recording index " + utf8 + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
    // SQLite usually hands out a connection even when opening fails, and it must be closed as
    // well; for a null one the call does nothing.
    sqlite3_close_v2(db);
    return 0;
  }
  // While another connection holds the file locked, SQLite keeps trying for up to 5000 ms before a
  // statement fails as busy.
  sqlite3_busy_timeout(db, 5000);
  db_ = db;
  open_ = 1;
  return 1;
}

int CRecordListDb::EnsureTable() {
  {
    // The condition is false for every row, so this reads no data; it only tests whether the table
    // and all listed columns exist, because preparing the statement fails otherwise. The block
    // ends the probe before the schema is changed.
    SqliteStatement probe(db_, std::string("SELECT ") + kColumns + " FROM D_RecordList WHERE 1 = 2");
    if (probe.ok() && probe.Run()) {
      open_ = 1;
      return 0;
    }
  }
  bool done;
  {
    // The full list failed, so this tells the two remaining cases apart: no table at all, which is
    // created, or a table lacking columns, which is altered.
    SqliteStatement probe(db_, "SELECT 1 FROM D_RecordList WHERE 1 = 2 ");
    done = probe.ok() && probe.Run();
  }
  if (!done) {
    done = SqliteExec(db_, kCreateTable);
  } else {
    // An older table: add the two source columns; the second outcome counts, so a table
    // that already had the first one still succeeds.
    SqliteExec(db_, "ALTER TABLE D_RecordList ADD COLUMN L_SrcDevID BIGINT NULL");
    done = SqliteExec(db_, "ALTER TABLE D_RecordList ADD COLUMN I_SrcChannelIndex INT NULL");
  }
  if (!done) {
    TAVIX_LOG_WARN("recording index table cannot be created or migrated: " + path_);
    return -2;
  }
  open_ = 1;
  return 0;
}

int CRecordListDb::Insert(const RecordFileRow& row) {
  if (!db_) return -1;
  // The id comes from a subquery in the same statement: with 3 and 7 present the new row gets 8.
  // An id is used again once the row with the highest one has been deleted. The 13 parameters
  // therefore start at the second column, L_DevID.
  SqliteStatement insert(db_, std::string("INSERT INTO D_RecordList (") + kColumns +
                                  ") VALUES ((SELECT IFNULL(MAX(L_ID), 0) + 1 FROM D_RecordList), "
                                  "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert.Bind(1, int64_t{row.deviceId});
  insert.Bind(2, int64_t{row.channelIndex});
  insert.Bind(3, int64_t{row.srcDeviceId});
  insert.Bind(4, int64_t{row.srcChannelIndex});
  insert.Bind(5, int64_t{row.type});
  insert.Bind(6, row.startTime);
  insert.Bind(7, row.endTime);
  insert.Bind(8, int64_t{row.fileType});
  insert.Bind(9, row.cardSerial);
  insert.Bind(10, row.info);
  insert.Bind(11, row.filePath);
  insert.Bind(12, int64_t{row.fileLengthKb});
  insert.Bind(13, row.updateTime);
  return insert.Run() ? 0 : -1;
}

int CRecordListDb::Delete(const RecordListFilter& filter) {
  if (!db_) return -1;
  SqlConditions c;
  AddTextIfGiven(c, "C_StartTime >= ?", filter.startFrom);
  AddTextIfGiven(c, "C_StartTime <= ?", filter.startTo);
  AddTextIfGiven(c, "C_EndTime >= ?", filter.endFrom);
  AddTextIfGiven(c, "C_EndTime <= ?", filter.endTo);
  // The exact path is the condition that only the delete has; it is compared as a whole, unlike
  // the prefixes of the page queries.
  AddRowConditions(c, filter, [&] { AddTextIfGiven(c, "C_FilePath = ?", filter.filePath); });
  if (c.empty()) {
    // Emptying the whole index is never what a caller means: refuse it.
    TAVIX_LOG_WARN("recording index delete without any condition refused");
    return -1;
  }
  SqliteStatement statement(db_, "DELETE FROM D_RecordList" + c.Where());
  c.BindTo(statement);
  return statement.Run() ? 0 : -1;
}

int CRecordListDb::DeleteWhere(const RecordFileRow& row) {
  RecordListFilter filter;
  // Giving both ends of a span the same value turns it into an equality test; an empty time drops
  // both ends. The row's id and file length are not carried over, so rows that differ only in
  // those are deleted together.
  filter.startFrom = filter.startTo = row.startTime;
  filter.endFrom = filter.endTo = row.endTime;
  filter.updateFrom = filter.updateTo = row.updateTime;
  filter.deviceId = row.deviceId;
  filter.channelIndex = row.channelIndex;
  filter.type = row.type;
  filter.fileType = row.fileType;
  filter.cardSerial = row.cardSerial;
  filter.info = row.info;
  filter.filePath = row.filePath;
  filter.srcDeviceId = row.srcDeviceId;
  filter.srcChannelIndex = row.srcChannelIndex;
  return Delete(filter);
}

int CRecordListDb::SelectRows(const SqlConditions& conditions, int limit, std::vector<RecordFileRow>& rows) {
  if (!db_) return 0;
  // The ids are not declared unique, so rowid settles the order of rows sharing one and keeps
  // limited pages steady.
  SqliteStatement statement(db_, std::string("SELECT ") + kColumns + " FROM D_RecordList" + conditions.Where() +
                                     " ORDER BY L_ID, rowid LIMIT ?");
  conditions.BindTo(statement);
  // The condition values take parameters 1 to n, so the limit is number n + 1: with three values
  // it is bound as 4. SQLite reads a negative limit as none.
  statement.Bind(conditions.valueCount() + 1, int64_t{limit < 0 ? -1 : limit});
  // Rows are collected apart and handed over only after the last step reports completion, so a
  // query that breaks off halfway adds nothing.
  std::vector<RecordFileRow> found;
  int rc;
  while ((rc = statement.Step()) == SQLITE_ROW) {
    RecordFileRow row;
    row.id = ReadInt(statement, 0);
    row.deviceId = ReadInt(statement, 1);
    row.channelIndex = ReadInt(statement, 2);
    row.srcDeviceId = ReadInt(statement, 3);
    row.srcChannelIndex = ReadInt(statement, 4);
    row.type = ReadInt(statement, 5);
    row.startTime = ReadText(statement, 6);
    row.endTime = ReadText(statement, 7);
    row.fileType = ReadInt(statement, 8);
    row.cardSerial = ReadText(statement, 9);
    row.info = ReadText(statement, 10);
    row.filePath = ReadText(statement, 11);
    row.fileLengthKb = ReadInt(statement, 12);
    row.updateTime = ReadText(statement, 13);
    found.push_back(std::move(row));
  }
  // A query that fails leaves the caller's list as it was.
  if (rc == SQLITE_DONE) rows.insert(rows.end(), found.begin(), found.end());
  return 0;
}

int CRecordListDb::QueryPage(std::vector<RecordFileRow>& rows, int limit, const std::string& pathPrefix) {
  return QueryByPaths(rows, limit, std::vector<std::string>{pathPrefix});
}

int CRecordListDb::QueryByPaths(std::vector<RecordFileRow>& rows, int limit,
                                const std::vector<std::string>& pathPrefixes) {
  SqlConditions c;
  bool everyRow = pathPrefixes.empty();
  std::string fragment;
  std::vector<SqlConditions::Value> values;
  for (const auto& prefix : pathPrefixes) {
    if (prefix.empty()) {
      // One empty prefix matches everything, so the other prefixes no longer matter and the
      // fragment built so far is dropped.
      everyRow = true;
      break;
    }
    AddPrefixCondition(fragment, values, prefix);
  }
  if (!everyRow) c.Add(fragment.c_str(), std::move(values));
  return SelectRows(c, limit, rows);
}

int CRecordListDb::QueryByTime(RecordTimeQuery& query) {
  SqlConditions c;
  // With any other value no condition is added at all, and the query returns the whole index.
  if (query.filterOn == 1) {
    const std::string& s = query.startTime;
    const std::string& e = query.endTime;
    if (!s.empty() && !e.empty()) {
      // Finds the recordings that overlap the span: those running at its start, those running at
      // its end and those lying inside it. For 10:00 to 11:00, a file from 10:30 to 11:30 matches
      // by the second part and one from 10:10 to 10:20 by the third.
      c.Add("(C_StartTime <= ? AND C_EndTime >= ?) OR (C_StartTime <= ? AND C_EndTime >= ?) OR "
            "(C_StartTime >= ? AND C_EndTime <= ?)",
            {s, s, e, e, s, e});
    } else if (!s.empty()) {
      // With no end given, this takes the file running at the start time and whatever starts at or
      // after it. The branch below mirrors it for a lone end time.
      c.Add("(C_StartTime <= ? AND C_EndTime >= ?) OR C_StartTime >= ?", {s, s, s});
    } else if (!e.empty()) {
      c.Add("(C_StartTime <= ? AND C_EndTime >= ?) OR C_EndTime <= ?", {e, e, e});
    }
    AddRowConditions(c, query, [&] {
      // Both bounds are inclusive, and -1 leaves a bound open.
      AddNumberIfGiven(c, "L_FileLen >= ?", query.minFileLengthKb);
      AddNumberIfGiven(c, "L_FileLen <= ?", query.maxFileLengthKb);
    });
  }
  return SelectRows(c, -1, query.results);
}

}  // namespace tavix
