#pragma once
// A prepared SQLite statement that finalizes itself. Values go in only through the Bind
// calls, never through the statement's text.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace tavix {

class SqliteStatement {
 public:
  // Prepares the text on the connection; a null connection or a failed prepare leaves
  // the statement empty (ok() false, result() the SQLite code).
  SqliteStatement(sqlite3* db, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  // The code of the last failed call (prepare, bind or step); SQLITE_OK while none failed.
  int result() const { return rc_; }

  // Parameters are numbered from 1. A failed bind is remembered and makes Step fail.
  void Bind(int index, int64_t value);
  void Bind(int index, std::string_view text);

  // SQLITE_ROW, SQLITE_DONE, or the error code (SQLITE_MISUSE on an empty statement).
  int Step();
  // Steps to the end; true when the statement ran to SQLITE_DONE.
  bool Run();
  // Makes the statement ready to run again with new values; clears a remembered failure.
  void Reset();

  int64_t ColumnInt64(int column) const;
  // The column as text (NULL gives the empty text).
  std::string ColumnText(int column) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

// Runs fixed SQL text (no values) on the connection; true on success.
bool SqliteExec(sqlite3* db, const char* sql);

// The pattern of a LIKE "contains" match for the text: '%' + text + '%', with '\', '%'
// and '_' of the text escaped by '\'. Use with "LIKE ? ESCAPE '\'".
std::string LikeContainsPattern(std::string_view text);

}  // namespace tavix
