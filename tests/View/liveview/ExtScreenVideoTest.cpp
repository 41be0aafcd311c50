// An extended screen's output on a stepped clock: channel lists by their dwell times,
// projects by run time and by start time, pause, midnight, the right-click menu and the
// last output, over the window table with a fake core.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <ctime>

#include "View/liveview/CExtScrVideo.h"
#include "View/liveview/IVideoDisplayHost.h"
#include "config/CClientConfig.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "tests/core/liveview/ExtScreenFakeHost.h"
#include "tests/support/FakeMonitorEnumerator.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::test {
namespace {

// Checks one extended screen second by second, without real waiting. An output call posts its
// first tick, Flush delivers it, and TickAt then sets the manual wall clock and runs the timer
// handler by hand. Results are read from the window table and from the calls the fake host
// recorded. The clock must be installed before the video object is made and removed after it is
// destroyed. Times are local times in March 2012 given in milliseconds, on the 5th unless a test
// names another day, so a step across midnight is simply a later day.
int64_t LocalMs(int hour, int minute, int second, int day = 5) {
  tm t{};
  t.tm_year = 2012 - 1900;
  t.tm_mon = 2;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // -1 leaves it to mktime to work out whether daylight saving applies.
  t.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&t)) * 1000;
}

// In seconds, and on the 1st while the clock stands on the 5th or 6th, so a project's start time
// can match only by its time of day.
int64_t TodayAt(int hour, int minute) { return LocalMs(hour, minute, 0, 1) / 1000; }

// Records each notice as "title|text|kind"; the other calls give neutral answers such as -1,
// false, null or an empty list.
class NoticeHost : public IVideoDisplayHost {
 public:
  int OpenChannelVideo(int, int, int, const AlarmLinkAction*, int, int, int, QWidget*, int, int) override { return -1; }
  void PopupNotice(const std::string& title, const std::string& text, int kind, int, int, int, int) override {
    notices.push_back(title + "|" + text + "|" + std::to_string(kind));
  }
  bool MainFullScreen() override { return false; }
  void LeaveMainFullScreen() override {}
  QObject* PtzPadReceiver() override { return nullptr; }
  QObject* ColourReceiver() override { return nullptr; }
  int FillTalkFormatMenu(ui::MenuModel&, const DeviceInfo&) override { return 0; }
  void TalkFormatChosen(const DeviceInfo&, uint32_t, bool) override {}
  std::vector<std::string> TaskNames() override { return {}; }
  std::string RunningTask() override { return {}; }
  bool MonitorTaskRunning() override { return false; }
  int AddChannelToTask(int, const std::string&, int, const TaskChannelEntry&) override { return 0; }
  int AddChannelsToTask(const std::string&, const std::vector<std::pair<int, TaskChannelEntry>>&) override { return 0; }
  std::vector<std::string> ExtScreenNames() override { return {}; }
  void OutputViewWindows(int, int, int) override {}
  std::vector<std::string> notices;
};

class ExtScreenVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetClockSource(&clock_);
    program_ = MakeTempDir("extvideo").string() + "/";
    config_ = std::make_unique<CClientConfig>(program_);
    config_->SetSaveOnDestroy(false);
    // The last value is the login that recorded calls carry: "StartRealPlay 79 1" is channel 1 of
    // device 1003.
    host_.devices[1001] = {1001, "Gate", 4, 77};
    host_.devices[1002] = {1002, "Yard", 4, 0};  // offline
    host_.devices[1003] = {1003, "Door", 2, 79};
    ASSERT_EQ(host_.schemes.Load(program_ + "MonitorScheme.xml"), 0);
    table_.SetHost(&host_);
    monitor_.name = "Left";
    monitor_.systemId = "HDMI-1";
    monitor_.rect = {0, 0, 640, 480};
    monitor_.enable = 1;
    video_ = std::make_unique<CExtScrVideo>(table_, *config_, 0, monitor_, &notices_);
    ASSERT_TRUE(video_->Create());
  }
  void TearDown() override {
    // The video object goes while the manual clock is still installed, since the clock source is
    // shared and outlives this test.
    video_.reset();
    platform::SetClockSource(nullptr);
  }
  // The tick posted by an output, then the ticks at the given times.
  void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }
  // Runs exactly one tick at the given time; the seconds skipped between two calls get no tick of
  // their own.
  void TickAt(int64_t wallMs) {
    clock_.SetWallMs(wallMs);
    video_->OnTimer();
  }
  std::string Shows(int window) {
    ExtScreenWndInfo info;
    table_.GetWindowInfo(0, window, info);
    if (!info.picture.HasStream()) return "-";
    return std::to_string(info.picture.deviceId) + ":" + std::to_string(info.picture.channel);
  }
  // The map key is the window, counted from 0. A channel entry is device, channel, stream type,
  // dwell time in seconds and preset, with -1 for no preset.
  static MonitorTask Task(std::map<int32_t, std::vector<MonitorTaskChannel>> windows, int count = 4,
                          const std::string& name = "t") {
    MonitorTask task;
    task.name = name;
    task.windowCount = count;
    task.windows = std::move(windows);
    return task;
  }

  platform::ManualClock clock_{1000, LocalMs(10, 0, 0)};
  std::string program_;
  std::unique_ptr<CClientConfig> config_;
  ExtScreenFakeHost host_;
  CExtScreenWndTable table_;
  ExtScreenMonitor monitor_;
  NoticeHost notices_;
  std::unique_ptr<CExtScrVideo> video_;
};

TEST_F(ExtScreenVideoTest, ChannelListsFollowTheirDwellTimes) {
  // Window 0 alternates between 10 and 5 seconds, window 2 has a single entry, and the windows
  // without a list must stay empty.
  video_->OutputTask(Task({{0, {{1001, 0, 0, 10, -1}, {1001, 1, 0, 5, -1}}}, {2, {{1003, 1, 0, 3, -1}}}}, 6));
  EXPECT_EQ(video_->GetOutputState(), kExtRunning);
  clock_.SetWallMs(LocalMs(10, 0, 0));
  Flush();
  EXPECT_EQ(video_->SplitCount(), 6);
  struct Step {
    int second;
    const char* w0;
  };
  // One round lasts 10 + 5 = 15 seconds: channel 0 until 10, channel 1 until 15, then channel 0
  // again until 25. The steps test the last second before a switch and the switch itself.
  const Step steps[] = {{1, "1001:0"}, {9, "1001:0"}, {10, "1001:1"}, {14, "1001:1"}, {15, "1001:0"}, {24, "1001:0"},
                        {25, "1001:1"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.second);
    TickAt(LocalMs(10, 0, s.second));
    EXPECT_EQ(Shows(0), s.w0);
    EXPECT_EQ(Shows(2), "1003:1");
    EXPECT_EQ(Shows(1), "-");
  }
  // A one-entry list is opened once and never again.
  EXPECT_EQ(host_.CountCalls("StartRealPlay 79 1"), 1);
}

TEST_F(ExtScreenVideoTest, PauseHoldsEveryWindowAndMidnightCounts) {
  clock_.SetWallMs(LocalMs(23, 59, 55));
  video_->OutputTask(Task({{0, {{1001, 0, 0, 10, -1}, {1001, 1, 0, 10, -1}}}}));
  Flush();
  EXPECT_EQ(Shows(0), "1001:0");
  TickAt(LocalMs(0, 0, 4, 6));  // 9 seconds across midnight
  EXPECT_EQ(Shows(0), "1001:0");
  // Five seconds before midnight and five after it make up the full dwell time of 10.
  TickAt(LocalMs(0, 0, 5, 6));
  EXPECT_EQ(Shows(0), "1001:1");
  video_->TogglePause();
  EXPECT_EQ(video_->GetOutputState(), kExtPaused);
  // 35 seconds after the last switch the dwell time is long over, yet the paused window keeps its
  // channel.
  TickAt(LocalMs(0, 0, 40, 6));
  EXPECT_EQ(Shows(0), "1001:1");
  video_->TogglePause();
  // Resuming does not start the dwell time afresh: 36 seconds have passed since the last switch,
  // so the first tick moves on.
  TickAt(LocalMs(0, 0, 41, 6));
  EXPECT_EQ(Shows(0), "1001:0");
}

TEST_F(ExtScreenVideoTest, AFailedOpenShowsItsMessageAndIsRetriedEachSecond) {
  // The dwell time of 30 seconds shows that the retry at 10:00:01 does not wait for the entry's
  // time to run out.
  video_->OutputTask(Task({{1, {{1002, 0, 0, 30, -1}}}}, 4));
  Flush();
  EXPECT_EQ(Shows(1), "-");
  EXPECT_EQ(video_->Grid().Control()->Window(1)->infoText, "[Yard]\nDevice isn't login");
  host_.devices[1002].login = 80;  // logged in again
  TickAt(LocalMs(10, 0, 1));
  EXPECT_EQ(Shows(1), "1002:0");
  // A successful open has to clear the old message, or it would stay with the live picture.
  EXPECT_EQ(video_->Grid().Control()->Window(1)->infoText, "");
  EXPECT_EQ(video_->Grid().Control()->Window(1)->title, "[Yard]");
}

TEST_F(ExtScreenVideoTest, APresetIsSentOnlyWhenItsChannelOpensAndOnlyARealOne) {
  // Four presets are tried: 5 and 0 are real ones, while -1 and 255 must send nothing.
  video_->OutputTask(
      Task({{0, {{1001, 0, 0, 2, 5}}}, {1, {{1001, 1, 0, 2, -1}}}, {2, {{1001, 2, 0, 2, 255}}}, {3, {{1003, 0, 0, 2, 0}}}}));
  Flush();
  // Six ticks cover three dwell times of 2 seconds; a one-entry list is not opened again, so its
  // preset must not be repeated.
  for (int s = 1; s <= 6; ++s) TickAt(LocalMs(10, 0, s));
  EXPECT_EQ(host_.CountCalls("GotoPreset 77 0 5"), 1);
  EXPECT_EQ(host_.CountCalls("GotoPreset 79 0 0"), 1);
  EXPECT_EQ(host_.CountCalls("GotoPreset"), 2);
}

TEST_F(ExtScreenVideoTest, ATaskIsCutToTheWindowSettingAndStopClosesAll) {
  std::map<int32_t, std::vector<MonitorTaskChannel>> windows;
  // Channels repeat as w % 4, so window 15, the last one kept, shows channel 3.
  for (int w = 0; w < 20; ++w) windows[w] = {{1001, w % 4, 0, 10, -1}};
  video_->OutputTask(Task(windows, 20));
  Flush();
  EXPECT_EQ(video_->SplitCount(), 16);
  EXPECT_EQ(Shows(15), "1001:3");
  // Windows 16 to 19 are cut off before anything is opened for them; hiding them afterwards would
  // give 20 starts.
  EXPECT_EQ(host_.CountCalls("StartRealPlay"), 16);
  video_->StopOutput();
  EXPECT_EQ(video_->GetOutputState(), kExtIdle);
  // Counts the ports still held, so a window closed on screen but not released would show up here.
  EXPECT_EQ(host_.OpenPorts(), 0u);
}

TEST_F(ExtScreenVideoTest, ProjectsByRunTimeAndByStartTime) {
  MonitorTask a = Task({{0, {{1001, 0, 0, 10, -1}}}}, 1, "A");
  MonitorTask b = Task({{0, {{1003, 1, 0, 10, -1}}}}, 1, "B");
  // Project entries refer to tasks by id, so both tasks are added before a.id and b.id are used.
  ASSERT_EQ(host_.schemes.AddTask("A", a), 0);
  ASSERT_EQ(host_.schemes.AddTask("B", b), 0);
  MonitorProject byRun;
  byRun.name = "run";
  byRun.mode = 1;
  // In mode 1 the last value is the run time in minutes: A plays from 10:00 to 10:01, B until
  // 10:03, and then A starts again.
  byRun.entries = {{a.id, 0, 1}, {b.id, 0, 2}};
  clock_.SetWallMs(LocalMs(10, 0, 0));
  video_->OutputProject(byRun);
  Flush();
  struct Step {
    int64_t at;
    const char* shows;
  };
  const Step run[] = {{LocalMs(10, 0, 59), "1001:0"}, {LocalMs(10, 1, 0), "1003:1"}, {LocalMs(10, 2, 59), "1003:1"},
                      {LocalMs(10, 3, 0), "1001:0"}};
  for (const Step& s : run) {
    TickAt(s.at);
    EXPECT_EQ(Shows(0), s.shows);
  }
  EXPECT_EQ(table_.GetScreenProjectName(0), "run");
  // A task run by a project is not reported as the screen's own task.
  EXPECT_EQ(table_.GetScreenTaskName(0), "");

  // By start time, listed out of order: before the first item the last one plays.
  MonitorProject byStart;
  byStart.name = "start";
  byStart.mode = 0;
  // In mode 0 the middle value is the start time. At 07:00 neither item has started today, so the
  // 12:00 one still plays from the day before; A takes over at 08:00 and B at 12:00.
  byStart.entries = {{b.id, TodayAt(12, 0), 0}, {a.id, TodayAt(8, 0), 0}};
  clock_.SetWallMs(LocalMs(7, 0, 0));
  video_->OutputProject(byStart);
  Flush();
  EXPECT_EQ(Shows(0), "1003:1");
  const Step start[] = {{LocalMs(8, 0, 1), "1001:0"}, {LocalMs(11, 59, 59), "1001:0"}, {LocalMs(12, 0, 1), "1003:1"}};
  for (const Step& s : start) {
    TickAt(s.at);
    EXPECT_EQ(Shows(0), s.shows);
  }
  // Paused, the project keeps its item.
  video_->TogglePause();
  // At 08:30 the next day A would be due, so B staying on shows that the pause holds the project
  // as well as the channel lists.
  TickAt(LocalMs(8, 30, 0, 6));
  EXPECT_EQ(Shows(0), "1003:1");
}

TEST_F(ExtScreenVideoTest, TheMenuOutputsAndTheCheckedItemStops) {
  MonitorTask a = Task({{0, {{1001, 0, 0, 10, -1}}}}, 1, "A");
  ASSERT_EQ(host_.schemes.AddTask("A", a), 0);
  MonitorProject p;
  p.mode = 1;
  p.entries = {{a.id, 0, 1}};
  ASSERT_EQ(host_.schemes.SetProject("P", p), 0);
  ui::ScriptedModalService modal;
  ui::ScopedModalService scope(&modal);
  // The answer is queued first, because the menu asks for it while OnRightClick is still running.
  modal.QueueMenuAnswer(CExtScrVideo::kCmdTaskFirst);
  video_->OnRightClick();
  ASSERT_EQ(modal.CallsOf(ui::ModalKind::Menu).size(), 1u);
  Flush();
  EXPECT_EQ(table_.GetScreenTaskName(0), "A");
  EXPECT_EQ(Shows(0), "1001:0");
  // The same command that started the task now stops it, as the task is already running.
  modal.QueueMenuAnswer(CExtScrVideo::kCmdTaskFirst);  // the checked one
  video_->OnRightClick();
  EXPECT_EQ(video_->GetOutputState(), kExtIdle);
  EXPECT_EQ(Shows(0), "-");
}

TEST_F(ExtScreenVideoTest, SnapshotNotices) {
  host_.pictureFolder = MakeTempDir("extpic").string();
  video_->OutputTask(Task({{0, {{1001, 0, 0, 10, -1}}}}));
  Flush();
  // Window 0 has a stream and gives a picture; window 1 has none and gives the failure notice.
  video_->OnToolButton(0, 2, 0);
  video_->OnToolButton(1, 2, 0);
  video_->OnToolButton(0, 3, 0);  // only the snapshot button acts
  ASSERT_EQ(notices_.notices.size(), 2u);
  // The file is named device_channel. The notice kind follows the preview setting, 2 when it is on
  // and 1 when it is off, and a failure has kind 0.
  EXPECT_EQ(notices_.notices[0], "Capture Pic:|" + host_.pictureFolder + "/1001_0.jpg|" + (config_->PreviewPictureMode != 0 ? "2" : "1"));
  EXPECT_EQ(notices_.notices[1], "Capture Pic:|Capture Pic Fail|0");
}

TEST_F(ExtScreenVideoTest, TheLastOutputIsSavedAndPlayedAgain) {
  CExtScreenConfig& cfg = table_.GetExtScreenConfig();
  auto monitors = std::make_shared<FakeMonitorEnumerator>();
  monitors->displays = {{"HDMI-1", "", {0, 0, 640, 480}}};
  cfg.SetMonitorEnumerator(monitors);
  // The enumerated display has the systemId of the fixture's monitor, which ties the saved state
  // to this screen.
  cfg.Load(program_ + "ExtScrCfg.xml");
  video_->OutputTask(Task({{0, {{1001, 2, 1, 10, -1}}}, {3, {{1003, 1, 0, 10, -1}}}}, 4, "mine"));
  Flush();
  // Saved while the output still runs, and written to disk by Save, before StopOutput empties the
  // windows.
  ASSERT_EQ(video_->SaveLastState(), 0);
  ASSERT_EQ(cfg.Save(), 0);
  video_->StopOutput();
  // A second table knows only what the file holds, so whatever plays below must have come from
  // disk.
  CExtScreenWndTable other;
  other.SetHost(&host_);
  other.GetExtScreenConfig().SetMonitorEnumerator(monitors);
  other.Load(program_ + "ExtScrCfg.xml");
  CExtScrVideo again(other, *config_, 0, monitor_, nullptr);
  // No output is requested here: Create resumes the last one, and Flush delivers its first tick.
  ASSERT_TRUE(again.Create());
  Flush();
  ExtScreenWndInfo info;
  other.GetWindowInfo(0, 3, info);
  EXPECT_EQ(info.picture.deviceId, 1003);
  other.GetWindowInfo(0, 0, info);
  EXPECT_EQ(info.picture.streamType, 1);
  EXPECT_EQ(other.GetScreenTaskName(0), "mine");
  again.StopOutput();
}

TEST_F(ExtScreenVideoTest, ADisplayChangeMovesTheWindowOntoItsMonitor) {
  auto monitors = std::make_shared<FakeMonitorEnumerator>();
  monitors->displays = {{"HDMI-1", "", {0, 0, 640, 480}}};
  table_.GetExtScreenConfig().SetMonitorEnumerator(monitors);
  table_.GetExtScreenConfig().Load(program_ + "ExtScrCfg.xml");
  EXPECT_EQ(video_->geometry(), QRect(0, 0, 640, 480));
  // The monitor moves to second place in the list and gets a new area, so the window must find it
  // by systemId and not by position. The right edge less the left, 2720 - 1920, gives the width of
  // 800.
  monitors->displays = {{"DP-9", "", {0, 0, 100, 100}}, {"HDMI-1", "", {1920, 0, 2720, 600}}};
  video_->OnDisplayChange();
  EXPECT_EQ(video_->geometry(), QRect(1920, 0, 800, 600));
  EXPECT_EQ(video_->Grid().Control()->geometry(), QRect(0, 0, 800, 600));
  // A display change adds no monitor.
  EXPECT_EQ(table_.GetExtScreenConfig().GetMonitors().size(), 1u);
}

}  // namespace
}  // namespace tavix::test
