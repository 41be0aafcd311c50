#pragma once
// What the time sheets and period dialogs of the configuration controls share: the seven
// day bars laid over a sheet's group box beside its "Set" buttons, a week of sections
// painted into them, and the period pickers (times of day in seconds, "Default Time").
// A week is 7 days x 6 sections of seven 32-bit words (enable, begin h/m/s, end h/m/s).
#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace tavix::ui {
class CDialogControls;
}

namespace tavix::configkit {

class CDayBarWnd;

inline constexpr int kWeekDays = 7;
inline constexpr int kDaySections = 6;
inline constexpr uint32_t kSectionColour = 0x578B2Eu;
using DayBars = std::array<CDayBarWnd*, kWeekDays>;

// The short day names the bars are captioned with, Sunday first.
extern const char* const kShortDayNames[kWeekDays];

// Makes the bars still missing: across the inside of the group box (2 pixels in on each
// side), day d from 1 pixel above to 1 pixel below its "Set" button, with the child id
// firstBarId + d, captioned with the translated short day name in colour 0, empty.
void CreateDayBars(ui::CDialogControls& sheet, QWidget* owner, int groupId, int firstSetId, int firstBarId,
                   const std::function<std::string(const std::string&)>& translate, DayBars& bars);

// Empties every bar and fills the cells of each enabled section (enable word 1) from
// (begin hour x 60 + begin minute) / 2 up to the end's cell, then redraws. week points at
// 42 packed sections.
void PaintWeek(const DayBars& bars, const void* week, uint32_t colour = kSectionColour);

// The period pickers: times of day shown as HH:mm:ss.
void PreparePicker(ui::CDialogControls& dialog, int id);
int PickerSeconds(const ui::CDialogControls& dialog, int id);
void SetPickerSeconds(ui::CDialogControls& dialog, int id, int seconds);
// "Default Time": every begin picker 00:00:00, every end picker 23:59:59; beginId(k) and
// endId(k) for k = 1..6.
void DefaultTimes(ui::CDialogControls& dialog, const std::function<int(int)>& beginId,
                  const std::function<int(int)>& endId);

}  // namespace tavix::configkit
