// The daylight-saving rules: dates and week-day rules derived from each other.
#include <gtest/gtest.h>

#include "controls/paramdesk/model/DstRuleModel.h"

namespace tavix::paramdesk::dst {
namespace dst_rule_test {
namespace {

// The tests call the calendar functions directly with tables of rules and expected results. Rule
// fills one structure for both forms: a date rule has week 0 and a day of the month, a week-day
// rule has a week and a day counted from Sunday as 0. The time defaults to 2:00 because most cases
// here do not depend on it.
DstRule Rule(int year, int month, int week, int dayOrWeekDay, int hour = 2, int minute = 0) {
  DstRule rule{};
  rule.year = year;
  rule.month = month;
  rule.hour = hour;
  rule.minute = minute;
  rule.weekOfMonth = week;
  rule.dayOrWeekDay = dayOrWeekDay;
  return rule;
}

TEST(DstRuleTest, DatesGiveTheirWeekDayRules) {
  struct Case {
    const char* what;
    DstRule date;
    int week;
    int weekDay;
  };
  // A day past the month's end falls back to its last day before the week is taken, so 31 February
  // 2009 becomes the 28th, a Saturday in week 4. Month 13 is held to 12, and 1 December 2010 is a
  // Wednesday, 3.
  const Case cases[] = {
      {"31 February 2009 is the 28th: week 4, Saturday", Rule(2009, 2, 0, 31), 4, 6},
      {"the 29th is in the last week", Rule(2010, 3, 0, 29), kLastWeek, 1},
      {"the 7th of a month that starts on a Sunday", Rule(2009, 3, 0, 7), 1, 6},
      {"the 28th is still week 4", Rule(2010, 3, 0, 28), 4, 0},
      {"month 13 is December", Rule(2010, 13, 0, 1), 1, 3},
  };
  for (const Case& c : cases) {
    const DstRule week = DateRuleToWeekRule(c.date);
    EXPECT_EQ(week.weekOfMonth, c.week) << c.what;
    EXPECT_EQ(week.dayOrWeekDay, c.weekDay) << c.what;
    EXPECT_EQ(week.hour, c.date.hour) << c.what;
  }
}

TEST(DstRuleTest, WeekDayRulesGiveTheirDates) {
  struct Case {
    const char* what;
    DstRule week;
    int month;
    int day;
  };
  // The Sundays of March 2010 are the 7th, 14th, 21st and 28th. Week 5 therefore gives the 28th,
  // and week 0 is raised to 1 and gives the 7th.
  const Case cases[] = {
      {"last Sunday of March 2010", Rule(2010, 3, kLastWeek, 0), 3, 28},
      {"first Sunday of March 2010", Rule(2010, 3, 1, 0), 3, 7},
      {"last Sunday of October 2024", Rule(2024, 10, kLastWeek, 0), 10, 27},
      {"week 5 is the last week", Rule(2010, 3, 5, 0), 3, 28},
      {"week 0 is the first week", Rule(2010, 3, 0, 0), 3, 7},
  };
  for (const Case& c : cases) {
    const DstRule date = WeekRuleToDateRule(c.week);
    // A zero week marks the result as a date rule, whose dayOrWeekDay now holds the day of the
    // month.
    EXPECT_EQ(date.weekOfMonth, 0) << c.what;
    EXPECT_EQ(date.month, c.month) << c.what;
    EXPECT_EQ(date.dayOrWeekDay, c.day) << c.what;
  }
  // Years outside the program's range read as its ends.
  EXPECT_EQ(WeekRuleToDateRule(Rule(1999, 3, 1, 0)).year, 2000);
  EXPECT_EQ(DateRuleToWeekRule(Rule(2040, 3, 0, 1)).year, 2037);
}

TEST(DstRuleTest, MonthsFollowTheGregorianCalendar) {
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  // 2100 divides by 100 but not by 400, so it is no leap year, while 2000 is one.
  EXPECT_EQ(DaysInMonth(2100, 2), 28);
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  // The month is not held to a range here: 13 gives -1, though a rule with month 13 converts as
  // December.
  EXPECT_EQ(DaysInMonth(2009, 13), -1);
  EXPECT_EQ(WeekDayOf(2026, 12, 19), 6);
}

}  // namespace
}  // namespace dst_rule_test
}  // namespace tavix::paramdesk::dst
