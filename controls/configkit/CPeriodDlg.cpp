/*
 * Builds and runs a dialog that edits the six periods of one day and can copy that day to others.
 * SetDay, SetSections and SetMode belong before the dialog is shown, since showEvent turns them
 * into columns, checks and times. The controls are filled from working_ through the caller's show
 * function and read back by ReadRows; Confirm converts the rows with store, copies the day and
 * only then writes the caller's block. While the MD&Alarm column is in use, time changes and
 * clicks on its related boxes pass the rows through the overlap callback and show the result.
 */
#include "controls/configkit/CPeriodDlg.h"

#include <QDateTimeEdit>
#include <QShowEvent>
#include <algorithm>
#include <cstring>
#include <utility>

#include "controls/configkit/WeekSheet.h"
#include "platform/MessageBox.h"
#include "ui/kit/DateTimePicker.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::configkit {

namespace {

using PeriodD = CPeriodDlg;
using PeriodK = ui::CtrlKind;
using PeriodS = ui::CtrlStyle;
using PeriodLayout = PeriodOptions::Layout;
using period::kPeriods;

constexpr const char* kPeriodDayBoxes[] = {"Sun.", "Mon.", "Tues.", "Wed.", "Thurs.", "Fri.", "Sat.", "Hol."};
constexpr const char* kPeriodTitles[] = {"Sunday",   "Monday", "Tuesday",  "Wednesday",
                                         "Thursday", "Friday", "Saturday", "Holiday"};

// The lambda holds a reference to o, so the builder must not outlive the options; both template
// functions use it only while they run. Without translateTemplate the builder gets an empty
// function.
ui::FormBuilder PeriodBuilder(const PeriodOptions& o) {
  ui::FormBuilder::Translate translate;
  if (o.translateTemplate && o.translate) {
    translate = [&o](const std::string& text) { return text.empty() ? text : o.translate(text.c_str()); };
  }
  return ui::FormBuilder(translate, ui::FormLook{0, 10, 13, 11, 80});
}

// For texts that do not pass through the builder, such as the caption and the button texts, under
// the same two conditions.
std::string PeriodText(const PeriodOptions& o, const char* english) {
  return o.translateTemplate && o.translate ? o.translate(english) : std::string(english);
}

// The type columns' boxes and where they stand.
constexpr std::pair<int, int> kTypeBoxes[] = {
    {PeriodD::kRegularBase, 164},     {PeriodD::kMotionBase, 192},     {PeriodD::kAlarmBase, 216},
    {PeriodD::kMotionAlarmBase, 244}, {PeriodD::kSnapRegularBase, 276}, {PeriodD::kSnapMotionBase, 304},
    {PeriodD::kSnapAlarmBase, 328},
};

// Everything is placed from the top down: period k stands at y = 30 + 17(k - 1), so period 6 is at
// 115, the day boxes start at 30 + 102 + 6 = 138, the buttons at 170, and the height comes to 192.
ui::DialogTemplate TypeColumnsTemplate(const PeriodOptions& o) {
  constexpr int kTop = 30, kStep = 17;
  const ui::FormBuilder f = PeriodBuilder(o);
  ui::DialogTemplate t;
  t.caption = "";
  t.cx = 352;
  t.controls = {
      f.Label(PeriodD::kRecordGroup, "Record", {168, 6, 80}, PeriodS::Hidden),
      f.Label(PeriodD::kSnapGroup, "Snap", {274, 6, 60}),
      f.Label(PeriodD::kRegularLabel, "Regular", {160, 17, 26}),
      f.Label(PeriodD::kMotionLabel, "MD", {190, 17, 22}),
      f.Label(PeriodD::kAlarmLabel, "Alarm", {212, 17, 24}),
      f.Label(PeriodD::kMotionAlarmLabel, "MD&&Alarm", {236, 17, 30}),
      f.Control(PeriodK::Static, PeriodD::kSnapSeparator, "", {268, 4, 1, 126}),
      f.Label(PeriodD::kSnapRegularBase, "Regular", {272, 17, 26}),
      f.Label(PeriodD::kSnapMotionBase, "MD", {302, 17, 22}),
      f.Label(PeriodD::kSnapAlarmBase, "Alarm", {324, 17, 24}),
  };
  for (int k = 1; k <= kPeriods; ++k) {
    const int y = kTop + kStep * (k - 1);
    t.controls.push_back(f.Label(PeriodD::kLabelBase + k, "Period " + std::to_string(k), {7, y + 2, 40}));
    t.controls.push_back(f.Control(PeriodK::DateTimePicker, PeriodD::BeginId(k), "", {50, y, 50}));
    t.controls.push_back(f.Control(PeriodK::DateTimePicker, PeriodD::EndId(k), "", {104, y, 50}));
    // Period k's box has the id base + k. As k starts at 1, the bare snapshot bases are free to
    // serve as the ids of the headings above.
    for (const auto& [base, x] : kTypeBoxes) t.controls.push_back(f.Check(base + k, "", {x, y + 1, 12}));
    t.controls.push_back(f.Control(PeriodK::Static, PeriodD::kSeparatorBase + k, "", {7, y + 15, 258, 1}));
  }
  const int days = kTop + kStep * kPeriods + 6;
  // Its id, 470, equals kMotionBase; the MD boxes take 471 to 476, so the two do not collide.
  t.controls.push_back(f.Check(PeriodD::kAllWeek, "All Week", {7, days, 50, 12}));
  // Four boxes to a line: d = 5 falls in the second line, second column, at x = 60 + 48 = 108 and
  // y = days + 14.
  for (int d = 0; d < 8; ++d)
    t.controls.push_back(
        f.Check(PeriodD::kFirstDay + d, kPeriodDayBoxes[d], {60 + 48 * (d % 4), days + 14 * (d / 4), 44, 12}));
  const int buttons = days + 32;
  ui::AddButtons(t, {7, buttons, 56, 14, 60},
                 {{PeriodD::kDefaultTime, PeriodText(o, "Default Time")},
                  {PeriodD::kCurrentTime, PeriodText(o, "Current Time")}});
  ui::AddButtons(t, {150, buttons, 50, 14, 56},
                 {{platform::IDOK, PeriodText(o, "OK"), 0, PeriodK::DefPushButton},
                  {platform::IDCANCEL, PeriodText(o, "Cancel")}});
  t.cy = buttons + 22;
  return t;
}

// Same row step as the type columns but with the time buttons on top, so the rows start at 26, the
// day group at 26 + 102 + 4 = 132 and the lower buttons at 174.
ui::DialogTemplate EnableBoxTemplate(const PeriodOptions& o) {
  constexpr int kTop = 26, kStep = 17;
  const ui::FormBuilder f = PeriodBuilder(o);
  ui::DialogTemplate t;
  t.caption = PeriodText(o, "Period");
  t.cx = 224;
  ui::AddButtons(t, {7, 6, 64, 14, 70},
                 {{PeriodD::kEnableDefaultTime, PeriodText(o, "Default Time")},
                  {PeriodD::kEnableCurrentTime, PeriodText(o, "Current Time")}});
  for (int k = 1; k <= kPeriods; ++k) {
    const int y = kTop + kStep * (k - 1);
    t.controls.push_back(f.Label(PeriodD::kLabelBase + k, "Period " + std::to_string(k), {7, y + 2, 44}));
    t.controls.push_back(f.Control(PeriodK::DateTimePicker, PeriodD::BeginId(k), "", {54, y, 56}));
    t.controls.push_back(f.Label(PeriodD::kDashBase + k, "-", {113, y + 2, 6}, PeriodS::NoTranslate));
    t.controls.push_back(f.Control(PeriodK::DateTimePicker, PeriodD::EndId(k), "", {121, y, 56}));
    t.controls.push_back(f.Check(PeriodD::kEnableBase + k, "", {184, y + 1, 12}));
  }
  const int days = kTop + kStep * kPeriods + 4;
  t.controls.push_back(f.Control(PeriodK::GroupBox, 0xFFFF, "", {4, days, 216, 36}));
  t.controls.push_back(f.Check(PeriodD::kAllWeek, "All Week", {10, days + 8, 52}));
  for (int d = 0; d < 7; ++d)
    t.controls.push_back(
        f.Check(PeriodD::kFirstDay + d, kPeriodDayBoxes[d], {66 + 38 * (d % 4), days + 8 + 13 * (d / 4), 36}));
  const int buttons = days + 42;
  ui::AddButtons(t, {112, buttons, 50, 14, 56},
                 {{platform::IDOK, PeriodText(o, "OK"), 0, PeriodK::DefPushButton},
                  {platform::IDCANCEL, PeriodText(o, "Cancel")}});
  t.cy = buttons + 20;
  return t;
}

ui::DialogTemplate PeriodTemplate(const PeriodOptions& o) {
  return o.layout == PeriodLayout::TypeColumns ? TypeColumnsTemplate(o) : EnableBoxTemplate(o);
}

// The box of each column of period k, 0 where the layout has none.
std::array<int, 7> BoxIds(PeriodLayout layout, int k) {
  if (layout == PeriodLayout::EnableBox) return {PeriodD::kEnableBase + k, 0, 0, 0, 0, 0, 0};
  return {PeriodD::kRegularBase + k,      PeriodD::kMotionBase + k,     PeriodD::kAlarmBase + k,
          PeriodD::kMotionAlarmBase + k, PeriodD::kSnapRegularBase + k, PeriodD::kSnapMotionBase + k,
          PeriodD::kSnapAlarmBase + k};
}

// The order must match BoxIds, because ReadRows and ShowBoxes pair the two arrays by index. The
// pointers lead into b and are valid only while it exists.
std::array<bool*, 7> BoxColumns(period::Boxes& b) {
  return {&b.regular, &b.motion, &b.alarm, &b.motionAlarm, &b.snapRegular, &b.snapMotion, &b.snapAlarm};
}

}  // namespace

// The base class is initialised first, so the template is built from options while it is still
// whole; only then is it moved into options_.
CPeriodDlg::CPeriodDlg(QWidget* parent, PeriodOptions options)
    : CTemplateDialog(PeriodTemplate(options), parent), options_(std::move(options)) {
  if (!options_.objectName.empty()) setObjectName(QString::fromStdString(options_.objectName));
  for (int k = 1; k <= kPeriods; ++k) {
    for (int id : {BeginId(k), EndId(k)}) {
      PreparePicker(*this, id);
      if (auto* picker = Item<ui::DateTimePicker>(id)) {
        // RunSweep returns at once unless the MD&Alarm column is in use, so the connection can be
        // made for both layouts.
        QObject::connect(picker, &QDateTimeEdit::dateTimeChanged, this, [this] { RunSweep(); });
      }
    }
  }
  if (TypeColumns() && options_.hideCurrentTime) ShowItem(kCurrentTime, false);
  // The template is built again because the first one went to the base class, and from options_
  // because the parameter has been moved from.
  if (options_.translateWindow) options_.translateWindow(this, PeriodTemplate(options_));
}

std::string CPeriodDlg::T(const char* english) const {
  return options_.translate ? options_.translate(english) : std::string(english);
}

// A refused value leaves the earlier day in place. Until one is accepted day_ stays -1, and
// EditedDay decides which row is edited.
bool CPeriodDlg::SetDay(int day) {
  if (day < 0 || day > options_.lastDay) return false;
  day_ = day;
  return true;
}

// Any other row count leaves the earlier binding and copy as they were. The pointer is kept for
// the write on OK, so the block must stay valid until then and hold sections laid out exactly as
// period::Section.
void CPeriodDlg::SetSections(void* block, int rows) {
  const int most = TypeColumns() ? period::kMaxRows : 7;
  if (!block || rows < 7 || rows > most) return;
  block_ = block;
  rows_ = rows;
  // With seven rows bound, the holiday row of the copy must not keep data from an earlier call.
  working_.fill(period::Section{});
  std::memcpy(working_.data(), block, sizeof(period::Section) * kPeriods * static_cast<size_t>(rows));
}

void CPeriodDlg::SetMode(int mode, bool snapshotColumns) {
  // The range test relies on the order of the mode values. An unknown mode keeps the old one,
  // while the snapshot flag is taken either way.
  if (mode >= period::kOldTypes && mode <= period::kNewTypes) mode_ = mode;
  snapshotColumns_ = snapshotColumns;
}

bool CPeriodDlg::DoModal() { return ui::RunModalDialog(this) == QDialog::Accepted; }

// With seven rows, day_ = 3 gives 3. Outside the rows, -1 gives 0 and 7 gives 6 when
// unsetDayEditsFirst is set; otherwise the result is -1, on which ShowPeriods does nothing and
// Confirm fails.
int CPeriodDlg::EditedDay() const {
  if (day_ >= 0 && day_ < rows_) return day_;
  return options_.unsetDayEditsFirst ? std::clamp(day_, 0, rows_ - 1) : -1;
}

void CPeriodDlg::showEvent(QShowEvent* event) {
  if (TypeColumns()) ArrangeColumns();
  CTemplateDialog::showEvent(event);
  // Going on would reload the controls from working_ and drop edits not yet confirmed, for example
  // when the window is restored after being minimised.
  if (options_.skipSpontaneousShow && event->spontaneous()) return;
  if (TypeColumns()) ApplyMode();
  if (day_ >= 0 && day_ < rows_) {
    // The edited day is the source of the copy, so its box is checked and locked.
    CheckDlgButton(kFirstDay + day_, 1);
    EnableItem(kFirstDay + day_, false);
    setWindowTitle(QString::fromStdString(T(kPeriodTitles[day_])));
  }
  ShowPeriods(true, true);
}

// The layout the switches and the snapshot columns ask for.
void CPeriodDlg::ArrangeColumns() {
  // Without snapshots the window is cut just left of the separator. The width comes from the
  // separator's position and not from the current width, so a repeated show gives the same size.
  if (!snapshotColumns_) {
    if (QWidget* separator = GetDlgItem(kSnapSeparator)) resize(separator->x() - 1, height());
  } else {
    ShowItem(kRecordGroup, true);
  }
  // timerSnap alone hides the snapshot controls but leaves the window at full width.
  const bool snapHidden = options_.timerSnap || !snapshotColumns_;
  for (int k = 1; k <= kPeriods; ++k) {
    for (int base : {kSnapRegularBase, kSnapMotionBase, kSnapAlarmBase}) ShowItem(base + k, !snapHidden);
  }
  for (int id :
       {int(kSnapRegularBase), int(kSnapMotionBase), int(kSnapAlarmBase), int(kSnapGroup), int(kSnapSeparator)})
    ShowItem(id, !snapHidden);
  if (!options_.motionAlarmSwitch) {
    for (int k = 1; k <= kPeriods; ++k) ShowItem(kMotionAlarmBase + k, false);
    ShowItem(kMotionAlarmLabel, false);
  }
  // This is the eighth day box, kFirstDay + 7 = 633, shown only when the bound block has a holiday
  // row.
  ShowItem(kHolidayDay, rows_ == 8);
}

// Hidden controls are not brought back by a later call with another mode, so the mode has to be
// settled before the first show.
void CPeriodDlg::ApplyMode() {
  if (!options_.showMotion) {
    EnableItem(kMotionLabel, false);
    for (int k = 1; k <= kPeriods; ++k) EnableItem(kMotionBase + k, false);
  }
  if (mode_ == period::kEnableOnly) {
    for (int k = 1; k <= kPeriods; ++k) {
      for (int base : {kMotionBase, kAlarmBase, kMotionAlarmBase}) ShowItem(base + k, false);
    }
    // Relies on the four heading ids running from 341 to 344 without a gap.
    for (int id = kRegularLabel; id <= kMotionAlarmLabel; ++id) ShowItem(id, false);
  } else if (mode_ == period::kTwoPeriods) {
    for (int k = 3; k <= kPeriods; ++k) {
      for (int id : {BeginId(k), EndId(k), kLabelBase + k, int(kSeparatorBase) + k, int(kRegularBase) + k,
                     int(kMotionBase) + k, int(kAlarmBase) + k})
        ShowItem(id, false);
    }
    for (int k = 1; k <= kPeriods; ++k) ShowItem(kMotionAlarmBase + k, false);
    ShowItem(kMotionAlarmLabel, false);
  } else if (mode_ == period::kOldTypes) {
    for (int k = 1; k <= kPeriods; ++k) ShowItem(kMotionAlarmBase + k, false);
    ShowItem(kMotionAlarmLabel, false);
  }
}

// Loads from working_, not from the caller's block. The current-time button passes (true, false):
// the times go back to the held ones while the boxes stay as the user left them.
void CPeriodDlg::ShowPeriods(bool times, bool checks) {
  const int day = EditedDay();
  if (day < 0 || !options_.show) return;
  period::Rows rows{};
  for (int k = 1; k <= kPeriods; ++k) {
    // Sections lie day after day, six to a day: day 2, period 3 is at 2 * 6 + 2 = 14.
    rows[k - 1] = options_.show(working_[static_cast<size_t>(day * kPeriods + k - 1)], mode_);
    if (times) {
      SetPickerSeconds(*this, BeginId(k), rows[k - 1].begin);
      SetPickerSeconds(*this, EndId(k), rows[k - 1].end);
    }
    // With the MD column switched off its boxes are shown empty, whatever the section holds.
    if (!options_.showMotion) rows[k - 1].boxes.motion = false;
  }
  if (!checks) return;
  ShowBoxes(rows);
  RunSweep();
}

// Reads all six periods, hidden ones included. A column without a box in the layout reads false,
// so with EnableBox only regular can be true and carries the enable box. The motionEnabled and
// alarmEnabled flags are not read and keep Row's defaults until overlap changes them.
period::Rows CPeriodDlg::ReadRows() const {
  period::Rows rows{};
  for (int k = 1; k <= kPeriods; ++k) {
    period::Row& r = rows[k - 1];
    r.begin = PickerSeconds(*this, BeginId(k));
    r.end = PickerSeconds(*this, EndId(k));
    const std::array<int, 7> ids = BoxIds(options_.layout, k);
    const std::array<bool*, 7> columns = BoxColumns(r.boxes);
    for (size_t c = 0; c < ids.size(); ++c) *columns[c] = ids[c] != 0 && IsDlgButtonChecked(ids[c]) == 1;
    // A check left in the box while its column is not in use must not count.
    r.boxes.motionAlarm = r.boxes.motionAlarm && MotionAlarmColumn();
  }
  return rows;
}

void CPeriodDlg::ShowBoxes(const period::Rows& rows) {
  for (int k = 1; k <= kPeriods; ++k) {
    // A copy, because BoxColumns needs boxes it can point into for writing.
    period::Row r = rows[k - 1];
    const std::array<int, 7> ids = BoxIds(options_.layout, k);
    const std::array<bool*, 7> columns = BoxColumns(r.boxes);
    for (size_t c = 0; c < ids.size(); ++c) {
      if (ids[c] != 0) CheckDlgButton(ids[c], *columns[c]);
    }
    // The enabled flags matter only under the overlap rules; otherwise the state set by ApplyMode
    // stays.
    if (MotionAlarmColumn()) {
      EnableItem(kMotionBase + k, r.motionEnabled && options_.showMotion);
      EnableItem(kAlarmBase + k, r.alarmEnabled);
    }
  }
}

// Starts from the controls and not from working_, so edits not yet confirmed survive the sweep.
void CPeriodDlg::RunSweep() {
  if (!MotionAlarmColumn() || !options_.overlap) return;
  period::Rows rows = ReadRows();
  options_.overlap(rows, -1, false);
  ShowBoxes(rows);
}

bool CPeriodDlg::Confirm() {
  const int day = EditedDay();
  if (day < 0) return false;
  const period::Rows rows = ReadRows();
  // Changes are collected in a copy: if period 4 is refused, periods 1 to 3 have been stored only
  // here, and working_ and the block are untouched.
  auto edited = working_;
  // Two-period mode hides periods 3..6: they are neither checked nor changed.
  for (int k = 1; k <= period::StoredPeriods(mode_); ++k) {
    const period::Row& r = rows[k - 1];
    // Equal times are refused too, and so is a period over midnight: 22:00 to 06:00 begins after
    // it ends. Checking stops at the first bad period, so one message appears at a time.
    if (r.begin >= r.end) {
      const std::string text = options_.periodError ? options_.periodError(k) : std::string();
      ui::ModalMessageBox(this, text, T("Error!"), platform::MB_OK | platform::MB_ICONINFORMATION);
      return false;
    }
    if (options_.store) options_.store(edited[static_cast<size_t>(day * kPeriods + k - 1)], r, mode_);
  }
  std::array<bool, period::kMaxRows> checked{};
  // The locked box of the edited day is checked as well, so CopyDay finds the source day among the
  // targets.
  for (int d = 0; d < DayBoxes(); ++d) checked[static_cast<size_t>(d)] = IsDlgButtonChecked(kFirstDay + d) == 1;
  period::CopyDay(edited.data(), rows_, day, checked);
  working_ = edited;
  // Only the bound number of rows is written, so a seven-row block is not overrun by the larger
  // copy.
  if (block_) std::memcpy(block_, working_.data(), sizeof(period::Section) * kPeriods * static_cast<size_t>(rows_));
  accept();
  return true;
}

void CPeriodDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (MotionAlarmColumn() && options_.overlap) {
    // MD&Alarm, then MD and Alarm of a period.
    for (const auto& [base, motionAlarm] : {std::pair{int(kMotionAlarmBase), true}, std::pair{int(kMotionBase), false},
                                            std::pair{int(kAlarmBase), false}}) {
      // Id 473 gives k = 3 against kMotionBase, the MD box of period 3. All Week, id 470, gives k
      // = 0, is skipped here and reaches its own branch below.
      const int k = id - base;
      if (k < 1 || k > kPeriods) continue;
      period::Rows rows = ReadRows();
      options_.overlap(rows, k - 1, motionAlarm);
      ShowBoxes(rows);
      return;
    }
  }
  const int defaultTime = TypeColumns() ? int(kDefaultTime) : int(kEnableDefaultTime);
  const int currentTime = TypeColumns() ? int(kCurrentTime) : int(kEnableCurrentTime);
  if (id == kAllWeek) {
    // Checking All Week checks and locks the other days; unchecking it unlocks and clears them
    // all, also those ticked by hand before. The edited day keeps its locked check.
    const bool all = IsDlgButtonChecked(kAllWeek) == 1;
    for (int d = 0; d < DayBoxes(); ++d) {
      if (d == day_) continue;
      CheckDlgButton(kFirstDay + d, all);
      EnableItem(kFirstDay + d, !all);
    }
  } else if (id == defaultTime) {
    DefaultTimes(*this, BeginId, EndId);
  } else if (id == currentTime) {
    ShowPeriods(true, false);
  } else if (id == platform::IDOK) {
    // On success Confirm closes the dialog itself; on failure the dialog stays open for
    // correction.
    Confirm();
  } else if (id == platform::IDCANCEL) {
    reject();
  }
}

}  // namespace tavix::configkit
