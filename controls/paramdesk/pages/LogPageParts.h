#pragma once
// What the two log pages share: the category list, the pickers' span, the rights and the
// backup file's choice and atomic write.
#include <span>
#include <string>

#include "ui/kit/ReportListView.h"
#include "ui/kit/DialogTemplate.h"

class QComboBox;
class QDate;
class QTime;
class QWidget;

namespace tavix::ui {
class CDialogControls;
class DateTimePicker;
}

namespace tavix::paramdesk {

struct PageContext;
struct LogQueryRecord;

namespace logparts {

// The head both log pages' templates start with: the "LOG" caption and frame (380 x 250)
// and the type label and list at the top left.
ui::DialogTemplate LogTemplateHead(const PageContext& context, int typeLabelId, int typeId);

// Fills the type list with the translated category keys (all, system ... playback; storage
// and playback left out by the switches), each with its category as item data; selects
// the first.
void FillCategories(QComboBox* list, const PageContext& context, bool hideStorage, bool showPlayback);
// Display format and the span 2000-01-01 00:00:00 .. 2037-12-31 23:59:59 of packed dates.
void LimitPicker(ui::DateTimePicker* picker, const char* format);
// The page's start and end pickers limited: the dates "yyyy-MM-dd", the times timeFormat.
struct SpanPickerIds {
  int startDate;
  int endDate;
  int startTime;
  int endTime;
};
void LimitSpanPickers(const ui::CDialogControls& page, const SpanPickerIds& ids, const char* timeFormat);
// The list's columns with their titles translated.
void SetListColumns(ui::ReportListView* list, std::span<const ui::ReportListView::Column> columns,
                    const PageContext& context);
// Writes the span's start and end fields of a query.
void SetSpan(LogQueryRecord& query, const QDate& from, const QTime& fromTime, const QDate& to, const QTime& toTime);
// "Clear Log?": true when the operator answers OK.
bool ConfirmClear(QWidget* page, const PageContext& context);
// The login user's right of that name (false without an account store).
bool HasRight(const char* name);
// The name a backup's file chooser opens with: the folder, the date, the time of day and
// the shown log type ("<folder><date> 14_05_09(<type>)"); a "/" of the type becomes "_".
std::string BackupName(const std::string& folder, const std::string& date, int hour, int minute, int second,
                       const std::string& typeText);
// BackupName of now.
std::string BackupNameNow(const std::string& folder, const std::string& typeText);
// Asks for a ".log" file, starting from the name, and writes the text to it at once (the
// old file stays whole until then); a failed write is reported. False when cancelled or failed.
bool WriteBackup(QWidget* page, const PageContext& context, const std::string& text, const std::string& name);

}  // namespace logparts
}  // namespace tavix::paramdesk
