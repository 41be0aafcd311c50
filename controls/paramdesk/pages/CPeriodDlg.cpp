#include "controls/paramdesk/pages/CPeriodDlg.h"

#include <algorithm>
#include <cstring>

#include "controls/configkit/WeekSheet.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "platform/MessageBox.h"
#include "ui/kit/DateTimePicker.h"
#include "ui/kit/ModalService.h"

namespace tavix::paramdesk {

namespace {

constexpr int kPeriodRowTop = 30, kPeriodRowStep = 17;
constexpr const char* kPeriodDayNames[] = {"Sun.", "Mon.", "Tues.", "Wed.", "Thurs.", "Fri.", "Sat.", "Hol."};
constexpr const char* kTitles[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Holiday"};

ui::DialogTemplate PeriodTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "";
  t.cx = 352;
  t.cy = 186;
  auto label = [&](int id, const char* text, int x, int y, int cx, uint32_t style = 0) {
    return ui::ControlSpec{id, K::Static, c.T(text), x, y, cx, 10, style};
  };
  t.controls = {
      label(CPeriodDlg::kRecordGroup, "Record", 168, 6, 80, S::Hidden),
      label(CPeriodDlg::kSnapGroup, "Snap", 274, 6, 60),
      label(CPeriodDlg::kRegularLabel, "Regular", 160, 17, 26),
      label(CPeriodDlg::kMotionLabel, "MD", 190, 17, 22),
      label(CPeriodDlg::kAlarmLabel, "Alarm", 212, 17, 24),
      label(CPeriodDlg::kMotionAlarmLabel, "MD&&Alarm", 236, 17, 30),
      {CPeriodDlg::kSnapSeparator, K::Static, "", 268, 4, 1, 126},
      label(CPeriodDlg::kSnapRegularBase, "Regular", 272, 17, 26),
      label(CPeriodDlg::kSnapMotionBase, "MD", 302, 17, 22),
      label(CPeriodDlg::kSnapAlarmBase, "Alarm", 324, 17, 24),
  };
  for (int k = 1; k <= kSectionsPerDay; ++k) {
    const int y = kPeriodRowTop + kPeriodRowStep * (k - 1);
    t.controls.push_back(label(CPeriodDlg::kLabelBase + k, ("Period " + std::to_string(k)).c_str(), 7, y + 2, 40));
    t.controls.push_back({CPeriodDlg::StartId(k), K::DateTimePicker, "", 50, y, 50, 13});
    t.controls.push_back({CPeriodDlg::EndId(k), K::DateTimePicker, "", 104, y, 50, 13});
    t.controls.push_back({CPeriodDlg::kRegularBase + k, K::CheckBox, "", 164, y + 1, 12, 11});
    t.controls.push_back({CPeriodDlg::kMotionBase + k, K::CheckBox, "", 192, y + 1, 12, 11});
    t.controls.push_back({CPeriodDlg::kAlarmBase + k, K::CheckBox, "", 216, y + 1, 12, 11});
    t.controls.push_back({CPeriodDlg::kMotionAlarmBase + k, K::CheckBox, "", 244, y + 1, 12, 11});
    t.controls.push_back({CPeriodDlg::kSnapRegularBase + k, K::CheckBox, "", 276, y + 1, 12, 11});
    t.controls.push_back({CPeriodDlg::kSnapMotionBase + k, K::CheckBox, "", 304, y + 1, 12, 11});
    t.controls.push_back({CPeriodDlg::kSnapAlarmBase + k, K::CheckBox, "", 328, y + 1, 12, 11});
    t.controls.push_back({CPeriodDlg::kSeparatorBase + k, K::Static, "", 7, y + 15, 258, 1});
  }
  const int days = kPeriodRowTop + kPeriodRowStep * kSectionsPerDay + 6;
  t.controls.push_back({CPeriodDlg::kAllWeek, K::CheckBox, c.T("All Week"), 7, days, 50, 12});
  for (int d = 0; d < 8; ++d)
    t.controls.push_back({CPeriodDlg::kFirstDay + d, K::CheckBox, c.T(kPeriodDayNames[d]), 60 + 48 * (d % 4),
                          days + 14 * (d / 4), 44, 12});
  const int buttons = days + 32;
  t.controls.push_back({CPeriodDlg::kDefaultTime, K::PushButton, c.T("Default Time"), 7, buttons, 56, 14});
  t.controls.push_back({CPeriodDlg::kCurrentTime, K::PushButton, c.T("Current Time"), 67, buttons, 56, 14});
  t.controls.push_back({platform::IDOK, K::DefPushButton, c.T("OK"), 150, buttons, 50, 14});
  t.controls.push_back({platform::IDCANCEL, K::PushButton, c.T("Cancel"), 206, buttons, 50, 14});
  t.cy = buttons + 22;
  return t;
}

}  // namespace

CPeriodDlg::CPeriodDlg(QWidget* parent, const PageContext& context)
    : CTemplateDialog(PeriodTemplate(context), parent), context_(context) {
  for (int k = 1; k <= kSectionsPerDay; ++k) {
    for (int id : {StartId(k), EndId(k)}) {
      configkit::PreparePicker(*this, id);
      if (auto* picker = Item<ui::DateTimePicker>(id)) {
        QObject::connect(picker, &QDateTimeEdit::dateTimeChanged, this, [this] { RunSweep(); });
      }
    }
  }
  if (CCfgManager* m = context_.manager) {
    showMotion_ = m->GetSwitchDefaultOn("CfgFunction", "FUNC_Resume_Show_Detect") != 0;
    motionAlarmSwitch_ = m->GetSwitchDefaultOff("CfgFunction", "FUNC_Record_Time_MD_AND_ALRAM_Show") != 0;
    const std::string timer = m->GetConfigValue("CfgFunction", "FUNC_TIMER_Snap");
    timerSnap_ = !timer.empty() && CCfgManager::LeadingInt(timer) == 1;
    if (m->IsNveDevice()) ShowItem(kCurrentTime, false);
  }
  if (context_.lang) helpers::TranslateWindow(this, *context_.lang);
}

int CPeriodDlg::SetDay(int day) {
  if (day < 0 || day > 7) return 0;
  day_ = day;
  return 1;
}

void CPeriodDlg::SetSections(TimeSection* block, int rows) {
  if (!block || (rows != 7 && rows != 8)) return;
  block_ = block;
  rows_ = rows;
  working_.fill(TimeSection{});
  std::memcpy(working_.data(), block, sizeof(TimeSection) * kSectionsPerDay * static_cast<size_t>(rows));
}

void CPeriodDlg::SetMode(int mode, bool snapshotColumns) {
  if (mode >= schedule::kOldTypes && mode <= schedule::kNewTypes) mode_ = mode;
  snapshotColumns_ = snapshotColumns;
}

int CPeriodDlg::DoModal() {
  const int result = ui::RunModalDialog(this);
  return result == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CPeriodDlg::showEvent(QShowEvent* event) {
  // The layout the switches and the mode ask for.
  if (!snapshotColumns_) {
    if (QWidget* separator = GetDlgItem(kSnapSeparator)) resize(separator->x() - 1, height());
  } else {
    ShowItem(kRecordGroup, true);
  }
  const bool snapHidden = timerSnap_ || !snapshotColumns_;
  for (int k = 1; k <= kSectionsPerDay; ++k) {
    for (int base : {kSnapRegularBase, kSnapMotionBase, kSnapAlarmBase}) ShowItem(base + k, !snapHidden);
  }
  for (int id : {int(kSnapRegularBase), int(kSnapMotionBase), int(kSnapAlarmBase), int(kSnapGroup), int(kSnapSeparator)})
    ShowItem(id, !snapHidden);
  if (!motionAlarmSwitch_) {
    for (int k = 1; k <= kSectionsPerDay; ++k) ShowItem(kMotionAlarmBase + k, false);
    ShowItem(kMotionAlarmLabel, false);
  }
  ShowItem(kHolidayDay, rows_ == 8);
  CTemplateDialog::showEvent(event);
  ApplyMode();
  if (day_ >= 0 && day_ < rows_) {
    CheckDlgButton(kFirstDay + day_, 1);
    EnableItem(kFirstDay + day_, false);
    setWindowTitle(QString::fromStdString(context_.T(kTitles[day_])));
  }
  ShowPeriods(true, true);
}

void CPeriodDlg::ApplyMode() {
  if (!showMotion_) {
    EnableItem(kMotionLabel, false);
    for (int k = 1; k <= kSectionsPerDay; ++k) EnableItem(kMotionBase + k, false);
  }
  if (mode_ == schedule::kEnableOnly) {
    for (int k = 1; k <= kSectionsPerDay; ++k) {
      for (int base : {kMotionBase, kAlarmBase, kMotionAlarmBase}) ShowItem(base + k, false);
    }
    for (int id = kRegularLabel; id <= kMotionAlarmLabel; ++id) ShowItem(id, false);
  } else if (mode_ == schedule::kTwoPeriods) {
    for (int k = 3; k <= kSectionsPerDay; ++k) {
      for (int id : {StartId(k), EndId(k), int(kLabelBase) + k, int(kSeparatorBase) + k, int(kRegularBase) + k,
                     int(kMotionBase) + k, int(kAlarmBase) + k})
        ShowItem(id, false);
    }
    for (int k = 1; k <= kSectionsPerDay; ++k) ShowItem(kMotionAlarmBase + k, false);
    ShowItem(kMotionAlarmLabel, false);
  } else if (mode_ == schedule::kOldTypes) {
    for (int k = 1; k <= kSectionsPerDay; ++k) ShowItem(kMotionAlarmBase + k, false);
    ShowItem(kMotionAlarmLabel, false);
  }
}

void CPeriodDlg::ShowPeriods(bool times, bool checks) {
  const int day = std::clamp(day_, 0, rows_ - 1);
  schedule::Periods periods{};
  for (int k = 1; k <= kSectionsPerDay; ++k) {
    const TimeSection& section = working_[static_cast<size_t>(day * kSectionsPerDay + k - 1)];
    if (times) {
      SetSeconds(StartId(k), schedule::BeginSeconds(section));
      SetSeconds(EndId(k), schedule::ShownEndSeconds(section));
    }
    periods[k - 1].checks = schedule::ShowFlags(section.flags, mode_);
    if (!showMotion_) periods[k - 1].checks.motion = false;
  }
  if (!checks) return;
  ShowChecks(periods);
  RunSweep();
}

schedule::Periods CPeriodDlg::ReadPeriods() const {
  schedule::Periods periods{};
  for (int k = 1; k <= kSectionsPerDay; ++k) {
    schedule::Period& p = periods[k - 1];
    p.begin = Seconds(StartId(k));
    p.end = Seconds(EndId(k));
    p.checks.regular = IsDlgButtonChecked(kRegularBase + k) == 1;
    p.checks.motion = IsDlgButtonChecked(kMotionBase + k) == 1;
    p.checks.alarm = IsDlgButtonChecked(kAlarmBase + k) == 1;
    p.checks.motionAlarm = MotionAlarmColumn() && IsDlgButtonChecked(kMotionAlarmBase + k) == 1;
    p.checks.snapRegular = IsDlgButtonChecked(kSnapRegularBase + k) == 1;
    p.checks.snapMotion = IsDlgButtonChecked(kSnapMotionBase + k) == 1;
    p.checks.snapAlarm = IsDlgButtonChecked(kSnapAlarmBase + k) == 1;
  }
  return periods;
}

void CPeriodDlg::ShowChecks(const schedule::Periods& periods) {
  for (int k = 1; k <= kSectionsPerDay; ++k) {
    const schedule::Period& p = periods[k - 1];
    CheckDlgButton(kRegularBase + k, p.checks.regular);
    CheckDlgButton(kMotionBase + k, p.checks.motion);
    CheckDlgButton(kAlarmBase + k, p.checks.alarm);
    CheckDlgButton(kMotionAlarmBase + k, p.checks.motionAlarm);
    CheckDlgButton(kSnapRegularBase + k, p.checks.snapRegular);
    CheckDlgButton(kSnapMotionBase + k, p.checks.snapMotion);
    CheckDlgButton(kSnapAlarmBase + k, p.checks.snapAlarm);
    if (MotionAlarmColumn()) {
      EnableItem(kMotionBase + k, p.motionEnabled && showMotion_);
      EnableItem(kAlarmBase + k, p.alarmEnabled);
    }
  }
}

void CPeriodDlg::RunSweep() {
  if (!MotionAlarmColumn()) return;
  schedule::Periods periods = ReadPeriods();
  schedule::Sweep(periods);
  ShowChecks(periods);
}

int CPeriodDlg::Seconds(int id) const { return configkit::PickerSeconds(*this, id); }

void CPeriodDlg::SetSeconds(int id, int seconds) { configkit::SetPickerSeconds(*this, id, seconds); }

bool CPeriodDlg::Confirm() {
  const int day = std::clamp(day_, 0, rows_ - 1);
  const schedule::Periods periods = ReadPeriods();
  // Two-period mode hides periods 3..6: they are neither checked nor changed.
  const int shown = mode_ == schedule::kTwoPeriods ? 2 : kSectionsPerDay;
  for (int k = 1; k <= shown; ++k) {
    const schedule::Period& p = periods[k - 1];
    if (p.begin >= p.end) {
      const std::string text = schedule::PeriodError(context_.T("Period"), k, context_.T("TimeSetting Error!"));
      ui::ModalMessageBox(this, text, context_.T("Error!"), platform::MB_OK | platform::MB_ICONINFORMATION);
      return false;
    }
    TimeSection& section = working_[static_cast<size_t>(day * kSectionsPerDay + k - 1)];
    schedule::StoreTimes(section, p.begin, p.end);
    section.flags = schedule::StoreFlags(section.flags, p.checks, mode_);
  }
  for (int d = 0; d < rows_; ++d) {
    if (d == day || IsDlgButtonChecked(kFirstDay + d) != 1) continue;
    std::copy_n(working_.begin() + day * kSectionsPerDay, kSectionsPerDay, working_.begin() + d * kSectionsPerDay);
  }
  if (block_) std::memcpy(block_, working_.data(), sizeof(TimeSection) * kSectionsPerDay * static_cast<size_t>(rows_));
  accept();
  return true;
}

void CPeriodDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  const int k = id - kMotionAlarmBase;
  if (k >= 1 && k <= kSectionsPerDay && MotionAlarmColumn()) {
    schedule::Periods periods = ReadPeriods();
    schedule::MotionAlarmRule(periods, k - 1);
    ShowChecks(periods);
    return;
  }
  for (int base : {kMotionBase, kAlarmBase}) {
    const int c = id - base;
    if (c >= 1 && c <= kSectionsPerDay && MotionAlarmColumn()) {
      schedule::Periods periods = ReadPeriods();
      schedule::MotionRule(periods, c - 1);
      ShowChecks(periods);
      return;
    }
  }
  switch (id) {
    case kAllWeek: {
      const bool all = IsDlgButtonChecked(kAllWeek) == 1;
      for (int d = 0; d < 8; ++d) {
        if (d == day_) continue;
        CheckDlgButton(kFirstDay + d, all);
        EnableItem(kFirstDay + d, !all);
      }
      break;
    }
    case kDefaultTime:
      configkit::DefaultTimes(*this, StartId, EndId);
      break;
    case kCurrentTime:
      ShowPeriods(true, false);
      break;
    case platform::IDOK:
      Confirm();
      break;
    case platform::IDCANCEL:
      reject();
      break;
    default:
      break;
  }
}

}  // namespace tavix::paramdesk
