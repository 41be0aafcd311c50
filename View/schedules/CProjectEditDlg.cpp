/*
 * Edits one scheme project as a list of task rows, either by start time (mode 0) or by run time in
 * minutes (mode 1). LoadProject must run first: it fills the controls and sets modify_, which
 * tells a new project from an existing one. OnCommand then routes the buttons to EditItem, OnUp
 * and OnDown, which change only the list; the store is written by SaveProject alone. Column 2
 * holds the text the operator sees, while hidden column 3 holds the raw value that row clicks and
 * saving read back. mode_ is the mode the rows were made for, so it can differ from the combo box
 * until OnModeChanged settles it.
 */
#include "View/schedules/CProjectEditDlg.h"

#include <QComboBox>
#include <QDateTime>
#include <QTimeEdit>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "View/schedules/SchemeTexts.h"
#include "config/CClientConfig.h"
#include "config/CMonitorSchemeStore.h"
#include "config/OperatorRights.h"
#include "core/schedules/SchemeRunState.h"
#include "platform/MessageBox.h"
#include "ui/CSupperEdit.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ReportListView.h"

namespace tavix {

namespace {

namespace T = scheme_texts;
using ui::CtrlKind;
using ui::CtrlStyle;
using C = CProjectEditDlg;

ui::DialogTemplate MakeTemplate() {
  ui::DialogTemplate t;
  t.caption = "Edit Project";
  t.cx = 410;
  t.cy = 262;
  auto& c = t.controls;
  c.push_back({0, CtrlKind::Static, "Name:", 10, 32, 44, 10, 0});
  c.push_back({0, CtrlKind::Static, "Mode:", 186, 32, 48, 10, 0});
  c.push_back({C::kMode, CtrlKind::ComboDropList, "", 240, 30, 110, 60, CtrlStyle::NoTranslate});
  c.push_back({0, CtrlKind::Static, "Task Name:", 10, 50, 44, 10, 0});
  c.push_back({C::kTask, CtrlKind::ComboDropList, "", 56, 48, 120, 120, CtrlStyle::NoTranslate});
  c.push_back({C::kStartLabel, CtrlKind::Static, "StartTime:", 186, 50, 52, 10, 0});
  // Shares its place with the start time label; ShowModeControls shows one of the two.
  c.push_back({C::kRunLabel, CtrlKind::Static, "Run Time(min):", 186, 50, 52, 10, CtrlStyle::Hidden});
  c.push_back({C::kRunHint, CtrlKind::Static, "(1~720)", 286, 50, 40, 10, CtrlStyle::Hidden | CtrlStyle::NoTranslate});
  c.push_back({C::kAdd, CtrlKind::PushButton, "Add", 10, 66, 50, 14, 0});
  c.push_back({C::kInsert, CtrlKind::PushButton, "Insert", 66, 66, 50, 14, 0});
  c.push_back({C::kDelete, CtrlKind::PushButton, "Delete", 122, 66, 50, 14, 0});
  c.push_back({C::kUpdate, CtrlKind::PushButton, "Update", 178, 66, 50, 14, 0});
  c.push_back({0, CtrlKind::GroupBox, "Task Items", 8, 86, 394, 144, 0});
  c.push_back({C::kList, CtrlKind::ReportList, "", 14, 98, 330, 126, 0});
  c.push_back({C::kUp, CtrlKind::PushButton, "Up", 350, 98, 46, 14, 0});
  c.push_back({C::kDown, CtrlKind::PushButton, "Down", 350, 118, 46, 14, 0});
  c.push_back({C::kOk, CtrlKind::DefPushButton, "OK", 296, 238, 50, 14, 0});
  c.push_back({C::kCancel, CtrlKind::PushButton, "Cancel", 352, 238, 50, 14, 0});
  return t;
}

// Seconds are fixed at 00, so 8 and 5 give "08:05:00". TimeTaken compares this text with column 2,
// so a changed format would no longer match rows already listed.
std::string Hm(int hour, int minute) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:00", hour, minute);
  return text;
}

}  // namespace

CProjectEditDlg::CProjectEditDlg(CMonitorSchemeStore& store, CClientConfig& config, const SchemeRunState& run,
                                 QWidget* parent)
    : CSkinDialog(MakeTemplate(), parent), store_(store), config_(config), run_(run) {
  setObjectName(QStringLiteral("CProjectEditDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  setWindowFlag(Qt::Window, true);
  // The template's size is kept before the skin is bound, so that the dialog can end up with the
  // larger width and height of the two.
  const QSize wanted = size();
  BindSkin(skin_, config_.ProjectEdit.MainSettings);
  const int skinWidth = width();
  resize(std::max(width(), wanted.width()), std::max(height(), wanted.height()));
  if (width() > skinWidth) {
    // The buttons were placed for the skin's width. With a skin 600 wide and a dialog 700 wide,
    // both move 100 to the right and keep their distance from the edge.
    for (CxSkinButton* b : {&skin_.close, &skin_.second}) b->move(b->x() + width() - skinWidth, b->y());
  }
  skin_.title.SetText(Tr(config_.ProjectEdit.Title.Text));
  SetDraggable(true);

  const ui::DluBase base = ui::DluBaseOf(font());
  name_ = new CSupperEdit(this);
  name_->setGeometry(ui::DluToPixels(base, 56, 30, 120, 12));
  TagControl(name_, kName);
  name_->SetRefuseChars("\"");
  runTime_ = new CSupperEdit(this);
  // Starts at the same point as the time box below, since only one of them is visible in a given
  // mode.
  runTime_->setGeometry(ui::DluToPixels(base, 240, 48, 42, 12));
  TagControl(runTime_, kRunTime);
  runTime_->SetAllowChars("1234567890");
  runTime_->hide();
  // Hour and minute only: the date is always today's, so no date range can cut it.
  start_ = new QTimeEdit(this);
  start_->setGeometry(ui::DluToPixels(base, 240, 48, 60, 12));
  start_->setDisplayFormat(QStringLiteral("HH:mm"));
  TagControl(start_, kStartTime);
  for (QWidget* w : {static_cast<QWidget*>(name_), static_cast<QWidget*>(runTime_), static_cast<QWidget*>(start_)}) {
    ApplyControlColours(w);
  }
  name_->show();
  start_->show();
  if (auto* mode = Item<QComboBox>(kMode)) {
    mode->addItem(QString::fromStdString(Tr(T::kStartTimeMode)));
    mode->addItem(QString::fromStdString(Tr(T::kRunTimeMode)));
    mode->setCurrentIndex(0);
  }
  list_ = Item<ui::ReportListView>(kList);
  if (list_) {
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->InsertColumn(0, Tr("SerialNum"), ui::ReportListView::kFormatCenter, 80);
    list_->InsertColumn(1, Tr("Task name"), ui::ReportListView::kFormatLeft, 120);
    list_->InsertColumn(2, Tr(T::kStartTimeHeading), ui::ReportListView::kFormatCenter, 100);
    // Holds the row's raw value, seconds since the epoch in mode 0 and minutes in mode 1. It stays
    // hidden, but SaveProject takes its numbers from here and not from column 2.
    list_->InsertColumn(3, Tr(T::kStartTimeHeading) + Tr("2"), ui::ReportListView::kFormatCenter, 0);
    list_->setColumnHidden(3, true);
    QObject::connect(list_, &QTreeWidget::itemClicked, this, [this] { OnRowClicked(); });
  }
  hide();
}

CProjectEditDlg::~CProjectEditDlg() = default;

// The mode argument selects new (0) or existing (other values) and is not the project's own timing
// mode, which goes into mode_. For an existing project the name is read-only and the timing mode
// is locked, so a save goes back to the same name.
void CProjectEditDlg::LoadProject(int mode, const std::string& name) {
  mode_ = 0;
  auto* tasks = Item<QComboBox>(kTask);
  if (tasks) {
    tasks->clear();
    std::vector<MonitorTask> all;
    store_.GetTasks("", all);
    for (const MonitorTask& task : all) tasks->addItem(QString::fromStdString(task.name));
    tasks->setCurrentIndex(tasks->count() > 0 ? 0 : -1);
  }
  if (mode == 0) {
    name_->setEnabled(true);
    name_->setReadOnly(false);
    modify_ = 0;
    list_->DeleteAllItems();
    name_->clear();
    SetCurSel(kMode, 0);
    EnableItem(kMode, true);
    ShowModeControls(0);
    list_->headerItem()->setText(2, QString::fromStdString(Tr(T::kStartTime)));
    SetPicked(0);
  } else {
    name_->setEnabled(true);
    name_->setReadOnly(true);
    EnableItem(kMode, false);
    modify_ = 1;
    name_->setText(QString::fromStdString(name));
    list_->DeleteAllItems();
    if (filler_) filler_(name, *list_);
    std::vector<MonitorProject> found;
    store_.GetProjects(name, found);
    if (found.empty()) return;
    const MonitorProject& project = found.front();
    // Any stored mode other than 1 is treated as start time. mode_ is set before the combo box is,
    // because OnModeChanged does nothing when the two agree and so leaves the filled rows alone.
    mode_ = project.mode == 1 ? 1 : 0;
    ShowModeControls(mode_);
    if (mode_ == 1) {
      runTime_->setText(project.entries.empty() ? QString() : QString::number(project.entries.front().runTime));
    } else {
      SetPicked(0);
    }
    SetCurSel(kMode, mode_);
  }
  // Widens the drop-down to its longest task name, which may not fit the width of the box itself.
  if (tasks) tasks->view()->setMinimumWidth(tasks->view()->sizeHintForColumn(0) + 8);
}

void CProjectEditDlg::ShowModeControls(int mode) {
  ShowItem(kStartLabel, mode == 0);
  start_->setVisible(mode == 0);
  ShowItem(kRunLabel, mode == 1);
  runTime_->setVisible(mode == 1);
  ShowItem(kRunHint, mode == 1);
}

// The rows of one mode have no meaning in the other, as column 3 changes from a time to minutes,
// so a switch empties the list after the operator agrees. On refusal the combo box goes back to
// mode_.
void CProjectEditDlg::OnModeChanged() {
  const int selected = GetCurSel(kMode);
  if (selected < 0 || selected == mode_) return;
  if (list_->GetItemCount() > 0) {
    if (Message(Tr(T::kModeChanged), platform::MB_OKCANCEL | platform::MB_ICONQUESTION) != platform::IDOK) {
      SetCurSel(kMode, mode_);
      return;
    }
    list_->DeleteAllItems();
  }
  ShowModeControls(selected);
  if (selected == 1) {
    list_->headerItem()->setText(2, QString::fromStdString(Tr(T::kRunTimeMin)));
    runTime_->clear();
  } else {
    list_->headerItem()->setText(2, QString::fromStdString(Tr(T::kStartTime)));
    SetPicked(0);
  }
  mode_ = selected;
}

std::string CProjectEditDlg::PickedText() const { return Hm(start_->time().hour(), start_->time().minute()); }

// Joins the picked hour and minute to today's date, so the same pick gives another number on
// another day. PickedText has no date and is therefore what duplicates are judged by.
int64_t CProjectEditDlg::PickedValue() const {
  const QTime picked(start_->time().hour(), start_->time().minute(), 0);
  return QDateTime(QDate::currentDate(), picked).toSecsSinceEpoch();
}

// Uses only the local hour and minute of the value and drops its date. Value 0 is the epoch in
// local time, so it shows 08:00 where the offset was eight hours.
void CProjectEditDlg::SetPicked(int64_t value) {
  const QTime local = QDateTime::fromSecsSinceEpoch(value).time();
  start_->setTime(QTime(local.hour(), local.minute(), 0));
}

// Pass -1 as skipRow to test all rows; an update passes its own row so that it does not clash with
// itself.
bool CProjectEditDlg::TimeTaken(const std::string& text, int skipRow) const {
  for (int row = 0; row < list_->GetItemCount(); ++row) {
    if (row != skipRow && list_->GetItemText(row, 2) == text) return true;
  }
  return false;
}

int CProjectEditDlg::SelectedRow() const {
  const std::vector<int> rows = list_->GetSelectedRows();
  return rows.empty() ? -1 : rows.front();
}

void CProjectEditDlg::SelectRow(int row) {
  list_->clearSelection();
  if (row >= 0 && row < list_->GetItemCount()) {
    list_->SetItemSelected(row, true);
    list_->setCurrentItem(list_->topLevelItem(row));
  }
}

// Rewrites the serial numbers from the given row on, after an insert or delete has shifted the
// rows below.
void CProjectEditDlg::Renumber(int from) {
  for (int row = std::max(0, from); row < list_->GetItemCount(); ++row) list_->SetItemText(row, 0, std::to_string(row + 1));
}

// Checks come before the first change to the list, so a refused add, insert or update leaves the
// rows as they were. Insert, update and delete need a selected row and silently do nothing without
// one.
void CProjectEditDlg::EditItem(int kind) {
  const int mode = GetCurSel(kMode) == 1 ? 1 : 0;
  if ((kind == kEditAdd || kind == kEditInsert) && mode == 0 && TimeTaken(PickedText(), -1)) {
    Message(Tr(T::kTimeTaken), platform::MB_ICONINFORMATION);
    return;
  }
  const int selected = SelectedRow();
  int row = kind == kEditAdd ? list_->GetItemCount() : selected;
  if (kind != kEditAdd && selected < 0) return;
  if (kind == kEditDelete) {
    list_->DeleteItem(selected);
    Renumber(selected);
    // Selects the row that moved up into the gap. Deleting index 1 of 3 selects the new index 1;
    // deleting index 2 leaves 2 rows, so nothing is selected.
    SelectRow(selected < list_->GetItemCount() ? selected : -1);
    SetCurSel(kTask, 0);
    return;
  }
  const std::string runText = runTime_->text().toStdString();
  if (mode == 1) {
    if (runText.empty()) {
      Message(Tr(T::kRunTimeEmpty), platform::MB_ICONINFORMATION);
      return;
    }
    // toInt gives 0 when the digits overflow an int, so an overlong number fails the range check
    // as well.
    const int minutes = runTime_->text().toInt();
    if (minutes < 1 || minutes > 720) {
      Message(Tr(T::kRunTimeRange), platform::MB_ICONINFORMATION);
      return;
    }
  }
  auto* tasks = Item<QComboBox>(kTask);
  if (!tasks || tasks->currentIndex() < 0) {
    Message(Tr(T::kSelectTask), platform::MB_ICONINFORMATION);
    return;
  }
  const std::string task = tasks->currentText().toStdString();
  if (kind == kEditUpdate && mode == 0) {
    for (int r = 0; r < list_->GetItemCount(); ++r) {
      // Tested before the plain time clash, which would also catch this case but with a less exact
      // message.
      if (r != selected && list_->GetItemText(r, 1) == task && list_->GetItemText(r, 2) == PickedText()) {
        Message(Tr(T::kTaskTwice), platform::MB_ICONINFORMATION);
        return;
      }
    }
    // A row whose time is unchanged passes even when another row has the same time, so its task
    // can still be replaced.
    if (PickedText() != list_->GetItemText(selected, 2) && TimeTaken(PickedText(), selected)) {
      Message(Tr(T::kTimeTaken), platform::MB_ICONINFORMATION);
      return;
    }
  }
  if (kind == kEditAdd) {
    row = list_->InsertItem(row, std::to_string(row + 1));
  } else if (kind == kEditInsert) {
    // The new row takes the selected row's place and pushes it down, so numbering has to be redone
    // from here.
    row = list_->InsertItem(row, std::to_string(row + 1));
    Renumber(row);
  }
  list_->SetItemText(row, 1, task);
  if (mode == 1) {
    list_->SetItemText(row, 2, runText);
    list_->SetItemText(row, 3, runText);
  } else {
    list_->SetItemText(row, 2, PickedText());
    list_->SetItemText(row, 3, std::to_string(PickedValue()));
  }
  for (int column : {0, 2, 3}) list_->topLevelItem(row)->setTextAlignment(column, Qt::AlignCenter);
}

// Swaps the contents of two neighbouring rows and leaves column 0 alone, so the serial numbers
// stay in order. The selection follows the moved entry, which lets repeated clicks carry it
// further.
void CProjectEditDlg::OnUp() {
  const int row = SelectedRow();
  if (row <= 0) return;
  for (int column = 1; column <= 3; ++column) {
    const std::string a = list_->GetItemText(row, column), b = list_->GetItemText(row - 1, column);
    list_->SetItemText(row, column, b);
    list_->SetItemText(row - 1, column, a);
  }
  SelectRow(row - 1);
}

void CProjectEditDlg::OnDown() {
  const int row = SelectedRow();
  if (row < 0 || row + 1 >= list_->GetItemCount()) return;
  for (int column = 1; column <= 3; ++column) {
    const std::string a = list_->GetItemText(row, column), b = list_->GetItemText(row + 1, column);
    list_->SetItemText(row, column, b);
    list_->SetItemText(row + 1, column, a);
  }
  SelectRow(row + 1);
}

// Copies the row into the edit controls, ready for an update. A task name that is not in the combo
// box leaves the current choice as it is.
void CProjectEditDlg::OnRowClicked() {
  const int row = SelectedRow();
  if (row < 0) return;
  if (auto* tasks = Item<QComboBox>(kTask)) {
    const int index = tasks->findText(QString::fromStdString(list_->GetItemText(row, 1)));
    if (index >= 0) tasks->setCurrentIndex(index);
  }
  if (GetCurSel(kMode) == 1) {
    runTime_->setText(QString::fromStdString(list_->GetItemText(row, 3)));
  } else {
    SetPicked(std::strtoll(list_->GetItemText(row, 3).c_str(), nullptr, 10));
  }
}

// Returns 0 once stored and -1 after telling the operator why not. On failure the dialog stays
// open with its rows, so the entries can be corrected and saved again.
int CProjectEditDlg::SaveProject() {
  if (!HasRight(RIGHT_SCHEME_TASK_CONFIG)) {
    Message(Tr(T::kNoRight), platform::MB_ICONINFORMATION);
    return -1;
  }
  const std::string name = name_->text().toStdString();
  if (name.empty()) {
    Message(Tr(T::kProjectNameEmpty), platform::MB_ICONINFORMATION);
    return -1;
  }
  // The limit counts UTF-8 bytes, not characters: a name whose characters take three bytes each
  // reaches it with a third as many.
  if (static_cast<int>(name.size()) > kNameBytes) {
    char text[256];
    std::snprintf(text, sizeof text, "%s %d !", Tr(T::kProjectNameLong).c_str(), kNameBytes);
    Message(text, platform::MB_ICONINFORMATION);
    return -1;
  }
  // Only a new project is checked, since an existing one is meant to replace what is stored under
  // its name.
  if (modify_ == 0 && store_.ProjectExists(name)) {
    Message(Tr(T::kProjectExists), platform::MB_ICONINFORMATION);
    return -1;
  }
  if (run_.IsProjectCurrent(name)) {
    Message(Tr(T::kProjectRunning), platform::MB_ICONINFORMATION);
    return -1;
  }
  MonitorProject project;
  project.name = name;
  project.mode = GetCurSel(kMode) == 1 ? 1 : 0;
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  for (int row = 0; row < list_->GetItemCount(); ++row) {
    // A fresh entry per row: nothing of one row reaches the next.
    TimedEntry entry;
    // In run time mode this stays the begin time, so all rows share the moment of saving; in start
    // time mode the row's own value replaces it below.
    entry.beginTime = now;
    const std::string task = list_->GetItemText(row, 1);
    std::vector<MonitorTask> found;
    // Tasks are stored by id but listed by name, so each name is looked up again now; a task
    // deleted since the dialog was filled stops the save at its row.
    store_.GetTasks(task, found);
    // The empty name needs its own test, because GetTasks with an empty name is how LoadProject
    // asks for all tasks and would yield an unrelated first one.
    if (task.empty() || found.empty()) {
      SelectRow(row);
      Message(Tr(T::kTaskGone) + "\n" + task, platform::MB_ICONINFORMATION);
      return -1;
    }
    entry.taskId = found.front().id;
    const int64_t value = std::strtoll(list_->GetItemText(row, 3).c_str(), nullptr, 10);
    if (project.mode == 1) {
      entry.runTime = static_cast<int32_t>(value);
    } else {
      entry.beginTime = value;
    }
    project.entries.push_back(entry);
  }
  if (store_.SetProject(name, project) != 0) {
    Message(Tr(T::kSaveFailed), platform::MB_ICONINFORMATION);
    return -1;
  }
  hide();
  // Called after the hide and only on success; the callback may be unset.
  if (saved_) saved_();
  return 0;
}

int CProjectEditDlg::Message(const std::string& text, uint32_t type) { return ShowMessage(text, type); }

void CProjectEditDlg::OnCommand(int id, int code) {
  // The mode box is the one control whose selection change matters here; everything below reacts
  // to clicks only.
  if (id == kMode && code == kSelChange) return OnModeChanged();
  if (code != kClicked) return;
  switch (id) {
    case kAdd:
      EditItem(kEditAdd);
      break;
    case kInsert:
      EditItem(kEditInsert);
      break;
    case kUpdate:
      EditItem(kEditUpdate);
      break;
    case kDelete:
      EditItem(kEditDelete);
      break;
    case kUp:
      OnUp();
      break;
    case kDown:
      OnDown();
      break;
    case kOk:
      SaveProject();
      break;
    case kCancel:
    case kClose:
      // Hiding keeps the dialog and its unsaved rows; the next LoadProject clears them.
      hide();
      break;
    case kMinimize:
      showMinimized();
      break;
    default:
      break;
  }
}

}  // namespace tavix
