/*
 * Lays the seven day bars over a time sheet, paints a stored week into them and handles the period
 * pickers. Stored sections are read word by word, and their hours and minutes become two-minute
 * cells for the bars. The pickers work in seconds of the day instead, through one shared
 * conversion. Bars have to be created before a week is painted, as missing ones are skipped.
 */
#include "controls/configkit/WeekSheet.h"

#include <QDateTime>
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "controls/configkit/CDayBarWnd.h"
#include "ui/kit/CDialogControls.h"
#include "ui/kit/DateTimePicker.h"

namespace tavix::configkit {

namespace {

constexpr int kDaySeconds = 24 * 3600;
constexpr size_t kSectionBytes = 28;

// Copies the word out because the section pointer comes from raw bytes and need not be aligned for
// a 32-bit read.
int32_t Word(const uint8_t* section, int index) {
  int32_t value = 0;
  std::memcpy(&value, section + 4 * index, sizeof value);
  return value;
}

// Hours and minutes are clamped first, then halved into cells: 8:30 is 510 minutes, cell 255.
// 24:30 would be cell 735 and is held to 720, the end of the day.
int Cell(int32_t hour, int32_t minute) {
  const int64_t minutes = int64_t{std::clamp(hour, 0, 24)} * 60 + std::clamp(minute, 0, 59);
  return static_cast<int>(std::min<int64_t>(minutes / 2, kDayCells));
}

QDateTime TimeOfDay(int seconds) {
  // Only the time matters; the fixed date gives all pickers the same day, so range and value
  // compare by time alone. 86400 seconds is held to 23:59:59, since QTime would wrap to midnight.
  return QDateTime(QDate(2000, 9, 9), QTime(0, 0).addSecs(std::clamp(seconds, 0, kDaySeconds - 1)));
}

}  // namespace

const char* const kShortDayNames[kWeekDays] = {"Sun.", "Mon.", "Tues.", "Wed.", "Thurs.", "Fri.", "Sat."};

void CreateDayBars(ui::CDialogControls& sheet, QWidget* owner, int groupId, int firstSetId, int firstBarId,
                   const std::function<std::string(const std::string&)>& translate, DayBars& bars) {
  const QWidget* group = sheet.GetDlgItem(groupId);
  if (!group || !owner) return;
  for (int d = 0; d < kWeekDays; ++d) {
    // A bar that already exists is kept, so a repeated call adds only those whose button was not
    // found before.
    if (bars[static_cast<size_t>(d)]) continue;
    const QWidget* set = sheet.GetDlgItem(firstSetId + d);
    if (!set) continue;
    // The owner widget becomes the Qt parent and deletes the bar; the array only refers to it.
    auto* bar = new CDayBarWnd(owner);
    ui::CDialogControls::TagControl(bar, firstBarId + d);
    bar->setGeometry(group->x() + 2, set->y() - 1, group->width() - 4, set->height() + 2);
    bar->SetCaption(translate ? translate(kShortDayNames[d]) : std::string(kShortDayNames[d]), 0);
    bar->ClearAll();
    bar->show();
    bars[static_cast<size_t>(d)] = bar;
  }
}

void PaintWeek(const DayBars& bars, const void* week, uint32_t colour) {
  const auto* bytes = static_cast<const uint8_t*>(week);
  for (int d = 0; d < kWeekDays; ++d) {
    CDayBarWnd* bar = bars[static_cast<size_t>(d)];
    if (!bar) continue;
    bar->ClearAll();
    // A null week still clears and redraws the bars, but reads no sections.
    for (int k = 0; week && k < kDaySections; ++k) {
      // Sections lie day after day: day 1, section 2 is number 8 and starts at byte 224.
      const uint8_t* s = bytes + (static_cast<size_t>(d) * kDaySections + static_cast<size_t>(k)) * kSectionBytes;
      // Words 3 and 6, the seconds, are not used, as a cell spans two minutes.
      if (Word(s, 0) == 1) bar->FillRange(Cell(Word(s, 1), Word(s, 2)), Cell(Word(s, 4), Word(s, 5)), colour);
    }
    bar->Redraw();
  }
}

void PreparePicker(ui::CDialogControls& dialog, int id) {
  if (auto* picker = dialog.Item<ui::DateTimePicker>(id)) {
    picker->SetRange(TimeOfDay(0), TimeOfDay(kDaySeconds - 1));
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    picker->SetDate(TimeOfDay(0));
  }
}

int PickerSeconds(const ui::CDialogControls& dialog, int id) {
  const auto* picker = dialog.Item<ui::DateTimePicker>(id);
  // A missing picker reads as 0, the same as midnight.
  if (!picker) return 0;
  const QTime time = picker->GetDate().time();
  return time.hour() * 3600 + time.minute() * 60 + time.second();
}

void SetPickerSeconds(ui::CDialogControls& dialog, int id, int seconds) {
  if (auto* picker = dialog.Item<ui::DateTimePicker>(id)) picker->SetDate(TimeOfDay(seconds));
}

void DefaultTimes(ui::CDialogControls& dialog, const std::function<int(int)>& beginId,
                  const std::function<int(int)>& endId) {
  // The id functions count periods from 1, unlike the zero-based sections in PaintWeek.
  for (int k = 1; k <= kDaySections; ++k) {
    SetPickerSeconds(dialog, beginId(k), 0);
    SetPickerSeconds(dialog, endId(k), kDaySeconds - 1);
  }
}

}  // namespace tavix::configkit
