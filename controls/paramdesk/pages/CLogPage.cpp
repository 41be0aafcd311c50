/*
 * Queries the device log one page at a time and keeps the raw page in a record buffer, in either
 * the compact or the device format as compact_ selects. Load picks one of two control layouts and
 * sets the span to today; RunQuery fetches a page, and FillList formats the buffer into rows.
 * Changing the category reformats the buffered page without a device call. queryType_ is the
 * category position last fetched and shownType_ the one last displayed; paging depends on whether
 * they agree.
 */
#include "controls/paramdesk/pages/CLogPage.h"

#include <QComboBox>
#include <QDateTime>
#include <QLocale>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/model/OemVendor.h"
#include "controls/paramdesk/model/PageText.h"
#include "controls/paramdesk/pages/LogPageParts.h"
#include "ui/kit/DateTimePicker.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/ReportListView.h"

namespace tavix::paramdesk {

namespace {

constexpr int kLogPageFunctions = 4;
constexpr int kPageDeviceLog = 9;
constexpr int kPageCompactLog = 10;
constexpr int kPageClearLog = 11;
constexpr int kLogExtendedLayoutEntry = 19;
constexpr int kLogEntries = kLogPageEntries;
constexpr int kExtendedListDrop = 45;  // pixels below the second row's top

// Creates the controls of both layouts at once, with the extended ones hidden. They overlap, for
// example Search and the start label both at x = 108, so Load must show one set and hide the
// other.
ui::DialogTemplate LogTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  using P = CLogPage;
  ui::DialogTemplate t = logparts::LogTemplateHead(c, P::kTypeLabel, P::kType);
  t.controls.insert(t.controls.end(), {
      {P::kSearch, K::PushButton, c.T("Search"), 108, 12, 50, 14},
      {P::kClear, K::PushButton, c.T("Clear"), 162, 12, 50, 14},
      {P::kBackup, K::PushButton, c.T("Backup"), 216, 12, 50, 14},
      {P::kStartLabel, K::Static, c.T("Start Time"), 108, 14, 38, 10, S::Hidden},
      {P::kStartDate, K::DateTimePicker, "", 146, 12, 52, 14, S::Hidden},
      {P::kStartTime, K::DateTimePicker, "", 200, 12, 40, 14, S::Hidden},
      {P::kEndLabel, K::Static, c.T("End Time"), 246, 14, 34, 10, S::Hidden},
      {P::kEndDate, K::DateTimePicker, "", 280, 12, 52, 14, S::Hidden},
      {P::kEndTime, K::DateTimePicker, "", 334, 12, 40, 14, S::Hidden},
      {P::kSearch2, K::PushButton, c.T("Search"), 7, 30, 50, 14, S::Hidden},
      {P::kClear2, K::PushButton, c.T("Clear"), 61, 30, 50, 14, S::Hidden},
      {P::kBackup2, K::PushButton, c.T("Backup"), 115, 30, 50, 14, S::Hidden},
      {P::kPageUp, K::PushButton, c.T("Page Up"), 200, 30, 50, 14, S::Hidden | S::Disabled},
      {P::kPageDown, K::PushButton, c.T("Page Down"), 254, 30, 50, 14, S::Hidden | S::Disabled},
      {P::kPageLabel, K::Static, "", 310, 33, 64, 10, S::Hidden},
      {P::kList, K::ReportList, "", 7, 30, 367, 212},
  });
  return t;
}

ui::DateTimePicker* Picker(const CLogPage& page, int id) { return page.Item<ui::DateTimePicker>(id); }

// Accepts years 2000 to 2037; RunQuery gives up without a message when either date falls outside.
bool ValidDate(const QDate& d) { return d.isValid() && d.year() >= 2000 && d.year() <= 2037; }

}  // namespace

CLogPage::CLogPage(QWidget* parent, PageContext context)
    : CParamPage(LogTemplate(context), kDialogId, parent, std::move(context)) {
  logparts::LimitSpanPickers(*this, {kStartDate, kEndDate, kStartTime, kEndTime}, "HH:mm:ss");
  if (auto* list = Item<ui::ReportListView>(kList)) {
    static constexpr ui::ReportListView::Column kColumns[] = {
        {"Serial", 60, ui::ReportListView::kFormatLeft},
        {"Log Time", 140, ui::ReportListView::kFormatLeft},
        {"Event", 250, ui::ReportListView::kFormatLeft},
    };
    logparts::SetListColumns(list, kColumns, Context());
  }
}

void CLogPage::Initialise() {
  if (initialised_) return;
  initialised_ = true;
  // The order of day, month and year in the time column follows the locale's short date format,
  // with year first when that format is not recognised.
  dateOrder_ = pagetext::DateOrderOf(QLocale().dateFormat(QLocale::ShortFormat).toStdString())
                   .value_or(pagetext::kYearMonthDay);
  CCfgManager* m = Context().manager;
  if (m) {
    hideSearchItems_ = m->GetSwitch("CfgFunction", "FUNC_Log_Hide_Search_Items", 0) != 0;
    playbackShown_ = m->GetSwitch("CfgFunction", "FUNC_Log_PlayBack_Show", 0) != 0;
    recordShowType_ = m->GetSwitch("CfgFunction", "FUNC_Log_Record_Showtype", 0) != 0;
    compact_ = m->GetSwitch("CfgFunction", "FUNC_New_Log_Format", 0) != 0;
    oemVendor_ = IsOemVendor(m->GetVendorName(), m->GetConfigValue(kOemVendorSection, kOemVendorKey));
  }
  logparts::FillCategories(Item<QComboBox>(kType), Context(), hideSearchItems_, playbackShown_);
  ResetList(true);
}

// SetRange puts the end time at 23:59:59, so the current time has to be written after it to end
// the span at this moment.
void CLogPage::SpanToday() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate today = now.date();
  SetRange(today.year(), today.month(), today.day(), today.year(), today.month(), today.day());
  if (auto* end = Picker(*this, kEndTime)) end->SetDate(QDateTime(QDate(2000, 1, 1), now.time()));
}

void CLogPage::SetRange(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay) {
  if (auto* p = Picker(*this, kStartDate)) p->SetDate(QDateTime(QDate(startYear, startMonth, startDay), QTime(0, 0)));
  if (auto* p = Picker(*this, kEndDate)) p->SetDate(QDateTime(QDate(endYear, endMonth, endDay), QTime(0, 0)));
  // The time pickers hold a fixed dummy date, since RunQuery reads the date from the date pickers
  // and just the time from these.
  if (auto* p = Picker(*this, kStartTime)) p->SetDate(QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0)));
  if (auto* p = Picker(*this, kEndTime)) p->SetDate(QDateTime(QDate(2000, 1, 1), QTime(23, 59, 59)));
}

void CLogPage::Load() {
  Initialise();
  const PageContext& c = Context();
  // Zeroed on each load so values from an earlier read cannot linger; without a manager the entry
  // is then 0 and the basic layout is used.
  functions_.fill(0);
  if (c.manager) c.manager->GetParam(kLogPageFunctions, functions_, -1);
  int32_t entry = 0;
  // Copied out of the byte array at offset 19 * 4 = 76 rather than read through a cast pointer,
  // which avoids alignment trouble.
  std::memcpy(&entry, functions_.data() + kLogExtendedLayoutEntry * 4, sizeof entry);
  const bool extended = entry != 0;
  const bool query = logparts::HasRight("QueryLog");
  const bool remove = logparts::HasRight("DelLog");
  ShowItem(kSearch, !extended && query);
  ShowItem(kClear, !extended && remove);
  ShowItem(kBackup, !extended);
  ShowItem(kSearch2, extended && query);
  ShowItem(kClear2, extended && remove);
  for (int id : {kBackup2, kStartLabel, kEndLabel, kStartDate, kStartTime, kEndDate, kEndTime, kPageUp, kPageDown,
                 kPageLabel}) {
    ShowItem(id, extended);
  }
  PlaceList(extended);
  // Each reload searches today, from its first moment to now.
  SpanToday();
  ShowLoaded();
}

void CLogPage::PlaceList(bool extended) {
  QWidget* list = GetDlgItem(kList);
  QWidget* row = GetDlgItem(kSearch2);
  if (!list || !row) return;
  QRect r = list->geometry();
  // setTop moves the top edge and keeps the bottom, so the list grows or shrinks instead of
  // shifting. In the basic layout it starts level with the unused second button row.
  r.setTop(row->geometry().top() + (extended ? kExtendedListDrop : 0));
  list->setGeometry(r);
}

void CLogPage::OnInserted() {
  deviceRecord_.fill(0);
  compactRecord_.fill(0);
  if (auto* list = Item<ui::ReportListView>(kList)) list->DeleteAllItems();
}

// Gives -1 when nothing is selected. The position alone is not the category, because the mapping
// depends on whether search items are hidden.
int CLogPage::SelectedCategory() const {
  const int position = GetCurSel(kType);
  return position < 0 ? -1 : logtext::CategoryOfPosition(position, hideSearchItems_);
}

logtext::Options CLogPage::FormatOptions() const {
  logtext::Options o;
  // The formatter gets category 0 when nothing is selected, never -1.
  o.category = std::max(0, SelectedCategory());
  o.recordShowType = recordShowType_;
  o.oemVendor = oemVendor_;
  o.dateOrder = dateOrder_;
  return o;
}

// Direction 0 reads the page at pageStart_, 1 the next and -1 the previous. From a start of 2 *
// kLogEntries, -1 gives kLogEntries, which is labelled page 2. Results are recorded after the
// device call succeeds, so a missing picker or an out-of-range date changes nothing.
void CLogPage::RunQuery(int direction) {
  const int position = GetCurSel(kType);
  if (position < 0) return;
  int start = pageStart_;
  // A page offset is meaningful just within the category it was fetched for, so another category
  // starts again at the first page whatever the direction.
  if (position != queryType_) {
    direction = 0;
    start = 0;
  }
  if (direction > 0) start += kLogEntries;
  if (direction < 0 && start >= kLogEntries) start -= kLogEntries;
  auto* startDate = Picker(*this, kStartDate);
  auto* endDate = Picker(*this, kEndDate);
  auto* startTime = Picker(*this, kStartTime);
  auto* endTime = Picker(*this, kEndTime);
  if (!startDate || !endDate || !startTime || !endTime) return;
  const QDate from = startDate->GetDate().date();
  const QDate to = endDate->GetDate().date();
  if (!ValidDate(from) || !ValidDate(to)) return;
  const QTime fromTime = startTime->GetDate().time();
  const QTime toTime = endTime->GetDate().time();
  query_ = LogQueryRecord{};
  query_.logType = logtext::CategoryOfPosition(position, hideSearchItems_);
  logparts::SetSpan(query_, from, fromTime, to, toTime);
  query_.startIndex = start;
  query_.endIndex = start + kLogEntries;
  // Cleared before the call, so a failure leaves no valid query: -1 matches no selected position,
  // and the next request starts at the first page.
  queryType_ = -1;
  reportedCount_ = 0;
  const PageContext& c = Context();
  int32_t got = 0;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    if (compact_) {
      // The query is passed by address and its index fields are read again after the call, so
      // query_ must stay in place until runTasks returns.
      batch.AddTask(CParamTaskDlg::kRefresh, kPageCompactLog, &got, compactRecord_, -1,
                    reinterpret_cast<intptr_t>(&query_), sizeof query_);
    } else {
      batch.AddTask(CParamTaskDlg::kRefresh, kPageDeviceLog, &got, deviceRecord_, -1,
                    reinterpret_cast<intptr_t>(&query_), sizeof query_);
    }
    c.runTasks(batch);
  }
  if (got == 0) {
    deviceRecord_.fill(0);
    ShowOperationFailed();
    return;
  }
  queryType_ = position;
  pageStart_ = start;
  EnableItem(kPageUp, start != 0);
  // Taken from the indexes as they stand after the call. A difference of exactly kLogEntries means
  // no further page; one more, kLogEntries + 1, enables Page Down, although FillList still shows
  // at most kLogEntries rows.
  reportedCount_ = static_cast<uint32_t>(query_.endIndex - query_.startIndex);
  EnableItem(kPageDown, reportedCount_ > static_cast<uint32_t>(kLogEntries));
  // ResetList also sets the page label to 0, so the real page number has to be written after it.
  ResetList(true);
  shownType_ = position;
  FillList();
  SetPageLabel(start / kLogEntries + 1);
}

// Rebuilds the rows from the buffered page using the category now selected. Repainting is off
// during the loop so the list redraws once.
void CLogPage::FillList() {
  auto* list = Item<ui::ReportListView>(kList);
  if (!list) return;
  list->setUpdatesEnabled(false);
  list->DeleteAllItems();
  const logtext::Options options = FormatOptions();
  const PageContext& c = Context();
  const logtext::Translate T = [&c](const std::string& key) { return c.T(key); };
  int row = 0;
  for (int i = 0; i < kLogEntries; ++i) {
    std::optional<logtext::Row> shown;
    if (compact_) {
      CompactLogEntry e;
      // Copied into a local because the entries lie behind a header in a byte buffer and may not
      // be aligned for their type.
      std::memcpy(&e, compactRecord_.data() + kLogPageHeader + i * sizeof e, sizeof e);
      shown = logtext::FormatCompactEntry(e, options, T);
    } else {
      DeviceLogEntry e;
      std::memcpy(&e, deviceRecord_.data() + kLogPageHeader + i * sizeof e, sizeof e);
      shown = logtext::FormatDeviceEntry(e, options, T);
    }
    // The formatter returns nothing for slots that give no row. Row counts just the shown ones, so
    // serials stay without gaps: if the second slot is skipped on the first page, the third
    // becomes 000002.
    if (!shown) continue;
    char serial[16];
    std::snprintf(serial, sizeof serial, "%06d", pageStart_ + row + 1);
    const int at = list->InsertItem(row, serial);
    list->SetItemText(at, 1, shown->timeText);
    list->SetItemText(at, 2, shown->event);
    ++row;
  }
  list->setUpdatesEnabled(true);
}

void CLogPage::ResetList(bool enable) {
  if (auto* list = Item<ui::ReportListView>(kList)) list->DeleteAllItems();
  SetPageLabel(0);
  EnableItem(kType, enable);
  EnableItem(kList, enable);
}

// Page 2 reads as the translated word followed by ":002"; page 0 stands for no page. A long
// translation is cut to fit the buffer.
void CLogPage::SetPageLabel(int page) {
  char text[64];
  std::snprintf(text, sizeof text, "%s:%03d", Context().T("Page").c_str(), page);
  SetItemText(kPageLabel, text);
}

void CLogPage::OnTypeChanged() {
  const int position = GetCurSel(kType);
  EnableItem(kClear, position == 0);
  // RunQuery sets shownType_ as well, so choosing the category already on display does not rebuild
  // the list.
  if (position == shownType_ || position < 0) return;
  shownType_ = position;
  FillList();
  auto* list = Item<ui::ReportListView>(kList);
  const int rows = list ? list->GetItemCount() : 0;
  if (rows == 0) {
    SetPageLabel(0);
    EnableItem(kPageUp, false);
    EnableItem(kPageDown, false);
  } else if (position != queryType_) {
    SetPageLabel(1);
    EnableItem(kPageUp, false);
    EnableItem(kPageDown, false);
  } else {
    SetPageLabel(pageStart_ / kLogEntries + 1);
    EnableItem(kPageUp, pageStart_ != 0);
    // Returning to the queried category restores its page number and buttons from the values kept
    // by RunQuery.
    EnableItem(kPageDown, rows == kLogEntries && reportedCount_ > static_cast<uint32_t>(kLogEntries));
  }
}

void CLogPage::OnClear() {
  auto* list = Item<ui::ReportListView>(kList);
  if (!list || list->GetItemCount() == 0) return;
  const PageContext& c = Context();
  if (!logparts::ConfirmClear(this, c)) return;
  list->DeleteAllItems();
  SetPageLabel(0);
  // Both buffers are wiped along with the list; otherwise a change of category would format the
  // old entries back into view. The zeroed device record is also what the clear command sends.
  deviceRecord_.fill(0);
  compactRecord_.fill(0);
  int32_t saved = 0;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(CParamTaskDlg::kSave, kPageClearLog, &saved, std::span<uint8_t>(deviceRecord_), -1);
    c.runTasks(batch);
  }
  if (saved == 0) ShowOperationFailed();
}

void CLogPage::OnBackup() {
  auto* list = Item<ui::ReportListView>(kList);
  if (!list || list->GetItemCount() == 0) return;
  const int columns = std::max(1, list->GetColumnCount());
  std::string text;
  for (int row = 0; row < list->GetItemCount(); ++row) {
    // Saves the visible text, not the raw records: each cell is followed by a tab and each row by
    // a line break, so a row ends with a tab before the break.
    for (int column = 0; column < columns; ++column) text += list->GetItemText(row, column) + "\t";
    text += "\r\n";
  }
  std::error_code error;
  // The error_code overload avoids an exception when the working directory cannot be read; the
  // folder is then empty and the backup name has no path in front.
  std::string folder = std::filesystem::current_path(error).string();
  if (error) folder.clear();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  logparts::WriteBackup(this, Context(), text, logparts::BackupNameNow(folder, GetItemText(kType)));
}

// The buttons of both layouts lead to the same handlers, so the actions do not depend on which set
// Load made visible.
void CLogPage::OnCommand(int id, int code) {
  if (id == kType && code == kSelChange) {
    OnTypeChanged();
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kSearch:
    case kSearch2: RunQuery(0); break;
    case kPageUp: RunQuery(-1); break;
    case kPageDown: RunQuery(1); break;
    case kClear:
    case kClear2: OnClear(); break;
    case kBackup:
    case kBackup2: OnBackup(); break;
    default: break;
  }
}

}  // namespace tavix::paramdesk
