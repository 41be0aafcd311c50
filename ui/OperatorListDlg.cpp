/*
 * Implements what the list editors share: loading one store per operator, keeping the record list
 * and the form's mode in step, and guarding both while device calls run. List signals reach the
 * editor through OnRowsChanged, but only while busy_ is zero; code that changes the list itself
 * raises busy_ and then sets the tick state directly. Device calls count in pending_ and carry the
 * generation they were posted under. SetUpControls must run before the list's signals, the hints
 * or the password boxes work.
 */
#include "ui/OperatorListDlg.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidgetItem>

#include "config/CClientConfig.h"
#include "platform/Log.h"

namespace tavix {

using listeditor::SetReadOnly;

COperatorListDlg::COperatorListDlg(const ui::DialogTemplate& dialogTemplate, CClientConfig& config, Looks looks,
                                   QWidget* parent)
    : CSkinDialog(dialogTemplate, parent), config_(config), worker_(looks.workerName), looks_(looks) {}

// The worker is closed before the stores go, so that no late result is taken by a dialog being
// torn down.
COperatorListDlg::~COperatorListDlg() {
  CloseWorker();
  entries_.clear();
}

void COperatorListDlg::DressSkin(CLoadBmp& skin, const SkinMainSettings& settings) {
  // The size before binding is the lower bound for each side: 600x400 before and 500x450 after
  // gives 600x450.
  const QSize wanted = size();
  BindSkin(skin, settings);
  resize(std::max(width(), wanted.width()), std::max(height(), wanted.height()));
  SetDraggable(true);
  SetDragMargins(30, 10, 10, 10);
}

void COperatorListDlg::SetUpControls(std::span<const listeditor::EditRule> edits,
                                     std::span<const ui::ReportListView::Column> columns,
                                     std::span<const std::pair<int, const char*>> hints) {
  // The template's edits become filtering edits in their places.
  listeditor::PlaceEdits(*this, edits, colours_, config_);
  if (auto* list = Rows()) {
    list->SetColumns(columns, Tr);
    listeditor::PrepareList(*list, *this);
    connect(list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
      // Qt sends this signal for text changes as well as ticks; OnItemChanged tells them apart.
      if (item != nullptr) OnItemChanged(column);
    });
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this] {
      if (busy_ == 0) OnRowsChanged();
    });
    connect(list->header(), &QHeaderView::sectionDoubleClicked, this, [this](int section) {
      if (section == 0 || looks_.anyHeadingTicksAll) ToggleAllTicked();
    });
  }
  listeditor::InstallHints(*this, prompt_, kHint, hints);
  passwords_.Attach(Item<QLineEdit>(kPassword), Item<QLineEdit>(kConfirm));
}

void COperatorListDlg::OnCommand(int id, int code) {
  if (id == kUserList && code == kSelChange) {
    OnUserChosen();
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kAdd: OnAdd(); break;
    case kUpdate: OnUpdate(); break;
    case kReset: OnReset(); break;
    case kDelete: OnDelete(); break;
    case kOk: OnOk(); break;
    default:
      // These two ids differ between editors and are known only at run time, so they cannot be
      // case labels.
      if (id == looks_.cancelId || id == looks_.closeId) OnQuit();
      break;
  }
}

bool COperatorListDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
    auto* control = qobject_cast<QWidget*>(watched);
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // A read-only edit is still enabled in Qt, so it has to be ruled out separately.
    const bool takesInput = control && control->isEnabled() && !(edit && edit->isReadOnly());
    if (control && (takesInput || !looks_.hintsOnlyForInput)) prompt_.ShowFor(control);
  }
  return CSkinDialog::eventFilter(watched, event);
}

// ---- the operators' stores ----

std::string COperatorListDlg::UserText(int entry) const {
  const auto* found = listeditor::EntryAt(entries_, entry);
  return found ? found->text : std::string();
}

std::shared_ptr<void> COperatorListDlg::SharedAt(int entry) const {
  const auto* found = listeditor::EntryAt(entries_, entry);
  return found ? found->store : nullptr;
}

void COperatorListDlg::ReleaseOperators() {
  ++generation_;  // results of calls still running are dropped
  // A dropped result returns before it lowers the count, so the count is reset and the form
  // enabled here; otherwise the form would stay disabled.
  if (pending_ > 0) {
    pending_ = 0;
    SetFormBusy(false);
  }
  entries_.clear();
  if (auto* combo = Item<QComboBox>(kUserList)) combo->clear();
}

void COperatorListDlg::LoadOperators(const OperatorSource& source) {
  auto* combo = Item<QComboBox>(kUserList);
  if (combo) combo->setUpdatesEnabled(false);
  // The old stores go before the right is checked, so an operator who is refused ends up with an
  // empty user list rather than the former one.
  ReleaseOperators();
  if (source.current.id.empty() || !HasRight(source.right)) {
    TAVIX_LOG_WARN(std::string(source.refusedLog));
  } else {
    std::vector<UserInfo> users;
    // For anyone but a super user the vector stays empty, and the choice of lists rests on the
    // current operator alone.
    if (IsSuperUserId(source.current.id, config_)) source.listUsers(users);
    for (const OperatorListFile& list :
         EditableOperatorLists(source.current, users, config_, source.ownFile, source.fileName)) {
      OperatorEntry entry;
      entry.text = source.label(list, list.own && IsSuperUserId(list.user.id, config_));
      entry.operatorId = list.user.id;
      entry.file = list.file;
      entry.own = list.own;
      entry.store = source.load(list.file);  // a file that cannot be read leaves the store empty
      entries_.push_back(std::move(entry));
    }
  }
  if (combo) {
    for (const OperatorEntry& entry : entries_) combo->addItem(QString::fromStdString(entry.text));
    combo->setCurrentIndex(entries_.empty() ? -1 : 0);
    combo->setEnabled(entries_.size() > 1);  // the own list comes first, the others after it
    combo->setUpdatesEnabled(true);
  }
}

std::vector<std::string> COperatorListDlg::SaveEveryOperator(
    const std::function<bool(OperatorEntry&, size_t index)>& save, bool byText) {
  std::vector<std::string> failed;
  for (size_t i = 0; i < entries_.size(); ++i) {
    // One failed save does not stop the loop; the remaining operators' stores are still saved.
    if (!save(entries_[i], i)) failed.push_back(byText ? entries_[i].text : entries_[i].operatorId);
  }
  return failed;
}

void COperatorListDlg::ReportUnsaved(const std::vector<std::string>& names, const std::string& what,
                                     const std::string& warning) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
  TAVIX_LOG_ERROR(what + joined);
  ShowWarning(warning + " " + joined);
}

std::string COperatorListDlg::AnnounceSaved(const std::string& skinTitle, const char* fallback) {
  const std::string text = Tr(skinTitle.empty() ? std::string(fallback) : skinTitle) + " " + Tr("Save succeed!");
  Notice(text);
  return text;
}

// ---- the record list ----

int COperatorListDlg::RowCount() const { return listeditor::RowCount(Rows()); }

int COperatorListDlg::RowId(int row) const { return listeditor::RowId(Rows(), row); }

int COperatorListDlg::SelectedRow() const { return listeditor::SelectedRow(Rows()); }

void COperatorListDlg::SelectRow(int row) {
  // A counter rather than a flag, because FillRows and DeleteTicked call this while they hold
  // busy_ themselves.
  ++busy_;
  listeditor::SelectOnly(Rows(), row);
  --busy_;
}

int COperatorListDlg::FindRow(int id) const {
  for (int row = 0; row < RowCount(); ++row) {
    if (RowId(row) == id) return row;
  }
  return -1;
}

int COperatorListDlg::PutRow(int row, int id, std::initializer_list<std::string> cells) {
  auto* list = Rows();
  if (!list) return -1;
  ++busy_;
  if (row < 0) {
    // The new row goes to the end and shows its position from 1: in a list of three it gets index
    // 3 and the text "4".
    row = list->InsertItem(list->GetItemCount(), std::to_string(list->GetItemCount() + 1));
    list->SetItemData(row, id);
    list->SetCheck(row, false);
  }
  int column = 1;
  for (const std::string& cell : cells) list->SetItemText(row, column++, cell);
  --busy_;
  return row;
}

// The selection made here sends no OnRowsChanged, since busy_ is still raised; the caller has to
// bring the form up to date.
void COperatorListDlg::FillRows(const std::function<void()>& addRows) {
  auto* list = Rows();
  if (!list) return;
  ++busy_;
  list->setUpdatesEnabled(false);
  list->DeleteAllItems();
  addRows();
  SelectRow(list->GetItemCount() > 0 ? 0 : -1);
  ticked_ = 0;
  allTicked_ = false;
  EnableItem(kDelete, false);
  list->setUpdatesEnabled(true);
  --busy_;
}

void COperatorListDlg::OnItemChanged(int column) {
  if (busy_ > 0 || column != 0) return;
  const int before = ticked_;
  // The ticks are counted afresh instead of adjusted by one, so the total cannot drift from the
  // list.
  ticked_ = listeditor::TickedRows(Rows());
  if (before == ticked_) return;  // a text change, not a tick
  OnRowsChanged();
}

bool COperatorListDlg::DeleteTicked(const std::function<void(int id)>& remove, bool keepSelection) {
  auto* list = Rows();
  if (ticked_ == 0 || list == nullptr || pending_ > 0) return false;
  // The former setting is put back after the question, not simply switched on, so a caller that
  // had already turned popups off keeps them off.
  const bool allowed = platform::PopupsAllowed();
  platform::SetPopupsAllowed(false);
  const int answer = ShowMessage(Tr("Are you sure to delete this item?"), platform::MB_OKCANCEL | looks_.askIcon);
  platform::SetPopupsAllowed(allowed);
  if (answer != platform::IDOK) return false;
  ++busy_;
  list->setUpdatesEnabled(false);
  const int n = list->GetItemCount();
  int deleted = 0;
  // From the bottom up, so deleting a row does not shift the rows still to be visited.
  for (int row = n - 1; row >= 0; --row) {
    if (!list->GetCheck(row)) continue;
    remove(static_cast<int>(list->GetItemData(row)));
    list->DeleteItem(row);
    ++deleted;
    // With five rows and rows 1 and 3 ticked, deleting 3 selects the former row 4, now at 3;
    // deleting 1 then selects the former row 2, now at 1. If the last row goes, the new last one
    // is selected.
    if (keepSelection) SelectRow(row < n - deleted ? row : n - deleted - 1);
  }
  // The first column shows the position, which the deletions have left with gaps.
  for (int row = 0; row < list->GetItemCount(); ++row) list->SetItemText(row, 0, std::to_string(row + 1));
  if (!keepSelection) {
    list->clearSelection();
    editedRow_ = -1;
  } else if (deleted > 0) {
    const int selected = SelectedRow();
    // An emptied list has no row 0, and SelectOnly then selects nothing.
    SelectRow(selected >= 0 ? selected : 0);
  }
  list->setUpdatesEnabled(true);
  ticked_ = 0;
  allTicked_ = false;
  --busy_;
  // The selection changes above were silent, so the form is refreshed explicitly, once busy_ is
  // released and the ticks are reset.
  if (keepSelection && deleted > 0) ShowSelectedRecord();
  EnableItem(kDelete, false);
  return true;
}

void COperatorListDlg::ToggleAllTicked() {
  auto* list = Rows();
  if (!list || list->GetItemCount() == 0 || pending_ > 0) return;
  allTicked_ = !allTicked_;
  ++busy_;
  list->setUpdatesEnabled(false);
  for (int row = 0; row < list->GetItemCount(); ++row) list->SetCheck(row, allTicked_);
  list->setUpdatesEnabled(true);
  --busy_;
  // The ticks were set with busy_ raised, so OnItemChanged did not count them and the total is set
  // here.
  ticked_ = allTicked_ ? list->GetItemCount() : 0;
  EnableItem(kDelete, ticked_ > 0 && mode_ == kBrowse);
}

// ---- the form ----

void COperatorListDlg::ApplyModeButtons() {
  const bool editing = mode_ != kBrowse;
  // The button that started a mode turns into its Save button, while the other of the two is
  // disabled until the mode ends.
  SetItemText(kAdd, Tr(mode_ == kAdding ? "Save" : "Add"));
  SetItemText(kUpdate, Tr(mode_ == kUpdating ? "Save" : "Update"));
  ShowItem(kReset, editing);
  EnableItem(kAdd, mode_ != kUpdating);
  EnableItem(kUpdate, mode_ == kUpdating || (mode_ == kBrowse && SelectedRow() >= 0));
  EnableItem(kDelete, mode_ == kBrowse && ticked_ > 0);
  for (int id : {kTitle, kDesc, kIp, kPort, kUser, kPassword, kConfirm}) SetReadOnly(GetDlgItem(id), !editing);
}

void COperatorListDlg::FocusForMode() {
  if (mode_ != kBrowse) {
    if (auto* title = Item<QLineEdit>(kTitle)) {
      title->setFocus();
      title->selectAll();
    }
  } else if (QWidget* list = GetDlgItem(kRecordList)) {
    list->setFocus();
  }
}

void COperatorListDlg::SetFormBusy(bool busy) {
  for (int id : busyControls_) {
    if (QWidget* widget = GetDlgItem(id)) widget->setEnabled(!busy);
  }
  if (!busy) {
    // The loop may have enabled the user list too; with a single entry there is nothing to choose,
    // so it is disabled again. OnFormIdle comes last so that an editor can correct the other
    // controls.
    EnableItem(kUserList, entries_.size() > 1);
    OnFormIdle();
  }
}

void COperatorListDlg::CloseWorker() {
  // Raised before the worker closes, so a result that still arrives fails the generation check in
  // RunOffUi.
  ++generation_;
  worker_.Close();
}

void COperatorListDlg::ShowWarning(const std::string& text) {
  // The message takes the focus, so the widget that had it is remembered and gets it back, letting
  // the operator go on typing in the same box.
  QWidget* focus = focusWidget();
  const bool allowed = platform::PopupsAllowed();
  platform::SetPopupsAllowed(false);
  ShowMessage(text, platform::MB_OK | looks_.warningIcon);
  platform::SetPopupsAllowed(allowed);
  if (focus) focus->setFocus();
}

}  // namespace tavix
