// The record-day query over a fake SDK: the steps that fill the day map, the notices they
// send, and Cancel and Start while a step runs.
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "core/records/CRecordQuery.h"
#include "tests/core/records/FakeRecordHost.h"

namespace tavix::test {
namespace record_query_test {
namespace {

// Three different numbers, so a device id passed where the login or the window belongs fails the
// checks.
constexpr int32_t kDevice = 7;
constexpr int32_t kLogin = 4242;
constexpr int32_t kWindow = 3;

// A copy of the request's map; empty when it has none.
std::vector<uint8_t> MapOf(RecordQueryRequest& request) {
  // Copying under the request's lock gives the checks a fixed picture of the day and lets the
  // worker go on while they run.
  CScopedLock lock(request.dayMapLock);
  if (!request.dayMap) return {};
  return std::vector<uint8_t>(request.dayMap->begin(), request.dayMap->end());
}

// The seconds [from, to) hold one value.
::testing::AssertionResult HoldsRun(const std::vector<uint8_t>& map, int from, int to, uint8_t value) {
  // The size comes first, because MapOf returns an empty vector for a missing map and indexing
  // that would be out of bounds. The map has one entry per second: 24 * 3600 = 86,400.
  if (map.size() != 86400) return ::testing::AssertionFailure() << "no map";
  for (int s = from; s < to; ++s) {
    if (map[static_cast<size_t>(s)] != value) {
      return ::testing::AssertionFailure() << "second " << s << " holds " << int(map[static_cast<size_t>(s)])
                                           << ", not " << int(value);
    }
  }
  return ::testing::AssertionSuccess();
}

struct Span {
  // Half-open like HoldsRun: {28800, 28860, 0} covers 08:00:00 to 08:00:59.
  int from, to;
  uint8_t value;
};

// File i starts at firstSecond + i * every and has type i % 3, so neighbours carry different
// values and a run written in the wrong place shows. With (40, 28800, 60, 120) the last file, i =
// 39, starts at second 33,480 and has type 0.
std::vector<RecordFileRecord> Files(int count, int firstSecond, int length, int every) {
  std::vector<RecordFileRecord> files;
  for (int i = 0; i < count; ++i) {
    const int s = firstSecond + i * every;
    files.push_back(File(records::AtSecondOfDay(T(2012, 3, 5, 0, 0, 0), s),
                         records::AtSecondOfDay(T(2012, 3, 5, 0, 0, 0), s + length), static_cast<uint8_t>(i % 3)));
  }
  return files;
}

// 100 files: 99 of ten seconds every twenty from midnight, the last 00:33:20-00:50:00.
std::vector<RecordFileRecord> FullStep() {
  // One hundred is the capacity each query asks for, so this answer is a full one and makes the
  // request go on with another step. The 99 short files end at 98 * 20 + 10 = 1,970 and the long
  // one starts at 2,000, which leaves a gap to check.
  std::vector<RecordFileRecord> files = Files(99, 0, 10, 20);
  files.push_back(File(T(2012, 3, 5, 0, 33, 20), T(2012, 3, 5, 0, 50, 0), records::kTypeAlarm));
  return files;
}

// Runs one request per row to its final notice, then checks the queries that were made, the
// notices in their order and the map that is left. Every row builds its own host and query, so no
// count carries over.
TEST(RecordQueryStepTest, StepsFillTheMapAndNotifyOnATable) {
  struct Case {
    const char* name;
    RecordTime start, end;
    bool loggedIn;
    std::vector<Answer> script;
    size_t queries;
    std::vector<RecordTime> queryStarts;  // where the queries began, in order (checked as given)
    std::vector<Span> spans;
    std::vector<bool> notices;  // final flags in order
  };
  const RecordTime day0 = T(2012, 3, 5, 0, 0, 0);
  const RecordTime day8 = T(2012, 3, 5, 8, 0, 0);
  const RecordTime dayEnd = T(2012, 3, 5, 23, 59, 59);
  // A file's end second is not written: 08:00:00 to 08:01:00 fills 28,800 to 28,859. After a full
  // step the next query starts one second past the last end, at 3,001, so second 3,000 belongs to
  // neither step and stays unknown. A good answer without files marks the rest as kDayMapNone,
  // while one with 1 to 99 files ends the request and leaves its gaps unknown. In the clamping row
  // the file that runs past midnight stops at 20:00, second 72,000, the end of the request.
  const Case cases[] = {
      {"no files: the rest of the day has none",
       day8, dayEnd, true, {{true, {}}}, 1, {day8},
       {{0, 28800, kDayMapUnknown}, {28800, 86400, kDayMapNone}},
       {true}},
      {"40 files: written, the gaps stay unknown, one final notice",
       day8, dayEnd, true, {{true, Files(40, 28800, 60, 120)}}, 1, {day8},
       {{28800, 28860, 0}, {28860, 28920, kDayMapUnknown}, {28920, 28980, 1}, {28800 + 39 * 120, 28800 + 39 * 120 + 60, 0},
        {28800 + 39 * 120 + 60, 86400, kDayMapUnknown}},
       {true}},
      {"100 files: a progress notice, the next step from after the last end",
       day0, dayEnd, true, {{true, FullStep()}, {true, {}}}, 2, {day0, T(2012, 3, 5, 0, 50, 1)},
       {{0, 10, 0}, {10, 20, kDayMapUnknown}, {1960, 1970, 2}, {1970, 2000, kDayMapUnknown}, {2000, 3000, 1},
        {3000, 3001, kDayMapUnknown}, {3001, 86400, kDayMapNone}},
       {false, true}},
      {"clamping: before the span nothing, after it up to the span's end",
       day8, T(2012, 3, 5, 20, 0, 0), true,
       {{true,
         {File(T(2012, 3, 5, 7, 0, 0), T(2012, 3, 5, 7, 30, 0), 0), File(T(2012, 3, 4, 23, 0, 0), T(2012, 3, 5, 8, 10, 0), 2),
          File(T(2012, 3, 5, 19, 50, 0), T(2012, 3, 6, 1, 0, 0), 1)}}},
       1, {day8},
       {{0, 28800, kDayMapUnknown}, {28800, 29400, 2}, {29400, 71400, kDayMapUnknown}, {71400, 72000, 1},
        {72000, 86400, kDayMapUnknown}},
       {true}},
      {"five failures: the rest of the day has none",
       day8, dayEnd, true, {}, 5, {day8, day8, day8, day8, day8},
       {{0, 28800, kDayMapUnknown}, {28800, 86400, kDayMapNone}},
       {true}},
      {"failures count over the request, not per step",
       day0, dayEnd, true, {{false, {}}, {true, FullStep()}}, 6, {day0, day0, T(2012, 3, 5, 0, 50, 1)},
       {{2000, 3000, 1}, {3000, 3001, kDayMapUnknown}, {3001, 86400, kDayMapNone}},
       {false, true}},
      {"device not logged in: no query, the map stays unknown",
       day8, dayEnd, false, {}, 0, {},
       {{0, 86400, kDayMapUnknown}},
       {true}},
  };
  // The row about failures over the request needs 6 queries: one failure, one full step and four
  // more failures. The limit of five thus counts failures on both sides of the good step. That row
  // lists only its first three starts; the later ones are not compared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRecordHost host;
    // Without this entry the device counts as not logged in, and the request must end without a
    // query.
    if (c.loggedIn) host.logins[kDevice] = kLogin;
    host.script = c.script;
    // Zero means no pause between the worker's passes, which keeps the table quick; the lifetime
    // test below passes an hour to get the opposite.
    CRecordQuery query(host, std::chrono::milliseconds(0));
    RecordQueryRequest request;
    request.start = c.start;
    request.end = c.end;
    request.deviceId = kDevice;
    request.channel = 2;
    ASSERT_EQ(query.Start(request, kWindow), 0);
    const uint32_t generation = request.generation;
    ASSERT_TRUE(host.WaitFinal(generation));
    // The final notice says that the result was announced, not that the worker has let go of the
    // request, so the checks wait for idle as well.
    ASSERT_TRUE(query.WaitIdle(FakeRecordHost::kLimit));
    EXPECT_EQ(query.QueryingCount(), 0u);
    host.Locked([&] {
      EXPECT_EQ(host.calls.size(), c.queries);
      // The second bound keeps a run with too few queries from reading past the end, since the
      // failed EXPECT_EQ above does not stop the test.
      for (size_t i = 0; i < c.queryStarts.size() && i < host.calls.size(); ++i) {
        EXPECT_EQ(records::SecondOfDay(host.calls[i].start), records::SecondOfDay(c.queryStarts[i])) << "query " << i;
      }
      for (const QueryCall& call : host.calls) {
        EXPECT_EQ(call.login, kLogin);
        EXPECT_EQ(call.channel, 2);
        EXPECT_EQ(call.recordType, 0);
        EXPECT_EQ(call.capacity, 100);
        EXPECT_EQ(call.waitMs, 5000);
        EXPECT_EQ(records::SecondOfDay(call.end), records::SecondOfDay(c.end));
      }
      // The flags are collected and compared as one list, which also checks that progress comes
      // before the final notice and that nothing follows it.
      std::vector<bool> finals;
      for (const Notice& n : host.notices) {
        EXPECT_EQ(n.value, kWindow);
        EXPECT_EQ(n.generation, generation);
        finals.push_back(n.final);
      }
      EXPECT_EQ(finals, c.notices);
      return 0;
    });
    const std::vector<uint8_t> map = MapOf(request);
    for (const Span& span : c.spans) EXPECT_TRUE(HoldsRun(map, span.from, span.to, span.value)) << span.from;
    // A finished request keeps its map for the painter.
    CScopedLock lock(request.dayMapLock);
    EXPECT_EQ(request.prepared, 1);
    EXPECT_EQ(request.state, RecordQueryRequest::kIdle);
  }
}

class RecordQueryCancelTest : public ::testing::Test {
 protected:
  RecordQueryCancelTest() {
    host.logins[kDevice] = kLogin;
    request.start = T(2012, 3, 5, 0, 0, 0);
    request.end = T(2012, 3, 5, 23, 59, 59);
    request.deviceId = kDevice;
  }
  // Runs f on another thread and tells whether it returned (a Cancel that waits for the
  // held step never would).
  template <typename F>
  bool ReturnsWhileTheStepIsHeld(F f) {
    // f runs on its own thread so that a call that blocks can be noticed. The result is taken
    // before Release, and Release comes before the second wait: the other way round, a blocked f
    // would hang the test instead of failing it.
    auto done = std::async(std::launch::async, f);
    const bool returned = done.wait_for(FakeRecordHost::kLimit) == std::future_status::ready;
    host.Release();
    done.wait();
    return returned;
  }
  // Declared before the query that works with it, so the query, and with it the worker, is gone
  // before the host is destroyed.
  FakeRecordHost host;
  CRecordQuery query{host, std::chrono::milliseconds(0)};
  RecordQueryRequest request;
};

// Hold keeps the worker inside its SDK query, so Cancel meets a step that is really running. The
// map must be gone and the generation changed at once; the new generation is what sets the request
// apart from the run that the held step belongs to.
TEST_F(RecordQueryCancelTest, CancelMidStepReturnsAtOnceAndTheLateStepWritesNothing) {
  host.script = {{true, FullStep()}};
  host.Hold();
  ASSERT_EQ(query.Start(request, kWindow), 0);
  const uint32_t started = request.generation;
  ASSERT_TRUE(host.WaitHeld());
  EXPECT_TRUE(ReturnsWhileTheStepIsHeld([&] { return query.Cancel(request); }));
  {
    // The helper has already released the step, so the worker may be finishing it at this moment;
    // hence the lock.
    CScopedLock lock(request.dayMapLock);
    EXPECT_EQ(request.dayMap, nullptr);
    EXPECT_EQ(request.prepared, 0);
    EXPECT_NE(request.generation, started);
  }
  // The held step ends with its 100 files: nothing is written and nothing is sent.
  ASSERT_TRUE(query.WaitIdle(FakeRecordHost::kLimit));
  EXPECT_TRUE(MapOf(request).empty());
  EXPECT_EQ(query.QueryingCount(), 0u);
  host.Locked([&] {
    // A full answer would normally lead to a second query; after a cancel there must be none.
    EXPECT_EQ(host.calls.size(), 1u);
    EXPECT_TRUE(host.notices.empty());
    return 0;
  });
}

TEST_F(RecordQueryCancelTest, RestartWhileQueryingStartsAfreshWithoutWaiting) {
  host.script = {{true, FullStep()}, {true, {}}};
  host.Hold();
  ASSERT_EQ(query.Start(request, kWindow), 0);
  const uint32_t first = request.generation;
  ASSERT_TRUE(host.WaitHeld());
  // Changed while the first query is still held, so the second query shows which start the new run
  // used.
  request.start = T(2012, 3, 5, 10, 0, 0);
  int32_t restarted = -1;
  // Another window number than the first Start, so that a notice of the old run could be told from
  // one of the new.
  EXPECT_TRUE(ReturnsWhileTheStepIsHeld([&] { return restarted = query.Start(request, kWindow + 1); }));
  EXPECT_EQ(restarted, 0);
  const uint32_t second = request.generation;
  EXPECT_NE(second, first);
  ASSERT_TRUE(host.WaitFinal(second));
  // The old step's files never reach the new map; the new query ran from 10:00.
  const std::vector<uint8_t> map = MapOf(request);
  // 10:00 is second 36,000. The old step's files all lie between 0 and 2,999, so a single one
  // written to the new map would break this run.
  EXPECT_TRUE(HoldsRun(map, 0, 36000, kDayMapUnknown));
  EXPECT_TRUE(HoldsRun(map, 36000, 86400, kDayMapNone));
  host.Locked([&] {
    EXPECT_EQ(host.calls.size(), 2u);
    if (host.calls.size() == 2) {
      EXPECT_EQ(records::SecondOfDay(host.calls[1].start), 36000);
    }
    // One notice in all: the held step's full answer would have caused a progress notice for the
    // first window, and that must not appear.
    EXPECT_EQ(host.notices, (std::vector<Notice>{{kWindow + 1, second, true}}));
    return 0;
  });
}

TEST_F(RecordQueryCancelTest, CancelOfAnIdleRequestOnlyFreesItsMap) {
  // Never started: nothing changes.
  EXPECT_EQ(query.Cancel(request), 0);
  EXPECT_EQ(request.generation, 0u);
  // Finished: the map goes, the generation moves, no notice is sent.
  host.script = {{true, {}}};
  ASSERT_EQ(query.Start(request, kWindow), 0);
  ASSERT_TRUE(host.WaitFinal(request.generation));
  const uint32_t finished = request.generation;
  EXPECT_FALSE(MapOf(request).empty());
  EXPECT_EQ(query.Cancel(request), 0);
  EXPECT_TRUE(MapOf(request).empty());
  EXPECT_EQ(request.prepared, 0);
  // Exactly one more than before, so a notice of the finished run no longer matches the request.
  // The untouched request above stays at 0, because it had no run to put behind it.
  EXPECT_EQ(request.generation, finished + 1);
  host.Locked([&] {
    EXPECT_EQ(host.notices.size(), 1u);
    return 0;
  });
}

// Every answer is a full step, so the request cannot finish by itself. Waiting for one pass brings
// the worker to its pause of an hour, which the destructor has to cut short, or the test would
// hang. Host and request stand outside the block so that they outlive the worker.
TEST(RecordQueryLifetimeTest, TheDestructorEndsTheWorkerWhileARequestQueries) {
  FakeRecordHost host;
  host.logins[kDevice] = kLogin;
  host.fallback = {true, FullStep()};  // always 100 more: never complete on its own
  RecordQueryRequest request;
  request.start = T(2012, 3, 5, 0, 0, 0);
  request.end = T(2012, 3, 5, 23, 59, 59);
  request.deviceId = kDevice;
  {
    CRecordQuery query(host, std::chrono::hours(1));
    ASSERT_EQ(query.Start(request, 0), 0);
    ASSERT_TRUE(query.WaitForPasses(1, FakeRecordHost::kLimit));
  }  // joins during the hour's wait
  host.Locked([&] {
    // A second call would mean that the worker began another pass instead of ending.
    EXPECT_EQ(host.calls.size(), 1u);
    return 0;
  });
}

}  // namespace
}  // namespace record_query_test
}  // namespace tavix::test
