#pragma once
// The period dialog's data without Qt: a stored section of a schedule, what one period of a
// day shows (its two times and its boxes), and the copy of a day to the days checked.
#include <array>
#include <cstdint>

namespace tavix::configkit::period {

inline constexpr int kPeriods = 6;   // periods a day
inline constexpr int kMaxRows = 8;   // seven days and the holidays

// A stored section: seven 32-bit words.
struct Section {
  uint32_t flags;
  uint32_t beginHour, beginMinute, beginSecond;
  uint32_t endHour, endMinute, endSecond;
};
static_assert(sizeof(Section) == 28);

// The codings of the flags word a caller sets: 0 old record types, 1 enable only, 2 two
// periods with the old types, 3 new types.
enum Mode : int { kOldTypes = 0, kEnableOnly = 1, kTwoPeriods = 2, kNewTypes = 3 };

// The check boxes of a period, column by column (a dialog with one enable box uses regular).
struct Boxes {
  bool regular = false, motion = false, alarm = false, motionAlarm = false;
  bool snapRegular = false, snapMotion = false, snapAlarm = false;
  bool operator==(const Boxes&) const = default;
};

// A period as the dialog holds it: seconds of the day the pickers show, and its boxes.
struct Row {
  int begin = 0;
  int end = 0;
  Boxes boxes;
  bool motionEnabled = true;  // MD and Alarm boxes, off while MD&Alarm is checked
  bool alarmEnabled = true;
};
using Rows = std::array<Row, kPeriods>;

// The periods OK checks and stores: two in two-period mode, else six.
int StoredPeriods(int mode);

// Copies day's sections over every other row below rows whose day box is checked.
void CopyDay(Section* block, int rows, int day, const std::array<bool, kMaxRows>& checked);

}  // namespace tavix::configkit::period
