/*
 * Carries one SQLite statement from compilation through binding, stepping and column reads to its
 * release. A failure of any stage stays in rc_, so callers may bind without checking and learn of
 * it from Step or Run. Reset clears that state and the bindings for another round.
 */
#include "config/internal/SqliteStatement.h"

#include <climits>

namespace tavix {

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) {
  if (!db) {
    rc_ = SQLITE_MISUSE;
    return;
  }
  if (sql.size() > static_cast<size_t>(INT_MAX)) {
    rc_ = SQLITE_TOOBIG;
    return;
  }
  rc_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc_ != SQLITE_OK) {
    // rc_ keeps the compile error, and the null statement turns later binds into no-ops.
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

void SqliteStatement::Bind(int index, int64_t value) {
  if (!stmt_) return;
  int rc = sqlite3_bind_int64(stmt_, index, static_cast<sqlite3_int64>(value));
  if (rc != SQLITE_OK) rc_ = rc;
}

void SqliteStatement::Bind(int index, std::string_view text) {
  if (!stmt_) return;
  if (text.size() > static_cast<size_t>(INT_MAX)) {
    rc_ = SQLITE_TOOBIG;
    return;
  }
  // An empty view may carry a null pointer, which SQLite would store as NULL.
  const char* data = text.empty() ? "" : text.data();
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before Step.
  int rc = sqlite3_bind_text(stmt_, index, data, static_cast<int>(text.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) rc_ = rc;
}

int SqliteStatement::Step() {
  // SQL that is empty or only a comment compiles without error to no statement; that case reports
  // SQLITE_MISUSE.
  if (!stmt_) return rc_ != SQLITE_OK ? rc_ : SQLITE_MISUSE;
  if (rc_ != SQLITE_OK) return rc_;
  int rc = sqlite3_step(stmt_);
  // Row and done are normal results and are not kept, otherwise the next Step would stop early.
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) rc_ = rc;
  return rc;
}

bool SqliteStatement::Run() {
  int rc;
  while ((rc = Step()) == SQLITE_ROW) {
  }
  return rc == SQLITE_DONE;
}

void SqliteStatement::Reset() {
  if (!stmt_) return;
  // SQLite refuses new bindings on a stepped statement until it is reset.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  rc_ = SQLITE_OK;
}

int64_t SqliteStatement::ColumnInt64(int column) const {
  return stmt_ ? static_cast<int64_t>(sqlite3_column_int64(stmt_, column)) : 0;
}

std::string SqliteStatement::ColumnText(int column) const {
  if (!stmt_) return {};
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  if (!text) return {};
  // The byte count is asked for after the conversion to text, so it fits that text and keeps
  // embedded zero bytes.
  return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

bool SqliteExec(sqlite3* db, const char* sql) {
  if (!db) return false;
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// "5%_a" becomes "%5\%\_a%". The LIKE must name the backslash in an ESCAPE clause, as SQLite has
// no default escape character.
std::string LikeContainsPattern(std::string_view text) {
  std::string pattern = "%";
  for (char c : text) {
    if (c == '\\' || c == '%' || c == '_') pattern += '\\';
    pattern += c;
  }
  pattern += '%';
  return pattern;
}

}  // namespace tavix
