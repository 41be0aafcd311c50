/*
 * Lets the operator edit the two daylight-saving rules by date or by week day and keeps both forms
 * in step. SetRecord bounds the copy in the record's own form and derives the other from it;
 * ShowRules puts both into the controls, and ReadRules takes the controls back and derives again.
 * mode_ decides which copy leads, so it may change only after the controls have been read under
 * the old form. SetRecord has to come before Confirm, which refuses to close without a bound
 * record.
 */
#include "controls/paramdesk/pages/CDstDlg.h"

#include <QComboBox>
#include <QRadioButton>
#include <algorithm>
#include <iterator>

#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/DstRuleModel.h"
#include "platform/MessageBox.h"
#include "ui/base/DateRange.h"
#include "ui/kit/DateTimePicker.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

namespace {

// The controls of the start and of the end rule.
struct RuleRow {
  // A member pointer instead of a rule lets one loop serve the start and end rules of either copy,
  // byDate_ or byWeekDay_.
  DstRule DstRecord::*rule;
  int date, month, week, weekDay, hour, minute;
};
constexpr RuleRow kDstRows[] = {
    {&DstRecord::dstStart, CDstDlg::kStartDate, CDstDlg::kStartMonth, CDstDlg::kStartWeek, CDstDlg::kStartWeekDay,
     CDstDlg::kStartHour, CDstDlg::kStartMinute},
    {&DstRecord::dstEnd, CDstDlg::kEndDate, CDstDlg::kEndMonth, CDstDlg::kEndWeek, CDstDlg::kEndWeekDay,
     CDstDlg::kEndHour, CDstDlg::kEndMinute},
};

// English keys; the dialog translates itself once made.
ui::DialogTemplate DstTemplate() {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  const ui::FormBuilder f;
  ui::DialogTemplate t;
  t.caption = "DST";
  t.cx = 262;
  t.cy = 112;
  t.controls = {
      f.Control(K::RadioButton, CDstDlg::kByDay, "Day", {10, 8, 56, 12}, S::GroupStart),
      f.Control(K::RadioButton, CDstDlg::kByWeekDay, "Week day", {70, 8, 70, 12}),
      f.Label(CDstDlg::kMonthLabel, "Month", {40, 28, 36}),
      f.Label(CDstDlg::kWeekLabel, "Week", {78, 28, 40}),
      f.Label(CDstDlg::kWeekDayLabel, "Week day", {120, 28, 46}),
      f.Label(2101, "Hour", {170, 28, 34}),
      f.Label(2102, "Minute", {208, 28, 46}),
      f.Control(K::DefPushButton, platform::IDOK, "OK", {150, 92, 50, 14}),
      f.Control(K::PushButton, platform::IDCANCEL, "Cancel", {204, 92, 50, 14}),
  };
  // One row of controls for the start rule and one for the end rule.
  constexpr struct {
    const char* name;
    int labelId;
    int y;
  } kRowHeads[] = {{"Start", 2103, 44}, {"End", 2104, 64}};
  // The two tables are paired by index, so kRowHeads must keep the order of kDstRows: start first,
  // end second.
  for (size_t i = 0; i < std::size(kDstRows); ++i) {
    const RuleRow& row = kDstRows[i];
    const int y = kRowHeads[i].y;
    // The date picker spans x 40 to 116, the same room as the month list (40 to 74) and the week
    // list (78 to 116). This works because ShowModeControls shows either the picker or the lists.
    t.controls.insert(t.controls.end(), {
        f.Label(kRowHeads[i].labelId, kRowHeads[i].name, {8, y, 30}),
        f.Control(K::DateTimePicker, row.date, "", {40, y, 76}),
        f.List(row.month, {40, y, 34}),
        f.List(row.week, {78, y, 38}),
        f.List(row.weekDay, {120, y, 46}),
        f.List(row.hour, {170, y, 34}),
        f.List(row.minute, {208, y, 38}),
    });
  }
  return t;
}

// The mode buttons: by date, by week day; no mode checks neither.
const ui::FieldBindings<DstRecord>& ModeFields() {
  static const ui::FieldBindings<DstRecord> fields = [] {
    ui::FieldBindings<DstRecord> b;
    // Values and buttons match by position, 0 for by date and 1 for by week day; kNoMode is -1 and
    // matches neither.
    b.Radio({CDstDlg::kByDay, CDstDlg::kByWeekDay}, &DstRecord::dstMode, {0, 1});
    return b;
  }();
  return fields;
}

// The position is the stored week day, 0 for Sunday to 6 for Saturday, since these list items
// carry no data and are read by index.
constexpr const char* kWeekDays[] = {"Sun.", "Mon.", "Tues.", "Wed.", "Thurs.", "Fri.", "Sat."};

// The rule's date bounded to a real day of 2000..2037.
void BoundDate(DstRule& rule) {
  // Year and month must be bounded before the day, because the month's length depends on both: 31
  // February 2023 becomes the 28th, in 2024 the 29th.
  rule.year = dst::ClampYear(rule.year);
  rule.month = std::clamp(rule.month, 1, 12);
  rule.dayOrWeekDay = std::clamp(rule.dayOrWeekDay, 1, dst::DaysInMonth(rule.year, rule.month));
}

int Data(const QComboBox* box) { return box && box->currentIndex() >= 0 ? box->currentData().toInt() : 0; }

// Data that no item carries gives index -1 from findData, which leaves the list without a
// selection.
void DstSelectData(QComboBox* box, int data) {
  if (box) box->setCurrentIndex(box->findData(data));
}

}  // namespace

CDstDlg::CDstDlg(QWidget* parent, const PageContext& context) : CTemplateDialog(DstTemplate(), parent) {
  setObjectName(QStringLiteral("DstDlg"));
  if (context.lang) helpers::TranslateWindow(this, *context.lang);
  for (int id : {kStartWeek, kEndWeek}) {
    auto* box = Item<QComboBox>(id);
    // Weeks and months carry their value as item data, because their index is one less than the
    // number and the last week has its own constant. They must be read with Data, not by index.
    for (int week = 1; week <= 4; ++week) box->addItem(QString::number(week), week);
    box->addItem(QString::fromStdString(context.T("Last")), dst::kLastWeek);
  }
  for (int id : {kStartMonth, kEndMonth}) {
    for (int month = 1; month <= 12; ++month) Item<QComboBox>(id)->addItem(QString::number(month), month);
  }
  for (int id : {kStartWeekDay, kEndWeekDay}) {
    for (const char* day : kWeekDays) Item<QComboBox>(id)->addItem(QString::fromStdString(context.T(day)));
  }
  for (int id : {kStartHour, kEndHour}) {
    for (int hour = 0; hour < 24; ++hour) Item<QComboBox>(id)->addItem(QString::number(hour));
  }
  for (int id : {kStartMinute, kEndMinute}) {
    for (int minute = 0; minute < 60; ++minute) Item<QComboBox>(id)->addItem(QString::number(minute));
  }
  const QDateTime first(QDate(kFirstSupportedYear, 1, 1), QTime(0, 0));
  const QDateTime last(QDate(kLastSupportedYear, 12, 31), QTime(0, 0));
  for (int id : {kStartDate, kEndDate}) {
    auto* picker = Item<ui::DateTimePicker>(id);
    picker->SetRange(first, last);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  }
  ShowModeControls();
}

// A record with an unknown mode stays bound, but Confirm fails until the operator clicks one of
// the mode buttons.
bool CDstDlg::SetRecord(DstRecord* record) {
  record_ = record;
  mode_ = kNoMode;
  if (!record || (record->dstMode != 0 && record->dstMode != 1)) {
    ShowModeControls();
    return false;
  }
  // Both copies start from the record, so its reserved bytes go back as read in either form.
  byDate_ = *record;
  byWeekDay_ = *record;
  mode_ = record->dstMode;
  // The record's own form is the source here; the rules just copied into the other form are
  // overwritten by the conversion.
  if (mode_ == 0) DateToWeek();
  else WeekToDate();
  byDate_.dstMode = 0;
  byWeekDay_.dstMode = 1;
  ShowModeControls();
  ShowRules();
  return true;
}

void CDstDlg::DateToWeek() {
  for (auto rule : {&DstRecord::dstStart, &DstRecord::dstEnd}) {
    // Bounded in place first, because ShowRules later builds a QDate from this copy and an
    // impossible day would make it invalid.
    BoundDate(byDate_.*rule);
    byWeekDay_.*rule = dst::DateRuleToWeekRule(byDate_.*rule);
  }
}

void CDstDlg::WeekToDate() {
  for (auto rule : {&DstRecord::dstStart, &DstRecord::dstEnd}) {
    // The week day runs from 0 to 6, where a date's day starts at 1. The bounds go into the copy
    // itself, so a month list without a selection, read as 0, ends up as January.
    DstRule& week = byWeekDay_.*rule;
    week.month = std::clamp(week.month, 1, 12);
    week.weekOfMonth = dst::BoundWeek(week.weekOfMonth);
    week.dayOrWeekDay = std::clamp(week.dayOrWeekDay, 0, 6);
    byDate_.*rule = dst::WeekRuleToDateRule(week);
  }
}

// The hour and minute lists serve both forms and are left alone. With kNoMode both flags are false
// and the controls of either form are hidden.
void CDstDlg::ShowModeControls() {
  const bool byDate = mode_ == 0;
  const bool byWeekDay = mode_ == 1;
  for (int id : {kStartDate, kEndDate}) ShowItem(id, byDate);
  for (int id : {kStartMonth, kEndMonth, kStartWeek, kEndWeek, kStartWeekDay, kEndWeekDay, kMonthLabel, kWeekLabel,
                 kWeekDayLabel}) {
    ShowItem(id, byWeekDay);
  }
  // A blank record is enough to carry the mode to the buttons, since ModeFields binds nothing but
  // dstMode.
  DstRecord shown{};
  shown.dstMode = mode_;
  ModeFields().Show(*this, shown);
}

// Fills the controls of both forms, hidden ones included. Hour and minute exist once per rule, so
// they come from the leading copy.
void CDstDlg::ShowRules() {
  if (mode_ != 0 && mode_ != 1) return;
  const DstRecord& current = mode_ == 0 ? byDate_ : byWeekDay_;
  for (const RuleRow& row : kDstRows) {
    const DstRule& date = byDate_.*row.rule;
    const DstRule& week = byWeekDay_.*row.rule;
    Item<ui::DateTimePicker>(row.date)->SetDate(
        QDateTime(QDate(date.year, date.month, date.dayOrWeekDay), QTime(0, 0)));
    DstSelectData(Item<QComboBox>(row.month), week.month);
    DstSelectData(Item<QComboBox>(row.week), week.weekOfMonth);
    SetCurSel(row.weekDay, week.dayOrWeekDay);
    SetCurSel(row.hour, (current.*row.rule).hour);
    SetCurSel(row.minute, (current.*row.rule).minute);
  }
}

bool CDstDlg::ReadRules() {
  if (mode_ == 1) {
    for (const RuleRow& row : kDstRows) {
      DstRule& week = byWeekDay_.*row.rule;
      week.month = Data(Item<QComboBox>(row.month));
      week.weekOfMonth = Data(Item<QComboBox>(row.week));
      week.dayOrWeekDay = std::max(0, GetCurSel(row.weekDay));
      week.hour = std::max(0, GetCurSel(row.hour));
      week.minute = std::max(0, GetCurSel(row.minute));
    }
    WeekToDate();
    return true;
  }
  if (mode_ != 0) return false;
  // Both pickers are checked before either is stored, so a bad end date cannot leave the start
  // rule changed on its own.
  for (const RuleRow& row : kDstRows) {
    const auto* picker = Item<ui::DateTimePicker>(row.date);
    if (!picker->HasDate() || !picker->GetDate().date().isValid()) return false;
  }
  for (const RuleRow& row : kDstRows) {
    const QDate day = Item<ui::DateTimePicker>(row.date)->GetDate().date();
    DstRule& date = byDate_.*row.rule;
    date.year = day.year();
    date.month = day.month();
    date.dayOrWeekDay = day.day();
    date.hour = std::max(0, GetCurSel(row.hour));
    date.minute = std::max(0, GetCurSel(row.minute));
  }
  DateToWeek();
  return true;
}

// Reading comes before mode_ changes; the other way round, ReadRules would take the newly chosen
// form's stale controls and lose the operator's edits. When the read fails the form still
// switches, but the controls keep their contents.
void CDstDlg::OnModeClicked(int mode) {
  if (mode == mode_) return;
  const bool read = ReadRules();
  mode_ = mode;
  if (read) ShowRules();
  ShowModeControls();
}

// The caller's record is assigned only after the read has succeeded, so a false return leaves it
// untouched.
bool CDstDlg::Confirm() {
  if (!record_ || !ReadRules()) return false;
  *record_ = mode_ == 0 ? byDate_ : byWeekDay_;
  record_->dstMode = mode_;
  accept();
  return true;
}

void CDstDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  switch (id) {
    case kByDay: OnModeClicked(0); break;
    case kByWeekDay: OnModeClicked(1); break;
    case platform::IDOK: Confirm(); break;
    case platform::IDCANCEL: reject(); break;
    default: break;
  }
}

// Once a form is chosen, each show writes the copies back into the controls, so edits that
// ReadRules has not yet taken are replaced.
void CDstDlg::showEvent(QShowEvent* event) {
  CTemplateDialog::showEvent(event);
  ShowModeControls();
  ShowRules();
}

}  // namespace tavix::paramdesk
