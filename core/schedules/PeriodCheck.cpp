/*
 * Compares and limits the periods of a day and words the error for a wrong one; HighestWrongPeriod
 * builds on WrongPeriods, and the message for a whole day on both.
 */
#include "core/schedules/PeriodCheck.h"

#include <algorithm>
#include <cstdio>

#include "core/schedules/PlanTexts.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

bool IsPeriodWrong(const RecordPeriod& period) {
  // Both times become minutes since midnight: 22:00 to 06:00 is 1320 > 360 and so wrong, which
  // means a period cannot run past midnight.
  return period.fromHour * 60 + period.fromMinute > period.toHour * 60 + period.toMinute;
}

std::vector<int> WrongPeriods(const RecordDayPeriods& periods) {
  std::vector<int> wrong;
  for (size_t i = 0; i < periods.size(); ++i) {
    if (IsPeriodWrong(periods[i])) wrong.push_back(static_cast<int>(i));
  }
  return wrong;
}

int HighestWrongPeriod(const RecordDayPeriods& periods) {
  const std::vector<int> wrong = WrongPeriods(periods);
  // The indexes are ascending, so the last is the highest.
  return wrong.empty() ? -1 : wrong.back();
}

std::string PeriodRowText(int index) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", index + 1);
  return text;
}

std::string PeriodErrorMessage(int index) {
  return Tr(plan_texts::kPeriod) + PeriodRowText(index) + "   " + Tr(plan_texts::kError) +
         Tr(plan_texts::kExclamation) + Tr(plan_texts::kBeginAfterEnd);
}

std::string PeriodErrorMessage(const RecordDayPeriods& periods) {
  const int highest = HighestWrongPeriod(periods);
  return highest < 0 ? std::string() : PeriodErrorMessage(highest);
}

int ClampHour(int value) { return std::clamp(value, 0, kMaxHour); }
int ClampMinute(int value) { return std::clamp(value, 0, kMaxMinute); }

// The fields are unsigned, so only the upper limit matters. Hour and minute are limited
// separately: 24:30 becomes 23:30.
void ClampPeriods(RecordDayPeriods& periods) {
  for (RecordPeriod& p : periods) {
    p.fromHour = static_cast<uint8_t>(std::min<int>(p.fromHour, kMaxHour));
    p.fromMinute = static_cast<uint8_t>(std::min<int>(p.fromMinute, kMaxMinute));
    p.toHour = static_cast<uint8_t>(std::min<int>(p.toHour, kMaxHour));
    p.toMinute = static_cast<uint8_t>(std::min<int>(p.toMinute, kMaxMinute));
  }
}

}  // namespace tavix
