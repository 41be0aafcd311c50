/*
 * Shows the projects held by the monitor scheme store and, beside them, the timed entries of the
 * selected one. ReloadProjects fills the name list and selects the first name, and ShowSelected
 * passes that name to FillProjectItems; a selection change takes the same path from OnCommand. The
 * editor is made on first use and calls back into this page, both to fill an entry list of its own
 * and to reload the names after a save. Modify and Delete ask the run state first and refuse a
 * project in progress.
 */
#include <QDateTime>
#include <QListWidget>
#include <QTreeWidget>
#include <cstdio>

#include "View/schedules/CProjectEditDlg.h"
#include "View/schedules/CSchemeTaskDlg.h"
#include "View/schedules/SchemeTexts.h"
#include "config/CClientConfig.h"
#include "config/OperatorRights.h"
#include "core/ISchedulesCore.h"
#include "core/schedules/SchemeRunState.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ReportListView.h"

namespace tavix {

namespace {

namespace T = scheme_texts;
using ui::CtrlKind;
using P = CSchemeProjectDlg;

ui::DialogTemplate ProjectPageTemplate() {
  ui::DialogTemplate t;
  t.cx = 390;
  t.cy = 200;
  t.controls = {
      {P::kProjectGroup, CtrlKind::GroupBox, "ProjectList", 4, 2, 112, 174, 0},
      {P::kProjects, CtrlKind::ListBox, "", 10, 14, 100, 156, 0},
      {P::kNew, CtrlKind::PushButton, "New", 4, 182, 36, 14, 0},
      {P::kModify, CtrlKind::PushButton, "Modify", 42, 182, 36, 14, 0},
      {P::kDelete, CtrlKind::PushButton, "Delete", 80, 182, 36, 14, 0},
      {P::kItemGroup, CtrlKind::GroupBox, "Task Items", 122, 2, 264, 194, 0},
      {P::kItems, CtrlKind::ReportList, "", 128, 14, 252, 176, 0},
  };
  return t;
}

}  // namespace

CSchemeProjectDlg::CSchemeProjectDlg(ISchedulesCore& core, CClientConfig& config, const SchemeRunState& run,
                                     QWidget* parent)
    : CSchemePage(ProjectPageTemplate(), parent), core_(core), config_(config), run_(run) {
  setObjectName(QStringLiteral("CSchemeProjectDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  if (ui::ReportListView* list = Items()) {
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->InsertColumn(0, Tr("SerialNum"), ui::ReportListView::kFormatCenter, 80);
    list->InsertColumn(1, Tr("Task name"), ui::ReportListView::kFormatLeft, 300);
    list->InsertColumn(2, Tr(T::kStartTimeHeading), ui::ReportListView::kFormatCenter, 100);
  }
  // Anchor takes the page's present size as the base for later resizing, so it has to run while
  // the controls still stand at their template places.
  Anchor(kProjectGroup, kProjects, {kNew, kModify, kDelete}, kItemGroup, kItems);
}

// The editor's handlers capture this page, so it is destroyed while the page's members still
// exist. The QPointer is null when no editor was made or it is already gone, and deleting null
// does nothing.
CSchemeProjectDlg::~CSchemeProjectDlg() { delete editor_.data(); }

QListWidget* CSchemeProjectDlg::Projects() const { return Item<QListWidget>(kProjects); }
ui::ReportListView* CSchemeProjectDlg::Items() const { return Item<ui::ReportListView>(kItems); }

// A Qt list can have a current item that is not selected, so both are tested. Callers take the
// empty string as "nothing selected".
std::string CSchemeProjectDlg::SelectedName() const {
  QListWidget* list = Projects();
  return list && list->currentItem() && list->currentItem()->isSelected() ? list->currentItem()->text().toStdString()
                                                                          : std::string();
}

void CSchemeProjectDlg::ReloadProjects() {
  QListWidget* list = Projects();
  if (!list) return;
  list->clear();
  std::vector<MonitorProject> projects;
  core_.MonitorSchemes().GetProjects("", projects);
  if (projects.empty()) {
    // FillProjectItems returns on an empty name before it clears anything, so the old entries are
    // removed here when no project is left.
    if (ui::ReportListView* items = Items()) items->DeleteAllItems();
    return;
  }
  for (const MonitorProject& project : projects) list->addItem(QString::fromStdString(project.name));
  SetCurSel(kProjects, 0);
  ShowSelected();
}

void CSchemeProjectDlg::ShowSelected() {
  if (ui::ReportListView* items = Items()) FillProjectItems(SelectedName(), *items);
}

void CSchemeProjectDlg::FillProjectItems(const std::string& name, ui::ReportListView& list) {
  if (name.empty()) return;
  list.DeleteAllItems();
  std::vector<MonitorProject> found;
  core_.MonitorSchemes().GetProjects(name, found);
  if (found.empty()) return;
  const MonitorProject& project = found.front();
  // The heading of column 2 follows the project's mode; a project without entries leaves the
  // previous heading in place.
  if (!project.entries.empty() && list.headerItem()) {
    list.headerItem()->setText(2, QString::fromStdString(Tr(project.mode == 1 ? T::kRunTime : T::kStartTime)));
  }
  int number = 1;
  for (const TimedEntry& entry : project.entries) {
    const int row = list.InsertItem(list.GetItemCount(), std::to_string(number++));
    std::vector<MonitorTask> task;
    // An entry whose task is gone keeps its row with a blank name, so the serial numbers still
    // match the project's entry order.
    core_.MonitorSchemes().GetTaskById(entry.taskId, task);
    list.SetItemText(row, 1, task.empty() ? std::string() : task.front().name);
    if (project.mode == 1) {
      list.SetItemText(row, 2, std::to_string(entry.runTime));
      list.SetItemText(row, 3, std::to_string(entry.runTime));
    } else {
      // beginTime is seconds since the epoch, shown as local time with the seconds dropped: in a
      // UTC zone both 29100 and 29130 read 08:05:00. Column 3 gets the unformatted number.
      const QTime local = QDateTime::fromSecsSinceEpoch(entry.beginTime).time();
      char text[16];
      std::snprintf(text, sizeof text, "%02d:%02d:00", local.hour(), local.minute());
      list.SetItemText(row, 2, text);
      list.SetItemText(row, 3, std::to_string(entry.beginTime));
    }
    list.topLevelItem(row)->setTextAlignment(0, Qt::AlignCenter);
    list.topLevelItem(row)->setTextAlignment(2, Qt::AlignCenter);
  }
}

void CSchemeProjectDlg::OpenProjectEditor(int kind) {
  if (!HasRight(RIGHT_SCHEME_TASK_CONFIG)) {
    Message(Tr(T::kNoRight));
    return;
  }
  if (!editor_) {
    editor_ = new CProjectEditDlg(core_.MonitorSchemes(), config_, run_, this);
    editor_->SetItemFiller([this](const std::string& name, ui::ReportListView& list) { FillProjectItems(name, list); });
    editor_->SetSavedHandler([this] { ReloadProjects(); });
  }
  if (kind == 0) {
    editor_->LoadProject(0, "");
  } else {
    const std::string name = SelectedName();
    if (name.empty()) {
      Message(Tr(T::kSelectProjectItem));
      return;
    }
    // IsProjectCurrent counts only while the run is not stopped; after a stop the same project can
    // be edited again.
    if (run_.state() != SchemeRunState::kStopped && run_.IsProjectCurrent(name)) {
      Message(Tr(T::kProjectRunning));
      return;
    }
    editor_->LoadProject(1, name);
  }
  editor_->hide();
  editor_->show();
  editor_->raise();
}

void CSchemeProjectDlg::OnDelete() {
  const std::string name = SelectedName();
  if (name.empty()) return;
  if (!HasRight(RIGHT_SCHEME_TASK_CONFIG)) {
    Message(Tr(T::kNoRight));
    return;
  }
  if (run_.state() != SchemeRunState::kStopped && run_.IsProjectCurrent(name)) {
    Message(Tr(T::kProjectRunning));
    return;
  }
  // The list changes only after the store reports 0, so a failed removal leaves the name and its
  // entries on view.
  if (core_.MonitorSchemes().ProjectExists(name) && core_.MonitorSchemes().RemoveProject(name) == 0) {
    QListWidget* list = Projects();
    // takeItem hands the item over to the caller, which has to delete it.
    delete list->takeItem(list->currentRow());
    if (ui::ReportListView* items = Items()) items->DeleteAllItems();
    if (list->count() > 0) {
      SetCurSel(kProjects, 0);
      ShowSelected();
    }
  }
}

void CSchemeProjectDlg::OnCommand(int id, int code) {
  if (id == kProjects && code == kSelChange) return ShowSelected();
  if (code != kClicked) return;
  if (id == kNew) OpenProjectEditor(0);
  if (id == kModify) OpenProjectEditor(1);
  if (id == kDelete) OnDelete();
}

}  // namespace tavix
