// Fault injection: every file call of SQLite in turn fails (once, or from then on), and
// no log row may vanish without being counted, nor any file be left damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/CLogDb.h"
#include "config/CRecordListDb.h"
#include "tests/config/LogTestSupport.h"
#include "tests/config/SqliteFaultVfs.h"
#include "tests/config/SqliteProbe.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

constexpr int kRowsPerFile = 40;
const char* const kFiles[] = {"2012_03.db", "Alarm_2012_04.db"};

struct RunResult {
  uint64_t enqueued = 0;  // rows Enqueue accepted
  uint64_t refused = 0;   // rows Enqueue refused (-1)
  LogDropCounts drops;
  std::string folder;
};

// Writes kRowsPerFile rows to each of two month files (both kinds) and closes the database. With
// held writers each file gets one batch at the close, so every run makes the same calls.
RunResult RunLogScenario(bool held) {
  RunResult result;
  result.folder = test::MakeTempDir("fault").string() + "/";
  CLogDb db;
  db.SetBaseDir(result.folder);
  db.HoldWriters(held);
  for (int i = 0; i < kRowsPerFile; ++i) {
    for (const auto& [kind, month] : {std::pair{0, 3}, std::pair{1, 4}}) {
      if (db.Enqueue(test::MakeLogRow(kind, 2012, month, std::to_string(i))) == 0) {
        ++result.enqueued;
      } else {
        ++result.refused;
      }
    }
  }
  db.Close();
  result.drops = db.DropCounts();
  return result;
}

class LogDbFaultTest : public ::testing::Test {
 protected:
  void SetUp() override { test::SqliteFaultVfs::Install(); }
  void TearDown() override { test::SqliteFaultVfs::Disarm(); }
};

TEST_F(LogDbFaultTest, EveryFailedCallIsCountedAndFilesStayIntact) {
  test::SqliteFaultVfs::Arm(INT64_MAX, false);  // count only
  const RunResult clean = RunLogScenario(true);
  const int64_t calls = test::SqliteFaultVfs::Calls();
  ASSERT_EQ(clean.drops.Total(), 0u);
  ASSERT_GT(calls, 10);

  int runsWithLoss = 0;
  struct Mode {
    bool sticky;
    bool held;
    int64_t stride;  // every call for the main loop; a sample of the others (each run syncs files)
  };
  for (const Mode mode : {Mode{false, true, 1}, Mode{true, true, 3}, Mode{false, false, 4}}) {
    // Free-running writers batch by thread timing, so their count of calls varies a
    // little: go past the count of the held run.
    for (int64_t n = 1; n <= calls + (mode.held ? 0 : calls / 4); n += mode.stride) {
      const bool sticky = mode.sticky;
      test::SqliteFaultVfs::Arm(n, sticky);
      const RunResult run = RunLogScenario(mode.held);
      test::SqliteFaultVfs::Disarm();
      const std::string where = (sticky ? "from call " : "at call ") + std::to_string(n) +
                                (mode.held ? " (held)" : "");

      uint64_t stored = 0;
      for (const char* name : kFiles) {
        const std::string path = run.folder + name;
        if (!std::filesystem::exists(path)) continue;
        EXPECT_EQ(test::SqlValue(path, "PRAGMA integrity_check"), "ok") << where << " " << name;
        const std::string count = test::SqlValue(path, "SELECT COUNT(*) FROM D_Logs");
        if (!count.empty()) stored += std::stoull(count);
      }
      EXPECT_EQ(run.enqueued + run.refused, 2u * kRowsPerFile) << where;
      EXPECT_EQ(run.drops.openFailed, run.refused) << where;
      // Every row is either in its file or counted as lost; none is there twice.
      EXPECT_EQ(stored + run.drops.Total(), 2u * kRowsPerFile) << where;
      if (run.drops.Total()) ++runsWithLoss;
    }
  }
  EXPECT_GT(runsWithLoss, 0);  // the faults did reach the writer
}

TEST_F(LogDbFaultTest, RecordIndexReportsFailedInsertsAndStaysIntact) {
  const std::string folder = test::MakeTempDir("recfault").string();
  const std::string path = folder + "/RecordList.db";
  CRecordListDb db;
  ASSERT_EQ(db.Open(path), 1);
  ASSERT_EQ(db.EnsureTable(), 0);
  int accepted = 0;
  for (int64_t n = 1; n <= 40; ++n) {
    RecordFileRow row;
    row.filePath = "/rec/" + std::to_string(n);
    test::SqliteFaultVfs::Arm(n, false);
    // Insert until the armed call has been reached, so each n fails one inner step.
    for (int i = 0; i < 3; ++i) {
      if (db.Insert(row) == 0) ++accepted;
    }
    test::SqliteFaultVfs::Disarm();
  }
  EXPECT_EQ(test::SqlValue(path, "PRAGMA integrity_check"), "ok");
  std::vector<RecordFileRow> rows;
  db.QueryPage(rows, -1, "");
  EXPECT_EQ(static_cast<int>(rows.size()), accepted);
  EXPECT_LT(accepted, 120);
}

}  // namespace
}  // namespace tavix
