/*
 * Lists the record plans, draws the chosen one as seven day lines, and keeps edits in rows_ until
 * OnOk commits them to the core's record store. ReloadPlans reads the devices and plans anew.
 * Adding, double clicks and OpenPlanForChannel lead through EditPlan to the time setting dialog
 * and back into rows_. FillList then rebuilds the list, so callers must select and show a row
 * again themselves; filling_ mutes the selection signal meanwhile. Both child dialogs get the same
 * store, which is why the lines are redrawn after a template edit.
 */
#include "View/schedules/CRecordPlanDlg.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "View/schedules/CRecTimeSettingDlg.h"
#include "View/schedules/CRecordLineShowWnd.h"
#include "View/schedules/CTimeTemplateEditDlg.h"
#include "View/schedules/IRecordPlanHost.h"
#include "View/schedules/PlanDevices.h"
#include "config/CClientConfig.h"
#include "core/ISchedulesCore.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "ui/ResizeLayout.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

using PlanDlg = CRecordPlanDlg;
using ui::CtrlKind;
using ui::CtrlStyle;

// Indexed by day number, with 0 for Sunday, like lines_ and the ids counted from kFirstDayLine.
constexpr std::array<const char*, 7> kDayNames = {"Sun.", "Mon.", "Tues.", "Wed.", "Thurs.", "Fri.", "Sat."};
constexpr std::array<const char*, 7> kHourTexts = {"0", "4", "8", "12", "16", "20", "24"};
constexpr int kHourLabelCx = 12;

QString Css(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)).name(); }

constexpr std::array<ui::ReportListView::Column, 4> kColumns = {{{"Serial", 50, ui::ReportListView::kFormatCenter},
                                                                {"device", 280, ui::ReportListView::kFormatLeft},
                                                                {"Chan", 40, ui::ReportListView::kFormatCenter},
                                                                {"Chan Title", 280, ui::ReportListView::kFormatLeft}}};

ui::DialogTemplate PlanTemplate() {
  ui::DialogTemplate t;
  t.caption = "Record Plan";
  t.cx = 500;
  t.cy = 362;
  auto& c = t.controls;
  c.push_back({PlanDlg::kBaseGroup, CtrlKind::GroupBox, "Record Plan Base Information", 8, 22, 484, 30, 0});
  c.push_back({PlanDlg::kPackLabel, CtrlKind::Static, "Pack File Record Time(Minute):", 16, 36, 120, 8, 0});
  c.push_back({PlanDlg::kPackTime, CtrlKind::ComboDropList, "", 138, 34, 44, 80, CtrlStyle::NoTranslate});
  c.push_back({PlanDlg::kAutoBestow, CtrlKind::CheckBox, "Auto Bestrow", 196, 35, 70, 10, CtrlStyle::Hidden});
  c.push_back({PlanDlg::kEditTemplates, CtrlKind::PushButton, "Time Template  Edit", 396, 33, 88, 14, 0});
  c.push_back({PlanDlg::kListGroup, CtrlKind::GroupBox, "Record Plan List", 8, 56, 484, 132, 0});
  c.push_back({PlanDlg::kList, CtrlKind::ReportList, "", 14, 68, 472, 114, 0});
  c.push_back({PlanDlg::kAdd, CtrlKind::PushButton, "Add", 14, 192, 50, 14, 0});
  c.push_back({PlanDlg::kDelete, CtrlKind::PushButton, "Delete", 70, 192, 50, 14, 0});
  c.push_back({PlanDlg::kUpdate, CtrlKind::PushButton, "Update", 126, 192, 50, 14, CtrlStyle::Hidden});
  c.push_back({PlanDlg::kPlanGroup, CtrlKind::GroupBox, "", 8, 208, 484, 128, 0});
  c.push_back({PlanDlg::kDeviceLabel, CtrlKind::Static, "Device:", 16, 220, 34, 8, 0});
  c.push_back({PlanDlg::kDeviceEdit, CtrlKind::Edit, "", 52, 218, 160, 12, CtrlStyle::ReadOnly});
  c.push_back({PlanDlg::kChannelLabel, CtrlKind::Static, "Channel:", 224, 220, 36, 8, 0});
  c.push_back({PlanDlg::kChannelEdit, CtrlKind::Edit, "", 262, 218, 160, 12, CtrlStyle::ReadOnly});
  for (size_t i = 0; i < kHourTexts.size(); ++i) {
    // The labels start 76 units apart, from 16 to 472. The last one, 12 wide, ends at 484, which
    // is also the right edge of the lines area (16 + 468).
    c.push_back({PlanDlg::kHourLabels[i], CtrlKind::Static, kHourTexts[i],
                 16 + static_cast<int>(i) * 76, 234, kHourLabelCx, 8, CtrlStyle::NoTranslate});
  }
  // A hidden placeholder: its rectangle takes part in the resizing, and LayOutInside divides it
  // among the day lines.
  c.push_back({PlanDlg::kLinesArea, CtrlKind::Static, "", 16, 244, 468, 86, CtrlStyle::Hidden | CtrlStyle::NoTranslate});
  c.push_back({PlanDlg::kStatus, CtrlKind::Static, "", 8, 344, 200, 8, CtrlStyle::NoTranslate});
  c.push_back({PlanDlg::kOk, CtrlKind::PushButton, "OK", 380, 340, 52, 16, 0});
  c.push_back({PlanDlg::kCancel, CtrlKind::PushButton, "Cancel", 438, 340, 52, 16, 0});
  c.push_back({PlanDlg::kTimeSetting, CtrlKind::PushButton, "Time Setting", 182, 192, 60, 14, CtrlStyle::Hidden});
  c.push_back({PlanDlg::kHiddenChannels, CtrlKind::ComboDropList, "", 248, 192, 60, 80, CtrlStyle::Hidden});
  c.push_back({PlanDlg::kHiddenDevices, CtrlKind::ComboDropList, "", 314, 192, 60, 80, CtrlStyle::Hidden});
  return t;
}

}  // namespace

// Builds the controls at template size, creates the day lines, fits everything to the skin and
// leaves the dialog hidden. The plans are not loaded here; that is the work of ReloadPlans.
CRecordPlanDlg::CRecordPlanDlg(ISchedulesCore& core, CClientConfig& config, QWidget* parent, IRecordPlanHost* host)
    : CSkinDialog(PlanTemplate(), parent),
      core_(core),
      config_(config),
      host_(host),
      templates_(std::make_unique<CTimeTemplateEditDlg>(core.RecordSchedule(), config, this)),
      timeSet_(std::make_unique<CRecTimeSettingDlg>(core.RecordSchedule(), core, config, this)) {
  setObjectName(QStringLiteral("CRecordPlanDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  SetResizableTitleStrip(17.5);
  const std::string title = Tr(config_.RecPlan.Title.Text);
  setWindowTitle(QString::fromStdString(title));

  if (ui::ReportListView* list = List()) {
    list->SetColumns(kColumns, Tr);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Grid lines, and the selection shown in the list colours of the skin.
    const SkinListViewColors& colours = config_.ListViewColors;
    list->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #c8c8c8; border-bottom: 1px solid #c8c8c8; }"
                                       "QTreeView::item:selected { background: %1; color: %2; }")
                            .arg(Css(colours.ListView_ColorSelBack), Css(colours.ListView_ColorSelText)));
    // Follows changes of the current row, including those made by keyboard. While filling_ is
    // above 0 the signal comes from FillList or SelectRow and is ignored.
    QObject::connect(list, &QTreeWidget::currentItemChanged, this, [this, list] {
      if (filling_ == 0 && list->currentItem()) OnRowSelected(list->indexOfTopLevelItem(list->currentItem()));
    });
    // A click on the row that is already current changes no current item, so this second
    // connection is needed to show that row again.
    QObject::connect(list, &QTreeWidget::itemClicked, this,
                     [this, list](QTreeWidgetItem* item) { OnRowSelected(list->indexOfTopLevelItem(item)); });
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, this,
                     [this, list](QTreeWidgetItem* item) { OnRowDoubleClicked(list->indexOfTopLevelItem(item)); });
  }
  if (auto* pack = Item<QComboBox>(kPackTime)) {
    // The entries keep the order of kPackTimes, because the combo's index is exchanged with the
    // store as its pack time index.
    for (const int32_t minutes : CRecordScheme::kPackTimes) pack->addItem(QString::number(minutes));
  }

  // The day lines lie in the placeholder's rectangle.
  for (int d = 0; d < 7; ++d) {
    auto* line = new CRecordLineShowWnd(this);
    TagControl(line, kFirstDayLine + d);
    line->SetRowCount(1);
    line->SetLabel(Tr(kDayNames[static_cast<size_t>(d)]), RGB(0, 0, 0));
    line->SetSeparators(true);
    line->ClearRows(-1);
    // The line widget takes no input itself; the dialog's eventFilter picks up its double clicks.
    line->installEventFilter(this);
    lines_[static_cast<size_t>(d)] = line;
  }

  // The controls are laid out for the template's size, then fitted to the skin's.
  CWndResizeInfo fit;
  // Must run before BindSkin, while the controls still have their template size; this is the base
  // from which ApplyResizeLayout scales.
  RecordLayout(fit);
  BindSkin(skin_, config_.RecPlan.MainSettings);
  ApplyResizeLayout(this, fit.baseWidth, fit.baseHeight, width(), height(), fit.items);
  skin_.title.SetText(title);
  if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  // Records the layout again, now with the fitted size as the base for later resizing.
  // LayOutInside follows because it needs the final rectangle of the lines area.
  RecordLayout(ResizeInfo());
  LayOutInside();
  SetDraggable(true);
  SetDragMargins(30, 10, 10, 10);
  hide();
}

CRecordPlanDlg::~CRecordPlanDlg() = default;

// Takes the present size as the base and registers the controls that follow a resize. The items
// are cleared first, so a layout can be recorded again without duplicates. The day lines and the
// five inner hour labels are left out, since LayOutInside places them.
void CRecordPlanDlg::RecordLayout(CWndResizeInfo& layout) {
  layout.items.clear();
  layout.baseWidth = width();
  layout.baseHeight = height();
  for (int id : {kClose, kSizeSwitch, kEditTemplates}) AddResizeItemById(this, id, 1, 0, 0, 1, 0, 0, layout.items);
  AddResizeItemById(this, kBaseGroup, 1, 0, 1, 1, 0, 0, layout.items);
  for (int id : {kListGroup, kList}) AddResizeItemById(this, id, 1, 1, 1, 1, 0, 0, layout.items);
  for (int id : {kAdd, kDelete, kDeviceLabel, kChannelLabel, kDeviceEdit, kChannelEdit, kHourLabels[0]}) {
    AddResizeItemById(this, id, 0, 1, 1, 0, 0, 0, layout.items);
  }
  for (int id : {kPlanGroup, kLinesArea}) AddResizeItemById(this, id, 0, 1, 1, 1, 0, 0, layout.items);
  for (int id : {kHourLabels[6], kOk, kCancel, kStatus}) AddResizeItemById(this, id, 0, 1, 0, 1, 0, 0, layout.items);
}

// Places what depends on the lines area, so it has to run after that area has its new geometry.
void CRecordPlanDlg::LayOutInside() {
  const QWidget* area = GetDlgItem(kLinesArea);
  if (!area) return;
  const QRect rect = area->geometry();
  // A seventh of the height per day, less one pixel as a gap. With a height of 180, h is 25 and
  // day 2 starts 51 pixels below the top, 24 high; the 5 pixels left over stay empty at the
  // bottom.
  const int h = rect.height() / 7;
  for (int j = 0; j < 7; ++j) {
    lines_[static_cast<size_t>(j)]->setGeometry(rect.left(), rect.top() + j * h + 1, rect.width(), h - 1);
  }
  // The hour labels sit over their two-hour ticks: label k over hour 4k.
  const QWidget* zero = GetDlgItem(kHourLabels[0]);
  if (!zero) return;
  // One two-hour step. At a width of 720, q is 60 and label 1 (hour 4) goes to x0 + 120 - 5; the 5
  // pixels shift it left towards the middle of its tick. Labels 0 and 6 are moved by the resize
  // layout instead.
  const int q = rect.width() / 12;
  const int x0 = zero->x();
  for (int k = 1; k < 6; ++k) {
    if (QWidget* label = GetDlgItem(kHourLabels[static_cast<size_t>(k)])) label->move(x0 + 2 * k * q - 5, zero->y());
  }
}

ui::ReportListView* CRecordPlanDlg::List() const { return Item<ui::ReportListView>(kList); }

CRecordLineShowWnd* CRecordPlanDlg::DayLine(int day) const {
  return day >= 0 && day < 7 ? lines_[static_cast<size_t>(day)] : nullptr;
}

// The list is single selection, so the first selected row is the only one; -1 means none.
int CRecordPlanDlg::SelectedRow() const {
  const ui::ReportListView* list = List();
  if (!list) return -1;
  const std::vector<int> rows = list->GetSelectedRows();
  return rows.empty() ? -1 : rows.front();
}

// Starts again from the store. The devices must be read before the rows, because Reload takes
// them, and the panel is emptied since no row is selected afterwards.
void CRecordPlanDlg::ReloadPlans() {
  SetItemText(kDeviceEdit, "");
  SetItemText(kChannelEdit, "");
  CRecordScheme& store = core_.RecordSchedule();
  SetCurSel(kPackTime, store.PackTimeIndex());
  CheckDlgButton(kAutoBestow, store.AutoBestow() != 0 ? 1 : 0);
  devices_ = PlanDevicesOf(core_);
  rows_.Reload(store, devices_);
  FillList();
  if (auto* hidden = Item<QComboBox>(kHiddenDevices)) {
    hidden->clear();
    for (const PlanDevice& device : devices_) hidden->addItem(QString::fromStdString(device.title), device.id);
  }
  ClearShown();
}

// Rebuilds the list in the order of rows_, so that a list row number is also an index into
// rows_.Rows(); the other methods rely on that. The old selection is lost.
void CRecordPlanDlg::FillList() {
  ui::ReportListView* list = List();
  if (!list) return;
  // A counter rather than a flag, so a nested use cannot unmute the signal too early. Each
  // increment needs its decrement on the way out.
  ++filling_;
  list->DeleteAllItems();
  const auto& rows = rows_.Rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = list->InsertItem(static_cast<int>(i), CRecordPlanRows::RowNumberText(static_cast<int>(i)));
    list->SetItemText(row, 1, rows[i].deviceTitle);
    list->SetItemText(row, 2, CRecordPlanRows::ChannelNumberText(rows[i].plan.channelIndex));
    list->SetItemText(row, 3, rows[i].channelName);
  }
  --filling_;
}

// Selects without showing: the signal is muted, so the caller must fill the panel itself. A row of
// -1 just clears the selection.
void CRecordPlanDlg::SelectRow(int row) {
  ui::ReportListView* list = List();
  if (!list) return;
  ++filling_;
  list->clearSelection();
  if (QTreeWidgetItem* item = row >= 0 ? list->topLevelItem(row) : nullptr) {
    list->setCurrentItem(item);
    item->setSelected(true);
    list->scrollToItem(item);
    list->setFocus();
  }
  --filling_;
}

// The row can be -1 or past the end, for example when an item is not found in the list; such a row
// leaves the panel as it is.
void CRecordPlanDlg::OnRowSelected(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.Count())) return;
  ShowRowTexts(row);
  ShowPlanLines(rows_.Rows()[static_cast<size_t>(row)].plan);
}

void CRecordPlanDlg::ShowRowTexts(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.Count())) return;
  const CRecordPlanRows::Row& r = rows_.Rows()[static_cast<size_t>(row)];
  SetItemText(kDeviceEdit, r.deviceTitle);
  SetItemText(kChannelEdit, r.channelName);
}

// The plan may be an edit not yet committed, while its templates are looked up in the store.
// Writing through MutableCells does not repaint, hence the update() for each line.
void CRecordPlanDlg::ShowPlanLines(const RecordTaskInfo& plan) {
  shown_ = plan;
  CRecordScheme& store = core_.RecordSchedule();
  for (int d = 0; d < 7; ++d) {
    CRecordLineShowWnd* line = lines_[static_cast<size_t>(d)];
    ShowPlanDay(store, plan, d, line->MutableCells());
    line->update();
  }
}

void CRecordPlanDlg::ClearShown() {
  shown_ = RecordTaskInfo{};
  for (CRecordLineShowWnd* line : lines_) line->ClearRows(-1);
}

// Runs the time setting dialog on a copy, so cancelling leaves rows_ unchanged. With adding false,
// AddOrUpdate is told that this is an update of an existing plan.
void CRecordPlanDlg::EditPlan(const RecordTaskInfo& plan, bool adding) {
  RecordTaskInfo work = plan;
  // The channels already planned are handed over before the dialog opens, so that it does not
  // offer them for a new plan.
  timeSet_->SetExistingChannels(rows_.Plans());
  timeSet_->SetPlan(&work, adding);
  const int selected = SelectedRow();
  if (timeSet_->DoModal() != platform::IDOK) {
    // After a cancel the lines show the selected row again, or the passed plan when an existing
    // one was opened without a selection.
    if (selected >= 0) {
      ShowPlanLines(rows_.Rows()[static_cast<size_t>(selected)].plan);
    } else if (!adding) {
      ShowPlanLines(plan);
    }
    return;
  }
  CRecordPlanRows::Result why = CRecordPlanRows::Result::Ok;
  const int row = rows_.AddOrUpdate(work, !adding, &why);
  // A refused plan changes no list row; the reason is shown if it has a text.
  if (row < 0) {
    const std::string text = CRecordPlanRows::Message(why);
    if (!text.empty()) Message(text);
    return;
  }
  // The rebuild drops the selection and SelectRow is silent, so the texts and lines have to be set
  // explicitly.
  FillList();
  SelectRow(row);
  ShowRowTexts(row);
  ShowPlanLines(work);
}

// The limit from the configuration is checked before the dialog opens, so the user does not fill
// in a plan that cannot be added.
void CRecordPlanDlg::OnAdd() {
  const CRecordPlanRows::EditRequest request = rows_.AddNew(config_.RecordPlanCount);
  if (request.kind == CRecordPlanRows::EditRequest::Kind::Limit) {
    return Message(CRecordPlanRows::Message(CRecordPlanRows::Result::PlanLimit));
  }
  EditPlan(request.plan, true);
}

void CRecordPlanDlg::OpenPlanForChannel(int deviceId, int channel) {
  const CRecordPlanRows::EditRequest request = rows_.OpenForChannel(deviceId, channel, config_.RecordPlanCount);
  switch (request.kind) {
    case CRecordPlanRows::EditRequest::Kind::Limit:
      return Message(CRecordPlanRows::Message(CRecordPlanRows::Result::PlanLimit));
    case CRecordPlanRows::EditRequest::Kind::Modify:
      // Selecting the row first means that a cancel in EditPlan finds it selected and shows it
      // again.
      SelectRow(request.row);
      OnRowSelected(request.row);
      return EditPlan(request.plan, false);
    case CRecordPlanRows::EditRequest::Kind::Add:
      return EditPlan(request.plan, true);
  }
}

void CRecordPlanDlg::OnRowDoubleClicked(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.Count())) return;
  EditPlan(rows_.Rows()[static_cast<size_t>(row)].plan, false);
}

// Which day was clicked makes no difference: the selected plan opens as a whole, or a new one is
// begun when no row is selected.
void CRecordPlanDlg::OnDayLineDoubleClicked(int lineId) {
  if (lineId < kFirstDayLine || lineId >= kFirstDayLine + 7) return;
  const int row = SelectedRow();
  if (row >= 0) return OnRowDoubleClicked(row);
  OnAdd();
}

void CRecordPlanDlg::OnDelete() {
  const int row = SelectedRow();
  if (row < 0 || row >= static_cast<int>(rows_.Count())) return;
  // A copy, because the row is gone from rows_ when its texts would be needed. The comparison is
  // made before the deletion, and the panel is emptied only if it shows this plan's device and
  // channel.
  const CRecordPlanRows::Row deleted = rows_.Rows()[static_cast<size_t>(row)];
  const bool shownRow = GetItemText(kDeviceEdit) == deleted.deviceTitle &&
                        GetItemText(kChannelEdit) == deleted.channelName;
  rows_.Delete(row);
  FillList();
  if (shownRow) {
    SetItemText(kDeviceEdit, "");
    SetItemText(kChannelEdit, "");
    ClearShown();
  }
}

void CRecordPlanDlg::RefreshItems() {
  devices_ = PlanDevicesOf(core_);
  const int selected = SelectedRow();
  // Refresh takes the old selection and returns the row to select now, so the selection must be
  // read before FillList clears it. A negative result after a selection empties the panel; without
  // a selection the panel is left alone.
  const int next = rows_.Refresh(devices_, selected);
  FillList();
  if (next >= 0) {
    SelectRow(next);
    OnRowSelected(next);
  } else if (selected >= 0) {
    SetItemText(kDeviceEdit, "");
    SetItemText(kChannelEdit, "");
    ClearShown();
  }
}

void CRecordPlanDlg::OnEditTemplates() {
  if (templates_->DoModal() != platform::IDOK) return;
  // The plan itself is unchanged, but its lines are drawn from the templates in the store, which
  // may now differ.
  const int row = SelectedRow();
  if (row >= 0) OnRowSelected(row);
}

// Commits rows_ and the two settings to the store. Any result but Ok shows its message and keeps
// the dialog open with the edits still in rows_.
void CRecordPlanDlg::OnOk() {
  CRecordScheme& store = core_.RecordSchedule();
  const int chosen = GetCurSel(kPackTime);
  // With no entry chosen the combo gives -1, and the store's present index is kept.
  const int32_t packIndex = chosen >= 0 ? chosen : store.PackTimeIndex();
  const int32_t autoBestow = IsDlgButtonChecked(kAutoBestow) == 1 ? 1 : 0;
  std::vector<RecordTaskInfo> before;
  // This snapshot must be taken before Commit changes the store; it is what a failed save is
  // rolled back to.
  store.GetAllPlans(before);
  const int32_t packBefore = store.PackFileRecordTime();
  const int32_t bestowBefore = store.AutoBestow();
  int saved = 0;
  const CRecordPlanRows::Result result = rows_.Commit(store, PlanDevicesOf(core_), packIndex, autoBestow, &saved);
  if (result == CRecordPlanRows::Result::SaveFailed) {
    // The file keeps the old plans: so does the store, which the recorder follows.
    store.ClearPlans();
    for (RecordTaskInfo plan : before) store.AddChannelPlan(plan.deviceId, plan.channelIndex, plan);
    // The snapshot holds the pack time as the store's own value, not as a combo index, so it goes
    // back through the matching setter.
    store.SetPackFileRecordTime(packBefore);
    store.SetAutoBestow(bestowBefore);
  }
  if (result != CRecordPlanRows::Result::Ok) return Message(CRecordPlanRows::Message(result));
  const std::string notice = Tr(config_.RecPlan.Title.Text) + " " + Tr("Save succeed!");
  // The host is optional and only pops up the notice; the log entry is written without it too.
  if (host_ != nullptr) host_->PopupNotice(Tr("Prompt:"), notice);
  const int64_t now = platform::WallTime();
  core_.WriteAppLog(0, 2, notice, "", 0, 0, 0, 0, now, now, now);
  EndDialog(QDialog::Accepted);
}

// Child dialogs that are still open are cancelled first, so that none stays open over a closed
// parent.
void CRecordPlanDlg::OnCancelCommand() {
  if (templates_->isVisible()) templates_->OnCancelButton();
  if (timeSet_->isVisible()) timeSet_->OnCancelButton();
  EndDialog(QDialog::Rejected);
}

void CRecordPlanDlg::Message(const std::string& text) { ShowMessage(text, platform::MB_ICONINFORMATION); }

void CRecordPlanDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  switch (id) {
    case kAdd: OnAdd(); break;
    case kDelete: OnDelete(); break;
    case kEditTemplates: OnEditTemplates(); break;
    case kOk: OnOk(); break;
    case kCancel:
    case kClose: OnCancelCommand(); break;
    case kEndAtOnce: EndDialog(QDialog::Rejected); break;
    case kSizeSwitch: ToggleSize(); break;
    default: break;
  }
}

// Turns a double click on a day line into a command. Returning true consumes the event, and other
// events go on to the base class.
bool CRecordPlanDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    for (int d = 0; d < 7; ++d) {
      if (watched != lines_[static_cast<size_t>(d)]) continue;
      // Handled after the click has ended, as a posted command.
      const int lineId = kFirstDayLine + d;
      // With this as context, Qt drops the call if the dialog is destroyed before the timer fires.
      // The id is captured by value because the loop variable is gone by then.
      QTimer::singleShot(0, this, [this, lineId] { OnDayLineDoubleClicked(lineId); });
      return true;
    }
  }
  return CSkinDialog::eventFilter(watched, event);
}

}  // namespace tavix
