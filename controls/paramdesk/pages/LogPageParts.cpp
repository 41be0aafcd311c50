/*
 * Prepares the controls of a log query and carries a log backup from its proposed name to the
 * disk. LogTemplateHead starts the template; once the controls exist, FillCategories,
 * SetListColumns and LimitSpanPickers set them up, and SetSpan copies a chosen span into the query
 * record. For a backup, BackupNameNow reads the clock once and lets BackupName compose the name,
 * which has the form WriteBackup offers in its file chooser. Nothing is stored here: everything
 * passes through the arguments, except that HasRight asks the shared CAccountStore.
 */
#include "controls/paramdesk/pages/LogPageParts.h"

#include <QComboBox>
#include <QDateTime>

#include <algorithm>
#include <cstdio>

#include "controls/paramdesk/PageContext.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CAccountStore.h"
#include "controls/paramdesk/model/LogRecords.h"
#include "platform/AtomicFile.h"
#include "ui/kit/TemplateRows.h"
#include "ui/kit/CDialogControls.h"
#include "ui/kit/DateTimePicker.h"
#include "ui/kit/ModalService.h"

namespace tavix::paramdesk::logparts {

namespace {

// The position is the category number used by FillCategories, whose loop runs from 0 to 8, so a
// new key needs the loop's end and its two special cases checked as well.
constexpr const char* kCategoryKeys[] = {"All",     "`System", "`Config",  "`Storage", "`Alarm",
                                         "`Record", "`Account", "`Clear", "`Playback"};

}  // namespace

ui::DialogTemplate LogTemplateHead(const PageContext& context, int typeLabelId, int typeId) {
  // The lambda may hold the context by reference because the builder does not outlive this call.
  const ui::FormBuilder form([&context](const std::string& text) { return context.T(text); });
  ui::DialogTemplate t;
  t.caption = context.T("LOG");
  t.cx = 380;
  t.cy = 250;
  t.controls = {
      form.Control(ui::CtrlKind::GroupBox, 2000, t.caption, {2, 0, 376, 248}),
      form.Label(typeLabelId, "Type", {7, 12, 22}),
      form.List(typeId, {30, 12, 72, 120}),
  };
  return t;
}

void FillCategories(QComboBox* list, const PageContext& context, bool hideStorage, bool showPlayback) {
  if (!list) return;
  list->clear();
  for (int category = 0; category <= 8; ++category) {
    // A skipped category shifts the rows after it: with storage hidden, "`Alarm" sits in row 3 but
    // still carries 4. Read the choice from the item data, not from the row.
    if (category == 3 && hideStorage) continue;
    if (category == 8 && !showPlayback) continue;
    list->addItem(QString::fromStdString(context.T(kCategoryKeys[category])), category);
  }
  list->setCurrentIndex(0);
}

void LimitPicker(ui::DateTimePicker* picker, const char* format) {
  if (!picker) return;
  picker->setDisplayFormat(QString::fromLatin1(format));
  picker->SetRange(QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0)), QDateTime(QDate(2037, 12, 31), QTime(23, 59, 59)));
}

// A page without one of these pickers is no error, as LimitPicker passes over null.
void LimitSpanPickers(const ui::CDialogControls& page, const SpanPickerIds& ids, const char* timeFormat) {
  LimitPicker(page.Item<ui::DateTimePicker>(ids.startDate), "yyyy-MM-dd");
  LimitPicker(page.Item<ui::DateTimePicker>(ids.endDate), "yyyy-MM-dd");
  LimitPicker(page.Item<ui::DateTimePicker>(ids.startTime), timeFormat);
  LimitPicker(page.Item<ui::DateTimePicker>(ids.endTime), timeFormat);
}

void SetListColumns(ui::ReportListView* list, std::span<const ui::ReportListView::Column> columns,
                    const PageContext& context) {
  list->SetColumns(columns, [&context](const std::string& text) { return context.T(text); });
}

void SetSpan(LogQueryRecord& query, const QDate& from, const QTime& fromTime, const QDate& to, const QTime& toTime) {
  query.startYear = from.year();
  query.startMonth = from.month();
  query.startDay = from.day();
  query.startHour = fromTime.hour();
  query.startMinute = fromTime.minute();
  query.startSecond = fromTime.second();
  query.endYear = to.year();
  query.endMonth = to.month();
  query.endDay = to.day();
  query.endHour = toTime.hour();
  query.endMinute = toTime.minute();
  query.endSecond = toTime.second();
}

bool ConfirmClear(QWidget* page, const PageContext& context) {
  return ui::ModalMessageBox(page, context.T("Clear Log?"), context.T("Info"),
                             platform::MB_OKCANCEL | platform::MB_ICONINFORMATION) == platform::IDOK;
}

bool HasRight(const char* name) {
  CAccountStore* store = CAccountStore::GetInstance();
  return store && store->HasRight(name);
}

std::string BackupName(const std::string& folder, const std::string& date, int hour, int minute, int second,
                       const std::string& typeText) {
  char time[16];
  std::snprintf(time, sizeof time, " %02d_%02d_%02d", hour, minute, second);
  std::string type = typeText;
  // A slash left in the type would act as a folder separator in the path, so a type "A/B" ends the
  // name with "(A_B)". The folder keeps its slashes because only this copy of the type is changed.
  std::replace(type.begin(), type.end(), '/', '_');
  return folder + date + time + "(" + type + ")";
}

std::string BackupNameNow(const std::string& folder, const std::string& typeText) {
  // Date and time come from one reading, so a backup made around midnight cannot pair the old day
  // with the new hour.
  const QDateTime now = QDateTime::currentDateTime();
  const QDate day = now.date();
  const QTime clock = now.time();
  return BackupName(folder, helpers::FormatDate(day.year(), day.month(), day.day()), clock.hour(), clock.minute(),
                    clock.second(), typeText);
}

bool WriteBackup(QWidget* page, const PageContext& context, const std::string& text, const std::string& name) {
  const ui::FileChoice choice = ui::ModalChooseFile(page, false, ui::OFN_HIDEREADONLY | ui::OFN_OVERWRITEPROMPT,
                                                    "Log File(*.log)|*.log||", name);
  if (!choice.accepted || choice.path.empty()) return false;
  std::string path = choice.path;
  // The dot is looked for only after the last slash, so "/logs.old/today" still becomes
  // "/logs.old/today.log", while "today.txt" keeps its ending. Without a slash, npos + 1 wraps to
  // 0 and the whole path is searched.
  if (path.find('.', path.find_last_of('/') + 1) == std::string::npos) path += ".log";
  // Zero means success here. A cancelled choice has already returned silently above, so the
  // message below is for failed writes only.
  if (platform::ReplaceFileAtomically(path, text) == 0) return true;
  ui::ModalMessageBox(page, context.T("Failed to write the file!"), context.T("Error!"),
                      platform::MB_OK | platform::MB_ICONINFORMATION);
  return false;
}

}  // namespace tavix::paramdesk::logparts
