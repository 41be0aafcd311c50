/*
 * Converts a daylight-saving rule between a calendar date and the n-th or last week day of a
 * month. Both conversions copy the rule, bound its year, month and day fields, then rest on
 * DaysInMonth and WeekDayOf. A date turned into its week form and back gives the same day.
 */
#include "controls/paramdesk/model/DstRuleModel.h"

#include <algorithm>

#include "ui/base/DateRange.h"

namespace tavix::paramdesk::dst {

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return -1;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

int WeekDayOf(int year, int month, int day) {
  // Sakamoto's method.
  static constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so a leap day only shifts the months after
  // it.
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + kOffsets[(month + 11) % 12] + day) % 7;
}

int WeekDayToDate(int year, int month, int week, int weekDay) {
  // The seven days from here hold each week day once: week 2 starts on the 8th, the last week of a
  // 31-day month on the 25th.
  const int first = week >= 1 && week <= 4 ? week * 7 - 6 : DaysInMonth(year, month) - 6;
  return first + ((weekDay - WeekDayOf(year, month, first)) % 7 + 7) % 7;
}

int ClampYear(int year) { return std::clamp(year, kFirstSupportedYear, kLastSupportedYear); }

int BoundWeek(int week) {
  if (week > 4) return kLastWeek;
  return week >= 1 || week == kLastWeek ? week : 1;
}

DstRule DateRuleToWeekRule(const DstRule& dateRule) {
  DstRule rule = dateRule;
  rule.year = ClampYear(rule.year);
  rule.month = std::clamp(rule.month, 1, 12);
  // The year and month must be bounded first: the month's length depends on both, and a month
  // outside 1..12 would give -1 as the upper bound.
  const int day = std::clamp(rule.dayOrWeekDay, 1, DaysInMonth(rule.year, rule.month));
  rule.dayOrWeekDay = WeekDayOf(rule.year, rule.month, day);
  rule.weekOfMonth = day <= 28 ? (day + 6) / 7 : kLastWeek;
  return rule;
}

DstRule WeekRuleToDateRule(const DstRule& weekRule) {
  DstRule rule = weekRule;
  rule.year = ClampYear(rule.year);
  rule.month = std::clamp(rule.month, 1, 12);
  const int week = BoundWeek(rule.weekOfMonth);
  const int weekDay = std::clamp(rule.dayOrWeekDay, 0, 6);
  rule.weekOfMonth = 0;
  rule.dayOrWeekDay = WeekDayToDate(rule.year, rule.month, week, weekDay);
  return rule;
}

}  // namespace tavix::paramdesk::dst
