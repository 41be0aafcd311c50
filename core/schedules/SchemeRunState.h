#pragma once
// Which monitor task or project runs. The scheme stepper is the only writer; the scheme
// pages, the scheme manager, the main dialog and the video display read it.
// Threads: the UI thread only; no lock is taken.
#include <cstdint>
#include <string>

namespace tavix {

class SchemeStepper;

class SchemeRunState {
 public:
  enum State : int32_t { kInitial = 0, kStopped = 1, kPaused = 2, kRunning = 3 };

  State state() const { return state_; }
  // The task whose windows run (for a project the task last started for it; empty when
  // that task was not found).
  const std::string& currentTask() const { return currentTask_; }
  // The running project; empty while a single task runs or nothing does.
  const std::string& currentProject() const { return currentProject_; }
  // Index of the running project item; -1 right after a project start.
  int32_t currentItem() const { return currentItem_; }
  // Seconds since local midnight (0..86399) at which the current project item started.
  int32_t taskStart() const { return taskStart_; }

  // A task or project counts as current while its name is set, paused or not.
  bool IsTaskCurrent(const std::string& name) const { return !name.empty() && name == currentTask_; }
  bool IsProjectCurrent(const std::string& name) const { return !name.empty() && name == currentProject_; }
  bool AnyCurrent() const { return !currentTask_.empty() || !currentProject_.empty(); }
  bool RunningOrPaused() const { return state_ == kRunning || state_ == kPaused; }

 private:
  friend class SchemeStepper;

  State state_ = kInitial;
  std::string currentTask_;
  std::string currentProject_;
  int32_t currentItem_ = 0;
  int32_t taskStart_ = 0;
  int64_t taskStartMs_ = 0;  // monotonic milliseconds at the same moment
};

// The process-wide record that the scheme run panel steps.
SchemeRunState& ProcessSchemeRunState();

}  // namespace tavix
