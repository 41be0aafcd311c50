#pragma once
// Reads a database file behind the back of the code under test: a fresh connection per
// call, results as texts.
#include <sqlite3.h>

#include <string>
#include <vector>

namespace tavix::test {

// Every row of the statement, each as its columns' texts (NULL as "NULL"); empty on failure.
inline std::vector<std::vector<std::string>> SqlRows(const std::string& dbPath, const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return rows;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const unsigned char* text = sqlite3_column_text(stmt, i);
        row.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
      }
      rows.push_back(std::move(row));
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close_v2(db);
  return rows;
}

// The first column of the first row, or "" when there is none.
inline std::string SqlValue(const std::string& dbPath, const std::string& sql) {
  auto rows = SqlRows(dbPath, sql);
  return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
}

// Runs statements without results; true on success.
inline bool SqlExec(const std::string& dbPath, const std::string& sql) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close_v2(db);
  return ok;
}

// "name type" of each column of the table, in order.
inline std::vector<std::string> TableColumns(const std::string& dbPath, const std::string& table) {
  std::vector<std::string> columns;
  for (const auto& row : SqlRows(dbPath, "PRAGMA table_info(" + table + ")")) {
    columns.push_back(row[1] + " " + row[2]);
  }
  return columns;
}

}  // namespace tavix::test
