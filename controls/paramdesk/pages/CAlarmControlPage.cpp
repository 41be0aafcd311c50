/*
 * Lets the operator switch alarm outputs, set their modes and set alarm inputs by hand, all held
 * in one record_. Load reads the parts and marks those that arrived with valid flags; RebuildKinds
 * turns these flags into the list of output kinds and the visible controls. ShowOutputs then draws
 * the selected kind either as a mode grid with radios or as a plain row of toggles. The apply
 * methods copy the controls into record_, save it, and put the earlier copy back if the save
 * fails. After flags or counts change, RebuildKinds must run before the values are shown.
 */
#include "controls/paramdesk/pages/CAlarmControlPage.h"

#include <QComboBox>
#include <algorithm>
#include <array>
#include <string>

#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

namespace {

// The shown kind's outputs: a toggle and a state check each, checked when the output is on;
// one past the count shows off and is not stored. The state checks only show.
struct ControlOutputs {
  // Points into the page's record, so storing a toggle changes the record directly. It is followed
  // only for an index below count, so a count of 0 never touches it.
  uint16_t* states;
  int count;
};
const ui::FieldBindings<ControlOutputs>& OutputFields() {
  static const ui::FieldBindings<ControlOutputs> fields = [] {
    ui::FieldBindings<ControlOutputs> f;
    for (int i = 0; i < manual::kOfferedOutputs; ++i) {
      auto on = [i](const ControlOutputs& o) { return int64_t{i < o.count && o.states[i] != 0 ? 1 : 0}; };
      f.Check(CAlarmControlPage::kFirstToggle + i,
              ui::FieldAccess<ControlOutputs, int64_t>{on, [i](ControlOutputs& o, const int64_t& v) {
                                                  if (i < o.count) o.states[i] = v ? 1 : 0;
                                                }});
      // The setter is empty on purpose: this box is read after its toggle and still shows the old
      // state, so storing it would undo the operator's choice.
      f.Check(CAlarmControlPage::kFirstState + i, ui::FieldAccess<ControlOutputs, int64_t>{on, [](ControlOutputs&, const int64_t&) {}});
    }
    return f;
  }();
  return fields;
}

// The inputs' checks: one past the device's count shows unchecked and is not stored.
const ui::FieldBindings<manual::ManualControlPageRecord>& InputFields() {
  using R = manual::ManualControlPageRecord;
  static const ui::FieldBindings<R> fields = [] {
    ui::FieldBindings<R> f;
    for (int i = 0; i < manual::kMaxInputs; ++i) {
      // Only a state of exactly 1 shows as checked. A state of 2 shows unchecked and becomes 0
      // when the boxes are stored.
      f.Check(CAlarmControlPage::kFirstInput + i,
              ui::FieldAccess<R, int64_t>{[i](const R& r) { return int64_t{i < r.alarmInCount && r.alarmInState[i] == 1}; },
                                          [i](R& r, const int64_t& v) {
                                            if (i < std::min<int>(r.alarmInCount, manual::kMaxInputs))
                                              r.alarmInState[i] = v ? 1 : 0;
                                          }});
    }
    return f;
  }();
  return fields;
}

constexpr int kColumnX = 56;
constexpr int kColumnPitch = 16;
// The order is the row number used by RadioId: 0 schedule, 1 manual, 2 stop. The texts below must
// keep the same order.
constexpr int kAlarmControlRowLabels[] = {CAlarmControlPage::kScheduleLabel, CAlarmControlPage::kManualLabel,
                                          CAlarmControlPage::kStopLabel};
// The template's row labels carry a grave accent, which belongs to their lookup.
constexpr const char* kAlarmControlRowTexts[] = {"Schedule`", "Manual`", "Stop`"};

ui::DialogTemplate AlarmControlTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "r_Alarm";
  t.cx = 330;
  t.cy = 250;
  // Labels at the top given, texts translated here.
  const ui::FormBuilder f({}, ui::FormLook{0, 10, 13, 11, 60});
  t.controls.push_back(f.List(CAlarmControlPage::kKind, {7, 10, 90}));
  t.controls.push_back(f.Label(CAlarmControlPage::kModeLabel, c.T("Mode"), {7, 30, 46}));
  for (int row = 0; row < 3; ++row)
    t.controls.push_back(f.Label(kAlarmControlRowLabels[row], c.T(kAlarmControlRowTexts[row]), {7, 45 + 14 * row, 46}));
  t.controls.push_back(f.Label(CAlarmControlPage::kStatesLabel, c.T("States"), {7, 89, 46}));
  t.controls.push_back(f.Label(CAlarmControlPage::kAllLabel, c.T("All"), {kColumnX, 30, 14}));
  for (int column = 0; column < 17; ++column) {
    // Column 0 is "All" at x 56, output 1 stands at 72 and output 16 at 312, which still fits the
    // dialog's width of 330.
    const int x = kColumnX + kColumnPitch * column;
    if (column > 0) {
      const int k = column - 1;
      t.controls.push_back(
          f.Label(CAlarmControlPage::kFirstColumnNumber + k, std::to_string(k + 1), {x + 2, 30, 12}, S::NoTranslate));
      // The toggles occupy the same place as the first radio row (y 44). They start hidden, and
      // ShowOutputs shows either them or the radios, not both.
      t.controls.push_back({CAlarmControlPage::kFirstToggle + k, K::CheckBox, std::to_string(k + 1), x, 44, 15, 12,
                            S::NoTranslate | S::Hidden});
      t.controls.push_back({CAlarmControlPage::kFirstState + k, K::CheckBox, "", x + 1, 88, 12, 11, S::Disabled});
    }
    // The group start on row 0 gives each column its own set of three radios, so a choice for one
    // output leaves the others alone.
    for (int row = 0; row < 3; ++row)
      t.controls.push_back({CAlarmControlPage::RadioId(column, row), K::RadioButton, "", x + 1, 44 + 14 * row, 12, 11,
                            row == 0 ? S::GroupStart : 0u});
  }
  t.controls.push_back({CAlarmControlPage::kApplyOutputs, K::PushButton, c.T("Touch Off"), 7, 106, 50, 14});
  t.controls.push_back({CAlarmControlPage::kRefreshOutputs, K::PushButton, c.T("Refresh"), 63, 106, 50, 14});
  t.controls.push_back({CAlarmControlPage::kInputGroup, K::GroupBox, c.T("Alarm Input Channel"), 4, 128, 322, 90});
  for (int i = 0; i < manual::kMaxInputs; ++i) {
    // Sixteen inputs to a row: for i = 17 the box is captioned "18" and stands at x 10 + 19 = 29,
    // y 144 + 18 = 162.
    t.controls.push_back({CAlarmControlPage::kFirstInput + i, K::CheckBox, std::to_string(i + 1), 10 + 19 * (i % 16),
                          144 + 18 * (i / 16), 18, 11, S::NoTranslate | S::Hidden});
  }
  t.controls.push_back({CAlarmControlPage::kApplyInputs, K::PushButton, c.T("Touch Off"), 10, 196, 50, 14});
  t.controls.push_back({CAlarmControlPage::kRefreshInputs, K::PushButton, c.T("Refresh"), 66, 196, 50, 14});
  return t;
}

}  // namespace

CAlarmControlPage::CAlarmControlPage(QWidget* parent, PageContext context)
    : CParamPage(AlarmControlTemplate(context), kDialogId, parent, std::move(context)) {
  IgnoreChanges(kKind);
  CCfgManager* m = Context().manager;
  // The switch is read once, here. Without a manager the modes are not hidden.
  hideModes_ = m && m->GetSwitchDefaultOff("CfgFunction", "FUNC_Alarmout_Hide") != 0;
  if (hideModes_) {
    for (int id : kAlarmControlRowLabels) ShowItem(id, false);
    ShowItem(kAllLabel, false);
    for (int id = kFirstRadio; id <= kLastRadio; ++id) ShowItem(id, false);
    std::vector<int> moved{kModeLabel};
    for (int k = 0; k < manual::kOfferedOutputs; ++k) moved.push_back(kFirstColumnNumber + k);
    // With the radio rows gone, the mode label and column numbers move down towards the state
    // boxes. The shift is relative, so it must happen only once per page.
    for (int id : moved)
      if (QWidget* w = GetDlgItem(id)) w->move(w->x(), w->y() + 30);
  }
  RebuildKinds();
}

// The record is cleared first, so nothing from an earlier load survives a failed read. A part gets
// its valid flag only if its read succeeds and reports a count above 0; infrared outputs must also
// be present. Modes are asked for only once the outputs are known: with alarmOutCount 0 the mode
// read is skipped.
void CAlarmControlPage::Load() {
  CCfgManager* m = Context().manager;
  record_ = manual::ManualControlPageRecord{};
  if (m && m->GetParam(kOutputCommand, Bytes(), -1) && record_.alarmOutCount > 0) {
    record_.outputsValid = 1;
    record_.modesValid = m->GetParam(kModeCommand, Bytes(), -1) ? 1 : 0;
  }
  if (m && m->GetParam(kWirelessCommand, Bytes(), -1) && record_.wirelessOutCount > 0 && record_.wirelessPresent != 0)
    record_.wirelessValid = 1;
  if (m && m->GetParam(kInputCommand, Bytes(), -1) && record_.alarmInCount > 0) record_.inputsValid = 1;
  RebuildKinds();
  if (record_.outputsValid || record_.wirelessValid) ShowOutputs();
  if (record_.inputsValid) ShowInputs();
  SetChanged(false);
  ShowLoaded();
}

bool CAlarmControlPage::KindValid(int kind) const {
  if (kind == kAlarmOut) return record_.outputsValid != 0;
  if (kind == kInfraredOut) return record_.wirelessValid != 0;
  return false;
}

int CAlarmControlPage::KindCount(int kind) const {
  if (kind == kAlarmOut) return record_.alarmOutCount;
  // A negative count from the device is treated as 0, so -1 offers no outputs.
  if (kind == kInfraredOut) return std::max<int32_t>(record_.wirelessOutCount, 0);
  return 0;
}

// Returns a pointer into record_, so writes through it change the record. It is null when no kind
// is selected, which the callers rule out first.
uint16_t* CAlarmControlPage::States(int kind) {
  if (kind == kAlarmOut) return record_.alarmOutState;
  if (kind == kInfraredOut) return record_.wirelessOutState;
  return nullptr;
}

bool CAlarmControlPage::InputsUsable() const {
  // The level must be below the limit; a device exactly at the limit does not offer its inputs.
  return record_.inputsValid != 0 && record_.protocolLevel < manual::kInputLevelLimit;
}

// Rebuilds the kind list and the visibility of the controls from the valid flags and counts. It
// selects the first kind again and draws the outputs from record_, so choices that are not yet
// stored there are lost.
void CAlarmControlPage::RebuildKinds() {
  // Without this reset OnKindChange would see the same kind as before and return without
  // redrawing.
  kind_ = kNone;
  const PageContext& c = Context();
  auto* kinds = Item<QComboBox>(kKind);
  kinds->clear();
  if (record_.outputsValid) helpers::AddComboItem(kinds, -1, c.T("Alarm Out"), kAlarmOut);
  if (record_.wirelessValid) helpers::AddComboItem(kinds, -1, c.T("Infrared Out"), kInfraredOut);
  if (kinds->count() == 0) {
    ShowGrid(false, 0);
    for (int k = 0; k < manual::kOfferedOutputs; ++k) ShowItem(kFirstToggle + k, false);
  } else {
    SetCurSel(kKind, 0);
    OnKindChange();
  }
  ShowItem(kKind, kinds->count() > 0);
  ShowItem(kApplyOutputs, record_.outputsValid || record_.wirelessValid);
  const bool belowLevel = record_.protocolLevel < manual::kInputLevelLimit;
  ShowItem(kInputGroup, belowLevel);
  // Refresh depends on the level alone, so a failed input read can be repeated; applying and the
  // input boxes also need a valid read.
  ShowItem(kRefreshInputs, belowLevel);
  ShowItem(kApplyInputs, InputsUsable());
  for (int i = 0; i < manual::kMaxInputs; ++i) ShowItem(kFirstInput + i, InputsUsable() && i < record_.alarmInCount);
}

void CAlarmControlPage::OnKindChange() {
  const auto* kinds = Item<QComboBox>(kKind);
  if (!kinds || kinds->currentIndex() < 0) return;
  const int kind = kinds->currentData().toInt();
  // Selecting the current kind again does nothing, which keeps toggles the operator has set but
  // not applied.
  if (kind == kind_) return;
  kind_ = kind;
  ShowOutputs();
  const int count = KindValid(kind_) ? manual::OfferedOutputs(KindCount(kind_)) : 0;
  if (!ModeView())
    for (int k = 0; k < manual::kOfferedOutputs; ++k) ShowItem(kFirstToggle + k, k < count);
}

// The mode grid: labels and the "All" column, and for each offered output its radios,
// column number and state box.
void CAlarmControlPage::ShowGrid(bool show, int count) {
  // ShowGrid repeats the hiding done in the constructor, because showing the grid would otherwise
  // bring the radios back.
  const bool radios = show && !hideModes_;
  ShowItem(kModeLabel, show);
  ShowItem(kStatesLabel, show);
  for (int id : kAlarmControlRowLabels) ShowItem(id, radios);
  ShowItem(kAllLabel, radios);
  for (int row = 0; row < 3; ++row) ShowItem(RadioId(0, row), radios);
  for (int k = 0; k < manual::kModeColumns; ++k) {
    // Columns past the device's count are hidden: with a count of 4, columns 1 to 4 show and the
    // rest don't.
    const bool offered = k < manual::kOfferedOutputs && k < count;
    for (int row = 0; row < 3; ++row) ShowItem(RadioId(k + 1, row), radios && offered);
    ShowItem(kFirstColumnNumber + k, show && offered);
    ShowItem(kFirstState + k, show && offered);
  }
}

void CAlarmControlPage::ShowOutputs() {
  if (kind_ == kNone) return;
  const int count = manual::OfferedOutputs(KindCount(kind_));
  uint16_t* states = States(kind_);
  OutputFields().Show(*this, ControlOutputs{states, count});
  if (ModeView()) {
    SetItemText(kApplyOutputs, Context().T("Save"));
    for (int i = 0; i < manual::kOfferedOutputs; ++i)
      CheckDlgButton(RadioId(i + 1, manual::RowOfMode(record_.alarmOutMode[i])), 1);
    // Must follow the loop above, because it works out the "All" column from the radios just set.
    RecountAll();
    ShowGrid(true, count);
    for (int i = 0; i < manual::kOfferedOutputs; ++i) ShowItem(kFirstToggle + i, false);
    return;
  }
  ShowGrid(false, 0);
  for (int i = 0; i < manual::kOfferedOutputs; ++i) ShowItem(kFirstToggle + i, i < count);
}

// Collects the checked row of each output column, -1 if none, and sets the "All" radios from it.
// Index k stands for radio column k + 1, since column 0 is "All" itself.
void CAlarmControlPage::RecountAll() {
  std::array<int, manual::kModeColumns> rowOf{};
  for (int k = 0; k < manual::kModeColumns; ++k) {
    rowOf[static_cast<size_t>(k)] = -1;
    for (int row = 0; row < 3; ++row)
      if (IsDlgButtonChecked(RadioId(k + 1, row)) == 1) rowOf[static_cast<size_t>(k)] = row;
  }
  const std::array<bool, 3> all = manual::AllColumn(rowOf, record_.alarmOutCount);
  for (int row = 0; row < 3; ++row) CheckDlgButton(RadioId(0, row), all[static_cast<size_t>(row)] ? 1 : 0);
}

void CAlarmControlPage::OnModeClick(int id) {
  if (id < kFirstRadio || id > kLastRadio) return;
  // Radio ids run column by column, three to each: kFirstRadio + 7 gives column 7 / 3 = 2 and row
  // 7 % 3 = 1, which is output 2, manual.
  const int column = (id - kFirstRadio) / 3, row = (id - kFirstRadio) % 3;
  if (column == 0) {
    if (IsDlgButtonChecked(id) != 1) return;
    // A click in the "All" column copies its row to every output column, including hidden ones. A
    // click in an output column only recounts "All".
    for (int k = 1; k <= manual::kModeColumns; ++k) CheckDlgButton(RadioId(k, row), 1);
    return;
  }
  RecountAll();
}

void CAlarmControlPage::OnApplyOutputs() {
  if (kind_ == kNone) return;
  CCfgManager* m = Context().manager;
  const bool modeView = ModeView();
  const int count = manual::OfferedOutputs(KindCount(kind_));
  // This copy is taken before the controls are stored, because storing writes straight into
  // record_ and a failed save has to undo it.
  const manual::ManualControlPageRecord before = record_;
  uint16_t* states = States(kind_);
  ControlOutputs outputs{states, count};
  // In the mode grid the toggles are hidden but still hold the record's states, so reading them
  // keeps each output on or off; a nonzero state is stored as 1.
  OutputFields().Read(*this, outputs);
  for (int i = 0; modeView && i < count; ++i) {
    for (int row = 0; row < 3; ++row)
      if (IsDlgButtonChecked(RadioId(i + 1, row)) == 1) record_.alarmOutMode[i] = manual::ModeOfRow(row);
  }
  // Infrared outputs have their own command. For alarm outputs the view decides: the mode grid
  // saves modes, the toggles save states.
  const int command = kind_ == kInfraredOut ? kWirelessCommand : modeView ? kModeCommand : kOutputCommand;
  if (!m || m->SaveParam(command, &record_, -1) == 0) {
    record_ = before;  // the controls keep the operator's choice
    ShowOperationFailed();
    return;
  }
  if (kind_ == kAlarmOut) {
    // The device's states are read back: a refused read leaves the outputs unoffered.
    const bool read = m->RefreshParam(command, Bytes(), -1, true) != 0;
    if (!read) record_.outputsValid = 0;
    RebuildKinds();
    if (read && record_.alarmOutCount > 0) ShowOutputs();
  } else {
    // Infrared states are not read back; the record forgets them once sent. The toggles are not
    // redrawn here and keep showing the operator's choice.
    std::fill(std::begin(record_.wirelessOutState), std::end(record_.wirelessOutState), uint16_t{0});
  }
  SetChanged(false);
  ShowRestartNotice();
}

void CAlarmControlPage::OnRefreshOutputs() {
  if (kind_ == kNone) return;
  CCfgManager* m = Context().manager;
  if (kind_ == kInfraredOut) {
    // Refreshing infrared outputs asks the device for nothing and only clears the states held in
    // the record.
    std::fill(std::begin(record_.wirelessOutState), std::end(record_.wirelessOutState), uint16_t{0});
    RebuildKinds();
    ShowOutputs();
    return;
  }
  // Cleared before reading, so a failed read of the outputs can't leave the old modes marked as
  // valid.
  record_.modesValid = 0;
  if (m && m->RefreshParam(kOutputCommand, Bytes(), -1, true) && record_.alarmOutCount > 0) {
    record_.modesValid = m->RefreshParam(kModeCommand, Bytes(), -1, true) ? 1 : 0;
    record_.outputsValid = 1;
  } else {
    record_.outputsValid = 0;
  }
  RebuildKinds();
  if (record_.outputsValid)
    ShowOutputs();
  else
    ShowOperationFailed();
}

void CAlarmControlPage::ShowInputs() {
  if (!record_.inputsValid) return;
  InputFields().Show(*this, record_);
}

void CAlarmControlPage::StoreInputs() {
  if (!record_.inputsValid) return;
  InputFields().Read(*this, record_);
}

void CAlarmControlPage::OnApplyInputs() {
  if (!InputsUsable()) return;
  CCfgManager* m = Context().manager;
  // Kept for the same reason as with the outputs: StoreInputs changes record_ before the save is
  // known to succeed.
  const manual::ManualControlPageRecord before = record_;
  StoreInputs();
  if (!m || m->SaveParam(kInputCommand, &record_, -1) == 0) {
    record_ = before;
    ShowOperationFailed();
    return;
  }
  // The inputs are read back after the save. If that fails or reports no inputs, the flag drops,
  // RebuildKinds hides the boxes and ShowInputs does nothing.
  record_.inputsValid = m->RefreshParam(kInputCommand, Bytes(), -1, true) && record_.alarmInCount > 0 ? 1 : 0;
  RebuildKinds();
  ShowInputs();
  SetChanged(false);
  ShowRestartNotice();
}

void CAlarmControlPage::OnRefreshInputs() {
  CCfgManager* m = Context().manager;
  record_.inputsValid = m && m->RefreshParam(kInputCommand, Bytes(), -1, true) && record_.alarmInCount > 0 ? 1 : 0;
  RebuildKinds();
  if (record_.inputsValid)
    ShowInputs();
  else
    ShowOperationFailed();
}

void CAlarmControlPage::OnCommand(int id, int code) {
  if (code == kSelChange && id == kKind) {
    OnKindChange();
    return;
  }
  if (code != kClicked) return;
  // The radios are recognised by their id range before the switch. Toggles and input boxes need no
  // handler here, as they are read when applied.
  if (id >= kFirstRadio && id <= kLastRadio) {
    OnModeClick(id);
    return;
  }
  switch (id) {
    case kApplyOutputs: OnApplyOutputs(); break;
    case kRefreshOutputs: OnRefreshOutputs(); break;
    case kApplyInputs: OnApplyInputs(); break;
    case kRefreshInputs: OnRefreshInputs(); break;
    default: break;
  }
}

}  // namespace tavix::paramdesk
