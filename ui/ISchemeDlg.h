#pragma once
// The scheme run panel as the right bar and the main window call it: monitor schemes
// (projects and tasks) and the record plan. The schedule windows implement it; it lies
// below both so the right bar can hold a panel it does not build.
#include <string>

class QWidget;

namespace tavix {

// The scheme panel: monitor schemes (projects and tasks) and the record plan.
class ISchemeDlg {
 public:
  virtual ~ISchemeDlg() = default;
  virtual QWidget* Window() = 0;
  // state 0 starts it, 8 (it was checked) stops it.
  virtual void StartStopProject(const std::string& name, int state) = 0;
  virtual void StartStopTask(const std::string& name, int state) = 0;
  // 0 idle, 2 paused, 3 running.
  virtual int State() = 0;
  virtual void TogglePause() = 0;
  // The running project and task ("" for none).
  virtual std::string CurrentProject() = 0;
  virtual std::string CurrentTask() = 0;
  // Stops the running project or task.
  virtual void StopScheme() = 0;
  virtual bool RecordPlanRunning() = 0;
  virtual void StartRecordPlan() = 0;
  virtual void StopRecordPlan() = 0;
  // The scheme manager dialog.
  virtual void OnSchemeManage() = 0;
  // The run menu of projects and tasks at the cursor (start, stop, pause, resume).
  virtual void RunSchemeMenu() {}
  virtual void EnableManageButton(bool enable) = 0;
  // Takes the logged-in operator's settings again (after a change of operator).
  virtual void ApplyUserSettings() {}
  virtual void ClosePopups() = 0;
  // The device list changed: an open scheme manager rebuilds its pages.
  virtual void ReloadSchemePages() {}
};

}  // namespace tavix
