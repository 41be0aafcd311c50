#pragma once
// The daylight-saving dialog's rules without a window: a rule kept as a calendar date and
// the same rule as "the n-th (or last) week day of a month", each derived from the other.
// Gregorian calendar; years stay in the program's range 2000..2037. Qt-free.
#include <cstdint>

#include "controls/paramdesk/model/SystemRecords.h"

namespace tavix::paramdesk::dst {

inline constexpr int32_t kLastWeek = -1;

// Days of the month (Gregorian), -1 for a month outside 1..12.
int DaysInMonth(int year, int month);
// 0 Sunday .. 6 Saturday.
int WeekDayOf(int year, int month, int day);
// The day of the month of the week day in week 1..4, or in the last week for any other
// week value.
int WeekDayToDate(int year, int month, int week, int weekDay);
// The year kept in 2000..2037.
int ClampYear(int year);
// A week-day rule's week: 1..4 and the last week (-1) kept, above 4 the last, others 1.
int BoundWeek(int week);

// The week-day form of a date rule (month and day bounded first; the day lowered to the
// month's length): week = ceil(day / 7) up to the 28th, the last week after it.
DstRule DateRuleToWeekRule(const DstRule& dateRule);
// The date form of a week-day rule (week 1..4 and -1 kept, above 4 the last, others 1).
DstRule WeekRuleToDateRule(const DstRule& weekRule);

}  // namespace tavix::paramdesk::dst
