#pragma once
// The scheme panel (template 146) as the right bar holds it until the schedules' own panel
// replaces it: a hidden window that keeps the record-plan flag and runs the client core's
// record plan. Monitor projects and tasks are not run here: their calls do nothing.
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "View/liveview/RightBarPanels.h"

namespace tavix {

class ILiveCore;

class CSchemeDlg : public ISchemeDlg {
 public:
  static constexpr int kTemplateId = 146;
  // The record plan: 1 ends every plan recording, 0 runs one step; 0 on success.
  using PlanRunner = std::function<int(int stop)>;

  CSchemeDlg(ILiveCore& core, QWidget* parent);
  CSchemeDlg(PlanRunner runner, QWidget* parent);
  ~CSchemeDlg() override;
  CSchemeDlg(const CSchemeDlg&) = delete;
  CSchemeDlg& operator=(const CSchemeDlg&) = delete;

  QWidget* Window() override { return window_; }
  void StartStopProject(const std::string&, int) override {}
  void StartStopTask(const std::string&, int) override {}
  int State() override { return 0; }
  void TogglePause() override {}
  std::string CurrentProject() override { return {}; }
  std::string CurrentTask() override { return {}; }
  void StopScheme() override {}
  bool RecordPlanRunning() override { return recordPlanRunning_ == 1; }
  // Starts the plan (refused without RIGHT_RECORD_PLAN_CONFIG) and runs its first step.
  void StartRecordPlan() override;
  // Ends every plan recording. Always allowed: log off and exit stop the plan whoever
  // is logged in.
  void StopRecordPlan() override;
  // The scheme manager: what the handler opens (nothing without one).
  void OnSchemeManage() override {
    if (manage_) manage_();
  }
  void SetManageHandler(std::function<void()> manage) { manage_ = std::move(manage); }
  void EnableManageButton(bool) override {}
  void ClosePopups() override {}

  // One step of the running plan (the main dialog's plan timer); nothing while stopped.
  void StepRecordPlan();
  // The right bar's refresh after a login: the operator's settings applied (the record plan
  // started or stopped as the auto-start setting says).
  void Refresh();
  // Where the auto-start setting of the record plan is read (none: the plan is left as it is).
  void SetAutoStartRecordPlan(std::function<bool()> autoStart) { autoStart_ = std::move(autoStart); }

 private:
  PlanRunner runner_;
  std::function<void()> manage_;
  std::function<bool()> autoStart_;
  QPointer<QWidget> window_;
  int recordPlanRunning_ = 0;  // 1 while the plan runs
};

}  // namespace tavix
