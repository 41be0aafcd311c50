#pragma once
// The check of a day's six periods that every template and plan editor shares, and the
// limits of the hour and minute fields.
#include <string>
#include <vector>

#include "core/schedules/RecordPlanRecords.h"

namespace tavix {

inline constexpr int kMaxHour = 23;
inline constexpr int kMaxMinute = 59;

// A period is wrong when it begins later than it ends; a begin equal to the end is fine.
bool IsPeriodWrong(const RecordPeriod& period);
// The indexes (0..5, ascending) of the wrong periods.
std::vector<int> WrongPeriods(const RecordDayPeriods& periods);
// The highest index of a wrong period, or -1 when all are fine.
int HighestWrongPeriod(const RecordDayPeriods& periods);
// The two-digit row number of a period index as the error message shows it: 4 gives "05".
std::string PeriodRowText(int index);
// The message for a wrong period by its index, each piece translated: for index 4
// "Period05   error!Begin time is over end time!" in English.
std::string PeriodErrorMessage(int index);
// The message for the highest wrong period; empty when all periods are fine.
std::string PeriodErrorMessage(const RecordDayPeriods& periods);

// What an hour or minute field shows for a typed value: values above the limit show the
// limit.
int ClampHour(int value);
int ClampMinute(int value);
// Hours above 23 become 23, minutes above 59 become 59.
void ClampPeriods(RecordDayPeriods& periods);

}  // namespace tavix
