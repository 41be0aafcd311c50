/*
 * Turns start, stop, pause and tick requests into a SchemeActions record for the caller to carry
 * out, and updates the shared SchemeRunState on the way. Starting a task loads the tour at once;
 * starting a project only records its name, and the next Tick picks an item and has RunTask load
 * it. A running Tick ends with a tour step, so a task loaded in that tick gets its first switches
 * there. The running project is looked up in the store at each such tick, not kept here.
 */
#include "core/schedules/SchemeStepper.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/Clock.h"

namespace tavix {

namespace {

// Must stay in ascending order: ProjectItemLayout takes the first size that is large enough, or
// the last one within the limit.
constexpr int kLayouts[] = {1, 4, 6, 7, 8, 9, 13, 16, 20, 25, 36, 49, 64, 81, 100, 121, 144};

// Local hour and minute of a time value, in seconds of the day.
int32_t LocalMinuteOfDay(time_t t) {
  // Seconds are dropped: 07:30:45 gives 27000, the same as 07:30:00, so start times compare by
  // whole minutes.
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return 0;
  return local.tm_hour * 3600 + local.tm_min * 60;
}

int32_t LocalSecondOfDay(time_t t) {
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return 0;
  return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

}  // namespace

SchemeNow SchemeNow::Of(platform::IClockSource& clock) {
  return {clock.MonotonicMs(), static_cast<time_t>(clock.WallMs() / 1000)};
}

SchemeNow SchemeNow::System() { return {platform::MonotonicMs(), platform::WallTime()}; }

// For example, 5 windows on a 4-window grid give 9, and 2 on a single window give 4. The floor of
// 1 on the limit keeps the result from becoming 0, which would mean no change.
int TaskAloneSplit(int taskWindows, int gridWindows, int maxWindows) {
  if (taskWindows <= gridWindows) return 0;
  int split = 4;
  if (taskWindows > 2) {
    const int root = static_cast<int>(std::sqrt(static_cast<double>(taskWindows)));
    split = root * root == taskWindows ? taskWindows : (root + 1) * (root + 1);
  }
  return std::min(split, std::max(maxWindows, 1));
}

// 10 windows give 13, but with a limit of 9 the second loop settles on 9. More than 144 windows
// start from 144, and a limit below 1 still gives 1.
int ProjectItemLayout(int taskWindows, int maxWindows) {
  int layout = kLayouts[std::size(kLayouts) - 1];
  for (int size : kLayouts) {
    if (size >= taskWindows) {
      layout = size;
      break;
    }
  }
  if (layout <= maxWindows) return layout;
  // The largest layout the grid has.
  int fit = kLayouts[0];
  for (int size : kLayouts) {
    if (size <= maxWindows) fit = size;
  }
  return fit;
}

SchemeStepper::SchemeStepper(CMonitorSchemeStore& store, SchemeRunState& state, int fixedSplit, int maxWindows)
    : store_(store), state_(state), fixedSplit_(fixedSplit), maxWindows_(maxWindows) {}

// Has to run before the names change. The project is tested first because both names are set while
// a project's task runs, and just one stop is logged.
void SchemeStepper::LogCurrentStop(SchemeActions& actions) const {
  if (!state_.currentProject_.empty()) {
    actions.logs.push_back({SchemeLogEvent::kStop, state_.currentProject_, "Project stop"});
  } else if (!state_.currentTask_.empty()) {
    actions.logs.push_back({SchemeLogEvent::kStop, state_.currentTask_, "Task stop"});
  }
}

SchemeActions SchemeStepper::StartTask(const MonitorTask& task, const ISchemeGrid& grid) {
  SchemeActions actions;
  LogCurrentStop(actions);
  actions.clearWindowStates = std::max(task.windowCount, 0);
  actions.stopScheme = true;
  actions.logs.push_back({SchemeLogEvent::kStart, task.name, "Task start"});
  if (fixedSplit_ == -1) actions.split = TaskAloneSplit(task.windowCount, grid.WindowCount(), maxWindows_);
  actions.runTask = task;
  tour_.Load(task);
  state_.currentTask_ = task.name;
  state_.currentProject_.clear();
  state_.state_ = SchemeRunState::kRunning;
  actions.lastScheme = "1:" + task.name;
  actions.timer = SchemeActions::kTimerStart;
  return actions;
}

// The emptied task name makes RunTask treat the first item as a new task even if the same one was
// running. Item -1 lies outside the list, so a run-time project begins at item 0.
SchemeActions SchemeStepper::StartProject(const MonitorProject& project, const SchemeNow& now) {
  SchemeActions actions;
  LogCurrentStop(actions);
  actions.logs.push_back({SchemeLogEvent::kStart, project.name, "Project start"});
  state_.currentTask_.clear();
  state_.currentProject_ = project.name;
  state_.state_ = SchemeRunState::kRunning;
  MarkItemStart(-1, now);
  actions.lastScheme = "0:" + project.name;
  actions.timer = SchemeActions::kTimerStart;
  return actions;
}

SchemeActions SchemeStepper::Stop() {
  SchemeActions actions;
  actions.timer = SchemeActions::kTimerStop;
  LogCurrentStop(actions);
  actions.stopScheme = true;
  tour_.Clear();
  state_.currentTask_.clear();
  state_.currentProject_.clear();
  state_.state_ = SchemeRunState::kStopped;
  return actions;
}

SchemeActions SchemeStepper::TogglePause() {
  SchemeActions actions;
  if (state_.state_ == SchemeRunState::kRunning) {
    // The start stamps are left alone, so paused time counts toward an item's run time.
    state_.state_ = SchemeRunState::kPaused;
    actions.timer = SchemeActions::kTimerStop;
  } else if (state_.state_ == SchemeRunState::kPaused) {
    state_.state_ = SchemeRunState::kRunning;
    actions.timer = SchemeActions::kTimerStart;
  }
  return actions;
}

SchemeActions SchemeStepper::Tick(const SchemeNow& now, const ISchemeGrid& grid) {
  SchemeActions actions;
  if (state_.state_ != SchemeRunState::kRunning) return actions;
  if (!state_.currentProject_.empty()) {
    std::vector<MonitorProject> found;
    store_.GetProjects(state_.currentProject_, found);
    // A project no longer stored, or without items, leaves the last task's windows running.
    if (!found.empty() && !found.front().entries.empty()) {
      if (found.front().mode != 0) {
        StepByRunTime(found.front(), now, grid, actions);
      } else {
        StepByStartTime(found.front(), now, grid, actions);
      }
    }
  }
  actions.switches = tour_.Step(now.monotonicMs, grid);
  return actions;
}

void SchemeStepper::StepByRunTime(const MonitorProject& project, const SchemeNow& now, const ISchemeGrid& grid,
                                  SchemeActions& actions) {
  const int32_t count = static_cast<int32_t>(project.entries.size());
  const int32_t current = state_.currentItem_;
  int32_t wanted = 0;
  if (current >= 0 && current < count) {
    // Run time counts on the monotonic clock: midnight and clock changes do not cut it.
    const int64_t elapsedMs = now.monotonicMs - state_.taskStartMs_;
    // A run time of 2 gives 120000 ms, and values below 1 count as one minute. After the last of
    // three items, (2 + 1) % 3 leads back to item 0; -1 means the current item stays.
    const int64_t runMs = static_cast<int64_t>(std::max(project.entries[static_cast<size_t>(current)].runTime, 1)) * 60000;
    wanted = elapsedMs >= runMs ? (current + 1) % count : -1;
  }
  if (wanted >= 0 && wanted != current) {
    RunTask(project.entries[static_cast<size_t>(wanted)].taskId, wanted, now, grid, actions);
  }
}

// Needs at least one entry, which Tick checks first. With items at 08:00 and 20:00, the time 07:00
// selects the 20:00 item and 12:00 the 08:00 one. RunTask is called at every step and itself finds
// out whether anything changed.
void SchemeStepper::StepByStartTime(const MonitorProject& project, const SchemeNow& now, const ISchemeGrid& grid,
                                    SchemeActions& actions) {
  std::map<int32_t, int32_t> byStart;  // start time of day -> first item with it
  for (size_t i = 0; i < project.entries.size(); ++i) {
    byStart.emplace(LocalMinuteOfDay(static_cast<time_t>(project.entries[i].beginTime)), static_cast<int32_t>(i));
  }
  const int32_t minute = LocalMinuteOfDay(now.wall);
  // Before every start time the item of the latest one still runs from the day before.
  int32_t wanted = byStart.rbegin()->second;
  for (const auto& [start, index] : byStart) {
    if (start > minute) break;
    wanted = index;
  }
  RunTask(project.entries[static_cast<size_t>(wanted)].taskId, wanted, now, grid, actions);
}

void SchemeStepper::MarkItemStart(int32_t index, const SchemeNow& now) {
  state_.currentItem_ = index;
  state_.taskStart_ = LocalSecondOfDay(now.wall);
  state_.taskStartMs_ = now.monotonicMs;
}

void SchemeStepper::RunTask(int32_t taskId, int32_t index, const SchemeNow& now, const ISchemeGrid& grid,
                            SchemeActions& actions) {
  std::vector<MonitorTask> found;
  store_.GetTaskById(taskId, found);
  if (found.empty()) {
    // The item's task was deleted: its time passes with the scheme's windows closed.
    if (index != state_.currentItem_ || !state_.currentTask_.empty()) {
      // Reached once each time the item comes up: the new index and the emptied name make the test
      // above false at later ticks.
      actions.stopScheme = true;
      tour_.Clear();
      state_.currentTask_.clear();
      MarkItemStart(index, now);
    }
    return;
  }
  const MonitorTask& task = found.front();
  actions.clearWindowStates = std::max(task.windowCount, 0);
  if (task.name == state_.currentTask_) {
    // The same task again as another item: the item starts, the windows run on.
    if (index != state_.currentItem_) MarkItemStart(index, now);
    return;
  }
  actions.stopScheme = true;
  // The tour must still hold the previous task here, so Load comes last. With a 4-window layout on
  // a 9-window grid, windows 4 to 8 are tested; a picture in window 6 that the old tour does not
  // cover keeps all 9.
  if (fixedSplit_ == -1) {
    // Windows of the previous task are closed by the stop and do not hold the split.
    actions.split = ProjectItemSplit(task.windowCount, grid.WindowCount(), maxWindows_, [&](int w) {
      int32_t device = 0, channel = 0, stream = 0;
      return !tour_.Covers(w) && grid.FirstPicture(w, device, channel, stream);
    });
  }
  actions.selectFirstWindow = true;
  state_.currentTask_ = task.name;
  MarkItemStart(index, now);
  actions.runTask = task;
  tour_.Load(task);
}

}  // namespace tavix
