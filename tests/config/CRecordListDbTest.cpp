/*
 * Checks CRecordListDb against real SQLite files in temporary folders, comparing return codes, row
 * ids and whole rows. Tests that need data go through a seeding helper that opens a new index,
 * ensures the table and inserts the rows in that order, so ids run from 1 in insertion order and
 * expectations can be plain id lists. Tests about opening or upgrading work on the path directly
 * and may build a table with raw SQL before the object opens it. The delete and query tests share
 * one four-row data set, so changing a value there shifts the expected ids in several tables of
 * cases.
 */
#include "config/CRecordListDb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/config/SqliteProbe.h"
#include "tests/support/TestEnvironment.h"
#include "ui/base/FileUtils.h"

namespace tavix {
namespace {

using test::SqlExec;
using test::SqlValue;
using test::TableColumns;

// Compared as a whole vector with the table's real columns, so names, declared types and order all
// count. The two source columns sit in the middle here.
const std::vector<std::string> kCurrentColumns = {
    "L_ID BIGINT",          "L_DevID BIGINT",          "I_ChannelIndex INT",   "L_SrcDevID BIGINT",
    "I_SrcChannelIndex INT", "I_Type INT",              "C_StartTime varchar(20)", "C_EndTime varchar(20)",
    "I_FileType INT",       "C_CardSN varchar(20)",    "C_Info varchar(256)",  "C_FilePath varchar(256)",
    "L_FileLen BIGINT",     "C_UpdateTime varchar(20)"};

// Sets every field used here except the id, which Insert hands out. A test comparing a whole row
// has to fill in expected.id itself.
RecordFileRow MakeRow(int dev, int ch, int src, int srcCh, int type, const char* start, const char* end, int fileType,
                      const char* card, const char* info, const char* path, int len, const char* update) {
  RecordFileRow row;
  row.deviceId = dev;
  row.channelIndex = ch;
  row.srcDeviceId = src;
  row.srcChannelIndex = srcCh;
  row.type = type;
  row.startTime = start;
  row.endTime = end;
  row.fileType = fileType;
  row.cardSerial = card;
  row.info = info;
  row.filePath = path;
  row.fileLengthKb = len;
  row.updateTime = update;
  return row;
}

RecordFileRow PathRow(const std::string& path) {
  RecordFileRow row;
  row.filePath = path;
  return row;
}

RecordFileRow InfoRow(const std::string& info) {
  RecordFileRow row;
  row.info = info;
  return row;
}

// Keeps the order of the rows, so comparing the result with a list checks the sort order of a
// query as well as its matches.
std::vector<int> Ids(const std::vector<RecordFileRow>& rows) {
  std::vector<int> ids;
  for (const auto& row : rows) ids.push_back(row.id);
  return ids;
}

// GoogleTest builds a new fixture for each test, so db_ starts without a connection and no rows
// carry over between tests.
class RecordListDbTest : public ::testing::Test {
 protected:
  // Only chooses a path; nothing is opened or created. That lets a test put an older table or a
  // view there before Open.
  void SetUp() override { path_ = (test::MakeTempDir("reclist") / "RecordList.db").string(); }

  // A fresh index holding the rows (ids 1, 2, ...).
  void Seed(const std::vector<RecordFileRow>& rows) {
    // Replaces the path from SetUp on each call, so tests that seed inside a loop get ids from 1
    // again for every case.
    path_ = (test::MakeTempDir("reclist") / "RecordList.db").string();
    // Success codes differ: Open returns 1, while EnsureTable and Insert return 0. The table has
    // to exist before the first Insert.
    ASSERT_EQ(db_.Open(path_), 1);
    ASSERT_EQ(db_.EnsureTable(), 0);
    for (const auto& row : rows) ASSERT_EQ(db_.Insert(row), 0);
  }

  // Four rows spread over every filterable field.
  void SeedFour() {
    // The values are picked so that conditions split the rows: "abc" stands at the start, in the
    // middle, at the end and nowhere in the info texts, "/Rec" differs from "/rec" only in case,
    // and row 4 lies earlier than the other three. Each update time equals the row's end time.
    Seed({MakeRow(1, 1, 10, 5, 0, "2012-03-05 09:30:00", "2012-03-05 10:15:00", 0, "C1", "abc start", "/rec/a.tvr",
                  100, "2012-03-05 10:15:00"),
          MakeRow(1, 2, 0, 0, 1, "2012-03-05 10:20:00", "2012-03-05 10:40:00", 1, "", "xabcx", "/rec/b.jpg", 5,
                  "2012-03-05 10:40:00"),
          MakeRow(2, 1, 11, 6, 100, "2012-03-05 10:50:00", "2012-03-05 11:30:00", 0, "C2", "end abc", "/Rec/c.tvr",
                  2000, "2012-03-05 11:30:00"),
          MakeRow(3, 4, 0, 0, 2, "2012-03-05 08:00:00", "2012-03-05 09:00:00", 0, "C1", "none", "/rec2/d.tvr", 50,
                  "2012-03-05 09:00:00")});
  }

  // A limit of -1 means no limit and an empty prefix matches every path, so this shows the
  // complete table after a change.
  std::vector<int> AllIds() {
    std::vector<RecordFileRow> rows;
    db_.QueryPage(rows, -1, "");
    return Ids(rows);
  }

  std::vector<int> PrefixIds(const std::string& prefix) {
    std::vector<RecordFileRow> rows;
    EXPECT_EQ(db_.QueryPage(rows, -1, prefix), 0);
    return Ids(rows);
  }

  std::string path_;
  CRecordListDb db_;
};

TEST_F(RecordListDbTest, OpenCreatesTheFileWithTheFourteenColumns) {
  ASSERT_EQ(db_.Open(path_), 1);
  EXPECT_EQ(db_.isOpen(), 1);
  ASSERT_EQ(db_.EnsureTable(), 0);
  // Read through the path rather than through db_, so the check does not depend on the class
  // reporting its own layout.
  EXPECT_EQ(TableColumns(path_, "D_RecordList"), kCurrentColumns);
  EXPECT_EQ(SqlValue(path_, "SELECT COUNT(*) FROM D_RecordList"), "0");
  // Opening again (another operator) closes the previous connection and works on.
  const std::string other = (test::MakeTempDir("reclist2") / "RecordList.db").string();
  ASSERT_EQ(db_.Open(other), 1);
  EXPECT_EQ(db_.path(), other);
  EXPECT_EQ(db_.EnsureTable(), 0);
}

// The upgrade keeps the existing row and its id, and EnsureTable can run again on the upgraded
// table without an error.
TEST_F(RecordListDbTest, OldTableGainsTheSourceColumns) {
  // Twelve columns, lacking L_SrcDevID and I_SrcChannelIndex. The row has id 7, so the next insert
  // must continue at 8 instead of starting at 1.
  ASSERT_TRUE(SqlExec(path_,
                      "CREATE TABLE D_RecordList (L_ID BIGINT, L_DevID BIGINT, I_ChannelIndex INT, I_Type INT, "
                      "C_StartTime varchar(20), C_EndTime varchar(20), I_FileType INT, C_CardSN varchar(20), "
                      "C_Info varchar(256), C_FilePath varchar(256), L_FileLen BIGINT, C_UpdateTime varchar(20));"
                      "INSERT INTO D_RecordList VALUES (7, 3, 2, 1, '2012-01-01 00:00:00', '2012-01-01 00:10:00', 0,"
                      " 'SN', 'old', '/old/a.tvr', 42, '2012-01-01 00:10:00');"));
  ASSERT_EQ(db_.Open(path_), 1);
  ASSERT_EQ(db_.EnsureTable(), 0);
  std::vector<RecordFileRow> rows;
  db_.QueryPage(rows, -1, "");
  ASSERT_EQ(rows.size(), 1u);
  RecordFileRow expected = MakeRow(3, 2, 0, 0, 1, "2012-01-01 00:00:00", "2012-01-01 00:10:00", 0, "SN", "old",
                                   "/old/a.tvr", 42, "2012-01-01 00:10:00");
  expected.id = 7;
  EXPECT_EQ(rows[0], expected);  // the added source columns read 0
  ASSERT_EQ(db_.Insert(MakeRow(5, 1, 9, 8, 0, "", "", 0, "", "", "/new.tvr", 1, "")), 0);
  rows.clear();
  // A full file path works as a prefix too, because a prefix also matches a path equal to it.
  db_.QueryPage(rows, -1, "/new.tvr");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, 8);
  EXPECT_EQ(rows[0].srcDeviceId, 9);
  EXPECT_EQ(rows[0].srcChannelIndex, 8);
  // Opening it again finds the current table.
  EXPECT_EQ(db_.EnsureTable(), 0);
}

TEST_F(RecordListDbTest, HalfMigratedTableStillSucceedsAndAViewFails) {
  // One source column is present and the other is absent, along with most of the remaining ones.
  // EnsureTable still reports 0 for such a table.
  ASSERT_TRUE(SqlExec(path_, "CREATE TABLE D_RecordList (L_ID BIGINT, L_SrcDevID BIGINT)"));
  ASSERT_EQ(db_.Open(path_), 1);
  EXPECT_EQ(db_.EnsureTable(), 0);

  const std::string viewPath = (test::MakeTempDir("view") / "RecordList.db").string();
  // SQLite can neither add columns to a view nor insert into one that has no trigger, so a view
  // with the table's name makes both EnsureTable and Insert report an error.
  ASSERT_TRUE(SqlExec(viewPath, "CREATE VIEW D_RecordList AS SELECT 1 AS x"));
  ASSERT_EQ(db_.Open(viewPath), 1);
  EXPECT_EQ(db_.EnsureTable(), -2);
  EXPECT_EQ(db_.Insert(RecordFileRow{}), -1);
}

TEST_F(RecordListDbTest, WithoutAConnectionEverythingFailsSoftly) {
  // SQLite creates a missing database file but not a missing parent folder, so Open fails here
  // with 0.
  const std::string missing = (test::MakeTempDir("nofolder") / "missing" / "RecordList.db").string();
  EXPECT_EQ(db_.Open(missing), 0);
  EXPECT_EQ(db_.isOpen(), 0);
  EXPECT_EQ(db_.Insert(RecordFileRow{}), -1);
  RecordListFilter filter;
  // A filter without conditions is refused with -1 as well; setting one makes the missing
  // connection the reason for this result.
  filter.deviceId = 1;
  EXPECT_EQ(db_.Delete(filter), -1);
  // Starts with one element so that the size check below shows the failed query neither clears nor
  // extends the list. Unlike Insert and Delete, queries return 0 without a connection.
  std::vector<RecordFileRow> rows(1);
  EXPECT_EQ(db_.QueryPage(rows, -1, ""), 0);
  RecordTimeQuery query;
  EXPECT_EQ(db_.QueryByTime(query), 0);
  EXPECT_EQ(rows.size(), 1u);
  EXPECT_TRUE(query.results.empty());
}

// A new id is the highest remaining id plus one. Deleting 3 frees it for "/d"; deleting 2
// afterwards leaves 1 and 3, so "/e" gets 4 and the gap at 2 stays. Ids of deleted rows can
// therefore come back.
TEST_F(RecordListDbTest, IdsFollowTheHighestRemainingId) {
  Seed({PathRow("/a"), PathRow("/b"), PathRow("/c")});
  EXPECT_EQ(AllIds(), (std::vector<int>{1, 2, 3}));
  RecordListFilter filter;
  filter.filePath = "/c";
  ASSERT_EQ(db_.Delete(filter), 0);
  ASSERT_EQ(db_.Insert(PathRow("/d")), 0);  // highest left is 2
  filter.filePath = "/b";
  ASSERT_EQ(db_.Delete(filter), 0);
  ASSERT_EQ(db_.Insert(PathRow("/e")), 0);  // highest left is 3
  EXPECT_EQ(AllIds(), (std::vector<int>{1, 3, 4}));
}

// Each case lists the ids that survive the delete, not the ones it removes.
TEST_F(RecordListDbTest, DeleteByEveryCondition) {
  struct Case {
    const char* name;
    RecordListFilter filter;
    std::vector<int> left;
  };
  // Starts from a default filter, whose unset fields place no condition, so each case tests just
  // what its setter assigns.
  auto f = [](auto set) {
    RecordListFilter filter;
    set(filter);
    return filter;
  };
  // Bounds are inclusive: startTo 09:30:00 removes row 1, which starts at exactly that time, and
  // row 4 from 08:00:00, leaving 2 and 3. Excluded types are the ones the delete spares: excluding
  // 0, 1 and 100 removes only row 4 with type 2.
  const std::vector<Case> cases = {
      {"startFrom", f([](auto& x) { x.startFrom = "2012-03-05 10:00:00"; }), {1, 4}},
      {"startTo", f([](auto& x) { x.startTo = "2012-03-05 09:30:00"; }), {2, 3}},
      {"endFrom", f([](auto& x) { x.endFrom = "2012-03-05 11:00:00"; }), {1, 2, 4}},
      {"endTo", f([](auto& x) { x.endTo = "2012-03-05 09:00:00"; }), {1, 2, 3}},
      {"updateFrom", f([](auto& x) { x.updateFrom = "2012-03-05 10:40:00"; }), {1, 4}},
      {"updateTo", f([](auto& x) { x.updateTo = "2012-03-05 10:15:00"; }), {2, 3}},
      {"deviceId", f([](auto& x) { x.deviceId = 1; }), {3, 4}},
      {"channelIndex", f([](auto& x) { x.channelIndex = 2; }), {1, 3, 4}},
      {"type", f([](auto& x) { x.type = 1; }), {1, 3, 4}},
      {"fileType", f([](auto& x) { x.fileType = 1; }), {1, 3, 4}},
      {"cardSerial", f([](auto& x) { x.cardSerial = "C2"; }), {1, 2, 4}},
      {"info contains", f([](auto& x) { x.info = "abc"; }), {4}},
      {"filePath", f([](auto& x) { x.filePath = "/rec/a.tvr"; }), {2, 3, 4}},
      {"filePath case", f([](auto& x) { x.filePath = "/REC/a.tvr"; }), {1, 2, 3, 4}},
      {"srcDeviceId", f([](auto& x) { x.srcDeviceId = 10; }), {2, 3, 4}},
      {"srcChannelIndex", f([](auto& x) { x.srcChannelIndex = 6; }), {1, 2, 4}},
      {"excluded", f([](auto& x) { x.excludedTypes = {0, 1, 100}; }), {1, 2, 3}},
      {"included", f([](auto& x) { x.includedTypes = {0, 2}; }), {2, 3}},
      {"both", f([](auto& x) {
         // Conditions combine with AND: device 1 gives rows 1 and 2, file type 0 gives rows 1, 3
         // and 4, so only row 1 goes.
         x.deviceId = 1;
         x.fileType = 0;
       }),
       {2, 3, 4}},
  };
  for (const auto& c : cases) {
    // Deleting changes the table, so every case needs its own fresh set of four rows.
    SeedFour();
    EXPECT_EQ(db_.Delete(c.filter), 0) << c.name;
    EXPECT_EQ(AllIds(), c.left) << c.name;
  }
}

// A delete with no condition would empty the table, so both delete calls answer -1 and leave all
// rows in place.
TEST_F(RecordListDbTest, DeleteWithoutAnyConditionIsRefused) {
  SeedFour();
  EXPECT_EQ(db_.Delete(RecordListFilter{}), -1);
  RecordFileRow nothing;
  // For DeleteWhere a number of 0 is a real condition and -1 means ignore, so each of these fields
  // has to be -1 before the row counts as having no condition.
  nothing.deviceId = nothing.channelIndex = nothing.type = nothing.fileType = -1;
  nothing.srcDeviceId = nothing.srcChannelIndex = -1;
  EXPECT_EQ(db_.DeleteWhere(nothing), -1);
  EXPECT_EQ(AllIds(), (std::vector<int>{1, 2, 3, 4}));
}

// Info matches by containing the text, as "abc" finds "xabcx". The file length takes no part in
// the first match: 0 is passed while row 2 holds 5.
TEST_F(RecordListDbTest, DeleteWhereMatchesTheGivenFieldsOnly) {
  SeedFour();
  // Row 2 with an empty start time and device -1: both are ignored, the rest must match.
  RecordFileRow row = MakeRow(-1, 2, 0, 0, 1, "", "2012-03-05 10:40:00", 1, "", "abc", "/rec/b.jpg", 0,
                              "2012-03-05 10:40:00");
  EXPECT_EQ(db_.DeleteWhere(row), 0);
  EXPECT_EQ(AllIds(), (std::vector<int>{1, 3, 4}));
  // Numbers of 0 still count: row 1 has source device 10, so source 0 matches nothing.
  RecordFileRow first = MakeRow(1, 1, 0, 5, 0, "2012-03-05 09:30:00", "", 0, "", "", "", 0, "");
  // Matching no row is still a success: the call returns 0 and the table is unchanged. Changing
  // only the source device to 10 then removes row 1.
  EXPECT_EQ(db_.DeleteWhere(first), 0);
  EXPECT_EQ(AllIds(), (std::vector<int>{1, 3, 4}));
  first.srcDeviceId = 10;
  EXPECT_EQ(db_.DeleteWhere(first), 0);
  EXPECT_EQ(AllIds(), (std::vector<int>{3, 4}));
}

// The time window selects recordings that overlap it. For 10:00 to 11:00, row 1 (09:30 to 10:15)
// and row 3 (10:50 to 11:30) count although they stick out, while row 4 ended at 09:00. So
// startTime is held against a row's end and endTime against its start, unlike startFrom and
// startTo in the delete filter.
TEST_F(RecordListDbTest, QueryByTimeAppliesEveryCondition) {
  struct Case {
    const char* name;
    RecordTimeQuery query;
    std::vector<int> found;
  };
  auto q = [](auto set) {
    RecordTimeQuery query;
    // Conditions apply only while this switch is on; the "switch off" case sets a device and still
    // gets all four rows.
    query.filterOn = 1;
    set(query);
    return query;
  };
  const std::vector<Case> cases = {
      {"window", q([](auto& x) {
         x.startTime = "2012-03-05 10:00:00";
         x.endTime = "2012-03-05 11:00:00";
       }),
       {1, 2, 3}},
      {"start only", q([](auto& x) { x.startTime = "2012-03-05 10:30:00"; }), {2, 3}},
      {"end only", q([](auto& x) { x.endTime = "2012-03-05 09:45:00"; }), {1, 4}},
      {"updateFrom", q([](auto& x) { x.updateFrom = "2012-03-05 10:40:00"; }), {2, 3}},
      {"updateTo", q([](auto& x) { x.updateTo = "2012-03-05 10:15:00"; }), {1, 4}},
      {"deviceId", q([](auto& x) { x.deviceId = 1; }), {1, 2}},
      {"channelIndex", q([](auto& x) { x.channelIndex = 1; }), {1, 3}},
      {"srcDeviceId", q([](auto& x) { x.srcDeviceId = 11; }), {3}},
      {"srcChannelIndex", q([](auto& x) { x.srcChannelIndex = 5; }), {1}},
      {"type", q([](auto& x) { x.type = 100; }), {3}},
      {"excluded", q([](auto& x) { x.excludedTypes = {0, 1}; }), {3, 4}},
      {"included", q([](auto& x) { x.includedTypes = {1, 2}; }), {2, 4}},
      {"fileType", q([](auto& x) { x.fileType = 1; }), {2}},
      {"cardSerial", q([](auto& x) { x.cardSerial = "C1"; }), {1, 4}},
      {"info", q([](auto& x) { x.info = "abc"; }), {1, 2, 3}},
      {"minLength", q([](auto& x) { x.minFileLengthKb = 100; }), {1, 3}},
      {"maxLength", q([](auto& x) { x.maxFileLengthKb = 50; }), {2, 4}},
      {"switch off", [] {
         RecordTimeQuery query;
         query.filterOn = 0;
         query.deviceId = 1;
         return query;
       }(),
       {1, 2, 3, 4}},
  };
  // Queries leave the table alone, so one seeding serves all cases.
  SeedFour();
  // Copied on purpose: QueryByTime writes its results into the query object, and the cases are
  // const.
  for (auto c : cases) {
    EXPECT_EQ(db_.QueryByTime(c.query), 0) << c.name;
    EXPECT_EQ(Ids(c.query.results), c.found) << c.name;
  }
}

TEST_F(RecordListDbTest, SharedConditionsSelectTheSameRowsInTheDeleteAndTheQuery) {
  // Each setter fills a field both filters have; the query finds exactly the rows the
  // delete removes.
  struct Case {
    const char* name;
    std::function<void(RecordListFilter&)> forDelete;
    std::function<void(RecordTimeQuery&)> forQuery;
  };
  // The same generic lambda is stored twice and instantiated once per filter type, so it compiles
  // only for fields with the same name in both. The start and end bounds are left out because the
  // two filters name them differently.
  auto both = [](const char* name, auto set) { return Case{name, set, set}; };
  const std::vector<Case> cases = {
      both("updateFrom", [](auto& x) { x.updateFrom = "2012-03-05 10:40:00"; }),
      both("updateTo", [](auto& x) { x.updateTo = "2012-03-05 10:15:00"; }),
      both("deviceId", [](auto& x) { x.deviceId = 1; }),
      both("channelIndex", [](auto& x) { x.channelIndex = 1; }),
      both("srcDeviceId", [](auto& x) { x.srcDeviceId = 11; }),
      both("srcChannelIndex", [](auto& x) { x.srcChannelIndex = 5; }),
      both("type", [](auto& x) { x.type = 100; }),
      both("excluded", [](auto& x) { x.excludedTypes = {0, 1}; }),
      both("fileType", [](auto& x) { x.fileType = 0; }),
      both("cardSerial", [](auto& x) { x.cardSerial = "C1"; }),
      both("info", [](auto& x) { x.info = "abc"; }),
      both("included", [](auto& x) { x.includedTypes = {1, 2}; }),
      both("device and type", [](auto& x) {
        x.deviceId = 1;
        x.includedTypes = {0};
      }),
  };
  for (const auto& c : cases) {
    SeedFour();
    RecordTimeQuery query;
    query.filterOn = 1;
    c.forQuery(query);
    ASSERT_EQ(db_.QueryByTime(query), 0) << c.name;
    const std::vector<int> found = Ids(query.results);
    // Without this, a condition that matched nothing on either side would pass the comparison
    // below.
    EXPECT_FALSE(found.empty()) << c.name;
    RecordListFilter filter;
    c.forDelete(filter);
    ASSERT_EQ(db_.Delete(filter), 0) << c.name;
    // The complement of the query's result, which is what the delete has to leave behind.
    std::vector<int> kept;
    for (int id : {1, 2, 3, 4}) {
      if (std::find(found.begin(), found.end(), id) == found.end()) kept.push_back(id);
    }
    EXPECT_EQ(AllIds(), kept) << c.name;
  }
}

TEST_F(RecordListDbTest, RowsComeBackWhole) {
  SeedFour();
  RecordTimeQuery query;
  // With this extra row in front, the row with id 3 ends up at index 3 of five.
  query.results.push_back(RecordFileRow{});  // queries append
  db_.QueryByTime(query);
  ASSERT_EQ(query.results.size(), 5u);
  RecordFileRow expected = MakeRow(2, 1, 11, 6, 100, "2012-03-05 10:50:00", "2012-03-05 11:30:00", 0, "C2",
                                   "end abc", "/Rec/c.tvr", 2000, "2012-03-05 11:30:00");
  expected.id = 3;
  EXPECT_EQ(query.results[3], expected);
}

// The characters % and _ are wildcards in SQL LIKE, so they must be matched as plain text. As a
// pattern, "0%_o" would also match "50xxoff"; literally it is found only in "50%_off". The
// backslash and the quote are covered because they are special in escaping and in SQL strings.
TEST_F(RecordListDbTest, ContainsMatchesTreatWildcardsLiterally) {
  Seed({InfoRow("50%_off"), InfoRow("50xxoff"), InfoRow("a_b"), InfoRow("axb"), InfoRow("100%"),
        InfoRow("c\\d"), InfoRow("it's")});
  struct Case {
    const char* info;
    std::vector<int> found;
  };
  const std::vector<Case> cases = {
      {"%_", {1}}, {"_", {1, 3}}, {"%", {1, 5}}, {"\\", {6}}, {"'", {7}}, {"0%_o", {1}}};
  for (const auto& c : cases) {
    RecordTimeQuery query;
    query.filterOn = 1;
    query.info = c.info;
    db_.QueryByTime(query);
    EXPECT_EQ(Ids(query.results), c.found) << c.info;
  }
  // The delete must treat the text literally too; as a wildcard "_" would remove every row here,
  // not just 1 and 3.
  RecordListFilter filter;
  filter.info = "_";
  ASSERT_EQ(db_.Delete(filter), 0);
  EXPECT_EQ(AllIds(), (std::vector<int>{2, 4, 5, 6, 7}));
}

// A prefix has to end at a folder boundary, and a backslash counts as one, which is why "/mnt/rec"
// finds row 5. With a trailing slash the folder's own path and the backslash form no longer match,
// leaving row 1.
TEST_F(RecordListDbTest, PathPrefixesAreCaseSensitiveFolders) {
  Seed({PathRow("/mnt/rec/a"), PathRow("/mnt/rec2/b"), PathRow("/mnt/rec"), PathRow("/MNT/rec/c"),
        PathRow("/mnt/rec\\d"), PathRow("/mnt/it's/e"), PathRow("/mnt/50%_x/f"), PathRow("/mnt/50ab/g")});
  struct Case {
    const char* prefix;
    std::vector<int> found;
  };
  const std::vector<Case> cases = {
      {"/mnt/rec", {1, 3, 5}},  // the folder itself and what lies below it, never /mnt/rec2
      {"/mnt/rec/", {1}},
      {"/mnt/re", {}},
      {"/MNT", {4}},
      {"/mnt/it's", {6}},
      {"/mnt/50%_x", {7}},
      {"/mnt/5", {}},
      {"/", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"", {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const auto& c : cases) EXPECT_EQ(PrefixIds(c.prefix), c.found) << c.prefix;

  std::vector<RecordFileRow> rows;
  // A row matches if any of the prefixes fits, and the results come back in id order.
  db_.QueryByPaths(rows, -1, {"/mnt/rec/", "/mnt/it's"});
  EXPECT_EQ(Ids(rows), (std::vector<int>{1, 6}));
  rows.clear();
  // An empty list means no path condition rather than no match, so just the limit of 3 applies.
  db_.QueryByPaths(rows, 3, {});
  EXPECT_EQ(Ids(rows), (std::vector<int>{1, 2, 3}));
}

TEST_F(RecordListDbTest, TheDriveOfAFolderIsItsMountPoint) {
  const std::string folder = test::MakeTempDir("drive").string();
  const std::string drive = GetPathDrive(folder);
  // An empty drive would act as an empty prefix and match every row, so the prefix check below
  // would prove nothing.
  ASSERT_FALSE(drive.empty());
  // If the drive is "/", adding another slash would give "//b.tvr", hence the case distinction.
  Seed({PathRow(folder + "/1/a.tvr"), PathRow(drive + (drive == "/" ? "" : "/") + "b.tvr"),
        PathRow(drive + "-other/c.tvr")});
  // Every file of the folder's file system is found by the drive; a folder that merely
  // begins with the mount point's text is not (unless the mount point is the root).
  EXPECT_EQ(PrefixIds(drive), drive == "/" ? (std::vector<int>{1, 2, 3}) : (std::vector<int>{1, 2}));
  EXPECT_EQ(PrefixIds(folder), (std::vector<int>{1}));
}

// The limit must cut a list already sorted by id. Sorting by path would put "/p/10" (id 11)
// straight after "/p/1" (id 2) and break the i + 1 check. The "/q/x" row shows that the prefix
// still applies: -1 yields 150 rows, not 151. A limit of 0 yields none.
TEST_F(RecordListDbTest, QueryPageLimitsAfterOrdering) {
  std::vector<RecordFileRow> seed;
  for (int i = 0; i < 150; ++i) seed.push_back(PathRow("/p/" + std::to_string(i)));
  seed.push_back(PathRow("/q/x"));
  Seed(seed);
  struct Case {
    int limit;
    size_t count;
  };
  for (const auto& c : std::vector<Case>{{-1, 150}, {100, 100}, {0, 0}, {1, 1}}) {
    std::vector<RecordFileRow> rows;
    db_.QueryPage(rows, c.limit, "/p");
    ASSERT_EQ(rows.size(), c.count) << c.limit;
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].id, static_cast<int>(i + 1));
  }
}

// SQLite does not enforce the length in varchar(256), so the column does not cause the cut. The
// class returns at most 1023 of the 1500 characters, and the query still delivers the row.
TEST_F(RecordListDbTest, LongTextsAreReadBackCut) {
  Seed({InfoRow(std::string(1500, 'x'))});
  std::vector<RecordFileRow> rows;
  db_.QueryPage(rows, -1, "");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].info.size(), 1023u);
}

}  // namespace
}  // namespace tavix
