/*
 * Log rows are queued with Enqueue and written in the background to one SQLite file per month,
 * with alarm rows (kind 1) in separate files whose names start with "Alarm_". Close drains the
 * queues, so the tests call it before they count rows through a separate SQLite connection.
 * Further tests cover closes racing with use, full queues, the time limit for alarm rows at exit,
 * and files or folders that cannot be used. A derived fixture seeds rows for the query conditions
 * and paging.
 */
#include "config/CLogDb.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/config/LogTestSupport.h"
#include "tests/config/SqliteProbe.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

using test::LocalTime;
using test::MakeLogRow;
using test::SqlValue;

class LogDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The Log folder itself is not created here, so the first write has to make it.
    dir_ = test::MakeTempDir("logs").string() + "/Log/";
    db_.SetBaseDir(dir_);
  }

  std::string File(const char* name) const { return dir_ + name; }
  // The count comes back as text. Rows still waiting in a queue are not in the file, so call Close
  // first.
  std::string Count(const char* name) const { return SqlValue(File(name), "SELECT COUNT(*) FROM D_Logs"); }

  std::string dir_;
  CLogDb db_;
};

TEST_F(LogDbTest, FirstWritesCreateTheMonthFilesWithTheTable) {
  ASSERT_EQ(db_.Enqueue(MakeLogRow(0, 2012, 3, "a")), 0);
  ASSERT_EQ(db_.Enqueue(MakeLogRow(1, 2012, 3, "b")), 0);
  ASSERT_EQ(db_.Enqueue(MakeLogRow(0, 2012, 3, "c")), 0);
  db_.Close();
  // Both files must have these columns in this order, with the name and the declared type compared
  // as one string.
  const std::vector<std::string> columns = {
      "L_ID INTEGER",           "I_LogType INT",          "I_SubType INT",           "C_StartTime varchar(20)",
      "C_StopTime varchar(20)", "L_SrcDevID BIGINT",      "I_SrcChannelIdx INT",     "L_DesDevID BIGINT",
      "I_DesChannelIdx INT",    "I_Option INT",           "C_Information varchar(256)", "C_FileName varchar(256)",
      "C_OtherInfo varchar(256)", "C_UserID varchar(256)", "C_UpdateTime varchar(20)"};
  EXPECT_EQ(test::TableColumns(File("2012_03.db"), "D_Logs"), columns);
  EXPECT_EQ(test::TableColumns(File("Alarm_2012_03.db"), "D_Logs"), columns);
  EXPECT_EQ(Count("2012_03.db"), "2");
  EXPECT_EQ(Count("Alarm_2012_03.db"), "1");
  // The second argument is the kind: 1 selects the alarm file of the month in which the time
  // falls.
  EXPECT_EQ(db_.MonthFilePath(LocalTime(2012, 3, 1), 1), File("Alarm_2012_03.db"));
}

TEST_F(LogDbTest, TenThousandRowsAcrossTwoMonthsLandInTheirFiles) {
  std::vector<std::thread> writers;
  // Two threads, as the UI thread and the SDK's message thread write at once.
  for (int kind = 0; kind < 2; ++kind) {
    // The kind is captured by value, because the loop variable changes while the thread runs.
    writers.emplace_back([this, kind] {
      // Odd numbers go to March and even ones to February, so 5000 rows of each kind split into
      // 2500 per file.
      for (int i = 0; i < 5000; ++i) {
        EXPECT_EQ(db_.Enqueue(MakeLogRow(kind, 2012, i % 2 ? 3 : 2, std::to_string(i))), 0);
      }
    });
  }
  for (auto& writer : writers) writer.join();
  db_.Close();  // drains: the ordinary files completely, the alarm files within 10 s
  // Even if the writers fell far behind, 5000 rows of one kind are fewer than the 5001 that a
  // queue holds in the full-queue test, so no row may be lost.
  EXPECT_EQ(db_.DropCounts().Total(), 0u);
  for (const char* name : {"2012_02.db", "2012_03.db", "Alarm_2012_02.db", "Alarm_2012_03.db"}) {
    EXPECT_EQ(Count(name), "2500") << name;
    EXPECT_EQ(SqlValue(File(name), "PRAGMA integrity_check"), "ok") << name;
  }
  EXPECT_EQ(SqlValue(File("Alarm_2012_03.db"), "SELECT COUNT(*) FROM D_Logs WHERE I_LogType = 2 AND "
                                              "C_UpdateTime = '2012-03-15 12:00:00'"),
            "2500");
  // And as the sqlite3 shell sees them.
  FILE* shell = popen(("sqlite3 '" + File("2012_02.db") + "' 'SELECT COUNT(*) FROM D_Logs' 2>&1").c_str(), "r");
  ASSERT_NE(shell, nullptr);
  char line[256] = {};
  const bool read = fgets(line, sizeof line, shell) != nullptr;
  const int status = pclose(shell);
  ASSERT_TRUE(read && status == 0) << "the sqlite3 shell is needed by this test (package sqlite3) and could not "
                                   << "read the file: exit status " << WEXITSTATUS(status) << ", output: " << line;
  EXPECT_EQ(std::string(line), "2500\n");
}

// A Close that runs after a write or query took its month file off the list, before it uses
// the file: the file must stay alive for that use, and the row must still land.
TEST_F(LogDbTest, AWriteOrQueryRacingACloseUsesALiveFile) {
  // The seed row makes the file exist beforehand, so the raced write becomes row 2 and the later
  // query finds both.
  ASSERT_EQ(db_.Enqueue(MakeLogRow(0, 2012, 3, "seed")), 0);
  db_.Close();
  struct Case {
    const char* name;
    std::function<void()> use;
    const char* rows;  // in the file once closed
  };
  // The cases depend on their order: the query expects the row that the write case added.
  const std::vector<Case> cases = {
      {"write", [this] { EXPECT_EQ(db_.Enqueue(MakeLogRow(0, 2012, 3, "raced")), 0); }, "2"},
      {"query",
       [this] {
         LogQuery query;
         query.year = 2012;
         query.month = 3;
         EXPECT_EQ(db_.Query(query), 0);
         ASSERT_EQ(query.results.size(), 2u);
         EXPECT_EQ(query.results[1].information, "raced");
       },
       "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int closes = 0;
    // The hook runs between taking the file and using it. Close is called the first time only; a
    // use that starts over after a close would otherwise be closed again on each try.
    db_.SetFileUseHookForTest([this, &closes] {
      if (closes++ == 0) db_.Close();
    });
    c.use();
    // The hook refers to the local counter, so it is removed before the counter goes out of scope.
    db_.SetFileUseHookForTest(nullptr);
    // Without this check the case would also pass if the hook never ran and there was no race at
    // all.
    EXPECT_GE(closes, 1);
    db_.Close();
    EXPECT_EQ(Count("2012_03.db"), c.rows);
    EXPECT_EQ(db_.DropCounts().Total(), 0u);
  }
}

// Writers and readers while another thread closes and reopens the files over and over:
// every row lands exactly once (run under the sanitizers, nothing touches a freed file).
TEST_F(LogDbTest, WritesAndQueriesRacingClosesLoseNothing) {
  constexpr int kWriters = 3;
  constexpr int kRowsEach = 400;
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([this, w] {
      for (int i = 0; i < kRowsEach; ++i) {
        // Writer number and row number make each text unique, which lets the distinct count below
        // reveal a row written twice.
        EXPECT_EQ(db_.Enqueue(MakeLogRow(0, 2012, i % 2 ? 3 : 2, std::to_string(w) + "-" + std::to_string(i))), 0);
      }
    });
  }
  threads.emplace_back([this] {
    for (int round = 0; round < 60; ++round) {
      db_.Close();
      LogQuery query;  // opens the month again
      query.year = 2012;
      // The rounds alternate between February and March, so both files are reopened while the
      // writers use them.
      query.month = 2 + round % 2;
      query.maxRows = 5;
      EXPECT_EQ(db_.Query(query), 0);
    }
  });
  for (auto& thread : threads) thread.join();
  db_.Close();
  EXPECT_EQ(db_.DropCounts().Total(), 0u);
  // 3 writers with 400 rows each make 1200, or 600 per month. A total of 600 with 600 distinct
  // texts means that no row is missing or doubled.
  const std::string half = std::to_string(kWriters * kRowsEach / 2);
  for (const char* name : {"2012_02.db", "2012_03.db"}) {
    EXPECT_EQ(Count(name), half) << name;
    EXPECT_EQ(SqlValue(File(name), "SELECT COUNT(DISTINCT C_Information) FROM D_Logs"), half) << name;
    EXPECT_EQ(SqlValue(File(name), "PRAGMA integrity_check"), "ok") << name;
  }
}

TEST_F(LogDbTest, RowsAreFiledByTheirUpdateMonth) {
  LogEntry entry = MakeLogRow(0, 2012, 3, "late");
  // The start and stop times stay in March, but the update time is the last second of February in
  // a leap year, and that alone picks the file. The March file must not even be created.
  entry.updateTime = LocalTime(2012, 2, 29, 23, 59, 59);
  ASSERT_EQ(db_.Enqueue(entry), 0);
  db_.Close();
  EXPECT_EQ(Count("2012_02.db"), "1");
  EXPECT_FALSE(std::filesystem::exists(File("2012_03.db")));
}

TEST_F(LogDbTest, AnExistingTableIsUsedUnchanged) {
  std::filesystem::create_directories(dir_);
  // The table has one column more than the usual 15, so an insert has to name its columns. The
  // existing row has id 40, and SQLite gives the next row of an INTEGER PRIMARY KEY the highest id
  // plus one, 41.
  ASSERT_TRUE(test::SqlExec(File("2012_03.db"),
                            "CREATE TABLE D_Logs (L_ID INTEGER PRIMARY KEY, I_LogType INT, I_SubType INT, "
                            "C_StartTime varchar(20), C_StopTime varchar(20), L_SrcDevID BIGINT, I_SrcChannelIdx INT, "
                            "L_DesDevID BIGINT, I_DesChannelIdx INT, I_Option INT, C_Information varchar(256), "
                            "C_FileName varchar(256), C_OtherInfo varchar(256), C_UserID varchar(256), "
                            "C_UpdateTime varchar(20), X_Extra INT);"
                            "INSERT INTO D_Logs (L_ID, C_Information) VALUES (40, 'old');"));
  ASSERT_EQ(db_.Enqueue(MakeLogRow(0, 2012, 3, "new")), 0);
  db_.Close();
  EXPECT_EQ(test::TableColumns(File("2012_03.db"), "D_Logs").size(), 16u);
  EXPECT_EQ(SqlValue(File("2012_03.db"), "SELECT L_ID FROM D_Logs WHERE C_Information = 'new'"), "41");
}

TEST_F(LogDbTest, AFullQueueDropsTheOldestRowsAndCountsThem) {
  test::CapturedLog log;
  // Holding the writers before the first row makes the fill level exact: of 5003 rows the queue
  // keeps 5001, so rows 0 and 1 are dropped. Enqueue still returns 0, as the new row is accepted.
  db_.HoldWriters(true);
  for (int i = 0; i < 5003; ++i) ASSERT_EQ(db_.Enqueue(MakeLogRow(0, 2012, 3, std::to_string(i))), 0);
  EXPECT_EQ(db_.DropCounts().queueFull, 2u);
  EXPECT_TRUE(log.Contains("full"));
  db_.HoldWriters(false);
  db_.Close();
  EXPECT_EQ(Count("2012_03.db"), "5001");
  // The cast is needed because the column is text, where "10" would sort before "2".
  EXPECT_EQ(SqlValue(File("2012_03.db"), "SELECT MIN(CAST(C_Information AS INT)) FROM D_Logs"), "2");
  EXPECT_TRUE(log.Contains("queue full 2"));
}

TEST_F(LogDbTest, ExitWritesOrdinaryLogsOutAndCountsDroppedAlarmRows) {
  test::CapturedLog log;
  // The limit is in milliseconds and applies to alarm rows only; ordinary rows are written out
  // however long it takes.
  db_.SetAlarmDrainLimit(0);
  db_.HoldWriters(true);  // nothing is written before the exit
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(db_.Enqueue(MakeLogRow(0, 2012, 3, std::to_string(i))), 0);
    ASSERT_EQ(db_.Enqueue(MakeLogRow(1, 2012, 3, std::to_string(i))), 0);
  }
  // The writers are still held here, so Close has to release them itself to get the 3000 ordinary
  // rows written.
  db_.Close();
  EXPECT_EQ(Count("2012_03.db"), "3000");
  // The alarm file exists with its table even though none of its rows were written.
  EXPECT_EQ(Count("Alarm_2012_03.db"), "0");  // no time left for the alarm file
  EXPECT_EQ(db_.DropCounts().atExit, 3000u);
  EXPECT_TRUE(log.Contains("closed with 3000 rows unwritten"));
  EXPECT_TRUE(log.Contains("at exit 3000"));
}

TEST_F(LogDbTest, AlarmRowsWrittenOrDroppedAtExitAddUp) {
  db_.SetAlarmDrainLimit(1);  // the writer may or may not finish within 1 ms
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(db_.Enqueue(MakeLogRow(1, 2012, 3, std::to_string(i))), 0);
  db_.Close();
  // How many rows are written depends on timing, but 3000 fit in the queue, so each row is either
  // in the file or counted as dropped at exit.
  EXPECT_EQ(std::stoull(Count("Alarm_2012_03.db")) + db_.DropCounts().atExit, 3000u);
}

TEST_F(LogDbTest, DestructionDrainsTheQueue) {
  const std::string folder = test::MakeTempDir("drain").string();
  {
    // The inner scope ends the object without a Close, so the destructor has to release the held
    // writers and drain. The folder is given without a trailing slash here, which must work too.
    CLogDb db;
    db.SetBaseDir(folder);
    db.HoldWriters(true);
    for (int i = 0; i < 1200; ++i) ASSERT_EQ(db.Enqueue(MakeLogRow(0, 2013, 1, "x")), 0);
  }
  EXPECT_EQ(SqlValue(folder + "/2013_01.db", "SELECT COUNT(*) FROM D_Logs"), "1200");
}

TEST_F(LogDbTest, QueryOfAnEmptyMonthCreatesItsFile) {
  LogQuery query;
  query.year = 2012;
  query.month = 4;
  query.kind = 1;
  // Old results are put in to show that a query clears them, even when it finds nothing.
  query.results.resize(3);
  EXPECT_EQ(db_.Query(query), 0);
  EXPECT_TRUE(query.results.empty());
  EXPECT_EQ(Count("Alarm_2012_04.db"), "0");
  query.month = 13;
  // Month 13 is rejected with -2, the same code as for a folder that cannot be made.
  EXPECT_EQ(db_.Query(query), -2);
}

// Adds seeded rows and a query shortcut to the base fixture. Each test has its own folder, so ids
// start at 1 and the expected results can name rows by number.
class LogQueryTest : public LogDbTest {
 protected:
  // Rows 1 to 5 of March 2012 (stop times on the 10th and 11th), then Close.
  void SeedSpans() {
    struct Span {
      time_t start, stop;
    };
    const std::vector<Span> spans = {
        {LocalTime(2012, 3, 9, 20), LocalTime(2012, 3, 10, 2)},   // 1 began before, ended inside
        {LocalTime(2012, 3, 10, 5), LocalTime(2012, 3, 10, 6)},   // 2 inside
        {LocalTime(2012, 3, 10, 22), LocalTime(2012, 3, 11, 3)},  // 3 began inside, ended after
        {LocalTime(2012, 3, 8, 1), LocalTime(2012, 3, 9, 1)},     // 4 ended before the start
        {LocalTime(2012, 3, 12, 1), LocalTime(2012, 3, 12, 2)},   // 5 after the stop
    };
    int i = 0;
    for (const auto& span : spans) {
      LogEntry entry = MakeLogRow(0, 2012, 3, "span");
      entry.startTime = span.start;
      entry.stopTime = span.stop;
      // The values vary by row so that a condition picks a known set. The row with i = 2 has id 3,
      // sub type 1002, destination device 202 and option 14.
      entry.logType = i % 2;
      entry.subType = 1000 + i;
      entry.userId = i < 2 ? "alice" : "bob";
      entry.srcDeviceId = 100 + i;
      entry.srcChannelIndex = i;
      entry.desDeviceId = 200 + i;
      entry.desChannelIndex = 10 + i;
      entry.option = i * 7;
      ASSERT_EQ(db_.Enqueue(entry), 0);
      ++i;
    }
    db_.Close();
  }

  // Takes the query by value, so setting the month does not alter the case. The ids come back in
  // the order of the results.
  std::vector<int> Ids(LogQuery query) {
    query.year = 2012;
    query.month = 3;
    EXPECT_EQ(db_.Query(query), 0);
    std::vector<int> ids;
    for (const auto& entry : query.results) ids.push_back(entry.id);
    return ids;
  }
};

TEST_F(LogQueryTest, ConditionsSelectTheRows) {
  SeedSpans();
  struct Case {
    const char* name;
    LogQuery query;
    std::vector<int> ids;
  };
  // Starts from a default LogQuery and sets just the fields under test; fields left alone must not
  // filter.
  auto q = [](auto set) {
    LogQuery query;
    set(query);
    return query;
  };
  // A row matches when its span overlaps the window: row 1 ends after the start and row 3 begins
  // before the stop. A start alone drops just row 4, which ended earlier, and a stop alone drops
  // just row 5, which began later.
  const time_t s = LocalTime(2012, 3, 10);
  const time_t e = LocalTime(2012, 3, 11);
  const std::vector<Case> cases = {
      {"window", q([&](auto& x) {
         x.startTime = s;
         x.stopTime = e;
       }),
       {1, 2, 3}},
      {"start only", q([&](auto& x) { x.startTime = s; }), {1, 2, 3, 5}},
      {"stop only", q([&](auto& x) { x.stopTime = e; }), {1, 2, 3, 4}},
      {"not set", q([](auto& x) {
         // Times on 1 January 2000 mean no limit. Taken literally, a stop on that day would
         // exclude all the rows.
         x.startTime = LocalTime(2000, 1, 1, 0);
         x.stopTime = LocalTime(2000, 1, 1, 23);
       }),
       {1, 2, 3, 4, 5}},
      {"log type", q([](auto& x) { x.logType = 1; }), {2, 4}},
      {"sub type", q([](auto& x) { x.subType = 1002; }), {3}},
      {"user", q([](auto& x) { x.userId = "alice"; }), {1, 2}},
      {"src device", q([](auto& x) { x.srcDeviceId = 101; }), {2}},
      {"src channel", q([](auto& x) { x.srcChannelIndex = 3; }), {4}},
      {"des device", q([](auto& x) { x.desDeviceId = 204; }), {5}},
      {"des channel", q([](auto& x) { x.desChannelIndex = 10; }), {1}},
      {"option", q([](auto& x) { x.option = 14; }), {3}},
      {"first id", q([](auto& x) { x.firstId = 4; }), {4, 5}},
      {"max 0 gives one", q([](auto& x) { x.maxRows = 0; }), {1}},
      {"alarm file", q([](auto& x) { x.kind = 1; }), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Ids(c.query), c.ids) << c.name;
}

// A query returns at most 1001 rows by default, so 2500 rows come as 1001, 1001 and 498.
TEST_F(LogQueryTest, PagesByFirstId) {
  for (int i = 0; i < 2500; ++i) ASSERT_EQ(db_.Enqueue(MakeLogRow(0, 2012, 3, "p")), 0);
  db_.Close();
  LogQuery query;
  query.year = 2012;
  query.month = 3;
  std::vector<size_t> pages;
  int firstId = 0;
  for (;;) {
    query.firstId = firstId;
    ASSERT_EQ(db_.Query(query), 0);
    pages.push_back(query.results.size());
    // A page that is not full is the last one. If the total were an exact multiple of 1001, an
    // empty page would end the loop.
    if (query.results.size() < 1001) break;
    EXPECT_EQ(query.results.front().id, firstId == 0 ? 1 : firstId);
    // The first id is inclusive, so the next page starts one after the last row seen: 1002, then
    // 2003.
    firstId = query.results.back().id + 1;
  }
  EXPECT_EQ(pages, (std::vector<size_t>{1001, 1001, 498}));
}

TEST_F(LogQueryTest, RowsComeBackWhole) {
  // Quotes, UTF-8 text and, below, the LIKE wildcards % and _ must be stored as plain data, not
  // read as part of an SQL statement.
  LogEntry entry = MakeLogRow(0, 2012, 3, "it's \"quoted\" \xE6\x97\xA5\xE5\xBF\x97");
  entry.startTime = LocalTime(2012, 3, 1, 8, 7, 6);
  entry.stopTime = LocalTime(2012, 3, 1, 9, 0, 0);
  entry.fileName = "/rec/it's.tvr";
  entry.otherInfo = "%_";
  entry.userId = "o'brien";
  entry.srcDeviceId = 7;
  entry.desChannelIndex = 3;
  ASSERT_EQ(db_.Enqueue(entry), 0);
  db_.Close();
  LogQuery query;
  query.year = 2012;
  query.month = 3;
  ASSERT_EQ(db_.Query(query), 0);
  ASSERT_EQ(query.results.size(), 1u);
  LogEntry expected = entry;
  // The id is assigned by the database on insert, so the expected entry takes 1 as the first row
  // of a new file.
  expected.id = 1;
  expected.kind = 0;
  EXPECT_EQ(query.results[0], expected);
  EXPECT_EQ(SqlValue(File("2012_03.db"), "SELECT C_StartTime FROM D_Logs"), "2012-03-01 08:07:06");
}

TEST_F(LogDbTest, AFolderThatCannotBeMadeRefusesRows) {
  // A regular file stands where a parent folder would be needed, so the Log folder cannot be
  // created under it.
  const std::string blocker = test::MakeTempDir("blocked").string() + "/file";
  ASSERT_TRUE(test::WriteFile(blocker, "x"));
  CLogDb db;
  db.SetBaseDir(blocker + "/Log/");
  // The folder failure is reported at once with -1, and the refused row is still counted.
  EXPECT_EQ(db.Enqueue(MakeLogRow(0, 2012, 3, "x")), -1);
  EXPECT_EQ(db.DropCounts().openFailed, 1u);
  LogQuery query;
  query.year = 2012;
  query.month = 3;
  EXPECT_EQ(db.Query(query), -2);
}

TEST_F(LogDbTest, AFileWithoutUsableTableDropsAndCountsItsRows) {
  std::filesystem::create_directories(dir_);
  ASSERT_TRUE(test::WriteFile(File("2012_03.db"), std::string(4096, 'z')));  // not a database
  // The row is accepted with 0 because the path can be opened; that the content is no database
  // shows up later, in the unusable count.
  EXPECT_EQ(db_.Enqueue(MakeLogRow(0, 2012, 3, "x")), 0);
  EXPECT_EQ(db_.Enqueue(MakeLogRow(0, 2012, 3, "y")), 0);
  LogQuery query;
  query.year = 2012;
  query.month = 3;
  EXPECT_EQ(db_.Query(query), 0);
  EXPECT_TRUE(query.results.empty());
  db_.Close();
  EXPECT_EQ(db_.DropCounts().unusable, 2u);
  // The unusable file must be left byte for byte as it was, not replaced by a new database.
  EXPECT_EQ(test::ReadFile(File("2012_03.db")), std::string(4096, 'z'));
}

}  // namespace
}  // namespace tavix
