/*
 * Searches the device log page by page and lists the result, keeping the raw entries of the
 * current page for detail view and backup. A search builds query_, reads the first page and starts
 * history_; paging down appends a range to it, and paging up rereads the range before the last.
 * The index fields carry data both ways: endIndex goes out as the last index wanted and is taken
 * as the number of entries after the call. List row i stands for entries_[i], so the list and that
 * buffer have to change together.
 */
#include "controls/paramdesk/pages/CLogExPage.h"

#include <QComboBox>
#include <QTreeWidget>
#include <array>
#include <QDateTime>
#include <cstring>
#include <span>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/model/OemVendor.h"
#include "controls/paramdesk/model/LogEntryText.h"
#include "controls/paramdesk/model/PagedLogText.h"
#include "controls/paramdesk/pages/CLogDetailDlg.h"
#include "controls/paramdesk/pages/CLogPage.h"
#include "controls/paramdesk/pages/LogPageParts.h"
#include "ui/kit/DateTimePicker.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/ReportListView.h"

namespace tavix::paramdesk {

namespace {

constexpr int kLogExPageFunctions = 4;
// Index of a 32-bit value in the function table, so Load reads it at byte 19 * 4 = 76.
constexpr int kLogExExtendedLayoutEntry = 19;
constexpr int32_t kDetailedLog = 450;
constexpr int32_t kClearLog = 101;

ui::DialogTemplate LogExTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  using P = CLogExPage;
  ui::DialogTemplate t = logparts::LogTemplateHead(c, P::kTypeLabel, P::kType);
  t.controls.insert(t.controls.end(), {
      {P::kStartLabel, K::Static, c.T("Start Time"), 108, 14, 38, 10},
      {P::kStartDate, K::DateTimePicker, "", 146, 12, 52, 14},
      {P::kStartTime, K::DateTimePicker, "", 200, 12, 34, 14},
      {P::kEndLabel, K::Static, c.T("End Time"), 240, 14, 34, 10},
      {P::kEndDate, K::DateTimePicker, "", 274, 12, 52, 14},
      {P::kEndTime, K::DateTimePicker, "", 328, 12, 34, 14},
      {P::kSearch, K::PushButton, c.T("Search"), 7, 30, 50, 14},
      {P::kMoreDetail, K::PushButton, c.T("More Detail"), 61, 30, 55, 14},
      {P::kBackup, K::PushButton, c.T("Backup"), 120, 30, 50, 14, S::Disabled},
      {P::kClear, K::PushButton, c.T("Clear"), 174, 30, 50, 14},
      {P::kPageUp, K::PushButton, c.T("Page Up"), 254, 30, 50, 14, S::Disabled},
      {P::kPageDown, K::PushButton, c.T("Page Down"), 308, 30, 50, 14, S::Disabled},
      {P::kList, K::ReportList, "", 7, 48, 367, 194},
  });
  return t;
}

// Views the entries as raw bytes for the device call. The span covers the vector's current size,
// so the vector must be sized beforehand and not resized while a call uses it.
std::span<uint8_t> Bytes(std::vector<DetailedLogEntry>& entries) {
  return {reinterpret_cast<uint8_t*>(entries.data()), entries.size() * sizeof(DetailedLogEntry)};
}

}  // namespace

// Both buffers get their full 100 entries here and keep that size, so a read has room for a whole
// page and entries_[0] exists even before the first search.
CLogExPage::CLogExPage(QWidget* parent, PageContext context)
    : CParamPage(LogExTemplate(context), kDialogId, parent, std::move(context)),
      entries_(kPageEntries),
      scratch_(kPageEntries) {
  logparts::LimitSpanPickers(*this, {kStartDate, kEndDate, kStartTime, kEndTime}, "HH:mm");
  if (auto* list = Item<ui::ReportListView>(kList)) {
    static constexpr ui::ReportListView::Column kColumns[] = {
        {"Serial", 50, ui::ReportListView::kFormatLeft},
        {"Type", 80, ui::ReportListView::kFormatLeft},
        {"Event", 350, ui::ReportListView::kFormatLeft},
    };
    logparts::SetListColumns(list, kColumns, Context());
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this, list] {
      if (list->GetSelectionMark() >= 0) OnMoreDetail();
    });
  }
  const QDateTime now = QDateTime::currentDateTime();
  // The default span is the last day in whole hours: opened at 14:25 on the 10th, it runs from the
  // 9th 14:00 to the 10th 14:59:59.
  const QDateTime yesterday = now.addSecs(-86400);
  SetRange(yesterday.date().year(), yesterday.date().month(), yesterday.date().day(), now.time().hour(),
           now.date().year(), now.date().month(), now.date().day(), now.time().hour());
}

// Date and time sit in separate pickers. BuildQuery takes just the time of day from the time
// pickers, so their date is an arbitrary fixed day, and the end hour is filled up to its last
// second.
void CLogExPage::SetRange(int startYear, int startMonth, int startDay, int startHour, int endYear, int endMonth,
                          int endDay, int endHour) {
  const QDate any(2000, 1, 1);
  if (auto* p = Item<ui::DateTimePicker>(kStartDate)) p->SetDate(QDateTime(QDate(startYear, startMonth, startDay), {}));
  if (auto* p = Item<ui::DateTimePicker>(kEndDate)) p->SetDate(QDateTime(QDate(endYear, endMonth, endDay), {}));
  if (auto* p = Item<ui::DateTimePicker>(kStartTime)) p->SetDate(QDateTime(any, QTime(startHour, 0)));
  if (auto* p = Item<ui::DateTimePicker>(kEndTime)) p->SetDate(QDateTime(any, QTime(endHour, 59, 59)));
}

// Runs once, on the first Load, so later reloads neither refill the categories nor reset the
// paging buttons. Without a manager the switches keep their false defaults.
void CLogExPage::Initialise() {
  if (initialised_) return;
  initialised_ = true;
  if (CCfgManager* m = Context().manager) {
    hideSearchItems_ = m->GetSwitch("CfgFunction", "FUNC_Log_Hide_Search_Items", 0) != 0;
    playbackShown_ = m->GetSwitch("CfgFunction", "FUNC_Log_PlayBack_Show", 0) != 0;
    oemVendor_ = IsOemVendor(m->GetVendorName(), m->GetConfigValue(kOemVendorSection, kOemVendorKey));
  }
  logparts::FillCategories(Item<QComboBox>(kType), Context(), hideSearchItems_, playbackShown_);
  SetPagingButtons(0);
}

void CLogExPage::Load() {
  Initialise();
  // Starts as zeros, so without a manager the layout entry reads 0 and the search, paging and time
  // controls are hidden, leaving the category box and the list.
  std::array<uint8_t, 2048> functions{};
  if (Context().manager) Context().manager->GetParam(kLogExPageFunctions, functions, -1);
  int32_t entry = 0;
  std::memcpy(&entry, functions.data() + kLogExExtendedLayoutEntry * 4, sizeof entry);
  const bool layout = entry != 0;
  const bool query = logparts::HasRight("QueryLog");
  const bool remove = logparts::HasRight("DelLog");
  ShowItem(kSearch, query && layout);
  ShowItem(kMoreDetail, query && layout);
  ShowItem(kClear, remove && layout);
  for (int id : {kBackup, kStartTime, kEndTime, kStartDate, kEndDate, kPageUp, kPageDown, kTypeLabel, kStartLabel,
                 kEndLabel}) {
    ShowItem(id, layout);
  }
  ShowLoaded();
}

void CLogExPage::Box(const std::string& text, const std::string& caption, uint32_t type) {
  ui::ModalMessageBox(this, text, caption, type);
}

// The batch receives the addresses of got, query and buffer, and got is read straight after
// runTasks, so runTasks must finish the batch before it returns. If a needed service is absent,
// the result is 0, the same as a failed call.
int32_t CLogExPage::Read(LogQueryRecord& query, std::vector<DetailedLogEntry>& buffer) {
  const PageContext& c = Context();
  if (!c.calls || !c.tasks || !c.runTasks) return 0;
  int32_t got = 0;
  CParamTaskDlg batch(this, *c.calls, *c.tasks);
  batch.AddTask(CParamTaskDlg::kGetDirect, kDetailedLog, &got, Bytes(buffer), -1, reinterpret_cast<intptr_t>(&query),
                sizeof query);
  c.runTasks(batch);
  return got;
}

// Returns false, leaving query_ as it was, when a control is missing or the span runs backwards.
// Times are compared just when both dates are equal, and identical start and end times are
// accepted.
bool CLogExPage::BuildQuery() {
  auto* startDate = Item<ui::DateTimePicker>(kStartDate);
  auto* endDate = Item<ui::DateTimePicker>(kEndDate);
  auto* startTime = Item<ui::DateTimePicker>(kStartTime);
  auto* endTime = Item<ui::DateTimePicker>(kEndTime);
  auto* type = Item<QComboBox>(kType);
  if (!startDate || !endDate || !startTime || !endTime || !type) return false;
  const QDate from = startDate->GetDate().date();
  const QDate to = endDate->GetDate().date();
  const QTime fromTime = startTime->GetDate().time();
  const QTime toTime = endTime->GetDate().time();
  if (from > to || (from == to && fromTime > toTime)) {
    Box(Context().T("The beginning time must be less than the end time!"), Context().T("Info"),
        platform::MB_OKCANCEL | platform::MB_ICONINFORMATION);
    return false;
  }
  query_ = LogQueryRecord{};
  query_.logType = type->currentData().toInt();
  logparts::SetSpan(query_, from, fromTime, to, toTime);
  query_.startIndex = 0;
  // The end index is inclusive, so 0 to 99 asks for a full page of 100.
  query_.endIndex = kPageEntries - 1;
  query_.detailedEntries = 1;
  return true;
}

void CLogExPage::OnSearch() {
  if (!BuildQuery()) return;
  const PageContext& c = Context();
  if (Read(query_, entries_) == 0) {
    Box(c.T("Search Failed!"), "", platform::MB_OK);
    return;
  }
  // After a successful read this field holds the number of entries, not an index, so it is saved
  // and the field is set back to the request value before query_ is used again.
  const int count = query_.endIndex;
  query_.endIndex = kPageEntries - 1;
  if (count > kPageEntries || count < 0) {
    Box(c.T("Error!"), "", platform::MB_OK);
    return;
  }
  if (count == 0) {
    // An empty result is not a failure: the old rows go, and paging and backup are switched off
    // because nothing is left to page through or save.
    if (auto* list = Item<ui::ReportListView>(kList)) list->DeleteAllItems();
    SetPagingButtons(0);
    EnableItem(kBackup, false);
    Box(c.T("No Records!"), c.T("Info"), platform::MB_OK | platform::MB_ICONINFORMATION);
    return;
  }
  EnableItem(kBackup, true);
  ShowEntries(count);
  // A new run of pages starts here, whether or not a next page exists.
  currentFirst_ = 0;
  // Ranges are inclusive, so 37 entries give {0, 36} and the next page would start at 37.
  history_.assign(1, {0, count - 1});
  const int probe = ProbeNext(count);
  SetPagingButtons(probe != 0 ? 1 : 5);
}

// Asks for the single entry at index n to learn whether another page follows. It works on a copy
// of the query and on scratch_, so query_ and the entries behind the visible rows stay intact. The
// result is the reported count, or -1 if the read failed; callers test for nonzero, so a failed
// probe leaves Page Down enabled.
int CLogExPage::ProbeNext(int n) {
  LogQueryRecord probe = query_;
  probe.startIndex = n;
  probe.endIndex = n;
  if (Read(probe, scratch_) == 0) return -1;
  return probe.endIndex;
}

void CLogExPage::OnPageDown() {
  if (history_.empty()) return;
  const PageContext& c = Context();
  // The next page starts after the last entry actually received, not at a multiple of 100. After
  // {0, 99} it asks for 100 to 199; if 37 entries come back, {100, 136} is recorded and the probe
  // looks at 137.
  const int start = history_.back().second + 1;
  query_.startIndex = start;
  query_.endIndex = start + kPageEntries - 1;
  if (Read(query_, entries_) <= 0) {
    Box(c.T("Search Failed!"), "", platform::MB_OK);
    return;
  }
  const int count = query_.endIndex;
  if (count > kPageEntries || count <= 0) {
    Box(c.T("Error!"), "", platform::MB_OK);
    return;
  }
  const int probe = ProbeNext(start + count);
  SetPagingButtons(probe != 0 ? 3 : 2);
  currentFirst_ = start;
  // Recorded only after the read and its count have passed, so a failed step leaves history_ on
  // the page last shown.
  history_.emplace_back(start, start + count - 1);
  ShowEntries(count);
}

// The last item of history_ is the current page, so going back needs at least two and rereads the
// one before it. With {0, 99} and {100, 136} it requests 0 to 99, drops the second range, and
// disables Page Up because the start is 0.
void CLogExPage::OnPageUp() {
  if (history_.size() < 2) return;
  const PageContext& c = Context();
  const auto [first, last] = history_[history_.size() - 2];
  query_.startIndex = first;
  query_.endIndex = last;
  if (Read(query_, entries_) == 0) {
    Box(c.T("Search Failed!"), "", platform::MB_OK);
    return;
  }
  const int count = query_.endIndex;
  // A reread may return fewer entries than the recorded range but not more.
  if (count > last - first + 1 || count <= 0) {
    Box(c.T("Error!"), "", platform::MB_OK);
    return;
  }
  ShowEntries(count);
  currentFirst_ = first;
  history_.pop_back();
  SetPagingButtons(currentFirst_ == 0 ? 1 : 3);
}

// States 1 and 4 enable Page Down alone, 2 Page Up alone, 3 both, and 0 and 5 neither.
void CLogExPage::SetPagingButtons(int state) {
  const bool up = state == 2 || state == 3;
  const bool down = state == 1 || state == 3 || state == 4;
  EnableItem(kPageUp, up);
  EnableItem(kPageDown, down);
  if (state >= 0 && state <= 5) EnableItem(kSearch, true);
}

void CLogExPage::ShowEntries(int count) {
  auto* list = Item<ui::ReportListView>(kList);
  if (!list || count <= 0) return;
  count = std::min(count, kPageEntries);
  // The first entry's form decides how the whole page is formatted. A value above 1 is reported
  // before the list is touched, so the old rows stay.
  const uint8_t form = entries_[0].contentForm;
  if (form > 1) {
    Box("log information error", "", platform::MB_OK);
    return;
  }
  const PageContext& c = Context();
  const logtext::Translate T = [&c](const std::string& key) { return c.T(key); };
  list->DeleteAllItems();
  for (int i = 0; i < count; ++i) {
    const pagedlog::Shown shown = pagedlog::ShowEntry(entries_[static_cast<size_t>(i)], form == 1, oemVendor_, T);
    // The list was just emptied, so serials restart at 1 on each page.
    const int at = list->InsertItem(list->GetItemCount(), std::to_string(list->GetItemCount() + 1));
    list->SetItemText(at, 1, shown.type);
    list->SetItemText(at, 2, shown.event);
  }
}

void CLogExPage::OnClear() {
  auto* list = Item<ui::ReportListView>(kList);
  if (!list || list->GetItemCount() == 0) return;
  const PageContext& c = Context();
  if (!logparts::ConfirmClear(this, c)) return;
  list->DeleteAllItems();
  entries_[0] = DetailedLogEntry{};
  int32_t cleared = 0;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    // The clear command carries no data, hence the empty span; cleared stays 0 if the batch cannot
    // run, which leads to the failure message.
    batch.AddTask(CParamTaskDlg::kSaveDirect, kClearLog, &cleared, std::span<uint8_t>{}, -1);
    c.runTasks(batch);
  }
  if (cleared != 0) {
    EnableItem(kPageUp, false);
    EnableItem(kPageDown, false);
  } else {
    ShowOperationFailed();
  }
}

void CLogExPage::OnBackup() {
  auto* list = Item<ui::ReportListView>(kList);
  if (!list || list->GetItemCount() == 0) return;
  const PageContext& c = Context();
  const logtext::Translate T = [&c](const std::string& key) { return c.T(key); };
  std::string text;
  // Blocks are built from the stored entries rather than the cell text, taking just the serial
  // from the list. The limit keeps row inside entries_.
  const int rows = std::min(list->GetItemCount(), kPageEntries);
  for (int row = 0; row < rows; ++row) {
    text += pagedlog::BackupBlock(list->GetItemText(row, 0), entries_[static_cast<size_t>(row)], oemVendor_, T);
  }
  logparts::WriteBackup(this, c, text, logparts::BackupNameNow("", GetItemText(kType)));
}

void CLogExPage::OnMoreDetail() {
  auto* list = Item<ui::ReportListView>(kList);
  if (!list) return;
  const int mark = list->GetSelectionMark();
  const PageContext& c = Context();
  if (mark < 0) {
    Box(c.T("please select one record!"), c.T("Info"), platform::MB_OK);
    return;
  }
  const int rows = std::min(list->GetItemCount(), kPageEntries);
  // The dialog reads entries_ directly through the span, limited to the rows listed so that stale
  // entries further back cannot be reached.
  CLogDetailDlg dialog(this, c, std::span<const DetailedLogEntry>(entries_.data(), static_cast<size_t>(rows)), rows,
                       mark);
  ui::RunModalDialog(&dialog);
  // The user may have stepped to another record, so the selection moves to the one last shown. The
  // current item is set too, keeping keyboard movement in step with the selection.
  selectedIndex_ = dialog.Index();
  list->setFocus();
  for (int row : list->GetSelectedRows()) list->SetItemSelected(row, false);
  list->SetItemSelected(selectedIndex_, true);
  if (QTreeWidgetItem* item = list->topLevelItem(selectedIndex_)) list->setCurrentItem(item);
}

void CLogExPage::OnCommand(int id, int code) {
  if (code != kClicked) return;
  switch (id) {
    case kSearch: OnSearch(); break;
    case kPageUp: OnPageUp(); break;
    case kPageDown: OnPageDown(); break;
    case kClear: OnClear(); break;
    case kBackup: OnBackup(); break;
    case kMoreDetail: OnMoreDetail(); break;
    default: break;
  }
}

}  // namespace tavix::paramdesk
