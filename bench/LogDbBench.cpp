// Log rows per second through the queued writer of the log database, beside a bare
// SQLite insert loop with one transaction per batch of the same size. Prints the ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "config/CLogDb.h"

namespace {

// Both loops store this many rows per iteration and report their rate from it, so the two rates
// compare directly.
constexpr int kRows = 20000;

std::string g_root;

// The counter is shared by all stems and grows with each call, so every iteration starts on an
// empty folder: "queued1/", then "queued2/", later "bare3/". Callers append a file name directly,
// so the trailing slash must stay.
std::string FreshFolder(const char* stem) {
  static int counter = 0;
  std::string folder = g_root + "/" + stem + std::to_string(++counter) + "/";
  std::filesystem::create_directories(folder);
  return folder;
}

// A row depends only on its index, so both loops store identical data. Row 100 gets subtype 1004,
// device 36 and channel 4.
tavix::LogEntry Row(int i) {
  tavix::LogEntry entry;
  entry.logType = 1;
  entry.subType = 1000 + i % 24;
  entry.srcDeviceId = i % 64;
  entry.srcChannelIndex = i % 16;
  entry.information = "Real Monitor channel " + std::to_string(i);
  entry.userId = "admin";
  entry.updateTime = 1331805600;  // March 2012
  return entry;
}

// Enqueue every row, pausing while the queue is near its bound so that nothing is
// dropped, then close: the close waits until the writer has stored them all.
void BM_QueuedWriter(benchmark::State& state) {
  for (auto _ : state) {
    // Creating the folder and the database object stays off the clock.
    state.PauseTiming();
    tavix::CLogDb db;
    db.SetBaseDir(FreshFolder("queued"));
    state.ResumeTiming();
    for (int i = 0; i < kRows; ++i) {
      // One check covers the next 1000 rows: it passes only when at least 1000 places are free, so
      // the queue cannot overflow before the following check. Changing one 1000 means changing the
      // other.
      if (i % 1000 == 0) {
        while (db.PendingRows() > tavix::LogDbFile::kMaxQueued - 1000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      db.Enqueue(Row(i));
    }
    // The close is timed, so the rate covers rows stored and not merely queued.
    db.Close();
    // The rate below assumes kRows stored rows per iteration, so a run with drops is reported as
    // an error.
    if (db.DropCounts().Total() != 0) state.SkipWithError("rows were dropped");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The same rows and table, inserted directly: prepared statement, one transaction per
// batch of the writer's batch size.
void BM_BareInsertLoop(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = FreshFolder("bare") + "2012_03.db";
    state.ResumeTiming();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE D_Logs (L_ID INTEGER PRIMARY KEY, I_LogType INT, I_SubType INT, "
                 "C_StartTime varchar(20), C_StopTime varchar(20), L_SrcDevID BIGINT, I_SrcChannelIdx INT, "
                 "L_DesDevID BIGINT, I_DesChannelIdx INT, I_Option INT, C_Information varchar(256), "
                 "C_FileName varchar(256), C_OtherInfo varchar(256), C_UserID varchar(256), "
                 "C_UpdateTime varchar(20))",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO D_Logs (I_LogType, I_SubType, C_StartTime, C_StopTime, L_SrcDevID, "
                       "I_SrcChannelIdx, L_DesDevID, I_DesChannelIdx, I_Option, C_Information, C_FileName, "
                       "C_OtherInfo, C_UserID, C_UpdateTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    for (int i = 0; i < kRows; ++i) {
      // Row 0 only opens a transaction; each later multiple of the batch size commits the previous
      // batch first. The COMMIT after the loop stores the last batch, full or not.
      if (i % static_cast<int>(tavix::LogDbFile::kBatchRows) == 0) {
        if (i) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
      }
      const tavix::LogEntry entry = Row(i);
      // Parameter numbers start at 1 and follow the INSERT's column list. L_ID is not in it, so
      // SQLite assigns the key.
      sqlite3_bind_int64(insert, 1, entry.logType);
      sqlite3_bind_int64(insert, 2, entry.subType);
      // The time columns get fixed texts, so this loop spends nothing on formatting times.
      sqlite3_bind_text(insert, 3, "2000-01-01 12:00:00", -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 4, "2000-01-01 12:00:00", -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert, 5, entry.srcDeviceId);
      sqlite3_bind_int64(insert, 6, entry.srcChannelIndex);
      sqlite3_bind_int64(insert, 7, entry.desDeviceId);
      sqlite3_bind_int64(insert, 8, entry.desChannelIndex);
      sqlite3_bind_int64(insert, 9, entry.option);
      sqlite3_bind_text(insert, 10, entry.information.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 11, entry.fileName.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 12, entry.otherInfo.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 13, entry.userId.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 14, "2012-03-15 10:00:00", -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      // A stepped statement must be reset before new values can be bound to it.
      sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    sqlite3_close_v2(db);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Wall time counts the wait for the writer, which the calling thread's CPU time would miss. It
// also adds the "/real_time" suffix that main looks up.
BENCHMARK(BM_QueuedWriter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareInsertLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// Remembers the rows per second of each benchmark so main can print their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Stores each rate under the full benchmark name, then passes the runs on so the usual console
  // table still appears.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      auto it = run.counters.find("items_per_second");
      if (it != run.counters.end()) rates[run.benchmark_name()] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp fills in the X characters in place, so the pattern must be a writable string.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tavix-bench-XXXXXX";
  if (!mkdtemp(pattern.data())) return 1;
  g_root = pattern;
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A benchmark excluded by a command line filter has no entry and reads as 0, so no ratio is
  // printed. With 400,000 and 500,000 rows per second the ratio is 0.80.
  const double queued = reporter.rates["BM_QueuedWriter/real_time"];
  const double bare = reporter.rates["BM_BareInsertLoop/real_time"];
  if (queued > 0 && bare > 0) {
    std::printf("queued writer / bare insert loop: %.2f (target at least 0.80)\n", queued / bare);
  }
  std::filesystem::remove_all(g_root);
  benchmark::Shutdown();
  return 0;
}
