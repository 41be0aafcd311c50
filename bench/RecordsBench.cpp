// Recordings: filling the record-day map, painting a worst-case map on the day bar, and
// paging through a month of device files over netsdk beside a bare loop over the
// simulated device's schedule. Reports figures; gates nothing.
//   bench_records [repeats]
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/records/CRecordQuery.h"
#include "core/records/CReplayManager.h"
#include "sdk/chronosel/CChronosel.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/DeviceServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using tavix::RecordFileRecord;
using tavix::RecordTime;

double MsSince(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// Lets both halves of the month paging start from the same DeviceTime bounds, since the query
// takes RecordTime and the bare loop takes seconds.
RecordTime ToRecordTime(const tavix::devproto::DeviceTime& t) {
  return RecordTime{t.year, t.month, t.day, t.hour, t.minute, t.second};
}

// The 1,440 one-minute files of a day, in 15 steps of at most 100 as the query asks.
void BenchFillDayMap(int repeats) {
  std::vector<RecordFileRecord> files(1440);
  for (int i = 0; i < 1440; ++i) {
    files[static_cast<size_t>(i)].start = tavix::records::AtSecondOfDay(RecordTime{2012, 3, 5, 0, 0, 0}, i * 60);
    // Each file ends where the next begins: file 0 runs from 00:00:00 to 00:01:00. The last one
    // ends at midnight of the next day, one second past queryEnd.
    files[static_cast<size_t>(i)].end =
        i == 1439 ? RecordTime{2012, 3, 6, 0, 0, 0}
                  : tavix::records::AtSecondOfDay(RecordTime{2012, 3, 5, 0, 0, 0}, (i + 1) * 60);
    // The types cycle through 0, 1 and 2, so neighbouring files differ and the map never gets two
    // equal minutes in a row.
    files[static_cast<size_t>(i)].recordType = static_cast<uint8_t>(i % 3);
  }
  tavix::RecordQueryRequest request;
  request.dayMap = std::make_unique<tavix::RecordDayMap>();
  request.queryStart = RecordTime{2012, 3, 5, 0, 0, 0};
  request.queryEnd = RecordTime{2012, 3, 5, 23, 59, 59};
  double whole = 0;
  double stepped = 0;
  int steps = 0;
  for (int r = 0; r < repeats; ++r) {
    // Map and nextStart are put back before each of the two measurements and outside the timed
    // span, so both start from an unknown day.
    request.dayMap->fill(tavix::kDayMapUnknown);
    request.nextStart = request.queryStart;
    auto t0 = Clock::now();
    tavix::CRecordQuery::FillDayMap(request, files.data(), 1440);
    whole += MsSince(t0);

    request.dayMap->fill(tavix::kDayMapUnknown);
    request.nextStart = request.queryStart;
    t0 = Clock::now();
    // Here first only caps the loop at 15 passes (0 to 1400). The position comes from
    // request.nextStart, which FillDayMap has to move on between passes.
    for (int first = 0; first < 1440; first += 100) {
      // The device answers from next start on: files that end after it.
      const int32_t from = tavix::records::SecondOfDay(request.nextStart);
      // With one file a minute, second 6000 gives index 100. The cap at 1439 keeps the index
      // inside the array and the count at 1 or more; at index 1400 the count is 40.
      const int index = std::min(1439, from / 60);
      const int count = std::min(100, 1440 - index);
      ++steps;
      if (tavix::CRecordQuery::FillDayMap(request, files.data() + index, count) == 1) break;
    }
    stepped += MsSince(t0);
  }
  std::printf("FillDayMap, 1,440-file day: one call %.3f ms; in steps of 100 (%d steps) %.3f ms per day\n",
              whole / repeats, steps / repeats, stepped / repeats);
}

// A map whose every second changes kind: 86,400 runs, against a map of two runs.
void BenchPaint(int repeats) {
  tavix::chronosel::CChronosel bar;
  // The widget is 12 pixels wider than the 1,200 px the report names, and likewise 1612 for 1,600
  // further down.
  bar.resize(1212, 44);
  QImage image(bar.size(), QImage::Format_RGB32);
  // Gives the mean time of one paint of whatever map the bar holds at the call, so the map must be
  // set up first.
  auto render = [&] {
    const auto t0 = Clock::now();
    for (int r = 0; r < repeats; ++r) bar.render(&image);
    return MsSince(t0) / repeats;
  };
  auto t0 = Clock::now();
  // Ranges are half-open, [s, s + 1), so the calls cover the day without overlap.
  for (int s = 0; s < 86400; ++s) bar.PaintRange(s, s + 1, s % 2 ? 0x0000FFu : 0x00FF00u);
  const double paintCalls = MsSince(t0);
  const double worst = render();
  bar.Clear();
  bar.PaintRange(0, 43200, 0x00FF00u);
  bar.PaintRange(43200, 86400, 0x0000FFu);
  const double plain = render();
  // The clock starts before the resize, so the figure holds the resize as well as the clear and
  // the calls.
  t0 = Clock::now();
  bar.resize(1612, 44);
  bar.Clear();
  for (int s = 0; s < 86400; ++s) bar.PaintRange(s, s + 1, s % 2 ? 0x0000FFu : 0x00FF00u);
  const double repaintAtNewWidth = MsSince(t0);
  std::printf("Day bar 1,200 px: 86,400 PaintRange calls %.1f ms; a paint of the alternating map %.3f ms, "
              "of a two-run map %.3f ms; clear and 86,400 calls at 1,600 px %.1f ms\n",
              paintCalls, worst, plain, repaintAtNewWidth);
}

// One channel over March 2012 with a 60 s plan: 44,640 files.
void BenchMonthPaging() {
  tavix::devsim::DeviceProfile profile;
  profile.channels = 1;
  profile.user = "admin";
  profile.password = "12345";
  tavix::devsim::DeviceServer server(tavix::devsim::DeviceServer::Settings{}, profile);
  // The plan is set only once the server has started, and before any query, as it decides which
  // files exist.
  if (!server.Start() || !server.recordings().schedule().SetPlan({60, 60, 32768})) {
    std::printf("month paging: the device did not start\n");
    return;
  }
  NetSdk_Init(nullptr, 0);
  NetSdkDeviceInfo info{};
  int32_t error = 0;
  const int32_t login = NetSdk_LoginEx("127.0.0.1", server.port(), "admin", "12345", 0, nullptr, &info, &error);
  if (login <= 0) {
    std::printf("month paging: login failed (%d)\n", error);
    return;
  }
  const tavix::devproto::DeviceTime first{2012, 3, 1, 0, 0, 0};
  const tavix::devproto::DeviceTime last{2012, 3, 31, 23, 59, 59};
  const RecordTime end = ToRecordTime(last);
  tavix::CReplayManager replay(tavix::CReplayManager::Callbacks{});
  // The buffer's size sets the page size: its byte length goes to the query, and a count below 100
  // marks the last page. 44,640 files make 446 full pages and one of 40.
  std::vector<RecordFileRecord> buffer(100);
  RecordTime from = ToRecordTime(first);
  size_t total = 0;
  int pages = 0;
  auto t0 = Clock::now();
  for (;;) {
    int32_t count = 0;
    if (replay.QueryRecordFiles(0, login, 0, &from, &end, "", buffer.data(),
                                static_cast<uint32_t>(buffer.size() * sizeof(RecordFileRecord)), &count) != 0) {
      std::printf("month paging: a query failed after %zu files\n", total);
      break;
    }
    ++pages;
    total += static_cast<size_t>(count);
    if (count < 100) break;
    // Index 99 is valid here because a shorter page has already left the loop.
    from = buffer[99].end;  // files end where the next begins: [start, end)
  }
  const double sdkMs = MsSince(t0);

  const auto& schedule = server.recordings().schedule();
  int64_t at = tavix::devproto::CivilSeconds(first);
  const int64_t to = tavix::devproto::CivilSeconds(last);
  size_t bare = 0;
  int barePages = 0;
  t0 = Clock::now();
  for (;;) {
    // Same channel, span and page size as the queries above, but called directly on the schedule,
    // so the difference is the cost of the layers between.
    const auto files = schedule.Find(0, at, to, 0, 100);
    ++barePages;
    bare += files.size();
    if (files.size() < 100) break;
    at = files.back().end;
  }
  const double bareMs = MsSince(t0);
  std::printf("Month paging, one channel, 60 s plan: CReplayManager::QueryRecordFiles over netsdk %zu files in %d "
              "pages, %.1f ms (%.3f ms a page); bare RecordingSchedule::Find %zu files in %d pages, %.2f ms "
              "(%.4f ms a page)\n",
              total, pages, sdkMs, sdkMs / pages, bare, barePages, bareMs, bareMs / barePages);
  NetSdk_Logout(login);
  server.Stop();
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform plugin when constructed. A platform
  // set by the caller is kept.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  // atoi gives 0 for text that is no number; raising it to 1 keeps the divisions by repeats valid.
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  BenchFillDayMap(repeats);
  BenchPaint(repeats);
  BenchMonthPaging();
  return 0;
}
