/*
 * Sets up the shared period dialog for this control. PeriodOptions gathers the host switches and a
 * set of callbacks; the dialog works on plain rows, which show decodes from a stored section,
 * store encodes back, and overlap adjusts through the schedule rules. The callbacks run after
 * PeriodOptions has returned, so they capture the context by copy, while the language object they
 * point to must outlive the dialog.
 */
#include "controls/paramdesk/pages/CPeriodDlg.h"

#include <cstring>

#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "platform/MessageBox.h"

namespace tavix::paramdesk {

namespace {

namespace period = configkit::period;
// FromShared and the store callback copy raw bytes between the two section types, so they need one
// layout. Only the size is checked here; the field order has to be kept equal by hand.
static_assert(sizeof(TimeSection) == sizeof(period::Section));
// The dialog's mode number goes unconverted into ShowFlags and StoreFlags, so both enums must
// agree value by value.
static_assert(int(schedule::kOldTypes) == period::kOldTypes && int(schedule::kEnableOnly) == period::kEnableOnly &&
              int(schedule::kTwoPeriods) == period::kTwoPeriods && int(schedule::kNewTypes) == period::kNewTypes);

TimeSection FromShared(const period::Section& s) {
  TimeSection t;
  std::memcpy(&t, &s, sizeof t);
  return t;
}

period::Boxes ToBoxes(const schedule::Checks& c) {
  return {c.regular, c.motion, c.alarm, c.motionAlarm, c.snapRegular, c.snapMotion, c.snapAlarm};
}

schedule::Checks ToChecks(const period::Boxes& b) {
  return {b.regular, b.motion, b.alarm, b.motionAlarm, b.snapRegular, b.snapMotion, b.snapAlarm};
}

}  // namespace

configkit::PeriodOptions PeriodOptions(const PageContext& context) {
  configkit::PeriodOptions o;
  o.layout = configkit::PeriodOptions::Layout::TypeColumns;
  o.translate = [context](const char* english) { return context.T(english); };
  o.translateTemplate = true;
  if (const CLangText* lang = context.lang) {
    o.translateWindow = [lang](QWidget* window, const ui::DialogTemplate&) { helpers::TranslateWindow(window, *lang); };
  }
  o.lastDay = 7;
  o.unsetDayEditsFirst = true;
  // Without a manager these four options keep the defaults of PeriodOptions.
  if (CCfgManager* m = context.manager) {
    o.showMotion = m->GetSwitchDefaultOn("CfgFunction", "FUNC_Resume_Show_Detect") != 0;
    o.motionAlarmSwitch = m->GetSwitchDefaultOff("CfgFunction", "FUNC_Record_Time_MD_AND_ALRAM_Show") != 0;
    const std::string timer = m->GetConfigValue("CfgFunction", "FUNC_TIMER_Snap");
    o.timerSnap = !timer.empty() && CCfgManager::LeadingInt(timer) == 1;
    o.hideCurrentTime = m->IsNveDevice();
  }
  o.show = [](const period::Section& shared, int mode) {
    const TimeSection s = FromShared(shared);
    period::Row row;
    row.begin = schedule::BeginSeconds(s);
    row.end = schedule::ShownEndSeconds(s);
    row.boxes = ToBoxes(schedule::ShowFlags(s.flags, mode));
    return row;
  };
  o.store = [](period::Section& shared, const period::Row& row, int mode) {
    // Starts from the stored section because StoreFlags needs the old flags as well as the row's
    // boxes.
    TimeSection s = FromShared(shared);
    schedule::StoreTimes(s, row.begin, row.end);
    s.flags = schedule::StoreFlags(s.flags, ToChecks(row.boxes), mode);
    std::memcpy(&shared, &s, sizeof s);
  };
  o.periodError = [context](int k) {
    return schedule::PeriodError(context.T("Period"), k, context.T("TimeSetting Error!"));
  };
  o.overlap = [](period::Rows& rows, int k, bool motionAlarm) {
    schedule::Periods periods{};
    for (size_t i = 0; i < rows.size(); ++i)
      periods[i] = {rows[i].begin, rows[i].end, ToChecks(rows[i].boxes), rows[i].motionEnabled, rows[i].alarmEnabled};
    // A negative k sweeps all periods; otherwise motionAlarm picks which rule is applied for
    // period k.
    if (k < 0) {
      schedule::Sweep(periods);
    } else if (motionAlarm) {
      schedule::MotionAlarmRule(periods, k);
    } else {
      schedule::MotionRule(periods, k);
    }
    for (size_t i = 0; i < rows.size(); ++i)
      rows[i] = {periods[i].begin, periods[i].end, ToBoxes(periods[i].checks), periods[i].motionEnabled,
                 periods[i].alarmEnabled};
  };
  return o;
}

int CPeriodDlg::DoModal() { return configkit::CPeriodDlg::DoModal() ? platform::IDOK : platform::IDCANCEL; }

}  // namespace tavix::paramdesk
