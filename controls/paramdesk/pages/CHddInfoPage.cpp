/*
 * Lists the recorder's disks and lets the user open a disk's partitions or its S.M.A.R.T. data.
 * Load and the Refresh button both go through Read, which runs the task batches, rebuilds the
 * columns for the enabled options and fills the list. The vector rows_ mirrors the list row for
 * row, and the click handlers use it to tell what a row is. Code that inserts or deletes a list
 * row must therefore do the same in rows_.
 */
#include "controls/paramdesk/pages/CHddInfoPage.h"

#include <array>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/pages/CSmartInfoDlg.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/ReportListView.h"

namespace tavix::paramdesk {

namespace {

constexpr int kHddInfoPageDisks = 7;
constexpr int kHddInfoPageFunctions = 4;
constexpr int kPageRecordTime = 67;
constexpr int kConfigDamage = 136;
constexpr int kConfigSmart = 470;
// Counted in entries of four bytes, so Read looks at byte 32 * 4 = 128 of the function list.
constexpr int kDamageEntry = 32;

ui::DialogTemplate InfoTemplate(const PageContext& c) {
  ui::DialogTemplate t;
  t.caption = c.T("HDD INFO");
  t.cx = 330;
  t.cy = 250;
  t.controls = {
      {CHddInfoPage::kTitle, ui::CtrlKind::Static, c.T("HDD INFO"), 7, 4, 100, 10, ui::CtrlStyle::Hidden},
      {CHddInfoPage::kList, ui::CtrlKind::ReportList, "", 7, 16, 316, 206},
      {CHddInfoPage::kRefresh, ui::CtrlKind::PushButton, c.T("Refresh"), 268, 228, 50, 14},
  };
  return t;
}

// Gives a view of the record's own memory, not a copy, so a task fills the record in place and the
// record has to outlive the batch.
template <class R>
std::span<uint8_t> BytesOf(R& record) {
  return {reinterpret_cast<uint8_t*>(&record), sizeof(R)};
}

}  // namespace

CHddInfoPage::CHddInfoPage(QWidget* parent, PageContext context)
    : CParamPage(InfoTemplate(context), kDialogId, parent, context),
      record_(std::make_unique<HddPageRecord>()),
      smart_(std::make_unique<SmartInfoRecord>()) {
  // Without a manager the options keep their defaults and smartSwitch_ stays false.
  if (CCfgManager* m = Context().manager) {
    options_.recordTime = m->GetSwitchDefaultOff("CfgFunction", "FUNC_Disk_Record_Time") != 0;
    smartSwitch_ = m->GetSwitchDefaultOff("CfgFunction", "FUNC_Query_SmartInfo") != 0;
  }
  if (ui::ReportListView* list = List()) {
    // Single clicks count only in the first column, where the + or - mark is; a double click works
    // in any column.
    QObject::connect(list, &QTreeWidget::itemClicked, this, [this, list](QTreeWidgetItem* item, int column) {
      if (column == 0) OnClick(list->indexOfTopLevelItem(item));
    });
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, this,
                     [this, list](QTreeWidgetItem* item, int) { OnDblClick(list->indexOfTopLevelItem(item)); });
  }
}

CHddInfoPage::~CHddInfoPage() = default;

ui::ReportListView* CHddInfoPage::List() const { return Item<ui::ReportListView>(kList); }

void CHddInfoPage::Load() {
  Read(false);
  ShowLoaded();
}

void CHddInfoPage::OnRefresh() { Read(true); }

// Fetches the disk data and redraws the list. Load asks with kGet and the Refresh button with
// kRefresh; the damage steps run only on the first call that has the call objects.
void CHddInfoPage::Read(bool refresh) {
  const PageContext& c = Context();
  bool loaded = false;
  if (c.calls && c.tasks && c.runTasks) {
    // The damage levels are read once, with the first load.
    if (!damageRead_) {
      // Set before the tasks run, so a failed attempt is not repeated by a later refresh either.
      damageRead_ = true;
      std::array<uint8_t, CCfgManager::kFunctionListSize> functions{};
      int32_t got = 0;
      CParamTaskDlg first(this, *c.calls, *c.tasks);
      first.AddTask(CParamTaskDlg::kGet, kHddInfoPageFunctions, &got, functions, -1);
      c.runTasks(first);
      const uint8_t damageBits = functions[kDamageEntry * 4];
      options_.damage = got != 0 && (damageBits & 1) != 0;
      if (options_.damage) {
        int32_t read = 0;
        CParamTaskDlg second(this, *c.calls, *c.tasks);
        second.AddTask(CParamTaskDlg::kGetDirect, kConfigDamage, &read, BytesOf(damage_), -1);
        c.runTasks(second);
        // A failed read leaves the damage column in place but clears the record, so partly filled
        // data is not shown.
        if (read == 0) damage_ = DiskDamageRecord{};
      }
    }
    *record_ = HddPageRecord{};
    int32_t disks = 0;
    int32_t span = 0;
    const int kind = refresh ? CParamTaskDlg::kRefresh : CParamTaskDlg::kGet;
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(kind, kHddInfoPageDisks, &disks, BytesOf(*record_), -1);
    if (options_.recordTime) batch.AddTask(kind, kPageRecordTime, &span, BytesOf(span_), -1);
    c.runTasks(batch);
    // With the record time option on, both answers are needed: if the disks arrive but the time
    // spans do not, the list stays empty.
    loaded = disks != 0 && (!options_.recordTime || span != 0);
  }
  // Runs after a failed read too, so rows from an earlier load do not stay on screen.
  ResetColumns(loaded);
  if (loaded) FillList();
}

void CHddInfoPage::ResetColumns(bool loaded) {
  ui::ReportListView* list = List();
  if (!list) return;
  list->DeleteAllItems();
  rows_.clear();
  while (list->GetColumnCount() > 0) list->DeleteColumn(0);
  if (!loaded) return;
  // The order must match the cells that InfoRows builds, since FillList places cell n in column n.
  // With both options on there are six columns.
  std::vector<ui::ReportListView::Column> columns = {
      {"", 20, ui::ReportListView::kFormatLeft},
      {"Serial", 140, ui::ReportListView::kFormatLeft},
      {"IDE Status", 80, ui::ReportListView::kFormatLeft},
      {"Free Space/Volume", 115, ui::ReportListView::kFormatLeft},
  };
  if (options_.recordTime) columns.push_back({"DiskRecordTimeGap", 240, ui::ReportListView::kFormatLeft});
  if (options_.damage) columns.push_back({"DiskDamage", 80, ui::ReportListView::kFormatLeft});
  const PageContext& c = Context();
  list->SetColumns(columns, [&c](const std::string& text) { return c.T(text); });
}

void CHddInfoPage::FillList() {
  ui::ReportListView* list = List();
  if (!list) return;
  const PageContext& c = Context();
  // A null pointer tells InfoRows that the optional record is not in use.
  rows_ = disk::InfoRows(record_->diskState, options_.recordTime ? &span_ : nullptr,
                         options_.damage ? &damage_ : nullptr, options_, [&c](const std::string& s) { return c.T(s); });
  for (const disk::Row& row : rows_) {
    const int at = list->InsertItem(list->GetItemCount(), row.cells[0]);
    for (size_t col = 1; col < row.cells.size(); ++col) list->SetItemText(at, static_cast<int>(col), row.cells[col]);
  }
  list->WidenColumnsToTexts(1);
}

void CHddInfoPage::OnClick(int row) {
  ui::ReportListView* list = List();
  // Row 0 is the total row and -1 means the item was not found at the top level; neither can be
  // opened, nor can a partition row.
  if (!list || row <= 0 || row >= static_cast<int>(rows_.size()) || rows_[row].kind != disk::RowKind::Disk) return;
  // The mark in the cell is the only record of whether a disk is open.
  if (list->GetItemText(row, 0) == "+") {
    list->SetItemText(row, 0, "-");
    ExpandDisk(row);
  } else {
    list->SetItemText(row, 0, "+");
    CollapseDisk(row);
  }
}

// Puts the partitions right below their disk, in the list and in rows_ at the same index. For a
// disk at row 2 with three partitions they take rows 3 to 5, and the disk that was at row 3 moves
// to row 6.
void CHddInfoPage::ExpandDisk(int row) {
  ui::ReportListView* list = List();
  const PageContext& c = Context();
  const auto parts = disk::PartitionRows(record_->diskState, rows_[row].block, rows_[row].diskNumber, options_,
                                         [&c](const std::string& s) { return c.T(s); });
  int at = row + 1;
  for (const disk::Row& part : parts) {
    list->InsertItem(at, part.cells[0]);
    for (size_t col = 1; col < part.cells.size(); ++col) list->SetItemText(at, static_cast<int>(col), part.cells[col]);
    rows_.insert(rows_.begin() + at, part);
    ++at;
  }
  list->WidenColumnsToTexts(1);
}

void CHddInfoPage::CollapseDisk(int row) {
  ui::ReportListView* list = List();
  // Each deletion moves the next row up, so the index stays at row + 1 until a row that is not a
  // partition, or the end, is reached.
  while (row + 1 < static_cast<int>(rows_.size()) && rows_[row + 1].kind == disk::RowKind::Partition) {
    list->DeleteItem(row + 1);
    rows_.erase(rows_.begin() + row + 1);
  }
}

void CHddInfoPage::OnDblClick(int row) {
  if (row <= 0 || row >= static_cast<int>(rows_.size()) || rows_[row].kind != disk::RowKind::Disk) return;
  // With the S.M.A.R.T. query switched off, a double click opens or closes the disk instead.
  if (!smartSwitch_) {
    OnClick(row);
    return;
  }
  // Counts disk rows from 0 and skips opened partitions. With a disk at row 1, its two partitions
  // at rows 2 and 3 and another disk at row 4, row 4 gives ordinal 1.
  int ordinal = -1;
  for (int r = 1; r <= row; ++r) ordinal += rows_[r].kind == disk::RowKind::Disk ? 1 : 0;
  *smart_ = SmartInfoRecord{};
  smart_->diskOrdinal = ordinal;
  const PageContext& c = Context();
  int32_t read = 0;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(CParamTaskDlg::kGetDirect, kConfigSmart, &read, BytesOf(*smart_), -1);
    c.runTasks(batch);
  }
  // Still 0 when the call objects are absent, so that case ends in the same message.
  if (read == 0) {
    ui::ModalMessageBox(this, c.T("operation failed!"), "", platform::MB_OK);
    return;
  }
  // The read used the position among the disks; the dialog gets the row's disk number in the same
  // field.
  smart_->diskOrdinal = rows_[row].diskNumber;
  CSmartInfoDlg dialog(this, c, *smart_);
  ui::RunModalDialog(&dialog);
}

void CHddInfoPage::OnCommand(int id, int code) {
  if (id == kRefresh && code == kClicked) OnRefresh();
}

}  // namespace tavix::paramdesk
