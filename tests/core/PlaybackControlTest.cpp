// Playback commands against a simulated recorder: seeks by size, total and time of day,
// pause and speed levels, the replay callbacks, and the replay manager in the core's
// construction, reload and shutdown.
#include <algorithm>

#include "PlaybackFixture.h"

namespace tavix::test {
namespace {

TEST_F(PlaybackCoreTest, SeekByPercentReachesTheDeviceIn64Bits) {
  // 250-second files of 40 KB a second: 10,000 KB each.
  ASSERT_TRUE(server_->recordings().schedule().SetPlan({300, 250, 40960}));
  const NetSdkRecordFile file = FirstFile(2, T(2012, 3, 5, 8, 0, 0), T(2012, 3, 5, 8, 0, 10));
  ASSERT_EQ(file.sizeKb, 10000u);
  struct Case {
    bool byTime;
    int command;
    int percent;
    std::string seen;
    int64_t bytesFed;
  } cases[] = {
      {false, 2, 50, "seek 2 -1 5000", 5120000},
      {true, 2, 50, "seek 2 -1 536870912", int64_t{536870912} * 1024},
      {false, 2, 130, "seek 2 -1 10000", 10240000},  // percent clipped to 100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seen);
    const int opened = c.byTime ? core_->OpenPlaybackByTime(0, kDisplay, kDevice, 2, file.start, file.end)
                                : core_->OpenPlaybackByFile(0, kDisplay, kDevice, file);
    ASSERT_EQ(opened, c.byTime ? 0 : 1);
    ASSERT_EQ(core_->PlaybackControl(0, 3, 0), 0);  // paused: no data moves the count on
    EXPECT_EQ(core_->PlaybackControl(0, c.command, c.percent), 0);
    EXPECT_TRUE(server_->WaitForTrace(c.seen, 5000));
    EXPECT_EQ(Picture(0).bytesFed, c.bytesFed);
  }

  // By total: the percentage of the total the device reported, sent as seconds.
  ASSERT_EQ(core_->OpenPlaybackByTime(0, kDisplay, kDevice, 2, file.start, file.end), 0);
  ASSERT_TRUE(WaitForWindow(0, [](const SubWndInfo& p) { return p.totalKb > 0; }));
  const int64_t total = Picture(0).totalKb;
  ASSERT_EQ(core_->PlaybackControl(0, 3, 0), 0);
  EXPECT_EQ(core_->PlaybackControl(0, 7, 50), 0);
  EXPECT_TRUE(server_->WaitForTrace("seek 2 " + std::to_string(total / 2) + " -1", 5000));
  EXPECT_EQ(Picture(0).bytesFed, total / 2);
  core_->StopPlaybackWindow(0);
  EXPECT_EQ(core_->PlaybackControl(0, 2, 50), -1);  // nothing plays
}

// A jump after the source delivered everything starts it again, then seeks the new stream.
TEST_F(PlaybackCoreTest, JumpAfterTheEndRestartsTheSource) {
  ASSERT_TRUE(server_->recordings().schedule().SetPlan({60, 4, 16384}));
  const NetSdkRecordFile file = FirstFile(1, T(2012, 3, 5, 8, 0, 0), T(2012, 3, 5, 8, 0, 2));
  ASSERT_EQ(core_->OpenPlaybackByFile(0, kDisplay, kDevice, file), 1);
  const int32_t first = Picture(0).realPlayHandle;
  ASSERT_EQ(NetSdk_PlayBackControl(first, 3, 4), 1);  // sixteen times as fast
  ASSERT_TRUE(WaitForWindow(0, [](const SubWndInfo& p) { return p.doneKb == 0xFFFFFFFFu; }));
  server_->ClearTrace();
  EXPECT_EQ(core_->PlaybackControl(0, 2, 50), 0);
  const SubWndInfo restarted = Picture(0);
  EXPECT_NE(restarted.realPlayHandle, first);
  EXPECT_NE(restarted.realPlayHandle, 0);
  EXPECT_TRUE(server_->WaitForTrace("seek 1 -1 " + std::to_string(file.sizeKb / 2), 5000));
  const std::vector<std::string> seen = server_->trace();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "request 203"), 1);  // started again by file
}

TEST_F(PlaybackCoreTest, SoundTimeAndEndFollowTheWindowsPort) {
  ASSERT_EQ(core_->OpenPlaybackByTime(4, kDisplay, kDevice, 0, T(2012, 3, 5, 10), T(2012, 3, 5, 11)), 0);
  const SubWndInfo picture = Picture(4);
  EXPECT_EQ(core_->SetPlaybackWindowSound(4, 1), 0);
  EXPECT_EQ(core_->PlayPorts().SoundPort(), picture.port);
  EXPECT_EQ(core_->SetPlaybackWindowSound(-1, 1), 0);  // nothing
  EXPECT_EQ(core_->PlayPorts().SoundPort(), picture.port);
  EXPECT_EQ(core_->SetPlaybackWindowSound(5, 1), -1);  // plays nothing: all sound off
  EXPECT_EQ(core_->PlayPorts().SoundPort(), -1);
  EXPECT_EQ(core_->SetPlaybackWindowSound(16, 1), -1);

  ASSERT_TRUE(pictures_.WaitFor(picture.port, 1));
  int hour = -1, minute = -1, second = -1;
  EXPECT_NE(core_->GetPlaybackTime(4, &hour, &minute, &second), -1);
  EXPECT_EQ(hour, 10);
  EXPECT_EQ(minute, 0);
  EXPECT_EQ(core_->GetPlaybackTime(5, &hour, &minute, &second), -1);
  EXPECT_EQ(core_->IsPlaybackEnded(5), 1);
  EXPECT_EQ(core_->RefreshPlaybackPort(4), 0);
  EXPECT_EQ(core_->RefreshPlaybackPort(-1), -1);
  const PlaySdkRect rect{0, 0, 88, 72};
  EXPECT_EQ(core_->SetPlaybackWindowDisplayRegion(4, 0, rect, rect, 0, 1), 0);
  EXPECT_EQ(core_->SetPlaybackWindowDisplayRegion(16, 0, rect, rect, 0, 1), -1);
}

TEST_F(PlaybackCoreTest, PauseResumeAndSpeedLevels) {
  ASSERT_EQ(core_->OpenPlaybackByTime(0, kDisplay, kDevice, 1, T(2012, 3, 5, 10), T(2012, 3, 5, 11)), 0);
  const SubWndInfo opened = Picture(0);
  const int32_t port = opened.port;
  EXPECT_EQ(opened.speedLevel, 3);
  struct Case {
    int command;
    int level;
    int step;
    PortCalls calls;  // counted since the open
    int paused;
  } cases[] = {
      {5, 4, 4, {1, 0, 0, 0}, 0},  {5, 5, 5, {2, 0, 0, 0}, 0},  {5, 6, 6, {3, 0, 0, 0}, 0},
      {5, 6, 6, {3, 0, 0, 0}, 0},  // at the top: no step
      {4, 3, 6, {3, 3, 0, 1}, 0},  // back to normal; the window's step stays
      {6, 2, 2, {3, 4, 0, 1}, 0},  {6, 1, 1, {3, 5, 0, 1}, 0},  {6, 0, 0, {3, 6, 0, 1}, 0},
      {6, 0, 0, {3, 6, 0, 1}, 0},  // at the bottom: no step
      {3, 0, 0, {3, 6, 1, 1}, 1},  {4, 3, 0, {6, 6, 1, 2}, 0},
      {9, 3, 0, {6, 6, 1, 2}, 0},  // unknown command
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("command " + std::to_string(c.command) + " to level " + std::to_string(c.level));
    EXPECT_EQ(core_->PlaybackControl(0, c.command, 0), 0);
    EXPECT_EQ(Picture(0).speedLevel, c.level);
    EXPECT_EQ(Picture(0).paused, c.paused);
    EXPECT_EQ(core_->GetPlaybackSpeedStep(0), c.step);
    EXPECT_EQ(CallsOf(port), c.calls);
  }

  // A paused window refuses data, so the source offers it again; its count stays.
  const auto user = reinterpret_cast<intptr_t>(core_.get());
  const uint8_t block[16] = {};
  ASSERT_EQ(core_->PlaybackControl(0, 3, 0), 0);
  const int64_t fed = Picture(0).bytesFed;
  EXPECT_EQ(CClientCore::OnReplayDataCallback(opened.realPlayHandle, 0, block, sizeof block, user), 0);
  EXPECT_EQ(Picture(0).bytesFed, fed);
  ASSERT_EQ(core_->PlaybackControl(0, 4, 0), 0);
  EXPECT_EQ(core_->PlaybackControl(15, 5, 0), -1);
  EXPECT_EQ(core_->PlaybackControl(16, 5, 0), -1);
}

TEST_F(PlaybackCoreTest, TimeOfDayJumpFollowsTheDayMap) {
  const NetSdkTime dayStart = T(2012, 3, 5, 0, 0, 0);
  ASSERT_EQ(core_->OpenPlaybackByTime(2, kDisplay, kDevice, 3, dayStart, T(2012, 3, 5, 23, 59, 59)), 0);
  PlaybackFileList* list = core_->PlaybackFiles(2);
  ASSERT_NE(list, nullptr);
  {
    CScopedLock lock(list->query.dayMapLock);
    list->query.dayMap = std::make_unique<RecordDayMap>();
    list->query.dayMap->fill(127);
    std::fill(list->query.dayMap->begin() + 8 * 3600, list->query.dayMap->begin() + 9 * 3600, uint8_t{0});
    list->query.byTime = 1;
  }
  // Level 5, then back to normal: the window keeps step 5.
  for (int command : {5, 5, 4}) ASSERT_EQ(core_->PlaybackControl(2, command, 0), 0);
  ASSERT_EQ(core_->AddPlaybackSyncWindow(2), 0);
  const int32_t oldHandle = Picture(2).realPlayHandle;

  EXPECT_EQ(core_->PlaybackControl(2, 8, 7 * 3600 + 1800), 0);
  const SubWndInfo reopened = Picture(2);
  EXPECT_NE(reopened.realPlayHandle, oldHandle);
  EXPECT_EQ(reopened.recordBlock.start.hour, 8);
  EXPECT_EQ(reopened.recordBlock.start.minute, 0);
  EXPECT_EQ(reopened.recordBlock.start.second, 0);
  EXPECT_EQ(reopened.speedLevel, 5);
  EXPECT_EQ(CallsOf(reopened.port), (PortCalls{2, 0, 0, 0}));
  std::vector<int> group;
  EXPECT_EQ(core_->GetSyncPlaybackWindows(2, group), 0);
  EXPECT_EQ(group, std::vector<int>{2});
  // The new port is flushed once open, so its first picture is a key frame of 08:00:00 or 08:00:01.
  const int64_t eight = EpochMs(T(2012, 3, 5, 8, 0, 0));
  const auto shown = pictures_.WaitFirst(reopened.port, [&](const PortPictures::Seen& s) { return s.timestampMs >= eight; });
  ASSERT_TRUE(shown);
  EXPECT_LT(shown->timestampMs, eight + 2000);

  // Nothing recorded from 10:00 on: no change.
  EXPECT_EQ(core_->PlaybackControl(2, 8, 10 * 3600), 0);
  EXPECT_EQ(Picture(2).realPlayHandle, reopened.realPlayHandle);
  EXPECT_EQ(core_->PlaybackControl(2, 8, 86400), 0);
  EXPECT_EQ(Picture(2).realPlayHandle, reopened.realPlayHandle);
}

TEST_F(PlaybackCoreTest, FileListJumpSkipsAGapToTheNextFile) {
  // Half-hour files every hour: 08:00-08:30, 09:00-09:30.
  ASSERT_TRUE(server_->recordings().schedule().SetPlan({3600, 1800, 16384}));
  const NetSdkRecordFile first = FirstFile(1, T(2012, 3, 5, 8, 0, 0), T(2012, 3, 5, 8, 0, 10));
  const NetSdkRecordFile second = FirstFile(1, T(2012, 3, 5, 9, 0, 0), T(2012, 3, 5, 9, 0, 10));
  ASSERT_EQ(core_->PlayDeviceFiles(3, kDisplay, kDevice, {first, second}), 0);
  server_->ClearTrace();
  EXPECT_EQ(core_->PlaybackControl(3, 8, 8 * 3600 + 45 * 60), 0);
  EXPECT_EQ(Picture(3).recordBlock.serial, second.serial);
  EXPECT_TRUE(server_->WaitForTrace("seek 1 -1 0", 5000));
  int current = -1;
  std::vector<SubWndInfo> items;
  core_->GetPlaybackFileList(3, &current, items);
  EXPECT_EQ(current, 1);

  // Into the middle of the current file: the port stays, the position moves.
  ASSERT_EQ(core_->PlayListItem(3, kDisplay, 0), 0);
  const int32_t firstPort = Picture(3).port;
  ASSERT_EQ(core_->PlaybackControl(3, 3, 0), 0);  // paused: no data moves the count on
  EXPECT_EQ(core_->PlaybackControl(3, 8, 8 * 3600 + 15 * 60), 0);
  EXPECT_EQ(Picture(3).port, firstPort);
  const int span = first.end.hour * 3600 + first.end.minute * 60 + first.end.second - 8 * 3600;
  ASSERT_GT(span, 900);
  const auto expectedKb = static_cast<int64_t>(static_cast<double>(first.sizeKb) * 900 / span);
  EXPECT_TRUE(server_->WaitForTrace("seek 1 -1 " + std::to_string(expectedKb), 5000));
  EXPECT_EQ(Picture(3).bytesFed, expectedKb * 1024);
}

TEST_F(PlaybackCoreTest, ProgressGoesToTheWindowOrTheActiveDownload) {
  SubWndInfo playing;
  playing.kind = kPictureNetPlayback;
  playing.deviceId = kDevice;
  playing.realPlayHandle = 41;
  PlaybackTestPeer::SetPicture(*core_, 7, playing);
  PlaybackTestPeer::PushDownloadSlot(*core_, kDevice, 2, 77);
  std::vector<std::tuple<int32_t, uint32_t, uint32_t>> queued;
  CClientCore::ReplayDownloadHooks hooks;
  hooks.onDownloadPos = [&queued](int32_t handle, uint32_t done, uint32_t total) {
    queued.emplace_back(handle, done, total);
  };
  core_->SetReplayDownloadHooks(hooks);
  const auto user = reinterpret_cast<intptr_t>(core_.get());

  // A network playback's end (0xFFFFFFFF) is kept as it is.
  CClientCore::OnFileReplayPos(41, 900, 0xFFFFFFFFu, user);
  EXPECT_EQ(Picture(7).doneKb, 0xFFFFFFFFu);
  EXPECT_EQ(Picture(7).totalKb, 900);
  // A download by time reports its end as done = total, with its file index.
  CClientCore::OnTimeReplayPos(77, 500, 0xFFFFFFFFu, 2, nullptr, user);
  const SubWndInfo slot = PlaybackTestPeer::DownloadSlot(*core_).pictures[0];
  EXPECT_EQ(slot.doneKb, 500);
  EXPECT_EQ(slot.totalKb, 500);
  EXPECT_EQ(slot.recordBlock.sizeKb, 500u);
  EXPECT_EQ(slot.bytesFed, 2);
  EXPECT_EQ(queued, (std::vector<std::tuple<int32_t, uint32_t, uint32_t>>{{41, 0xFFFFFFFFu, 900}, {77, 500, 500}}));

  // Data nobody owns is dropped, unless a network source is still being opened.
  const uint8_t block[8] = {};
  EXPECT_EQ(core_->OnReplayData(555, block, sizeof block), 0);
  PlaybackTestPeer::SetOpening(*core_, 1);
  EXPECT_EQ(core_->OnReplayData(555, block, sizeof block), -1);
  PlaybackTestPeer::SetOpening(*core_, 0);
  PlaybackTestPeer::SetPicture(*core_, 7, SubWndInfo{});
}

// The replay manager in the core's own steps, with a network library that only counts.
std::atomic<int> g_cleanups{0};
std::atomic<int> g_cleanupsAfterStop{0};

const NetSdkApi& WatchingSdk() {
  static const NetSdkApi api = [] {
    NetSdkApi a;
    a.Init = [](NetSdkDisconnectCallback, intptr_t) { return int32_t{1}; };
    a.Cleanup = [] {
      ++g_cleanups;
      CClientCore* core = CClientCore::Instance();
      if (core != nullptr && core->Replay().IsStopRequested()) ++g_cleanupsAfterStop;
    };
    a.SetNetworkParam = [](const NetSdkNetworkParam*) { return int32_t{1}; };
    a.SetMessageCallback = [](NetSdkMessageCallback, intptr_t) { return int32_t{1}; };
    return a;
  }();
  return api;
}

TEST(PlaybackLifecycleTest, ReplayManagerGetsTheTimeoutsAndStopsBeforeTheSdk) {
  const std::string program = MakeProgramFolder("[Version_Info]\nNetworkRateType=4\n");
  CClientConfig config(program);
  config.SetSaveOnDestroy(false);
  CoreParts parts;
  parts.netSdk = &WatchingSdk();
  parts.proxy = &QuietProxyApi();
  auto core = std::make_unique<CClientCore>(config, std::move(parts));
  EXPECT_EQ(core->Replay().WaitTimes(), (std::array<int32_t, 5>{40000, 0, 0, 0, 0}));
  EXPECT_TRUE(core->Replay().IsReaderRunning());

  PlaybackTestPeer::SetSpeedStepsAndFlags(*core, 6, 1);
  EXPECT_EQ(core->LoadUserConfig(), 0);
  std::vector<int> group;
  for (int w = 0; w < kPlaybackWindowCount; ++w) {
    EXPECT_EQ(core->GetPlaybackSpeedStep(w), 3);
    EXPECT_EQ(core->GetSyncPlaybackWindows(w, group), -1);
  }

  g_cleanups = 0;
  g_cleanupsAfterStop = 0;
  EXPECT_EQ(core->Shutdown(), 0);
  EXPECT_EQ(g_cleanups.load(), 1);
  EXPECT_EQ(g_cleanupsAfterStop.load(), 1);
  EXPECT_FALSE(core->Replay().IsReaderRunning());
  core.reset();
}

}  // namespace
}  // namespace tavix::test
