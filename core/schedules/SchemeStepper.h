#pragma once
// Runs monitor tasks and projects without windows: starts, stops, pauses and steps the
// scheme run state, and says what the run panel must do with the core and the grid. A
// project changes tasks by run time (each item runs its minutes, then the next, cycling)
// or by start time (the item whose start time of day was passed last). Time is passed in.
// Threads: the UI thread only.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "config/CMonitorSchemeStore.h"
#include "config/RecordsScheme.h"
#include "core/schedules/SchemeRunState.h"
#include "core/schedules/SchemeTour.h"

namespace tavix {

namespace platform {
class IClockSource;
}

struct SchemeNow {
  int64_t monotonicMs = 0;
  time_t wall = 0;  // seconds since 1970-01-01 UTC; only its local time of day counts
  static SchemeNow Of(platform::IClockSource& clock);
  static SchemeNow System();
};

// One operation-log record: log type 1, the sub type, text "[name]:event" with the event
// translated when written.
struct SchemeLogEvent {
  static constexpr int32_t kStart = 1010;
  static constexpr int32_t kStop = 1011;
  int32_t subType = 0;
  std::string name;
  std::string event;  // English key: "Task start", "Task stop", "Project start", "Project stop"
  bool operator==(const SchemeLogEvent&) const = default;
};

// What the panel does, in this order: logs, the core's StopScheme, grid states, split and
// selection, the core's RunScheme, the last-scheme text, the timer, the window switches.
struct SchemeActions {
  enum Timer { kTimerKeep, kTimerStart, kTimerStop };
  std::vector<SchemeLogEvent> logs;
  bool stopScheme = false;
  int clearWindowStates = 0;  // grid states 1, 3 and 5 of windows 0 .. n - 1 to 0
  int split = 0;              // > 0: set the grid to this many windows
  bool selectFirstWindow = false;
  std::optional<MonitorTask> runTask;
  std::string lastScheme;  // when set: "0:project" or "1:task" for Tavix_StartSchemeTaskName
  Timer timer = kTimerKeep;
  std::vector<SchemeSwitch> switches;
};

// The split for a task started alone: 0 (keep) unless it needs more windows than the grid
// has; then 4 up to 2 windows, a square as is, else the next square; never above
// maxWindows.
int TaskAloneSplit(int taskWindows, int gridWindows, int maxWindows);
// The split for a task run as a project item: the smallest layout that holds it (up to
// maxWindows), or the grid's larger count while a window beyond that layout shows a picture
// that will stay open (keepsPicture).
template <class KeepsPicture>
int ProjectItemSplit(int taskWindows, int gridWindows, int maxWindows, KeepsPicture keepsPicture);
int ProjectItemLayout(int taskWindows, int maxWindows);

class SchemeStepper {
 public:
  // fixedSplit: the configured split (Tavix_WndType), -1 when the grid follows the task;
  // maxWindows: the number of main video windows.
  SchemeStepper(CMonitorSchemeStore& store, SchemeRunState& state, int fixedSplit, int maxWindows);

  const SchemeRunState& State() const { return state_; }
  const SchemeTour& Tour() const { return tour_; }

  SchemeActions StartTask(const MonitorTask& task, const ISchemeGrid& grid);
  // The previous task's windows run on until the first tick starts an item.
  SchemeActions StartProject(const MonitorProject& project, const SchemeNow& now);
  // Stops the current project, else the current task.
  SchemeActions Stop();
  // Running to paused and back; nothing while no scheme runs or is paused.
  SchemeActions TogglePause();
  // One step while running (every second): the project's item, then the windows' tour.
  SchemeActions Tick(const SchemeNow& now, const ISchemeGrid& grid);

 private:
  void LogCurrentStop(SchemeActions& actions) const;
  void StepByRunTime(const MonitorProject& project, const SchemeNow& now, const ISchemeGrid& grid,
                     SchemeActions& actions);
  void StepByStartTime(const MonitorProject& project, const SchemeNow& now, const ISchemeGrid& grid,
                       SchemeActions& actions);
  void RunTask(int32_t taskId, int32_t index, const SchemeNow& now, const ISchemeGrid& grid, SchemeActions& actions);
  void MarkItemStart(int32_t index, const SchemeNow& now);

  CMonitorSchemeStore& store_;
  SchemeRunState& state_;
  int fixedSplit_;
  int maxWindows_;
  SchemeTour tour_;
};

template <class KeepsPicture>
int ProjectItemSplit(int taskWindows, int gridWindows, int maxWindows, KeepsPicture keepsPicture) {
  const int layout = ProjectItemLayout(taskWindows, maxWindows);
  for (int w = layout; w < gridWindows; ++w) {
    if (keepsPicture(w)) return gridWindows;
  }
  return layout;
}

}  // namespace tavix
