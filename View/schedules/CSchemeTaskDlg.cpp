/*
 * Gives the scheme pages their shared resizing, shows a task's camera items window by window, and
 * adds channels to tasks for callers outside the page. ReloadTasks fills the names from the store
 * and selects the first, and ShowSelected passes the selected name to FillTaskItems. A save in the
 * editor runs ReloadTasks and then the changed handler; a deletion takes the name out of the list
 * in place and calls the same handler. The two free functions at the end work without the page:
 * they call AddTaskChannel on the store and turn its result code into text for the operator.
 */
#include "View/schedules/CSchemeTaskDlg.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>

#include "View/schedules/CTaskEditDlg.h"
#include "View/schedules/SchemeTexts.h"
#include "config/CClientConfig.h"
#include "config/OperatorRights.h"
#include "core/ISchedulesCore.h"
#include "core/schedules/SchemeRunState.h"
#include "platform/MessageBox.h"
#include "ui/ResizeLayout.h"
#include "ui/WindowUtils.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ReportListView.h"

namespace tavix {

namespace {

namespace T = scheme_texts;
using ui::CtrlKind;
using TaskDlg = CSchemeTaskDlg;

ui::DialogTemplate TaskPageTemplate() {
  ui::DialogTemplate t;
  t.cx = 390;
  t.cy = 200;
  t.controls = {
      {TaskDlg::kTaskGroup, CtrlKind::GroupBox, "Task List", 4, 2, 112, 174, 0},
      {TaskDlg::kTasks, CtrlKind::ListBox, "", 10, 14, 100, 156, 0},
      {TaskDlg::kNew, CtrlKind::PushButton, "New", 4, 182, 36, 14, 0},
      {TaskDlg::kModify, CtrlKind::PushButton, "Modify", 42, 182, 36, 14, 0},
      {TaskDlg::kDelete, CtrlKind::PushButton, "Delete", 80, 182, 36, 14, 0},
      {TaskDlg::kItemGroup, CtrlKind::GroupBox, "Monitor Items", 122, 2, 264, 194, 0},
      {TaskDlg::kItems, CtrlKind::ReportList, "", 128, 14, 252, 176, 0},
  };
  return t;
}

void PrepareList(ui::ReportListView* list) {
  if (!list) return;
  list->setRootIsDecorated(false);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
}

}  // namespace

CSchemePage::CSchemePage(const ui::DialogTemplate& dialogTemplate, QWidget* parent)
    : ui::CTemplatePage(dialogTemplate, parent) {}

CSchemePage::~CSchemePage() = default;

// Starts the layout afresh from the page's present width and height, so it must be called before
// the page leaves its template size. A second call replaces the earlier anchors instead of adding
// to them.
void CSchemePage::Anchor(int leftGroup, int leftList, const int (&buttons)[3], int rightGroup, int rightList) {
  layout_.items.clear();
  layout_.baseWidth = width();
  layout_.baseHeight = height();
  // topFixed, bottomFollows, leftFixed, rightFollows, proportional (vertical, horizontal)
  for (int id : {leftGroup, leftList}) AddResizeItemById(this, id, 1, 1, 1, 0, 0, 0, layout_.items);
  for (int id : buttons) AddResizeItemById(this, id, 0, 1, 1, 0, 0, 0, layout_.items);
  for (int id : {rightGroup, rightList}) AddResizeItemById(this, id, 1, 1, 1, 1, 0, 0, layout_.items);
}

void CSchemePage::resizeEvent(QResizeEvent* event) {
  ui::CTemplatePage::resizeEvent(event);
  // Resize events can arrive before Anchor has recorded a base, and a width of 0 skips them. Each
  // later event works from the recorded base size, not from the size before it, so rounding does
  // not build up over many resizes.
  if (layout_.baseWidth > 0) {
    ApplyResizeLayout(this, layout_.baseWidth, layout_.baseHeight, width(), height(), layout_.items);
  }
}

int CSchemePage::Message(const std::string& text) {
  return ShowMessageBox(window(), text, platform::MB_ICONINFORMATION, Tr(T::kProduct));
}

CSchemeTaskDlg::CSchemeTaskDlg(ISchedulesCore& core, CClientConfig& config, const SchemeRunState& run,
                               QWidget* parent)
    : CSchemePage(TaskPageTemplate(), parent), core_(core), config_(config), run_(run) {
  setObjectName(QStringLiteral("CSchemeTaskDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  if (ui::ReportListView* list = Items()) {
    PrepareList(list);
    list->InsertColumn(0, Tr("SerialNum"), ui::ReportListView::kFormatCenter, 80);
    list->InsertColumn(1, Tr(T::kWindow), ui::ReportListView::kFormatCenter, 60);
    list->InsertColumn(2, Tr("CameraID"), ui::ReportListView::kFormatCenter, 100);
    list->InsertColumn(3, Tr("device"), ui::ReportListView::kFormatCenter, 100);
    list->InsertColumn(4, Tr("channel"), ui::ReportListView::kFormatCenter, 100);
    list->InsertColumn(5, Tr("StayTime") + "(s)", ui::ReportListView::kFormatCenter, 80);
    list->InsertColumn(6, Tr("PresetPoint"), ui::ReportListView::kFormatCenter, 65);
    list->InsertColumn(7, Tr("StreamType"), ui::ReportListView::kFormatCenter, 70);
  }
  Anchor(kTaskGroup, kTasks, {kNew, kModify, kDelete}, kItemGroup, kItems);
}

// The editor's saved handler captures this page and uses changed_, so the editor goes first, while
// those members are still alive. A null QPointer is harmless to delete.
CSchemeTaskDlg::~CSchemeTaskDlg() { delete editor_.data(); }

QListWidget* CSchemeTaskDlg::Tasks() const { return Item<QListWidget>(kTasks); }
ui::ReportListView* CSchemeTaskDlg::Items() const { return Item<ui::ReportListView>(kItems); }

// The current item of a Qt list need not be selected, hence both tests. An empty result tells the
// callers that there is nothing to show, modify or delete.
std::string CSchemeTaskDlg::SelectedName() const {
  QListWidget* list = Tasks();
  return list && list->currentItem() && list->currentItem()->isSelected() ? list->currentItem()->text().toStdString()
                                                                          : std::string();
}

void CSchemeTaskDlg::ReloadTasks() {
  QListWidget* list = Tasks();
  if (!list) return;
  list->clear();
  std::vector<MonitorTask> tasks;
  core_.MonitorSchemes().GetTasks("", tasks);
  for (const MonitorTask& task : tasks) list->addItem(QString::fromStdString(task.name));
  if (list->count() > 0) {
    // The selection does not survive a reload: the first task is selected and its items shown,
    // whichever task was selected before.
    SetCurSel(kTasks, 0);
    ShowSelected();
  }
  FitExtent();
}

void CSchemeTaskDlg::FitExtent() {
  if (QListWidget* list = Tasks()) list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void CSchemeTaskDlg::ShowSelected() {
  if (ui::ReportListView* items = Items()) FillTaskItems(SelectedName(), *items);
}

// An empty name leaves the list untouched. A name the store does not find, or a task whose flag is
// 1, leaves it cleared.
void CSchemeTaskDlg::FillTaskItems(const std::string& name, ui::ReportListView& list) {
  if (name.empty()) return;
  list.DeleteAllItems();
  std::vector<MonitorTask> found;
  core_.MonitorSchemes().GetTasks(name, found);
  if (found.empty() || found.front().flag == 1) return;
  const MonitorTask& task = found.front();
  int number = 1;
  // Walking the window numbers gives the rows in window order and passes over items stored at or
  // above windowCount. The serial number runs on across windows: two items in the first window and
  // one in the third are numbered 1, 2, 3, with windows 1, 1, 3.
  for (int window = 0; window < task.windowCount; ++window) {
    auto it = task.windows.find(window);
    if (it == task.windows.end()) continue;
    for (const MonitorTaskChannel& item : it->second) {
      const int row = list.InsertItem(list.GetItemCount(), std::to_string(number++));
      char camera[32];
      // Device 3 with channel index 5 reads "3_5" here, and the channel lookup below uses the
      // combined key 3 * 10000 + 5 = 30005.
      std::snprintf(camera, sizeof camera, "%d_%d", item.deviceId, item.channelIndex);
      const DeviceInfo device = core_.GetDevice(item.deviceId);
      list.SetItemText(row, 1, std::to_string(window + 1));
      list.SetItemText(row, 2, camera);
      // A device id of 0 means the device is not known any more; the row stays, with a blank
      // device name.
      list.SetItemText(row, 3, device.id == 0 ? std::string() : GetText(device.title));
      list.SetItemText(row, 4, GetText(core_.GetChannelInfo(item.deviceId * 10000 + item.channelIndex).name));
      list.SetItemText(row, 5, std::to_string(item.stayTime));
      // Every preset the scheme sends is shown; only "none" (negative) reads N/A.
      list.SetItemText(row, 6, item.preset >= 0 ? std::to_string(item.preset) : Tr(T::kNoPreset));
      list.SetItemText(row, 7, Tr(item.streamType == 1 ? T::kAccessory : T::kMajor));
      for (int column = 0; column < 8; ++column) list.topLevelItem(row)->setTextAlignment(column, Qt::AlignCenter);
    }
  }
}

// Returns 0 when the store finds no task of that name, so 0 must not be taken for a real task's
// id.
int CSchemeTaskDlg::GetTaskIdByName(const std::string& name) {
  std::vector<MonitorTask> found;
  core_.MonitorSchemes().GetTasks(name, found);
  return found.empty() ? 0 : found.front().id;
}

std::string CSchemeTaskDlg::GetTaskNameById(int id) {
  std::vector<MonitorTask> found;
  core_.MonitorSchemes().GetTaskById(id, found);
  return found.empty() ? std::string() : found.front().name;
}

void CSchemeTaskDlg::OpenTaskEditor(int kind) {
  if (!HasRight(RIGHT_SCHEME_TASK_CONFIG)) {
    Message(Tr(T::kNoRight));
    return;
  }
  if (!editor_) {
    editor_ = new CTaskEditDlg(core_.MonitorSchemes(), core_, config_, run_, this);
    // The names are reloaded before changed_ runs, so the handler's owner refreshes after this
    // page already shows the saved state.
    editor_->SetSavedHandler([this] {
      ReloadTasks();
      if (changed_) changed_();
    });
  }
  if (kind == 0) {
    editor_->LoadTask("");
  } else {
    const std::string name = SelectedName();
    if (name.empty()) {
      Message(Tr(T::kSelectTaskItem));
      return;
    }
    // The run state and the task name are tested together: a task last used by a run that has
    // since stopped can be edited.
    if (run_.state() != SchemeRunState::kStopped && run_.IsTaskCurrent(name)) {
      Message(Tr(T::kTaskRunning));
      return;
    }
    editor_->LoadTask(name);
  }
  // A hidden editor opens centred on the scheme manager; a shown one stays where it is.
  if (!editor_->isVisible()) CenterWindowOnOwner(this, editor_);
  // Qt's show does nothing to a window already visible, so the editor is hidden first, then shown
  // and raised above the manager.
  editor_->hide();
  editor_->show();
  editor_->raise();
}

void CSchemeTaskDlg::OnDelete() {
  const std::string name = SelectedName();
  if (name.empty()) return;
  if (!HasRight(RIGHT_SCHEME_TASK_CONFIG)) {
    Message(Tr(T::kNoRight));
    return;
  }
  if (run_.state() != SchemeRunState::kStopped && run_.IsTaskCurrent(name)) {
    Message(Tr(T::kTaskRunning));
    return;
  }
  // The page changes only when the store reports 0; on a failed removal the task stays listed and
  // changed_ is not called.
  if (core_.MonitorSchemes().TaskExists(name) && core_.MonitorSchemes().RemoveTask(name) == 0) {
    QListWidget* list = Tasks();
    // takeItem removes the item from the list but leaves its deletion to the caller.
    delete list->takeItem(list->currentRow());
    // The items are cleared before a new selection is made, because with no task left nothing else
    // would empty them.
    if (ui::ReportListView* items = Items()) items->DeleteAllItems();
    if (list->count() > 0) {
      SetCurSel(kTasks, 0);
      ShowSelected();
    }
    // Other views that show task names must hear of the deletion too, just as they do after a
    // save.
    if (changed_) changed_();
  }
  FitExtent();
}

void CSchemeTaskDlg::OnCommand(int id, int code) {
  if (id == kTasks && code == kSelChange) return ShowSelected();
  if (code != kClicked) return;
  if (id == kNew) OpenTaskEditor(0);
  if (id == kModify) OpenTaskEditor(1);
  if (id == kDelete) OnDelete();
}

namespace {

// The camera's place in a refusal: "(Window:n;Device:name;Channel:name)", or "(Window:n;)"
// for a device that is gone.
std::string CameraPlace(ISchedulesCore& core, int window, const MonitorTaskChannel& item) {
  const DeviceInfo device = core.GetDevice(item.deviceId);
  // snprintf cuts the text at 511 bytes, so long device or channel titles shorten the line instead
  // of running over the buffer.
  char line[512];
  if (device.id != 0) {
    std::snprintf(line, sizeof line, "(%s:%d;%s:%s;%s:%s)", Tr(T::kWindow).c_str(), window + 1, Tr(T::kDevice).c_str(),
                  GetText(device.title).c_str(), Tr(T::kChannel).c_str(),
                  GetText(core.GetChannelInfo(item.deviceId * 10000 + item.channelIndex).name).c_str());
  } else {
    std::snprintf(line, sizeof line, "(%s:%d;)", Tr(T::kWindow).c_str(), window + 1);
  }
  return line;
}

// What the operator is told of the store's result: empty when the channel went in.
std::string RefusalText(ISchedulesCore& core, int rc, int window, const MonitorTaskChannel& item) {
  // The codes told apart are -1, the task does not exist, and -2, the camera is already in it.
  // Callers rely on an empty text for 0.
  if (rc == -1) return Tr(T::kAddFailed) + "\r\n" + Tr(T::kTaskGone);
  if (rc == -2) return Tr(T::kAddFailed) + "\r\n" + Tr(T::kCameraExists) + "\r\n" + CameraPlace(core, window, item);
  // Any other failure: the channel is in the task, but the file did not take it.
  return rc != 0 ? Tr(T::kSaveFailed) : std::string();
}

}  // namespace

int AddChannelToTask(ISchedulesCore& core, int report, const std::string& taskName, int window,
                     const MonitorTaskChannel& item, QWidget* owner, const SchemeNoticeSink& notice) {
  const int rc = core.MonitorSchemes().AddTaskChannel(taskName, window, item);
  const std::string text = RefusalText(core, rc, window, item);
  if (text.empty()) return rc;
  // Asking for the pop-up notice without supplying a sink falls back to the message box, so a
  // refusal is still reported.
  if (report == 1 && notice) {
    notice(Tr(T::kPrompt), text);
  } else {
    ShowMessageBox(owner, text, platform::MB_ICONINFORMATION, Tr(T::kProduct));
  }
  return rc;
}

// Tries each channel in turn and gathers the outcome. With windows 0, 1 and 2 returning 0, -2 and
// 0, added is 2, addedWindows is "1,3", and the box opens with the count 2/3 followed by the
// refused camera of window 2.
int AddChannelsToTask(ISchedulesCore& core, const std::string& taskName, const std::vector<TaskWindowChannel>& items,
                      QWidget* owner) {
  std::string addedWindows, refused;
  int added = 0;
  for (const TaskWindowChannel& entry : items) {
    const int rc = core.MonitorSchemes().AddTaskChannel(taskName, entry.window, entry.item);
    // A code other than 0, -1 and -2 means the channel is in the task but was not written to the
    // file. It counts as added and is also listed below as not saved.
    if (rc == 0 || (rc != -1 && rc != -2)) {
      ++added;
      addedWindows += (addedWindows.empty() ? "" : ",") + std::to_string(entry.window + 1);
    }
    if (rc == -1) {  // no such task: nothing else can go in either
      refused = RefusalText(core, rc, entry.window, entry.item);
      break;
    }
    if (rc == -2) {
      // The heading is written only while the text is still empty, so several duplicate cameras
      // share one heading and add a line each.
      refused += (refused.empty() ? Tr(T::kAddFailed) + "\r\n" + Tr(T::kCameraExists) : std::string()) + "\r\n" +
                 CameraPlace(core, entry.window, entry.item);
    } else if (rc != 0) {
      refused += "\r\n" + CameraPlace(core, entry.window, entry.item) + " " + Tr(T::kSaveFailed);
    }
  }
  // A run without refusals shows no box; the caller learns of it from the count alone.
  if (refused.empty()) return added;
  // The whole account in one box: what went in, then each refusal on its own line.
  char head[256];
  std::snprintf(head, sizeof head, "%s [%s]: %d/%zu", Tr(T::kAddedToTask).c_str(), taskName.c_str(), added,
                items.size());
  std::string text = head;
  if (!addedWindows.empty()) text += " (" + Tr(T::kWindow) + ":" + addedWindows + ")";
  text += "\r\n" + refused;
  // The main window's pop-up notices wait while the box is open.
  const bool popups = platform::PopupsAllowed();
  // The earlier setting is kept and put back afterwards, not simply switched on, so a caller that
  // had already stopped the pop-ups finds them still stopped.
  platform::SetPopupsAllowed(false);
  ShowMessageBox(owner, text, platform::MB_ICONINFORMATION, Tr(T::kProduct));
  platform::SetPopupsAllowed(popups);
  return added;
}

}  // namespace tavix
