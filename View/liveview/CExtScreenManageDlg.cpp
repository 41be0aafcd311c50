/*
 * Lets the operator name the extra monitors and tick the ones to use, working on the dialog's own
 * copy of the configuration. ReloadConfig and OnSearch refresh that copy and rebuild the rows
 * through Fill; OnUpdate renames in the copy, and OnOk merges the ticks and hands the result to
 * both the copy and the shared table. The list's signals drive OnRowSelected and OnCheckChanged.
 * The ticked limit is judged from checks_ and ticked_, so both must stay in step with the rows.
 */
#include "View/liveview/CExtScreenManageDlg.h"

#include <QEvent>
#include <QTreeWidget>

#include "config/CClientConfig.h"
#include "core/liveview/CExtScreenWndTable.h"
#include "platform/MessageBox.h"
#include "ui/CSupperEdit.h"
#include "ui/WindowUtils.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ReportListView.h"

namespace tavix {

namespace {

// The refusal text in OnCheckChanged spells out 3, and CreateExtScreens has its own limit of
// three; change them together.
constexpr int kMaxEnabled = 3;
constexpr int kNameChars = 32;

// Positions are in dialog units. The NoTranslate controls start empty and get their text at run
// time, already translated or numeric. The name box is absent because the constructor makes it as
// a CSupperEdit.
ui::DialogTemplate ManageTemplate() {
  using ui::CtrlKind;
  using ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "Extend Screen Manage";
  t.cx = 300;
  t.cy = 196;
  t.controls = {
      {CExtScreenManageDlg::kList, CtrlKind::ReportList, "", 7, 7, 286, 110, CtrlStyle::CheckBoxes},
      {CExtScreenManageDlg::kNameLabel, CtrlKind::Static, "", 7, 126, 70, 10, CtrlStyle::NoTranslate},
      {CExtScreenManageDlg::kNumber, CtrlKind::Static, "", 80, 126, 24, 10, CtrlStyle::NoTranslate},
      {CExtScreenManageDlg::kUpdate, CtrlKind::PushButton, "Update", 236, 123, 57, 14, 0},
      {CExtScreenManageDlg::kSearch, CtrlKind::PushButton, "Search", 7, 146, 57, 14, 0},
      {CExtScreenManageDlg::kRecognize, CtrlKind::PushButton, "Recognize", 70, 146, 57, 14, 0},
      {CExtScreenManageDlg::kTip, CtrlKind::Static, "", 134, 148, 159, 10, CtrlStyle::NoTranslate},
      {CExtScreenManageDlg::kOk, CtrlKind::DefPushButton, "OK", 172, 174, 57, 14, 0},
      {CExtScreenManageDlg::kCancel, CtrlKind::PushButton, "Cancel", 236, 174, 57, 14, 0},
  };
  return t;
}

const char* TipOf(int id) {
  switch (id) {
    case CExtScreenManageDlg::kRecognize:
      return "Recognize all of selected monitors!";
    case CExtScreenManageDlg::kSearch:
      return "Search all of extend screens!";
    case CExtScreenManageDlg::kUpdate:
      return "Update device information!";
    default:
      return nullptr;
  }
}

}  // namespace

// The list stays empty here; ReloadConfig or OnSearch fills it.
CExtScreenManageDlg::CExtScreenManageDlg(CExtScreenWndTable& table, CClientConfig& config, QWidget* parent)
    : ui::CTemplateDialog(ManageTemplate(), parent), table_(table), config_(config),
      copy_(table.GetExtScreenConfig()) {
  setObjectName(QStringLiteral("CExtScreenManageDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  list_ = Item<ui::ReportListView>(kList);
  list_->InsertColumn(0, Tr("No.") + "(*)", ui::ReportListView::kFormatLeft, 70);
  list_->InsertColumn(1, Tr("Title"), ui::ReportListView::kFormatLeft, 365);
  SetItemText(kNameLabel, "(*)" + Tr("Screen Name:"));
  // The name box: 32 characters, no '"'.
  name_ = new CSupperEdit(this);
  const ui::DluBase base = ui::DluBaseOf(font());
  // Fits the gap in the template row: the number ends at 80 + 24 = 104, the box spans 108 to 230,
  // and Update starts at 236.
  name_->setGeometry(ui::DluToPixels(base, 108, 124, 122, 13));
  name_->setMaxLength(kNameChars);
  name_->SetRefuseChars("\"");
  TagControl(name_, kName);
  QObject::connect(list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
    if (!filling_) OnCheckChanged(list_->indexOfTopLevelItem(item));
  });
  // A null item, as when the list is emptied, becomes row -1, which OnRowSelected ignores.
  QObject::connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
    OnRowSelected(item ? list_->indexOfTopLevelItem(item) : -1);
  });
  for (int id : {kRecognize, kSearch, kUpdate}) {
    if (QWidget* w = GetDlgItem(id)) w->installEventFilter(this);
  }
}

CExtScreenManageDlg::~CExtScreenManageDlg() = default;

// Shows a button's tip while the pointer is over it and clears it on leaving. Widgets without a
// tip leave the text alone, and the event still goes on to the base class.
bool CExtScreenManageDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
    const char* tip = TipOf(ControlId(qobject_cast<QWidget*>(watched)));
    if (tip != nullptr) SetItemText(kTip, event->type() == QEvent::Enter ? Tr(tip) : std::string());
  }
  return ui::CTemplateDialog::eventFilter(watched, event);
}

void CExtScreenManageDlg::ReloadConfig() {
  copy_ = table_.GetExtScreenConfig();
  // Set before Load, because loading also rewrites the last-state file and needs its path.
  copy_.SetLastStatePath(config_.ExtScrLastStateFile);
  copy_.Load(config_.ExtScrCfgFile);
  Fill();
}

void CExtScreenManageDlg::Fill() {
  // Rows are built by several edits that each may signal itemChanged; the flag keeps
  // OnCheckChanged from counting half-built rows.
  filling_ = true;
  list_->DeleteAllItems();
  checks_.clear();
  ticked_ = 0;
  const std::vector<ExtScreenMonitor>& monitors = copy_.GetMonitors();
  for (size_t i = 0; i < monitors.size(); ++i) {
    const int row = list_->InsertItem(static_cast<int>(i), std::to_string(monitors[i].index));
    list_->SetItemText(row, 1, monitors[i].name);
    list_->SetCheck(row, monitors[i].enable != 0);
    list_->SetItemData(row, monitors[i].index);
    checks_.push_back(monitors[i].enable != 0);
    if (monitors[i].enable != 0) ++ticked_;
  }
  filling_ = false;
  if (list_->GetItemCount() > 0) {
    list_->SetItemSelected(0, true);
    list_->setCurrentItem(list_->topLevelItem(0));
    // setCurrentItem signals only when the current item really changes, so this direct call makes
    // sure the number and name are shown.
    OnRowSelected(0);
  }
}

void CExtScreenManageDlg::OnRowSelected(int row) {
  if (row < 0 || row >= list_->GetItemCount()) return;
  SetItemText(kNumber, std::to_string(list_->GetItemData(row)));
  name_->setText(QString::fromStdString(list_->GetItemText(row, 1)));
}

// itemChanged reports text edits as well as ticks, so the box is compared with checks_ to find
// real tick changes. With three boxes ticked, a fourth raises ticked_ to 4, is refused and
// unticked, and the count returns to 3.
void CExtScreenManageDlg::OnCheckChanged(int row) {
  if (row < 0 || row >= list_->GetItemCount() || static_cast<size_t>(row) >= checks_.size()) return;
  const bool checked = list_->GetCheck(row);
  if (checked == checks_[static_cast<size_t>(row)]) return;  // another change of the row
  checks_[static_cast<size_t>(row)] = checked;
  if (checked) {
    if (++ticked_ > kMaxEnabled) {
      Message("The number of the extend screen is not larger than 3.");
      // Without the flag, unticking would re-enter this method and lower ticked_ there too,
      // leaving 2 instead of 3.
      filling_ = true;
      list_->SetCheck(row, false);
      filling_ = false;
      checks_[static_cast<size_t>(row)] = false;
      --ticked_;
    }
  } else if (ticked_ > 0) {
    --ticked_;
  }
}

// Renames the first selected row only. The monitor is found by the index stored in the item data,
// not by row position. Changing the row's text signals itemChanged, but the tick is unchanged, so
// OnCheckChanged returns early.
void CExtScreenManageDlg::OnUpdate() {
  if (list_->GetItemCount() == 0) return Message("The listctrl has no item!");
  const std::vector<int> rows = list_->GetSelectedRows();
  if (rows.empty()) return Message("Please select an item firstly!");
  const std::string name = name_->text().toStdString();
  if (name.empty()) return Message("Title is empty!");
  const int row = rows.front();
  list_->SetItemText(row, 1, name);
  std::vector<ExtScreenMonitor> monitors = copy_.GetMonitors();
  for (ExtScreenMonitor& m : monitors) {
    if (m.index == static_cast<int32_t>(list_->GetItemData(row))) m.name = name;
  }
  copy_.ReplaceMonitors(monitors);  // saved by OK
}

void CExtScreenManageDlg::OnSearch() {
  copy_.RefreshMonitors(true);
  Fill();
}

// Starts from the copy, so names applied with Update are included, while text only typed in the
// name box is not. Ticks are matched by monitor index; a monitor without a row keeps its enable
// value.
void CExtScreenManageDlg::OnOk() {
  std::vector<ExtScreenMonitor> monitors = copy_.GetMonitors();
  for (int row = 0; row < list_->GetItemCount(); ++row) {
    for (ExtScreenMonitor& m : monitors) {
      if (m.index == static_cast<int32_t>(list_->GetItemData(row))) m.enable = list_->GetCheck(row) ? 1 : 0;
    }
  }
  copy_.SetMonitors(monitors);
  table_.GetExtScreenConfig().SetMonitors(monitors);
  Message("The new configuration does not take effect until you restart Tavix!(*item)");
  accept();
}

// Callers pass plain English, since the translation happens here. The caption falls back to
// "Tavix" when no short name is configured.
void CExtScreenManageDlg::Message(const std::string& english) {
  const std::string caption = config_.Tavix_ShortName.empty() ? std::string("Tavix") : config_.Tavix_ShortName;
  ShowMessageBox(this, Tr(english), platform::MB_OK | platform::MB_ICONINFORMATION, caption);
}

void CExtScreenManageDlg::OnCommand(int id, int code) {
  switch (id) {
    case kUpdate:
      OnUpdate();
      break;
    case kSearch:
      OnSearch();
      break;
    case kRecognize:
      copy_.ShowMonitorNumbers(-1);
      break;
    case kOk:
      OnOk();
      break;
    case kCancel:
      reject();
      break;
    default:
      ui::CTemplateDialog::OnCommand(id, code);
  }
}

}  // namespace tavix
