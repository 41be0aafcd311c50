/*
 * Checks and converts the values of the alarm plan editors and commits finished plans to the
 * store. The check functions return a translated message, or an empty text when the input is
 * acceptable. DayOf and SetDay carry one day's periods between the plan's type and the one the
 * shared period check works on.
 */
#include "core/alarms/AlarmPlanRules.h"

#include <cstdio>
#include <cstdlib>

#include "core/alarms/AlarmPlanTexts.h"
#include "config/CAlarmRecordPlanStore.h"
#include "core/schedules/PeriodCheck.h"
#include "core/schedules/PlanTexts.h"
#include "ui/base/CInitLanguage.h"

namespace tavix::alarm_plan {

namespace {

// The decimal value of a text of digits; false for an empty text, other characters or a
// value beyond the range of long.
bool ParseNumber(const std::string& text, long long& value) {
  // At most 12 digits are taken, so strtoll cannot overflow; a longer text is refused even when it
  // has only leading zeros.
  if (text.empty() || text.size() > 12) return false;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return false;
  }
  value = std::strtoll(text.c_str(), nullptr, 10);
  return true;
}

std::string Format(const char* key, long a, long b, long c) {
  char text[512];
  std::snprintf(text, sizeof text, Tr(key).c_str(), a, b, c);
  return text;
}

}  // namespace

int ChannelTypeAt(int index) {
  switch (index) {
    case 1: return kVideoLost;
    case 2: return kVideoCover;
    default: return kMotion;
  }
}

// Reverses ChannelTypeAt for the three channel types; any other type falls back to index 0, which
// is motion.
int ChannelTypeIndex(int alarmType) {
  switch (alarmType) {
    case kVideoLost: return 1;
    case kVideoCover: return 2;
    default: return 0;
  }
}

// Days run from 0 to 6; any other day yields value-initialized periods instead of reading outside
// the plan.
RecordDayPeriods DayOf(const AlarmPlanItem& plan, int day) {
  RecordDayPeriods periods{};
  if (day < 0 || day > 6) return periods;
  for (size_t p = 0; p < periods.size(); ++p) {
    const AlarmPeriod& a = plan.periods[static_cast<size_t>(day)][p];
    periods[p] = RecordPeriod{a.fromHour, a.fromMinute, a.toHour, a.toMinute};
  }
  return periods;
}

// Replaces all periods of the day, so a caller changing one period should start from DayOf. A day
// outside 0 to 6 leaves the plan untouched.
void SetDay(AlarmPlanItem& plan, int day, const RecordDayPeriods& periods) {
  if (day < 0 || day > 6) return;
  for (size_t p = 0; p < periods.size(); ++p) {
    const RecordPeriod& r = periods[p];
    plan.periods[static_cast<size_t>(day)][p] = AlarmPeriod{r.fromHour, r.fromMinute, r.toHour, r.toMinute};
  }
}

// Names every wrong period in a single message, so the user can correct them together.
std::string PeriodsMessage(const RecordDayPeriods& periods) {
  const std::vector<int> wrong = WrongPeriods(periods);
  if (wrong.empty()) return {};
  std::string text = Tr(plan_texts::kPeriod);
  for (const int index : wrong) text += PeriodRowText(index);
  return text + "   " + Tr(plan_texts::kError) + Tr(plan_texts::kExclamation) + Tr(plan_texts::kBeginAfterEnd);
}

std::string CheckLinkage(const std::string& stayText, const std::string& presetText, int presetMin, int presetMax,
                         int cameraKey, const std::vector<int>& rowKeys, int skipRow) {
  namespace t = alarm_plan_texts;
  if (stayText.empty()) return Tr(t::kStayEmpty);
  long long stay = 0;
  if (!ParseNumber(stayText, stay) || stay < kStayMin || stay > kStayMax) {
    return Format(t::kStayRange, kStayMin, kStayMax, kStayMax / 3600);
  }
  if (!presetText.empty()) {
    long long preset = 0;
    if (!ParseNumber(presetText, preset) || preset < presetMin || preset > presetMax) {
      char text[512];
      std::snprintf(text, sizeof text, Tr(t::kPresetRange).c_str(), presetMin, presetMax);
      return text;
    }
  }
  for (size_t row = 0; row < rowKeys.size(); ++row) {
    // The row being edited must not clash with itself: with keys 7 and 9 and skipRow 1, camera 9
    // passes and camera 7 is refused. A skipRow of -1 compares every row.
    if (static_cast<int>(row) != skipRow && rowKeys[row] == cameraKey) return Tr(t::kCameraExists);
  }
  return {};
}

int CommitPlans(CAlarmRecordPlanStore& store, const std::vector<AlarmPlanItem>& plans) {
  // Copied before SetPlans replaces the list, so that a failed save can put the old plans back and
  // the store does not keep unsaved ones. The caller gets the result of Save, 0 for success.
  const std::vector<AlarmPlanItem> before = store.Plans();
  store.SetPlans(plans);
  const int saved = store.Save("");
  if (saved != 0) store.SetPlans(before);
  return saved;
}

}  // namespace tavix::alarm_plan
