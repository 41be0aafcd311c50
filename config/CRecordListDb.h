#pragma once
// The recording index "RecordList.db": one row a file the client wrote (recordings,
// downloads, pictures), table D_RecordList. Used on the UI thread only; no lock.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "config/RecordFileRow.h"
#include "config/RecordListFilter.h"
#include "config/RecordTimeQuery.h"

namespace tavix {

class SqlConditions;

class CRecordListDb {
 public:
  CRecordListDb() = default;
  ~CRecordListDb();
  CRecordListDb(const CRecordListDb&) = delete;
  CRecordListDb& operator=(const CRecordListDb&) = delete;

  // Closes an open connection, then opens (creating) the file. 1 when open, else 0.
  int Open(const std::string& path);
  // Creates D_RecordList, or adds the two source columns to an old table. 0, or -2.
  int EnsureTable();
  // Appends the row with L_ID one above the highest present (1 in an empty table). 0, or
  // -1 when there is no connection or SQLite refuses the row.
  int Insert(const RecordFileRow& row);
  // Deletes the rows matching every given condition. 0, or -1 on failure, with no
  // connection, or when the filter gives no condition at all (nothing is deleted then).
  int Delete(const RecordListFilter& filter);
  // Deletes the rows equal to the row in every field it gives (empty texts and -1 numbers
  // impose nothing; info is a contains-match). Results as Delete.
  int DeleteWhere(const RecordFileRow& row);
  // Appends, in L_ID order, at most limit rows (-1: no limit) whose file path lies under
  // the prefix, compared case-sensitively. A prefix without a trailing separator is a
  // folder (a recording folder's drive is its mount point, GetPathDrive): it matches
  // itself and what lies below it, not a sibling that merely begins with the same text.
  // An empty prefix matches every row. Always 0.
  int QueryPage(std::vector<RecordFileRow>& rows, int limit, const std::string& pathPrefix);
  // As QueryPage for any of the prefixes; every row when the list is empty. Always 0.
  int QueryByPaths(std::vector<RecordFileRow>& rows, int limit, const std::vector<std::string>& pathPrefixes);
  // Appends the rows matching the query's conditions. Always 0.
  int QueryByTime(RecordTimeQuery& query);

  const std::string& path() const { return path_; }
  int isOpen() const { return open_; }

 private:
  void Close();
  int SelectRows(const SqlConditions& conditions, int limit, std::vector<RecordFileRow>& rows);

  std::string path_;
  sqlite3* db_ = nullptr;
  int open_ = 0;  // 1 after a successful open
};

}  // namespace tavix
