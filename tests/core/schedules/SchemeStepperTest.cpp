/*
 * Steps monitoring schemes, single tasks or projects that rotate tasks, through simulated time and
 * checks the actions that come back. The stepper only returns what should happen; FakeGrid carries
 * it out, so the next tick sees the resulting pictures. Project ticks look things up in the store,
 * so projects and their tasks have to be stored before they run. Elapsed time comes from a manual
 * clock that the tests move themselves, which makes changes exact to the second.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "config/CMonitorSchemeStore.h"
#include "core/schedules/SchemeRunState.h"
#include "core/schedules/SchemeStepper.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"

namespace tavix {
namespace scheme_stepper_test {
namespace {

using platform::ManualClock;

// A local time on a winter day, far from daylight-saving changes.
time_t LocalTime(int day, int hour, int minute, int second = 0) {
  std::tm t{};
  // tm counts years from 1900 and months from 0, so this is January 2026.
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // Lets mktime work out whether daylight saving applies; the 0 left by the initializer would
  // claim that it does not.
  t.tm_isdst = -1;
  return mktime(&t);
}

// The grid as the core would show it: what each window's first picture shows.
class FakeGrid : public ISchemeGrid {
 public:
  int count = 4;
  // Window number to the channel it shows. A window without an entry has no picture.
  std::map<int, MonitorTaskChannel> shows;
  int WindowCount() const override { return count; }
  bool FirstPicture(int window, int32_t& deviceId, int32_t& channel, int32_t& streamType) const override {
    auto it = shows.find(window);
    // The output arguments stay untouched when there is no picture, so callers must look at the
    // return value first.
    if (it == shows.end()) return false;
    deviceId = it->second.deviceId;
    channel = it->second.channelIndex;
    streamType = it->second.streamType;
    return true;
  }
  // What the panel does with the actions, as far as the grid sees it.
  void Apply(const SchemeActions& actions) {
    // The order of these steps matters. A stop closes the old task's windows while covered still
    // lists them; the run step then replaces that list.
    if (actions.stopScheme) Close(covered);
    // Zero means that the layout stays. Pictures beyond a smaller layout are not removed here.
    if (actions.split > 0) count = actions.split;
    if (actions.runTask) {
      covered.clear();
      for (const auto& [w, channels] : actions.runTask->windows) {
        // A window listed without channels does not belong to the task, so its picture is left
        // alone.
        if (!channels.empty()) covered.push_back(w);
      }
      // Handing over a task closes its windows, so the switches have to open them again.
      Close(covered);
    }
    // Switches come last, since the closing above would otherwise remove the pictures they open.
    // One without the open flag only concerns a preset and leaves the picture as it is.
    for (const SchemeSwitch& s : actions.switches) {
      if (s.open) shows[s.window] = s.channel;
    }
  }
  std::vector<int> covered;  // the windows of the running task

 private:
  void Close(const std::vector<int>& windows) {
    for (int w : windows) shows.erase(w);
  }
};

MonitorTask MakeTask(const std::string& name, int windowCount) {
  MonitorTask task;
  task.name = name;
  task.windowCount = windowCount;
  // One channel in window 0, with a stay of 10 seconds and -1 for no preset. Its channel number is
  // the code of the name's first letter, so tests can tell whose picture it is, but names with the
  // same first letter share a channel.
  task.windows[0] = {{1001, static_cast<int32_t>(name[0]), 0, 10, -1}};
  return task;
}

class SchemeStepperTest : public ::testing::Test {
 protected:
  // The store fills in the id of the task passed to it, which project entries then refer to.
  int AddTask(const std::string& name, int windowCount = 4) {
    MonitorTask task = MakeTask(name, windowCount);
    store_.AddTask(name, task);
    return task.id;
  }
  // Applies the actions at once, so a second call sees their effect. Tests that need the grid
  // unchanged call the stepper directly.
  SchemeActions Tick() {
    SchemeActions actions = stepper_.Tick(SchemeNow::Of(clock_), grid_);
    grid_.Apply(actions);
    return actions;
  }
  // Stores the project first, because later ticks find it by looking in the store. The returned
  // actions are not applied to the grid.
  SchemeActions StartProject(const MonitorProject& project) {
    store_.SetProject(project.name, project);
    return stepper_.StartProject(project, SchemeNow::Of(clock_));
  }
  const SchemeRunState& State() const { return state_; }

  CMonitorSchemeStore store_;
  SchemeRunState state_;
  FakeGrid grid_;
  ManualClock clock_{5000, 0};
  // Declared after the store and the run state it is built from, as members are initialized in
  // this order. The -1 leaves the split free; a test below passes 4 to fix it.
  SchemeStepper stepper_{store_, state_, -1, 64};
};

std::string RunName(const SchemeActions& actions) { return actions.runTask ? actions.runTask->name : ""; }

struct RunStep {
  int64_t atSecond;  // since the project started
  int item;          // current item after the tick
  std::string runs;  // task handed to the core, "" none
  bool stops;        // the core's scheme is stopped
  std::string task;  // current task after the tick
};

struct RunTimeCase {
  const char* label;
  std::vector<std::pair<std::string, int>> items;  // task name ("X": deleted) and minutes
  int startHour, startMinute;
  std::vector<RunStep> steps;
};

// The first tick starts item 0, and each item lasts its minutes times 60 seconds. With 10 and 5
// minutes the changes fall at 600 and 900, and the second round changes again at 900 + 600 = 1500.
// The rows one second earlier show that nothing moves too soon.
TEST_F(SchemeStepperTest, RunTimeProjectRunsEachItemItsMinutesThenTheNext) {
  const std::vector<RunTimeCase> cases = {
      {"T 10, U 5", {{"T", 10}, {"U", 5}}, 8, 0,
       {{0, 0, "T", true, "T"}, {599, 0, "", false, "T"}, {600, 1, "U", true, "U"},
        {899, 1, "", false, "U"}, {900, 0, "T", true, "T"}, {1500, 1, "U", true, "U"}}},
      {"across midnight", {{"T", 10}, {"U", 5}}, 23, 55,
       {{0, 0, "T", true, "T"}, {300, 0, "", false, "T"}, {599, 0, "", false, "T"},
        {600, 1, "U", true, "U"}, {900, 0, "T", true, "T"}}},
      // The same task as the next item: the item moves on, the windows run on.
      {"T 10, T 5", {{"T", 10}, {"T", 5}}, 8, 0,
       {{0, 0, "T", true, "T"}, {600, 1, "", false, "T"}, {899, 1, "", false, "T"},
        {900, 0, "", false, "T"}, {1500, 1, "", false, "T"}}},
      // A deleted task's item takes its time with the windows closed; the project runs on.
      {"T 10, deleted 5, U 5", {{"T", 10}, {"X", 5}, {"U", 5}}, 8, 0,
       {{0, 0, "T", true, "T"}, {600, 1, "", true, ""}, {601, 1, "", false, ""},
        {900, 2, "U", true, "U"}, {1200, 0, "T", true, "T"}}},
      {"deleted first", {{"X", 1}, {"T", 10}}, 8, 0,
       {{0, 0, "", true, ""}, {1, 0, "", false, ""}, {60, 1, "T", true, "T"}, {660, 0, "", true, ""}}},
  };
  // 999 is an id that no stored task has, so "X" behaves like a deleted task.
  const std::map<std::string, int> ids = {{"T", AddTask("T")}, {"U", AddTask("U")}, {"X", 999}};
  for (const RunTimeCase& c : cases) {
    SCOPED_TRACE(c.label);
    MonitorProject project;
    project.name = "P";
    // Mode 1 runs entries by their minutes, mode 0 by their start times.
    project.mode = 1;
    for (const auto& [name, minutes] : c.items) {
      TimedEntry entry;
      entry.taskId = ids.at(name);
      entry.runTime = minutes;
      project.entries.push_back(entry);
    }
    clock_.SetWallMs(static_cast<int64_t>(LocalTime(14, c.startHour, c.startMinute)) * 1000);
    const int64_t startMs = clock_.MonotonicMs();
    StartProject(project);
    // Starting only prepares the project; -1 says that no item has begun until the first tick.
    EXPECT_EQ(State().currentItem(), -1);
    for (const RunStep& step : c.steps) {
      SCOPED_TRACE(step.atSecond);
      // The rows give seconds since the start, so only the distance from the present time is
      // added. Going from 599 to 600 moves the clock by 1000 ms.
      clock_.Advance(startMs + step.atSecond * 1000 - clock_.MonotonicMs());
      const SchemeActions actions = Tick();
      EXPECT_EQ(State().currentItem(), step.item);
      EXPECT_EQ(RunName(actions), step.runs);
      EXPECT_EQ(actions.stopScheme, step.stops);
      EXPECT_EQ(State().currentTask(), step.task);
    }
    // Ends the project, so the next case starts with no current task.
    stepper_.Stop();
  }
}

// The start is kept as seconds since local midnight and wraps with the day. 23:55:30 is 86130, and
// ten minutes later it is 330, not 86730.
TEST_F(SchemeStepperTest, ItemStartIsTheLocalSecondOfTheDay) {
  const int t = AddTask("T");
  MonitorProject project;
  project.name = "P";
  project.mode = 1;
  project.entries = {{t, 0, 10}, {t, 0, 5}};
  clock_.SetWallMs(static_cast<int64_t>(LocalTime(14, 23, 55, 30)) * 1000);
  StartProject(project);
  Tick();
  EXPECT_EQ(State().taskStart(), 23 * 3600 + 55 * 60 + 30);
  clock_.Advance(600 * 1000);
  Tick();
  EXPECT_EQ(State().currentItem(), 1);
  EXPECT_EQ(State().taskStart(), 5 * 60 + 30);
}

// Before the day's first start the last item of the day before is still on, so at 07:59 the 20:00
// item runs.
TEST_F(SchemeStepperTest, StartTimeProjectRunsTheItemWhoseStartPassedLast) {
  const int a = AddTask("A");
  const int b = AddTask("B");
  struct Case {
    const char* label;
    std::vector<std::pair<int, int>> items;  // task id and start hour (minute 0)
    std::vector<std::pair<std::pair<int, int>, std::string>> ticks;  // hour, minute -> current task
  };
  const std::vector<Case> cases = {
      {"A 08:00, B 20:00", {{a, 8}, {b, 20}},
       {{{7, 59}, "B"}, {{8, 0}, "A"}, {{19, 59}, "A"}, {{20, 0}, "B"}, {{23, 59}, "B"}, {{0, 0}, "B"}}},
      {"list order does not matter", {{b, 20}, {a, 8}}, {{{7, 59}, "B"}, {{8, 0}, "A"}, {{20, 0}, "B"}}},
      {"same minute: the earlier item", {{a, 8}, {b, 8}}, {{{8, 0}, "A"}, {{7, 0}, "A"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MonitorProject project;
    project.name = "P";
    project.mode = 0;
    // The entries are dated the 3rd while the clock shows the 14th: the date plays no part, only
    // the time of day.
    for (const auto& [id, hour] : c.items) project.entries.push_back({id, LocalTime(3, hour, 0, 17), 0});
    StartProject(project);
    std::string last;
    for (const auto& [at, task] : c.ticks) {
      SCOPED_TRACE(std::to_string(at.first) + ":" + std::to_string(at.second));
      clock_.SetWallMs(static_cast<int64_t>(LocalTime(14, at.first, at.second, 42)) * 1000);
      clock_.Advance(1000);
      const SchemeActions actions = Tick();
      EXPECT_EQ(State().currentTask(), task);
      // A task is handed over only when it differs from the one in the previous row; otherwise the
      // windows run on.
      EXPECT_EQ(RunName(actions), task == last ? "" : task);
      last = task;
      // Ticks within the same item change nothing.
      clock_.Advance(1000);
      const SchemeActions again = Tick();
      EXPECT_FALSE(again.runTask.has_value());
      EXPECT_FALSE(again.stopScheme);
    }
    stepper_.Stop();
  }
}

TEST_F(SchemeStepperTest, SameTaskAtTwoStartTimesMovesTheItemOnly) {
  const int a = AddTask("A");
  MonitorProject project;
  project.name = "P";
  // No mode is set here, and the items still follow their start times, so that is the default.
  project.entries = {{a, LocalTime(3, 8, 0), 0}, {a, LocalTime(3, 20, 0), 0}};
  clock_.SetWallMs(static_cast<int64_t>(LocalTime(14, 9, 0)) * 1000);
  StartProject(project);
  EXPECT_EQ(RunName(Tick()), "A");
  EXPECT_EQ(State().currentItem(), 0);
  clock_.SetWallMs(static_cast<int64_t>(LocalTime(14, 20, 0)) * 1000);
  const SchemeActions actions = Tick();
  EXPECT_EQ(State().currentItem(), 1);
  // The current item moves from 0 to 1, but as the task is the same one it is neither stopped nor
  // handed over again.
  EXPECT_FALSE(actions.runTask.has_value());
  EXPECT_FALSE(actions.stopScheme);
}

// A result of 0 means that the task fits and the grid stays. Otherwise the split is the smallest
// square that holds the task, limited by the maximum: 5 windows give 9, 10 give 16, and 122 with a
// maximum of 121 give 121.
TEST(SchemeSplitTest, TaskAloneGrowsToTheNextSquare) {
  struct Case {
    int task, grid, max, split;
  };
  const Case cases[] = {
      {5, 4, 64, 9},   {1, 4, 64, 0},    {4, 4, 64, 0},    {2, 1, 64, 4},    {3, 1, 64, 4},
      {16, 9, 64, 16}, {10, 4, 64, 16},  {17, 16, 64, 25}, {36, 25, 36, 36}, {122, 100, 121, 121},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.task) + " on " + std::to_string(c.grid));
    EXPECT_EQ(TaskAloneSplit(c.task, c.grid, c.max), c.split);
  }
}

// Unlike a task started alone, a project item may also shrink the grid: 10 windows on a grid of 16
// give 13. Windows count from 0, so a picture in window 12 still fits into 13, while one in window
// 14 does not and keeps the 16.
TEST(SchemeSplitTest, ProjectItemTakesTheSmallestLayoutUnlessAPictureStaysBeyond) {
  struct Case {
    int task, grid, max;
    std::vector<int> pictures;  // windows that keep a picture
    int split;
  };
  const std::vector<Case> cases = {
      {5, 4, 64, {}, 6},        {10, 4, 64, {}, 13},      {10, 16, 64, {14}, 16}, {10, 16, 64, {12}, 13},
      {10, 16, 64, {}, 13},     {1, 4, 64, {}, 1},        {0, 4, 64, {}, 1},      {101, 16, 121, {}, 121},
      {130, 16, 144, {}, 144},  {130, 16, 121, {}, 121},  {50, 16, 36, {}, 36},   {4, 9, 64, {4, 8}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.task) + " on " + std::to_string(c.grid));
    auto keeps = [&](int w) { return std::find(c.pictures.begin(), c.pictures.end(), w) != c.pictures.end(); };
    EXPECT_EQ(ProjectItemSplit(c.task, c.grid, c.max, keeps), c.split);
  }
}

TEST_F(SchemeStepperTest, SplitFollowsTheTaskUnlessTheConfigurationFixesIt) {
  const MonitorTask five = MakeTask("Five", 5);
  grid_.count = 4;
  // The same five windows give 9 when the task is started alone and 6 as a project item below.
  EXPECT_EQ(stepper_.StartTask(five, grid_).split, 9);
  const int five5 = AddTask("Five", 5);
  MonitorProject project;
  project.name = "P";
  project.mode = 1;
  project.entries = {{five5, 0, 10}};
  StartProject(project);
  grid_.count = 4;
  EXPECT_EQ(Tick().split, 6);

  // A run state of its own keeps the second stepper from disturbing the project running in the
  // first.
  SchemeRunState state;
  SchemeStepper fixed(store_, state, 4, 64);
  EXPECT_EQ(fixed.StartTask(five, grid_).split, 0);
  fixed.StartProject(project, SchemeNow::Of(clock_));
  const SchemeActions actions = fixed.Tick(SchemeNow::Of(clock_), grid_);
  EXPECT_EQ(RunName(actions), "Five");
  EXPECT_EQ(actions.split, 0);
}

TEST_F(SchemeStepperTest, WindowsOfThePreviousTaskDoNotHoldTheProjectSplit) {
  // The running task fills 16 windows; the project's item needs 10.
  MonitorTask wide = MakeTask("Wide", 16);
  for (int w = 0; w < 16; ++w) wide.windows[w] = {{1002, w, 0, 10, -1}};
  grid_.count = 16;
  // The start closes the task's windows and the tick after it opens them, so both results have to
  // reach the grid before all 16 pictures are there.
  grid_.Apply(stepper_.StartTask(wide, grid_));
  grid_.Apply(stepper_.Tick(SchemeNow::Of(clock_), grid_));
  ASSERT_EQ(grid_.shows.size(), 16u);
  MonitorProject project;
  project.name = "P";
  project.mode = 1;
  project.entries = {{AddTask("Ten", 10), 0, 10}};
  StartProject(project);
  // Windows 13 to 15 still show pictures at this moment, but they belong to the task being stopped
  // and so do not count.
  EXPECT_EQ(Tick().split, 13);
  // A picture of the operator's own beyond the layout keeps the grid.
  grid_.count = 16;
  grid_.shows[14] = {1003, 0, 0, 0, -1};
  // Nine windows would fit a layout of 9, but the picture in window 14 lies beyond it. The new
  // entry goes to the front so that it is the item that runs first.
  project.entries.insert(project.entries.begin(), {AddTask("Nine", 9), 0, 10});
  StartProject(project);
  EXPECT_EQ(Tick().split, 16);
}

// The stay is the time that passes before a channel comes up, not the time it remains. Window 0
// opens A at 0, B after its 20 seconds at 20, A after its 10 at 30, then B at 50 and A at 60.
TEST_F(SchemeStepperTest, TaskWindowsTourTheirChannelsByStayTime) {
  MonitorTask task;
  task.name = "Tour";
  task.windowCount = 4;
  const MonitorTaskChannel a{1001, 1, 0, 10, -1};
  const MonitorTaskChannel b{1001, 2, 1, 20, -1};
  const MonitorTaskChannel c{1001, 3, 0, 5, 7};
  task.windows[0] = {a, b};
  task.windows[1] = {c};
  task.windows[2] = {};
  // Window 0 shows A before the start: the start closes it, so A is opened again.
  grid_.shows[0] = a;
  grid_.Apply(stepper_.StartTask(task, grid_));
  // A is put back by hand, so the first tick finds the right channel already there and still has
  // to open it.
  grid_.shows[0] = a;
  std::map<int, std::vector<std::pair<int, MonitorTaskChannel>>> opened;  // window -> (second, channel)
  std::vector<int> presets;                                                // seconds window 1 got its preset
  for (int second = 0; second <= 60; ++second) {
    const SchemeActions actions = Tick();
    for (const SchemeSwitch& s : actions.switches) {
      if (s.open) opened[s.window].push_back({second, s.channel});
      EXPECT_EQ(s.preset, s.channel.preset != -1);
      if (s.window == 1 && s.preset) presets.push_back(second);
    }
    // The clock moves after the tick, so the first tick falls on second 0.
    clock_.Advance(1000);
  }
  // Each channel comes up when its own stay has passed since the one before it came up.
  using Opened = std::vector<std::pair<int, MonitorTaskChannel>>;
  EXPECT_EQ(opened[0], (Opened{{0, a}, {20, b}, {30, a}, {50, b}, {60, a}}));
  EXPECT_EQ(opened[1], (Opened{{0, c}})) << "a single channel is not opened again while it shows";
  // The preset is sent again after every stay of 5 seconds, although the picture is not reopened.
  EXPECT_EQ(presets, (std::vector<int>{0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60}));
  EXPECT_EQ(opened.count(2), 0u);
  // A window that shows nothing takes its next channel at every step.
  grid_.shows.erase(0);
  // The clock stands at 61 and window 1 is not due until 65, so the first switch belongs to window
  // 0. A was opened last, so B is next without waiting for its stay.
  EXPECT_EQ(Tick().switches.front(), (SchemeSwitch{0, b, true, false}));
  grid_.shows.erase(0);
  EXPECT_EQ(Tick().switches.front(), (SchemeSwitch{0, a, true, false}));
}

TEST_F(SchemeStepperTest, PauseHoldsEverythingAndResumeCatchesUp) {
  const int t = AddTask("T");
  const int u = AddTask("U");
  MonitorProject project;
  project.name = "P";
  project.mode = 1;
  project.entries = {{t, 0, 10}, {u, 0, 5}};
  StartProject(project);
  EXPECT_EQ(RunName(Tick()), "T");
  clock_.Advance(100 * 1000);
  SchemeActions paused = stepper_.TogglePause();
  EXPECT_EQ(paused.timer, SchemeActions::kTimerStop);
  EXPECT_EQ(State().state(), SchemeRunState::kPaused);
  EXPECT_EQ(State().currentProject(), "P");
  EXPECT_EQ(State().currentTask(), "T");
  // With the 100 seconds before the pause this makes 700, more than the first item's 600, so the
  // resumed project is due for its second item.
  clock_.Advance(600 * 1000);
  const SchemeActions whilePaused = Tick();
  EXPECT_FALSE(whilePaused.runTask.has_value());
  EXPECT_TRUE(whilePaused.switches.empty());
  EXPECT_EQ(stepper_.TogglePause().timer, SchemeActions::kTimerStart);
  EXPECT_EQ(State().state(), SchemeRunState::kRunning);
  // The pause counted as run time, and the window's stay ran out during it.
  const SchemeActions resumed = Tick();
  EXPECT_EQ(RunName(resumed), "U");
  ASSERT_EQ(resumed.switches.size(), 1u);
  // MakeTask uses the first letter as the channel number, so this is U's picture.
  EXPECT_EQ(resumed.switches[0].channel.channelIndex, 'U');

  // Nothing to pause when nothing runs.
  stepper_.Stop();
  const SchemeActions none = stepper_.TogglePause();
  EXPECT_EQ(none.timer, SchemeActions::kTimerKeep);
  EXPECT_EQ(State().state(), SchemeRunState::kStopped);
  SchemeRunState fresh;
  SchemeStepper initial(store_, fresh, -1, 64);
  initial.TogglePause();
  // Pausing before anything has run leaves the initial state, which is distinct from stopped.
  EXPECT_EQ(fresh.state(), SchemeRunState::kInitial);
}

TEST_F(SchemeStepperTest, StartsAndStopsLogAndKeepTheRunState) {
  using Logs = std::vector<SchemeLogEvent>;
  const MonitorTask t = MakeTask("T", 4);
  grid_.Apply(stepper_.StartTask(t, grid_));
  EXPECT_EQ(State().state(), SchemeRunState::kRunning);
  EXPECT_TRUE(State().IsTaskCurrent("T"));
  EXPECT_FALSE(State().IsProjectCurrent(""));
  Tick();
  ASSERT_EQ(grid_.shows.size(), 1u);

  const int u = AddTask("U");
  MonitorProject project;
  project.name = "P";
  project.mode = 1;
  project.entries = {{u, 0, 10}};
  store_.SetProject("P", project);
  const SchemeActions start = stepper_.StartProject(project, SchemeNow::Of(clock_));
  // The old scheme's stop is logged before the new one's start, with 1011 for a stop and 1010 for
  // a start.
  EXPECT_EQ(start.logs, (Logs{{1011, "T", "Task stop"}, {1010, "P", "Project start"}}));
  // The prefix tells the kinds apart: "0:" for a project, and "1:" for a task further down.
  EXPECT_EQ(start.lastScheme, "0:P");
  EXPECT_EQ(start.timer, SchemeActions::kTimerStart);
  EXPECT_FALSE(start.stopScheme) << "T's windows run until the first tick";
  EXPECT_EQ(State().currentTask(), "");
  EXPECT_TRUE(State().IsProjectCurrent("P"));
  const SchemeActions first = Tick();
  // This is the stop that StartProject put off. Closing T's windows only when U is ready to run
  // avoids a gap between the two.
  EXPECT_TRUE(first.stopScheme);
  EXPECT_EQ(RunName(first), "U");
  EXPECT_TRUE(first.selectFirstWindow);
  EXPECT_TRUE(State().IsTaskCurrent("U"));

  const SchemeActions again = stepper_.StartTask(t, grid_);
  EXPECT_EQ(again.logs, (Logs{{1011, "P", "Project stop"}, {1010, "T", "Task start"}}));
  EXPECT_EQ(again.lastScheme, "1:T");
  // Starting a task, in contrast, stops the running project's windows in the same call.
  EXPECT_TRUE(again.stopScheme);
  EXPECT_EQ(State().currentProject(), "");

  const SchemeActions stop = stepper_.Stop();
  EXPECT_EQ(stop.logs, (Logs{{1011, "T", "Task stop"}}));
  EXPECT_TRUE(stop.stopScheme);
  EXPECT_EQ(stop.timer, SchemeActions::kTimerStop);
  EXPECT_EQ(State().state(), SchemeRunState::kStopped);
  EXPECT_FALSE(State().AnyCurrent());
  // Ticks after a stop must not open anything.
  EXPECT_TRUE(Tick().switches.empty());
}

TEST_F(SchemeStepperTest, AProjectGoneFromTheStoreLeavesItsWindowsRunning) {
  MonitorTask task = MakeTask("T", 4);
  task.windows[0] = {{1001, 1, 0, 10, -1}, {1001, 2, 0, 10, -1}};
  store_.AddTask("T", task);
  MonitorProject project;
  project.name = "P";
  project.mode = 1;
  project.entries = {{task.id, 0, 1}};
  StartProject(project);
  EXPECT_EQ(RunName(Tick()), "T");
  store_.RemoveProject("P");
  // Two minutes exceed the item's single minute, but without the stored project there is no next
  // item to move to. The task's own tour goes on and brings up channel 2.
  clock_.Advance(120 * 1000);
  const SchemeActions actions = Tick();
  EXPECT_FALSE(actions.stopScheme);
  ASSERT_EQ(actions.switches.size(), 1u);
  EXPECT_EQ(actions.switches[0].channel.channelIndex, 2);
  EXPECT_TRUE(State().IsTaskCurrent("T"));
}

TEST_F(SchemeStepperTest, AProjectItemReopensAChannelTheOldTasksStopCloses) {
  // T and its successor show the same channel in window 0; the core closes it between them.
  const MonitorTask t = MakeTask("T", 4);
  grid_.Apply(stepper_.StartTask(t, grid_));
  Tick();
  ASSERT_EQ(grid_.shows.count(0), 1u);
  MonitorTask next = MakeTask("T2", 4);
  // With the same channel in both tasks, the grid still shows the right picture when the project's
  // first tick looks at it.
  next.windows[0] = t.windows.at(0);
  store_.AddTask("T2", next);
  MonitorProject project;
  project.name = "P";
  project.mode = 1;
  project.entries = {{next.id, 0, 10}};
  StartProject(project);
  // Called directly, so the returned actions can be checked without being applied. The stepper has
  // to allow for the closing that these same actions will cause.
  const SchemeActions actions = stepper_.Tick(SchemeNow::Of(clock_), grid_);
  EXPECT_EQ(RunName(actions), "T2");
  ASSERT_EQ(actions.switches.size(), 1u);
  EXPECT_TRUE(actions.switches[0].open);
}

// Each call must return the same object. Its item is 0 and not the -1 that starting a project
// sets, and it stays unchanged here because the steppers above use run states of their own.
TEST(SchemeRunStateTest, ProcessRecordStartsAllZero) {
  const SchemeRunState& state = ProcessSchemeRunState();
  EXPECT_EQ(&state, &ProcessSchemeRunState());
  EXPECT_EQ(state.state(), SchemeRunState::kInitial);
  EXPECT_FALSE(state.AnyCurrent());
  EXPECT_FALSE(state.RunningOrPaused());
  EXPECT_EQ(state.currentItem(), 0);
}

}  // namespace
}  // namespace scheme_stepper_test
}  // namespace tavix
