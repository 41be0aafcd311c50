/*
 * Turns start, stop and pause requests for monitor schemes into calls on the video grid, and
 * switches the record plan on and off. Menu choices, outside calls and the scheme timer ask the
 * stepper for a SchemeActions value, which Apply carries out on the core, the host, the config and
 * the log. The run state comes from ProcessSchemeRunState(), so the stepper, the menu and the
 * state getters share it. The record plan runs apart from this: its flag, timer and worker change
 * together in StartRecordPlan and StopRecordPlan. Create has to follow the constructor, since it
 * binds the skin and applies the operator's settings.
 */
#include "View/schedules/CSchemeDlg.h"

#include <QCursor>
#include <QMouseEvent>

#include "View/schedules/ISchemePanelHost.h"
#include "config/CClientConfig.h"
#include "config/CIniFile.h"
#include "config/OperatorRights.h"
#include "core/ISchedulesCore.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "ui/ControlIds.h"
#include "ui/LookSettings.h"
#include "ui/WindowUtils.h"
#include "ui/base/ParseText.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/CDialogControls.h"
#include "ui/kit/MenuModel.h"
#include "ui/kit/ModalService.h"

namespace tavix {

namespace {

constexpr int kLogOperation = 1;
constexpr int kLogPlanStart = 1018;
constexpr int kLogPlanStop = 1019;
constexpr int kPresetCommand = 10;
// The state kinds Apply sets to 0 on each window below clearWindowStates: a count of 4 gives
// windows 0 to 3 and twelve SetWindowState calls.
constexpr int kClearedStates[] = {1, 3, 5};

}  // namespace

// The worker's step function holds the core by reference, so the core has to outlive the panel.
CSchemeDlg::CSchemeDlg(ISchedulesCore& core, CClientConfig& config, ISchemePanelHost& host, QWidget* parent,
                       RecordPlanWorker::WaitBound planWaitMs)
    : CSkinDialog({}, parent),
      core_(core),
      config_(config),
      host_(host),
      stepper_(core.MonitorSchemes(), ProcessSchemeRunState(), config.Tavix_WndType, config.VideoWndMax),
      planWorker_(std::make_unique<RecordPlanWorker>([&core](int stop) { return core.RunRecordPlan(stop); },
                                                     std::move(planWaitMs))) {
  // Makes the panel a plain child widget inside its parent instead of a window of its own.
  setWindowFlags(Qt::Widget);
  setObjectName(QStringLiteral("CSchemeDlg"));
  // The right bar stacks its other panels; this one stays hidden until it is placed.
  hide();
  schemeTimer_.setInterval(kSchemeMs);
  planTimer_.setInterval(kRecordPlanMs);
  // Neither timer starts here: Apply starts the scheme timer when the stepper asks for it, and
  // StartRecordPlan starts the plan timer.
  QObject::connect(&schemeTimer_, &QTimer::timeout, this, [this] { OnTimer(kTimerScheme); });
  QObject::connect(&planTimer_, &QTimer::timeout, this, [this] { OnTimer(kTimerRecordPlan); });
}

CSchemeDlg::~CSchemeDlg() {
  // The timers stop first, so that no tick can reach planWorker_ once it is reset below.
  schemeTimer_.stop();
  planTimer_.stop();
  // The worker's end stops every plan recording, waiting for a running step first.
  planWorker_.reset();
  recordPlanRunning_ = 0;
  DropManager();
}

bool CSchemeDlg::Create() {
  const SchemePanelLook& look = config_.SchemePanelLook;
  BindSkin(skin_, WithTitleColours(MaskedPicturesOf(look), config_), 0, config_.LogoPath);
  // The strip's edges bound the clicks mousePressEvent takes as a title click. Both edges are
  // excluded there: a strip from 0 to 24 takes y from 1 to 23.
  const CRect strip = ParseRect(look.TiltleInfo.Position);
  titleTop_ = strip.top;
  titleBottom_ = strip.bottom;
  // Comes last because it may start the record plan at once and sets the plan buttons of the skin
  // bound above.
  ApplyUserSettings();
  return true;
}

// ---- the scheme ----

int CSchemeDlg::State() { return ProcessSchemeRunState().state(); }
std::string CSchemeDlg::CurrentProject() { return ProcessSchemeRunState().currentProject(); }
std::string CSchemeDlg::CurrentTask() { return ProcessSchemeRunState().currentTask(); }

// With kStopFlag the name is not looked at: whatever scheme is current stops. Otherwise the first
// project found under the name starts from the present system time. An unknown name only logs a
// warning, and a running scheme goes on.
void CSchemeDlg::StartStopProject(const std::string& name, int stopFlag) {
  if (stopFlag == kStopFlag) {
    Apply(stepper_.Stop());
    return;
  }
  std::vector<MonitorProject> found;
  core_.MonitorSchemes().GetProjects(name, found);
  if (found.empty()) {
    TAVIX_LOG_WARN("scheme panel: no project named " + name);
    return;
  }
  Apply(stepper_.StartProject(found.front(), SchemeNow::System()));
}

void CSchemeDlg::StartStopTask(const std::string& name, int stopFlag) {
  if (stopFlag == kStopFlag) {
    Apply(stepper_.Stop());
    return;
  }
  std::vector<MonitorTask> found;
  core_.MonitorSchemes().GetTasks(name, found);
  if (found.empty()) {
    TAVIX_LOG_WARN("scheme panel: no task named " + name);
    return;
  }
  // A task started alone keeps the selection where it was.
  const int selected = host_.SelectedWindow();
  // The panel passes itself as the ISchemeGrid, through which the stepper can ask for the window
  // count and the first picture of a window.
  Apply(stepper_.StartTask(found.front(), *this));
  // Apply may select window 0, which is why the selection is read before it. If window 3 was
  // selected it is selected again; 0 or a negative value makes no call.
  if (selected > 0) host_.SelectWindow(selected);
}

// Does nothing unless a scheme runs or is paused, so callers need not check the state first.
void CSchemeDlg::StopScheme() {
  if (!ProcessSchemeRunState().RunningOrPaused()) return;
  Apply(stepper_.Stop());
}

void CSchemeDlg::TogglePause() { Apply(stepper_.TogglePause()); }

int CSchemeDlg::WindowCount() const { return host_.WindowCount(); }

// Looks at the first picture of the window only. On false the three output values are left
// untouched, so the caller must not read them.
bool CSchemeDlg::FirstPicture(int window, int32_t& deviceId, int32_t& channel, int32_t& streamType) const {
  VideoWndInfo info;
  if (core_.GetWindowInfo(window, info) != 0) return false;
  const SubWndInfo& picture = info.pictures[0];
  if (!picture.HasStream()) return false;
  deviceId = picture.deviceId;
  channel = picture.channel;
  streamType = picture.streamType;
  return true;
}

void CSchemeDlg::Log(int subType, const std::string& text) {
  // One clock reading serves all three time fields, so they cannot differ within a row.
  const int64_t now = platform::WallTime();
  core_.WriteAppLog(kLogOperation, subType, text, "", 0, 0, 0, 0, now, now, now);
}

// The order is fixed: the old scheme stops and the window states are cleared before the split
// changes and a new task runs, so one SchemeActions value can hold both a stop and a start. The
// channel switches come last, when the new split is in place.
void CSchemeDlg::Apply(const SchemeActions& actions) {
  for (const SchemeLogEvent& event : actions.logs) Log(event.subType, "[" + event.name + "]:" + Tr(event.event));
  if (actions.stopScheme) core_.StopScheme();
  for (int w = 0; w < actions.clearWindowStates; ++w) {
    for (int kind : kClearedStates) host_.SetWindowState(w, kind, 0);
  }
  if (actions.split > 0) host_.SetSplitMode(actions.split);
  if (actions.selectFirstWindow) host_.SelectWindow(0);
  if (actions.runTask) core_.RunScheme(*actions.runTask);
  // An empty name leaves the remembered scheme alone. A new one goes into the config in memory,
  // and into the user's ini only when that is loaded.
  if (!actions.lastScheme.empty()) {
    config_.Tavix_StartSchemeTaskName = actions.lastScheme;
    if (config_.iniUserGeneral) {
      config_.iniUserGeneral->WriteString("Login_Info", "Tavix_StartSchemeTaskName", actions.lastScheme);
    }
  }
  // Starting a timer that already runs restarts its interval, so the next tick comes a full second
  // after this call.
  if (actions.timer == SchemeActions::kTimerStart) schemeTimer_.start();
  if (actions.timer == SchemeActions::kTimerStop) schemeTimer_.stop();
  // A switch can open a channel, send a preset, or do both. A channel that does not open is
  // logged, and the loop goes on with the other switches.
  for (const SchemeSwitch& s : actions.switches) {
    const MonitorTaskChannel& c = s.channel;
    if (s.open && host_.OpenSchemeChannel(s.window, c.deviceId, c.channelIndex, c.streamType) != 0) {
      TAVIX_LOG_WARN("scheme window " + std::to_string(s.window) + ": channel " + std::to_string(c.deviceId) + "/" +
                     std::to_string(c.channelIndex) + " did not open");
    }
    if (s.preset) core_.PtzControl(s.window, kPresetCommand, 0, c.preset, 0, 0);
  }
}

void CSchemeDlg::OnTimer(int id) {
  if (id == kTimerScheme) {
    Apply(stepper_.Tick(SchemeNow::System(), *this));
  } else if (id == kTimerRecordPlan && recordPlanRunning_ == 1) {
    planWorker_->Tick();
  }
}

// ---- the run menu ----

std::shared_ptr<ui::MenuModel> CSchemeDlg::BuildSchemeMenu() {
  auto menu = std::make_shared<ui::MenuModel>();
  const SchemeRunState& run = ProcessSchemeRunState();
  const bool pausable = run.state() == SchemeRunState::kPaused || run.state() == SchemeRunState::kRunning;
  menu->AppendMenu(pausable ? ui::MF_STRING : ui::MF_GRAYED, kCmdPause,
                   Tr(run.state() == SchemeRunState::kPaused ? "Resume" : "Pause"));
  std::vector<MonitorProject> projects;
  core_.MonitorSchemes().GetProjects("", projects);
  if (!projects.empty()) menu->AppendMenu(ui::MF_SEPARATOR);
  // The item id carries the index: the third project gets 5202, and OnSchemeMenu takes 5202 - 5200
  // = 2 back. The limit of 100 keeps task ids within 5000 to 5099, clear of the project ids.
  for (size_t i = 0; i < projects.size() && i < static_cast<size_t>(kMenuItemsMax); ++i) {
    const bool current = run.IsProjectCurrent(projects[i].name);
    menu->AppendMenu(current ? ui::MF_CHECKED : ui::MF_STRING, kProjectBase + static_cast<uint32_t>(i),
                     projects[i].name);
  }
  std::vector<MonitorTask> tasks;
  core_.MonitorSchemes().GetTasks("", tasks);
  if (!tasks.empty()) menu->AppendMenu(ui::MF_SEPARATOR);
  for (size_t j = 0; j < tasks.size() && j < static_cast<size_t>(kMenuItemsMax); ++j) {
    // While a project is current, its running task stays unchecked in the task list. Only a task
    // started alone gets the mark, because choosing a checked item stops the scheme.
    const bool current = run.currentProject().empty() && run.IsTaskCurrent(tasks[j].name);
    menu->AppendMenu(current ? ui::MF_CHECKED : ui::MF_STRING, kTaskBase + static_cast<uint32_t>(j), tasks[j].name);
  }
  return menu;
}

void CSchemeDlg::OnSchemeMenu() {
  const std::shared_ptr<ui::MenuModel> menu = BuildSchemeMenu();
  const uint32_t chosen = ui::ModalTrackMenu(*menu, QCursor::pos(), this);
  const ui::MenuItem* item = chosen != 0 ? menu->FindCommand(chosen) : nullptr;
  if (item == nullptr) return;
  // The mark shown in the menu decides the action: a checked item stops, an unchecked one starts.
  // The pause item ignores this value.
  const int checked = (item->flags & ui::MF_CHECKED) != 0 ? kStopFlag : 0;
  if (chosen == kCmdPause) {
    TogglePause();
  } else if (chosen >= kTaskBase && chosen < kTaskBase + kMenuItemsMax) {
    // The store is read again: the item's index names the task.
    std::vector<MonitorTask> tasks;
    core_.MonitorSchemes().GetTasks("", tasks);
    const size_t j = chosen - kTaskBase;
    // The list may be shorter than when the menu was built; an index past its end does nothing.
    if (j < tasks.size()) StartStopTask(tasks[j].name, checked);
  } else if (chosen >= kProjectBase && chosen < kProjectBase + kMenuItemsMax) {
    std::vector<MonitorProject> projects;
    core_.MonitorSchemes().GetProjects("", projects);
    const size_t i = chosen - kProjectBase;
    if (i < projects.size()) StartStopProject(projects[i].name, checked);
  }
}

// ---- the record plan ----

void CSchemeDlg::StartRecordPlan() {
  // A refusal changes nothing, neither the buttons nor a plan that already runs.
  if (!HasRight(RIGHT_RECORD_PLAN_CONFIG)) {
    TAVIX_LOG_WARN("record plan start refused: the operator lacks its right");
    return;
  }
  // Logged once per start: a plan already running (a second login's settings) only goes on.
  if (recordPlanRunning_ != 1) Log(kLogPlanStart, Tr("Start Record Plan"));
  // A repeated start restarts the interval, so the next step comes 10 s after the latest call.
  planTimer_.start();
  recordPlanRunning_ = 1;
  ShowPlanButtons();
}

void CSchemeDlg::StopRecordPlan() {
  // Only a running plan logs its stop, so the stop made by ApplyUserSettings on a fresh panel
  // writes no row.
  if (recordPlanRunning_ == 1) Log(kLogPlanStop, Tr("Stop Record Plan"));
  // The timer and the flag go off before the worker stops, so no new step is queued behind the
  // stop.
  planTimer_.stop();
  recordPlanRunning_ = 0;
  planWorker_->Stop();
  ShowPlanButtons();
}

void CSchemeDlg::ShowPlanButtons() {
  const bool running = recordPlanRunning_ == 1;
  skin_.recSchRun.setEnabled(!running);
  skin_.recSchStop.setEnabled(running);
  // The host's button names the action a click would take, not the state: it reads "Stop Record
  // Plan" while the plan runs.
  host_.SetRecordPlanButtonText(Tr(running ? "Stop Record Plan" : "Start Record Plan"));
}

// ---- the scheme manager and the settings ----

void CSchemeDlg::OnSchemeManage() {
  if (!HasRight(RIGHT_SCHEME_TASK_CONFIG)) {
    TAVIX_LOG_WARN("scheme manager refused: the operator lacks its right");
    return;
  }
  // managerWindow_ becomes null by itself when the window is deleted elsewhere, so the manager is
  // then made anew.
  if (!managerWindow_) {
    manager_ = manageMaker_ ? manageMaker_(this) : nullptr;
    managerWindow_ = manager_ ? manager_->Window() : nullptr;
    if (!managerWindow_) {
      manager_ = nullptr;
      TAVIX_LOG_WARN("scheme panel: the scheme manager could not be made");
      return;
    }
  }
  QWidget* window = managerWindow_;
  CenterWindowOnMonitor(this->window(), window);
  // show() does nothing on a window that is already visible; hiding it first makes it appear
  // again.
  window->hide();
  window->show();
  manager_->ReloadPages();
}

void CSchemeDlg::DropManager() {
  // Deleting the window clears the QPointer, but manager_ is a raw pointer and must be cleared by
  // hand. Without a window the delete has no effect.
  delete managerWindow_.data();
  manager_ = nullptr;
}

void CSchemeDlg::EnableManageButton(bool enable) { skin_.schMge.setEnabled(enable); }

void CSchemeDlg::ApplyUserSettings() {
  if (config_.Tavix_AutoStartRecordPlan == 1) {
    StartRecordPlan();
  } else {
    StopRecordPlan();
  }
  if (!managerWindow_) return;
  if (!HasRight(RIGHT_SCHEME_TASK_CONFIG)) {
    DropManager();
  } else if (managerWindow_->isVisible()) {
    manager_->ReloadPages();
  }
}

// ---- commands ----

void CSchemeDlg::OnCommand(int id, int code) {
  if (code != ui::CDialogControls::kClicked) {
    CSkinDialog::OnCommand(id, code);
    return;
  }
  namespace sid = ids::scheme;
  switch (id) {
    case sid::kDeploy: host_.ExpandPanel(kTemplateId, expand_); break;
    case sid::kSchMge: OnSchemeManage(); break;
    case sid::kSchRun: OnSchemeMenu(); break;
    case sid::kRecSchRun: StartRecordPlan(); break;
    case sid::kRecSchStop: StopRecordPlan(); break;
    default: CSkinDialog::OnCommand(id, code); break;
  }
}

void CSchemeDlg::mousePressEvent(QMouseEvent* event) {
  const int y = event->position().toPoint().y();
  if (event->button() == Qt::LeftButton && y > titleTop_ && y < titleBottom_) {
    // A title click takes the same path as the kDeploy button, and the base class still gets the
    // event afterwards.
    OnCommand(ids::scheme::kDeploy, ui::CDialogControls::kClicked);
  }
  CSkinDialog::mousePressEvent(event);
}

}  // namespace tavix
