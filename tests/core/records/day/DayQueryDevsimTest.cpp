// The record-day query of the client core over a simulated device on loopback: the map's
// runs are the device's files, one progress message per full step and one final message,
// the day bar paints the runs, and a device that refuses queries ends with the rest of the
// day empty after five passes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <filesystem>
#include <vector>

#include "sdk/chronosel/CChronosel.h"
#include "tests/support/Artefacts.h"
#include "tests/support/LiveCoreFixture.h"

namespace tavix::test {
namespace {

constexpr int kDevice = 1001;
constexpr int kChannel = 1;
constexpr int kWindow = 5;
constexpr auto kLimit = std::chrono::seconds(60);  // a fault, never the pace

struct DayRun {
  int start = 0;
  int end = 0;  // exclusive
  uint8_t code = 0;
  bool operator==(const DayRun&) const = default;
};

// Runs of equal bytes of the map, without the unknown ones.
std::vector<DayRun> RunsOf(const RecordDayMap& map) {
  std::vector<DayRun> runs;
  for (int s = 0; s < 86400;) {
    int e = s + 1;
    while (e < 86400 && map[static_cast<size_t>(e)] == map[static_cast<size_t>(s)]) ++e;
    if (map[static_cast<size_t>(s)] != kDayMapUnknown) runs.push_back({s, e, map[static_cast<size_t>(s)]});
    s = e;
  }
  return runs;
}

class DayQueryDevsimTest : public LiveCoreFixture {
 protected:
  void SetUp() override {
    LiveCoreFixture::SetUp();
    CoreParts parts;
    parts.recordQueryPass = std::chrono::milliseconds(0);
    MakeCore(16, std::move(parts));
    server_ = &StartDevice(4);
    // 10-minute periods with 5-minute files of the device's three types.
    ASSERT_TRUE(server_->recordings().schedule().SetPlan({600, 300, 32768}));
    AddLoggedIn(*server_, kDevice);
    Delivered();
  }

  // Starts the window's request for the whole day and waits until the query is idle.
  RecordQueryState& RunDay() {
    RecordQueryState& request = core_->PlaybackFiles(kWindow)->query;
    request.start = RecordTime{2012, 3, 5, 0, 0, 0};
    request.end = RecordTime{2012, 3, 5, 23, 59, 59};
    request.deviceId = kDevice;
    request.channel = kChannel;
    EXPECT_EQ(core_->RecordQuery().Start(request, kWindow), 0);
    EXPECT_TRUE(core_->RecordQuery().WaitIdle(kLimit));
    return request;
  }

  std::vector<Message> DayMessages() { return OfKind(Delivered(), platform::WM_RECORD_DAY_QUERY); }

  devsim::DeviceServer* server_ = nullptr;
};

TEST_F(DayQueryDevsimTest, TheMapsRunsAreTheDevicesFilesAndTheBarPaintsThem) {
  RecordQueryState& request = RunDay();
  const int64_t day = devsim::RecordingSchedule::ToLocalSeconds(devproto::DeviceTime{2012, 3, 5, 0, 0, 0});
  std::vector<DayRun> files;
  for (const devsim::RecordedFile& file : server_->recordings().schedule().Find(kChannel, day, day + 86399, 0, 2000)) {
    files.push_back({static_cast<int>(file.start - day), static_cast<int>(file.end - day), file.type});
  }
  ASSERT_EQ(files.size(), 144u);
  std::vector<DayRun> runs;
  {
    CScopedLock lock(request.dayMapLock);
    ASSERT_NE(request.dayMap, nullptr);
    runs = RunsOf(*request.dayMap);
  }
  EXPECT_EQ(runs, files);
  // 144 files: one full step of 100 with its progress message, then the final message;
  // both carry the window and the request's generation, nothing else.
  const Message expected{platform::WM_RECORD_DAY_QUERY, kWindow, static_cast<intptr_t>(request.generation)};
  EXPECT_EQ(DayMessages(), (std::vector<Message>{expected, expected}));
  EXPECT_EQ(server_->recordings().recordQueries(), 2u);

  // The bar paints regular runs green, alarm runs red and motion runs yellow.
  chronosel::CChronosel bar;
  bar.resize(24 * 36 + 12, 44);
  std::vector<chronosel::ChronoselRun> painted;
  for (const DayRun& run : runs) {
    const uint32_t colour = run.code == 0 ? 0x00FF00u : run.code == 1 ? 0x0000FFu : run.code == 2 ? 0x00FFFFu : 0;
    if (run.code > 2) continue;
    EXPECT_EQ(bar.PaintRange(run.start, run.end, colour), 1);
    painted.push_back({run.start, run.end, colour});
  }
  EXPECT_EQ(bar.PaintedRuns(), painted);
  bool green = false, red = false, yellow = false;
  for (const auto& run : painted) {
    green |= run.colour == 0x00FF00u;
    red |= run.colour == 0x0000FFu;
    yellow |= run.colour == 0x00FFFFu;
  }
  EXPECT_TRUE(green && red && yellow);
  bar.SetPosition(13 * 3600 + 30 * 60 + 15);
  const std::filesystem::path dir = test::ArtefactFolder("records");
  EXPECT_TRUE(bar.grab().toImage().save(QString::fromStdString((dir / "day_query_bar.png").string()), "PNG"));
}

TEST_F(DayQueryDevsimTest, ARefusingDeviceEndsWithTheRestOfTheDayEmptyAfterFivePasses) {
  server_->recordings().RefuseRecordQueries(true);
  RecordQueryState& request = RunDay();
  {
    CScopedLock lock(request.dayMapLock);
    ASSERT_NE(request.dayMap, nullptr);
    EXPECT_EQ(RunsOf(*request.dayMap), (std::vector<DayRun>{{0, 86400, kDayMapNone}}));
  }
  EXPECT_EQ(server_->recordings().recordQueries(), 5u);
  EXPECT_EQ(DayMessages(), (std::vector<Message>{{platform::WM_RECORD_DAY_QUERY, kWindow,
                                                  static_cast<intptr_t>(request.generation)}}));
}

}  // namespace
}  // namespace tavix::test
