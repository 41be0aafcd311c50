/*
 * Drives the picture wall on one extra monitor: a frameless window with a grid whose windows step
 * through the channels of a task, while a project switches between tasks. What is being output
 * lives in the table's record for this screen; the positions within it live here in windowSteps_
 * and projectSteps_. A one-second timer runs the project steps and then the window steps, and
 * these open and close streams through the table. OutputTask, OutputProject and StopOutput are the
 * ways in, from the menu, from a view or from the output saved for the monitor.
 */
#include "View/liveview/CExtScrVideo.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <array>
#include <ctime>

#include "View/liveview/CVideoDisplay.h"
#include "View/liveview/IVideoDisplayHost.h"
#include "config/CClientConfig.h"
#include "config/CMonitorSchemeStore.h"
#include "platform/Clock.h"
#include "sdk/vistagrid/CVistagrid.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/ParseText.h"
#include "ui/kit/MenuModel.h"
#include "ui/kit/ModalService.h"

namespace tavix {

namespace {

// Ascending order matters: SetSplit takes the first entry that is large enough and stops at the
// first one above the maximum.
constexpr std::array<int, 13> kSplitCounts{1, 4, 6, 7, 8, 9, 13, 16, 20, 25, 36, 49, 64};
constexpr int kSecondsPerDay = 86400;
constexpr int kOptionButtons = 2;
constexpr int kOptionExtra = 125;
constexpr int kExtButtonSnapshot = 2;
constexpr int kExtNoticeAppearMs = 10;
constexpr int kExtNoticeStayMs = 1000;
constexpr int kExtNoticeDisappearMs = 10;
constexpr int kExtNoticeSpare = 10;
constexpr int kExtNoticePlain = 0;
constexpr int kExtNoticePictureOpen = 1;
constexpr int kExtNoticePicturePreview = 2;
constexpr int kNoPreset = -1;
constexpr int kFirstNonPreset = 255;

// The result is in seconds with the seconds part dropped, so it compares directly with
// ExtScreenSecondOfDay: 08:30:45 gives 30600.
int TimeOfDayMinutes(int64_t t) {
  const time_t value = static_cast<time_t>(t);
  tm local{};
  localtime_r(&value, &local);
  return local.tm_hour * 3600 + local.tm_min * 60;
}

}  // namespace

int ExtScreenSecondOfDay(time_t t) {
  tm local{};
  localtime_r(&t, &local);
  return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

// Times are seconds of the day, so a negative difference means that midnight has passed: from
// 86390 to 5 is -86385, plus 86400 makes 15. Spans of a whole day or more cannot be told apart.
int ExtScreenElapsed(int start, int now) {
  const int elapsed = now - start;
  return elapsed < 0 ? elapsed + kSecondsPerDay : elapsed;
}

CExtScrVideo::CExtScrVideo(CExtScreenWndTable& table, CClientConfig& config, int screen,
                           const ExtScreenMonitor& monitor, IVideoDisplayHost* notices)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      table_(table),
      config_(config),
      notices_(notices),
      rect_(monitor.rect),
      screen_(screen),
      maxWindows_(table.MaxWindows()),
      name_(monitor.name),
      monitorId_(monitor.systemId) {
  setObjectName(QStringLiteral("CExtScrVideo"));
  setProperty("tavixTemplateId", kTemplateId);
  timer_.setInterval(1000);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
}

CExtScrVideo::~CExtScrVideo() { timer_.stop(); }

// The control is made once; a further call sets the grid up again, places the window and restarts
// the saved output. The output is restored last, when the grid's window handles can be given to
// the table.
bool CExtScrVideo::Create() {
  if (grid_.Control() == nullptr) {
    vistagrid::CVistagrid* control = grid_.Create(this);
    if (control == nullptr) return false;
    control->setProperty("tavixControlId", kGridControlId);
    control->RightClick.Connect([this](int32_t, int32_t, int32_t) { OnRightClick(); });
    control->ToolButton.Connect([this](int32_t w, int32_t b, int16_t s) { OnToolButton(w, b, s); });
  }
  Initialise();
  for (int w = 0; w < splitCount_; ++w) UpdateToolButtons(w);
  Place();
  grid_.SelectWindow(grid_.GetSelectedWindow());
  show();
  RestoreLastOutput();
  return true;
}

void CExtScrVideo::Initialise() {
  ApplyGridLook(grid_, config_);
  // The grid gets at least one window even when the table allows none, which matches the smallest
  // split.
  grid_.SetMaxWindowCount(static_cast<int16_t>(std::max(maxWindows_, 1)));
  SetSplit(splitCount_);
  for (int w = 0; w < maxWindows_; ++w) grid_.SetWindowMode(w, 0);
}

void CExtScrVideo::Place() {
  const QRect area(rect_.left, rect_.top, rect_.Width(), rect_.Height());
  // The window belongs to the screen of its monitor, so that it covers that screen.
  for (QScreen* s : QGuiApplication::screens()) {
    if (s->name().toStdString() == monitorId_) {
      // windowHandle() is null until the native window exists, so create() makes it; without it
      // the window could not be assigned to a screen.
      if (windowHandle() == nullptr) create();
      if (windowHandle() != nullptr) windowHandle()->setScreen(s);
      break;
    }
  }
  setGeometry(area);
  // rect() already has the new size here, so the grid fills the window at once.
  if (vistagrid::CVistagrid* control = grid_.Control()) control->setGeometry(rect());
}

intptr_t CExtScrVideo::WindowHandle(int window) const { return grid_.GetWindowHandle(window); }

// The table must hold a record for this screen as long as the window lives, because the pointer is
// used unchecked.
ExtScreenRecord& CExtScrVideo::Record() { return *table_.Screen(screen_); }

int CExtScrVideo::GetOutputState() { return Record().state; }

// Every state but running becomes running, idle included, so this is for a screen with an output;
// the context menu greys the command out when idle.
void CExtScrVideo::TogglePause() { Record().state = Record().state == kExtRunning ? kExtPaused : kExtRunning; }

void CExtScrVideo::SetSplit(int count) {
  // Picks the smallest accepted split that holds count, within the maximum: 5 gives 6 and 10 gives
  // 13 when 16 windows are allowed, and 40 gives 36 when 36 are allowed. A count of 0 gives 1.
  int chosen = 1;
  for (int accepted : kSplitCounts) {
    if (accepted > std::max(maxWindows_, 1)) break;
    chosen = accepted;
    if (accepted >= count) break;
  }
  splitCount_ = chosen;
  grid_.SetSplitCount(chosen);
}

void CExtScrVideo::CloseAndReset(int window) {
  // The table closes the stream before the grid window that shows it is reset.
  table_.CloseWindow(screen_, window);
  ResetWindow(window);
}

void CExtScrVideo::StartTimer() {
  timer_.start();
  // The first step runs as soon as the event loop is reached, not a second later. It is queued so
  // that the caller can finish the record, such as its state, before a step reads it.
  QMetaObject::invokeMethod(this, [this] { OnTimer(); }, Qt::QueuedConnection);
}

void CExtScrVideo::OutputTask(const MonitorTask& task) { OutputTaskFrom(task, false); }

// With timerDriven the call comes from a running project step, so the timer, the project and
// projectSteps_ must survive; otherwise the new task replaces the project as well.
void CExtScrVideo::OutputTaskFrom(const MonitorTask& task, bool timerDriven) {
  ExtScreenRecord& record = Record();
  if (!timerDriven) timer_.stop();
  record.task = task;
  windowSteps_.clear();
  if (!timerDriven) {
    projectSteps_.clear();
    record.project = MonitorProject{};
    record.tasks.clear();
  }
  // A task may ask for more windows than the table allows; the clamped count is stored so that the
  // later split uses it too.
  const int n = std::clamp(task.windowCount, 0, maxWindows_);
  record.task.windowCount = n;
  // splitCount_ is still the old split here, so this closes the windows which the new task no
  // longer has.
  for (int w = n; w < splitCount_; ++w) CloseAndReset(w);
  for (int w = 0; w < n; ++w) {
    auto found = task.windows.find(w);
    if (found != task.windows.end() && !found->second.empty()) {
      // Index -1 marks a window that has not started. Its present picture stays until the first
      // step, which keeps the stream if it is already the right channel.
      windowSteps_.push_back(WindowStep{w, 0, 0, -1});
    } else {
      CloseAndReset(w);
    }
  }
  if (!windowSteps_.empty()) {
    if (!timerDriven) StartTimer();
  } else {
    // With no channels there is no window step to set the split, so it is set here.
    SetSplit(n);
  }
  record.state = kExtRunning;
}

void CExtScrVideo::OutputProject(const MonitorProject& project) {
  ExtScreenRecord& record = Record();
  timer_.stop();
  if (!project.entries.empty()) {
    record.project = project;
    if (project.mode == 0) {
      // The backward search in RunProjectStep needs the entries in order of their time of day. The
      // stable sort keeps entries of the same minute in their given order.
      std::stable_sort(record.project.entries.begin(), record.project.entries.end(),
                       [](const TimedEntry& a, const TimedEntry& b) {
                         return TimeOfDayMinutes(a.beginTime) < TimeOfDayMinutes(b.beginTime);
                       });
    }
    record.tasks.clear();
    if (CMonitorSchemeStore* schemes = table_.Host() ? table_.Host()->Schemes() : nullptr) {
      for (const TimedEntry& e : record.project.entries) {
        std::vector<MonitorTask> found;
        schemes->GetTaskById(e.taskId, found);
        // Tasks are read once, at the start, so later changes in the store do not reach a running
        // project. An id that is not found gets no entry and its turn is passed over.
        if (!found.empty()) record.tasks[e.taskId] = found[0];
      }
    }
    record.task = MonitorTask{};
    windowSteps_.clear();
    projectSteps_.assign(1, ProjectStep{project.mode, 0, 0, -1});
    StartTimer();
  } else {
    // An empty project closes all windows but is still recorded, after StopOutput has cleared the
    // record, so its name remains known and SaveLastState can store it.
    StopOutput();
    record.project = project;
  }
  record.state = kExtRunning;
}

void CExtScrVideo::StopOutput() {
  // The timer stops first and the steps are cleared with the record, so no later tick can open a
  // window again.
  timer_.stop();
  for (int w = 0; w < std::max(splitCount_, maxWindows_); ++w) CloseAndReset(w);
  windowSteps_.clear();
  projectSteps_.clear();
  ExtScreenRecord& record = Record();
  record.state = kExtIdle;
  record.task = MonitorTask{};
  record.project = MonitorProject{};
  record.tasks.clear();
}

void CExtScrVideo::OutputViewWindows(int window, int source) {
  MonitorTask task;
  // A view that cannot be turned into a task leaves the present output running.
  if (table_.MakeTaskFromView(task, window, source) == 0) OutputTask(task);
}

void CExtScrVideo::OnTimer() {
  const int now = ExtScreenSecondOfDay(platform::WallTime());
  // Projects go first: a project step may replace windowSteps_, and the new steps then run in the
  // same tick. projectSteps_ itself is not changed by this, so the reference passed stays valid.
  for (size_t i = 0; i < projectSteps_.size(); ++i) RunProjectStep(projectSteps_[i], now);
  for (size_t i = 0; i < windowSteps_.size(); ++i) RunWindowStep(windowSteps_[i], now);
}

// Chooses the entry whose turn it is and starts its task. Mode 1 goes round the list by running
// time, other modes follow the time of day. An index of -1 means nothing has started, and then
// even a pause does not hold the step back.
void CExtScrVideo::RunProjectStep(ProjectStep& step, int now) {
  ExtScreenRecord& record = Record();
  const std::vector<TimedEntry>& items = record.project.entries;
  if (items.empty()) return;
  const bool paused = record.state == kExtPaused;
  int chosen = -1;
  if (step.mode == 1) {
    if (!(ExtScreenElapsed(step.start, now) >= step.runTime || step.index == -1)) return;
    // The start time is not moved during a pause, so a turn that ran out meanwhile ends at the
    // first tick after resuming.
    if (step.index != -1 && paused) return;
    chosen = (step.index + 1) % static_cast<int>(items.size());
    // The running time is in minutes and elapsed time in seconds: 5 becomes 300. After the last
    // entry the modulo returns to the first.
    step.runTime = items[static_cast<size_t>(chosen)].runTime * 60;
    step.start = now;
  } else {
    if (step.index != -1 && paused) return;
    // Before the first time of the day the last entry counts, carried over from the evening
    // before. With 08:00 and 18:00, 07:00 chooses the second; the comparison is strict, so the
    // first takes over at 08:00:01.
    chosen = static_cast<int>(items.size()) - 1;
    for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
      if (TimeOfDayMinutes(items[static_cast<size_t>(i)].beginTime) < now) {
        chosen = i;
        break;
      }
    }
    // Without this the same task would be started afresh at every tick, and its windows would go
    // back to their first channel.
    if (chosen == step.index) return;
  }
  // The index is stored before the task is looked up, so a missing task is not tried again each
  // second and the earlier task's windows carry on.
  step.index = chosen;
  auto found = record.tasks.find(items[static_cast<size_t>(chosen)].taskId);
  if (found == record.tasks.end()) return;  // its task is gone: nothing at its turn
  // A copy, so that the task stays intact while OutputTaskFrom rewrites the record.
  const MonitorTask task = found->second;
  OutputTaskFrom(task, true);
}

// Decides which channel of its list the window should show, and opens it if the table reports
// another one there. That comparison runs at every tick, also when the turn has not changed, so a
// channel that is not in the window is tried again.
void CExtScrVideo::RunWindowStep(WindowStep& step, int now) {
  ExtScreenRecord& record = Record();
  auto found = record.task.windows.find(step.window);
  if (found == record.task.windows.end() || found->second.empty()) return;
  const std::vector<MonitorTaskChannel>& list = found->second;
  int next = 0;
  if (step.index == -1) {
    // The split changes at the first step and not when the task is set, so the old layout stays up
    // until then.
    SetSplit(record.task.windowCount);
    next = 0;
  } else if (record.state == kExtPaused || ExtScreenElapsed(step.start, now) < step.span) {
    next = step.index;
  } else {
    // With three channels and a stay of 10 seconds from second 100, the ticks up to 109 keep the
    // channel and 110 moves on; after index 2 comes 0.
    next = (step.index + 1) % static_cast<int>(list.size());
  }
  next = std::min(next, static_cast<int>(list.size()) - 1);
  const MonitorTaskChannel& e = list[static_cast<size_t>(next)];
  ExtScreenWndInfo info;
  table_.GetWindowInfo(screen_, step.window, info);
  bool failed = false;
  if (e.deviceId != info.picture.deviceId || e.channelIndex != info.picture.channel) {
    // The old stream is closed before the new one is requested, as both use the same window.
    if (info.picture.HasStream()) table_.CloseWindow(screen_, step.window);
    ExtScreenOpenRequest r;
    r.screen = screen_;
    r.window = step.window;
    r.nativeWindow = WindowHandle(step.window);
    r.deviceId = e.deviceId;
    r.channel = e.channelIndex;
    r.streamType = e.streamType;
    // Only a real preset, and only when the channel opens.
    r.preset = e.preset >= 0 && e.preset < kFirstNonPreset ? e.preset : kNoPreset;
    if (table_.OpenChannel(r) != 0) {
      // The table's message serves both results: after a failure it is the text inside the window,
      // after a success the title.
      grid_.SetWindowInfoText(step.window, r.message);
      grid_.SetWindowTitle(step.window, "");
      failed = true;
    } else {
      if (!info.picture.HasStream()) grid_.SetWindowInfoText(step.window, "");
      grid_.SetWindowTitle(step.window, r.message);
    }
    UpdateToolButtons(step.window);
  }
  if (next != step.index) {
    // The start time moves with the index alone, so trying the same channel again does not prolong
    // its turn.
    step.index = next;
    step.start = now;
  }
  // A channel that failed gets one second, so the window soon goes on to the next one and does not
  // stay empty for the full time.
  step.span = failed ? 1 : e.stayTime;
}

int CExtScrVideo::SaveLastState() {
  ExtScreenMonitor* monitor = table_.GetExtScreenConfig().FindMonitor(monitorId_);
  if (monitor == nullptr) return -1;
  // Cleared first, so that nothing of an earlier output remains beside the new id.
  monitor->output = MonitorTask{};
  ExtScreenRecord& record = Record();
  if (record.state == kExtRunning || record.state == kExtPaused) {
    // A project takes precedence, because its current task is in the record as well. It is saved
    // by name alone, while a task is saved whole with its windows. The change is made in the
    // configuration object; no file is written here.
    if (!record.project.name.empty()) {
      monitor->output.name = record.project.name;
      monitor->output.id = kExtOutputProject;
    } else {
      monitor->output = record.task;
    }
  } else {
    monitor->output.id = kExtOutputNone;
  }
  return 0;
}

int CExtScrVideo::RestoreLastOutput() {
  const ExtScreenMonitor* monitor = nullptr;
  for (const ExtScreenMonitor& m : table_.GetExtScreenConfig().GetMonitors()) {
    if (m.enable != 0 && m.systemId == monitorId_) monitor = &m;
  }
  if (monitor == nullptr) return -1;
  // Copied because starting an output works on the table while this value is still in use.
  const MonitorTask saved = monitor->output;
  CMonitorSchemeStore* schemes = table_.Host() ? table_.Host()->Schemes() : nullptr;
  // This id means the saved windows are the task itself. A project is looked up by name and other
  // ids in the store, so those come back as they are stored now. If the lookup finds nothing the
  // screen stays as it is, and the result is still 0.
  if (saved.id == kExtOutputTask) {
    OutputTask(saved);
  } else if (saved.id == kExtOutputProject) {
    std::vector<MonitorProject> projects;
    if (schemes != nullptr) schemes->GetProjects(saved.name, projects);
    if (!saved.name.empty() && !projects.empty()) OutputProject(projects[0]);
  } else if (saved.id != kExtOutputNone) {
    std::vector<MonitorTask> tasks;
    if (schemes != nullptr) schemes->GetTaskById(saved.id, tasks);
    if (!tasks.empty()) OutputTask(tasks[0]);
  }
  return 0;
}

// A disabled Qt widget takes no mouse or keyboard input, so the menu and buttons are blocked; the
// timer is not affected and the output runs on.
void CExtScrVideo::SetModal(bool modal) { setEnabled(!modal); }

void CExtScrVideo::OnRightClick() {
  const int state = GetOutputState();
  const std::string projectName = table_.GetScreenProjectName(screen_);
  const std::string taskName = table_.GetScreenTaskName(screen_);
  // Command ids are positions in these local lists, so the lists stay unchanged while the menu is
  // open: kCmdTaskFirst + 2 is tasks[2].
  std::vector<MonitorTask> tasks;
  std::vector<MonitorProject> projects;
  if (CMonitorSchemeStore* schemes = table_.Host() ? table_.Host()->Schemes() : nullptr) {
    schemes->GetTasks("", tasks);
    schemes->GetProjects("", projects);
  }
  ui::MenuModel menu;
  uint32_t checkedId = 0;
  if (!tasks.empty() || !projects.empty()) {
    auto sub = std::make_shared<ui::MenuModel>();
    for (size_t i = 0; i < projects.size(); ++i) {
      const uint32_t id = kCmdProjectFirst + static_cast<uint32_t>(i);
      const bool checked = projects[i].name == projectName && !projectName.empty();
      sub->AppendMenu(ui::MF_STRING | (checked ? ui::MF_CHECKED : 0u), id, projects[i].name);
      if (checked) checkedId = id;
    }
    if (!projects.empty() && !tasks.empty()) sub->AppendMenu(ui::MF_SEPARATOR);
    for (size_t i = 0; i < tasks.size(); ++i) {
      const uint32_t id = kCmdTaskFirst + static_cast<uint32_t>(i);
      const bool checked = tasks[i].name == taskName && !taskName.empty();
      sub->AppendMenu(ui::MF_STRING | (checked ? ui::MF_CHECKED : 0u), id, tasks[i].name);
      if (checked) checkedId = id;
    }
    menu.AppendPopup(ui::MF_POPUP, sub, Tr("Output Project/Task"));
  }
  // An output without project or task name can be stopped but not paused.
  const bool pauseOff = state == kExtIdle || (projectName.empty() && taskName.empty());
  menu.AppendMenu(ui::MF_STRING | (pauseOff ? ui::MF_GRAYED : 0u), kCmdPause,
                  Tr(state == kExtPaused ? "Resume" : "Pause"));
  menu.AppendMenu(ui::MF_STRING | (state == kExtIdle ? ui::MF_GRAYED : 0u), kCmdStop, Tr("Stop Output"));
  const uint32_t chosen = ui::ModalTrackMenu(menu, QCursor::pos(), this);
  if (chosen == 0) return;
  // Choosing the checked entry switches it off, so it acts like the stop command instead of
  // starting the same output again.
  if (chosen == kCmdStop || (checkedId != 0 && chosen == checkedId)) {
    StopOutput();
  } else if (chosen == kCmdPause) {
    TogglePause();
  } else if (chosen >= kCmdProjectFirst && chosen < kCmdProjectFirst + projects.size()) {
    OutputProject(projects[chosen - kCmdProjectFirst]);
  } else if (chosen >= kCmdTaskFirst && chosen < kCmdTaskFirst + tasks.size()) {
    OutputTask(tasks[chosen - kCmdTaskFirst]);
  }
}

void CExtScrVideo::OnToolButton(int32_t window, int32_t button, int16_t) {
  if (button != kExtButtonSnapshot) return;
  const std::string path = table_.Snapshot(screen_, window);
  // The picture is taken even without a notice host; just the message is left out.
  if (notices_ == nullptr) return;
  if (path.empty()) {
    notices_->PopupNotice(Tr("Capture Pic:"), Tr("Capture Pic Fail"), kExtNoticePlain, kExtNoticeAppearMs, kExtNoticeStayMs,
                          kExtNoticeDisappearMs, kExtNoticeSpare);
    return;
  }
  notices_->PopupNotice(Tr("Capture Pic:"), path,
                        config_.PreviewPictureMode != 0 ? kExtNoticePicturePreview : kExtNoticePictureOpen,
                        kExtNoticeAppearMs, kExtNoticeStayMs, kExtNoticeDisappearMs, kExtNoticeSpare);
}

void CExtScrVideo::OnDisplayChange() {
  CExtScreenConfig& cfg = table_.GetExtScreenConfig();
  cfg.RefreshMonitors(false);
  // If the monitor is no longer listed, the window keeps its last position.
  if (const ExtScreenMonitor* m = cfg.FindMonitor(monitorId_)) {
    rect_ = m->rect;
    Place();
  }
}

void CExtScrVideo::UpdateToolButtons(int window) {
  ExtScreenWndInfo info;
  // The snapshot button appears when the window holds exactly one picture with a stream, so this
  // has to run after each change of channel.
  const bool on = table_.GetWindowInfo(screen_, window, info) == 0 && info.pictureCount == 1 &&
                  info.picture.HasStream();
  grid_.SetWindowOption(window, kOptionButtons, on ? 1 : 0);
  grid_.SetWindowOption(window, kOptionExtra, 0);
}

void CExtScrVideo::ClearWindowTitle(int window) { grid_.SetWindowTitle(window, ""); }

void CExtScrVideo::ResetWindow(int window) {
  grid_.ResetWindow(window);
  grid_.SetWindowTitle(window, "");
}

void CExtScrVideo::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
}

void CExtScrVideo::resizeEvent(QResizeEvent*) {
  // Needed for size changes that do not come through Place, so that the grid keeps covering the
  // window.
  if (vistagrid::CVistagrid* control = grid_.Control()) control->setGeometry(rect());
}

}  // namespace tavix
