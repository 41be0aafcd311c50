#pragma once
// The scheme run panel of the right bar (template 146, "SCH_config.ini"): runs monitor
// tasks and projects in the main video windows and switches the record plan on and off.
// The scheme stepper decides what a start, stop, pause or tick does; the panel carries it
// out on the core, the grid and the operation log. Timer 7 (every second) steps the
// running scheme, timer 4 (every 10 s) queues a record plan step on the plan's worker.
// Both read the platform clocks.
// Threads: the UI thread; the plan steps run on the plan worker.
#include <QPointer>
#include <QTimer>
#include <memory>
#include <string>

#include "View/schedules/ISchemeManageDlg.h"
#include "View/schedules/RecordPlanWorker.h"
#include "core/schedules/SchemeStepper.h"
#include "ui/CSchemeSkin.h"
#include "ui/CSkinDialog.h"
#include "ui/ISchemeDlg.h"

class QMouseEvent;

namespace tavix {

class CClientConfig;
class ISchedulesCore;
class ISchemePanelHost;

namespace ui {
class MenuModel;
}

class CSchemeDlg : public CSkinDialog, public ISchemeDlg, private ISchemeGrid {
 public:
  static constexpr int kTemplateId = 146;
  static constexpr int kTimerScheme = 7;
  static constexpr int kSchemeMs = 1000;
  static constexpr int kTimerRecordPlan = 4;
  static constexpr int kRecordPlanMs = 10000;
  // The run menu: pause or resume, projects from 5200, tasks from 5000 (at most 100 each).
  static constexpr uint32_t kCmdPause = 4019;
  static constexpr uint32_t kTaskBase = 5000;
  static constexpr uint32_t kProjectBase = 5200;
  static constexpr int kMenuItemsMax = 100;
  // The checked bit of a menu item: StartStopTask and StartStopProject stop with it.
  static constexpr int kStopFlag = 8;

  // planWaitMs: how long a stop waits for a running plan step (the SDK's wait time).
  CSchemeDlg(ISchedulesCore& core, CClientConfig& config, ISchemePanelHost& host, QWidget* parent,
             RecordPlanWorker::WaitBound planWaitMs = {});
  ~CSchemeDlg() override;
  CSchemeDlg(const CSchemeDlg&) = delete;
  CSchemeDlg& operator=(const CSchemeDlg&) = delete;

  // Binds the skin, then applies the operator's settings. True.
  bool Create();
  void SetManageMaker(SchemeManageMaker maker) { manageMaker_ = std::move(maker); }

  // ISchemeDlg
  QWidget* Window() override { return this; }
  // stopFlag 8 stops the current one, any other value starts the named one.
  void StartStopProject(const std::string& name, int stopFlag) override;
  void StartStopTask(const std::string& name, int stopFlag) override;
  int State() override;
  void TogglePause() override;
  std::string CurrentProject() override;
  std::string CurrentTask() override;
  void StopScheme() override;
  bool RecordPlanRunning() override { return recordPlanRunning_ == 1; }
  // Refused without RIGHT_RECORD_PLAN_CONFIG. The first step comes with the first tick.
  void StartRecordPlan() override;
  // Always allowed: log off and exit stop the plan whoever is logged in.
  void StopRecordPlan() override;
  void OnSchemeManage() override;
  void RunSchemeMenu() override { OnSchemeMenu(); }
  void EnableManageButton(bool enable) override;
  void ClosePopups() override {}

  // The record plan as the operator's settings say, and the manager dropped for an
  // operator without the scheme right (the right bar's refresh after a login).
  void ApplyUserSettings() override;
  void OnSchemeMenu();
  std::shared_ptr<ui::MenuModel> BuildSchemeMenu();
  // The timers (tests call them directly).
  void OnTimer(int id);

  bool SchemeTimerActive() const { return schemeTimer_.isActive(); }
  bool PlanTimerActive() const { return planTimer_.isActive(); }
  RecordPlanWorker& PlanWorker() { return *planWorker_; }
  CSchemeSkin& SkinSet() { return skin_; }
  void ReloadSchemePages() override {
    if (ISchemeManageDlg* manager = Manager()) manager->ReloadPages();
  }
  ISchemeManageDlg* Manager() const { return managerWindow_ ? manager_ : nullptr; }

 protected:
  void OnCommand(int id, int code) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // ISchemeGrid over the host's grid and the core's windows.
  int WindowCount() const override;
  bool FirstPicture(int window, int32_t& deviceId, int32_t& channel, int32_t& streamType) const override;

  void Apply(const SchemeActions& actions);
  void Log(int subType, const std::string& text);
  void ShowPlanButtons();
  void DropManager();

  ISchedulesCore& core_;
  CClientConfig& config_;
  ISchemePanelHost& host_;
  CSchemeSkin skin_;
  SchemeStepper stepper_;
  SchemeManageMaker manageMaker_;
  ISchemeManageDlg* manager_ = nullptr;
  QPointer<QWidget> managerWindow_;
  int recordPlanRunning_ = 0;  // 1 while the plan runs
  int expand_ = 1;             // the panel's expand value for the right bar
  int titleTop_ = 0;
  int titleBottom_ = 0;
  QTimer schemeTimer_;
  QTimer planTimer_;
  std::unique_ptr<RecordPlanWorker> planWorker_;
};

}  // namespace tavix
