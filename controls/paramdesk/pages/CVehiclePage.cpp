/*
 * Edits one vehicle record together with an overlay slot for each channel. ReadAll fetches the
 * record and one probe slot, then the slots of the channels, and puts the record and one channel
 * on the controls. Switching channels moves the controls into the slot of the channel shown before
 * and loads the next one, so edits gather in slots_ until OnSave checks the form and sends
 * everything in one batch. read_ marks the slots that hold device data, shown_ names the slot on
 * screen, and limiting_ silences the typing limits while code writes to the edits.
 */
#include "controls/paramdesk/pages/CVehiclePage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/pages/COsdPositionDlg.h"
#include "platform/MessageBox.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate VehicleTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  using P = CVehiclePage;
  ui::DialogTemplate t;
  t.caption = "VEHICLE Config";
  t.cx = 360;
  t.cy = 262;
  // Lists open 150 units.
  const ui::FormBuilder f([&](const std::string& s) { return c.T(s); }, ui::FormLook{2, 10, 13, 11, 150});
  // Left edge of the right column; the speed controls are placed relative to it.
  constexpr int kRight = 190;
  t.controls = {
      f.Check(P::kBootEnable, "Auto Boot Enable", {10, 10, 100}),
      f.List(P::kBootHour, {116, 8, 50}),
      f.Check(P::kShutdownEnable, "Auto Shutdown Enable", {10, 28, 100}),
      f.List(P::kShutdownHour, {116, 26, 50}),
      f.Label(P::kDelayLabel, "Auto Shutdown Delay Time", {10, 44, 104}),
      f.Edit(P::kDelay, {116, 44, 36}, S::Number),
      f.Label(P::kMinutes, "Minutes", {156, 44, 30}),
      f.Check(P::kNoDisk, "Nodisk AutoReboot", {10, 64, 100}),
      f.Check(P::kFrontDoor, "FrontDoor Alarm", {10, 80, 100}),
      f.Check(P::kBackDoor, "BackDoor Alarm", {10, 94, 100}),
      f.Check(P::kTurnLeft, "TurnLeft Alram", {10, 108, 100}),
      f.Check(P::kTurnRight, "TurnRight Alarm", {10, 122, 100}),
      f.Check(P::kBrake, "Brake Alarm", {10, 136, 100}),
      f.Check(P::kOverEnable, "OverSpeed Enable", {kRight, 10, 100}),
      f.Label(P::kOverLabel, "OverSpeed", {kRight, 26, 70}),
      f.Edit(P::kOverSpeed, {kRight + 72, 26, 36}, S::Number),
      f.Label(P::kOverUnit, "km/h", {kRight + 112, 26, 30}),
      f.Label(P::kOverDelayLabel, "Delay Time", {kRight, 42, 70}),
      f.Edit(P::kOverDelay, {kRight + 72, 42, 36}, S::Number),
      f.Label(P::kOverDelayUnit, "s", {kRight + 112, 42, 20}),
      f.Check(P::kLowEnable, "LowSpeed Enable", {kRight, 62, 100}),
      f.Label(P::kLowLabel, "LowSpeed", {kRight, 78, 70}),
      f.Edit(P::kLowSpeed, {kRight + 72, 78, 36}, S::Number),
      f.Label(P::kLowUnit, "km/h", {kRight + 112, 78, 30}),
      f.Label(P::kLowDelayLabel, "Delay Time", {kRight, 94, 70}),
      f.Edit(P::kLowDelay, {kRight + 72, 94, 36}, S::Number),
      f.Label(P::kLowDelayUnit, "s", {kRight + 112, 94, 20}),
      f.Control(K::GroupBox, P::kChannelBox, c.T("Channel"), {6, 154, 348, 80}),
      f.List(P::kChannel, {16, 166, 80}),
      f.Label(P::kNameLabel, "Name", {110, 166, 30}),
      f.Edit(P::kName, {144, 166, 90}),
      f.Label(P::kBoard, "Board", {16, 186, 40}),
      f.Control(K::PushButton, P::kBoardSet, c.T("Set"), {60, 184, 40, 14}),
      f.Check(P::kBoardStream, "EncodeOSD", {110, 186, 70}),
      f.Check(P::kBoardPreview, "videoOSD", {190, 186, 60}, S::Hidden),
      f.Label(P::kGps, "GPS", {16, 206, 40}),
      f.Control(K::PushButton, P::kGpsSet, c.T("Set"), {60, 204, 40, 14}),
      f.Check(P::kGpsStream, "EncodeOSD", {110, 206, 70}),
      f.Check(P::kGpsPreview, "videoOSD", {190, 206, 60}, S::Hidden),
      f.Edit(P::kGpsText, {250, 204, 90}, S::Hidden),
      f.Control(K::PushButton, P::kSave, c.T("Save"), {244, 240, 50, 14}),
      f.Control(K::PushButton, P::kRefresh, c.T("Refresh"), {300, 240, 50, 14}),
  };
  return t;
}

// The vehicle record's form. A number field whose text is no number keeps the form's
// value, which FormFromControls sets to -1 for the form's checks to refuse.
const ui::FieldBindings<vehicle::VehicleForm>& VehicleFields() {
  using F = vehicle::VehicleForm;
  using P = CVehiclePage;
  // One table serves the pages of this class, so it holds control ids and members but no page.
  static const ui::FieldBindings<F> table = [] {
    ui::FieldBindings<F> f;
    f.Check(P::kBootEnable, &F::bootEnable)
        .ComboIndex(P::kBootHour, &F::bootHour)
        .Check(P::kShutdownEnable, &F::shutdownEnable)
        .ComboIndex(P::kShutdownHour, &F::shutdownHour)
        .Int(P::kDelay, &F::delayMinutes)
        .Keep()
        .Check(P::kNoDisk, &F::noDiskReboot)
        .Check(P::kOverEnable, &F::overSpeedEnable)
        .Check(P::kLowEnable, &F::lowSpeedEnable)
        .Int(P::kOverSpeed, &F::overSpeed)
        .Keep()
        .Int(P::kLowSpeed, &F::lowSpeed)
        .Keep()
        .Int(P::kOverDelay, &F::overSpeedDelay)
        .Keep()
        .Int(P::kLowDelay, &F::lowSpeedDelay)
        .Keep();
    // Alarm i of the form belongs to the i-th id in kAlarmIds, so reordering that list would move
    // the alarms to other boxes. The accessors capture i by value because they outlive the loop.
    for (size_t i = 0; i < P::kAlarmIds.size(); ++i) {
      f.Check(P::kAlarmIds[i], ui::FieldAccess<F, int64_t>{[i](const F& form) { return int64_t{form.alarms[i]}; },
                                                           [i](F& form, const int64_t& v) { form.alarms[i] = v != 0; }});
    }
    return f;
  }();
  return table;
}

// A channel's overlays. The page stores only the in-stream flags and the GPS text of a
// channel; the board text goes to every channel on a save.
const ui::FieldBindings<vehicle::ChannelForm>& VehicleChannelFields() {
  using F = vehicle::ChannelForm;
  using P = CVehiclePage;
  static const ui::FieldBindings<F> table = [] {
    ui::FieldBindings<F> f;
    f.Check(P::kBoardPreview, &F::boardOnPreview)
        .Check(P::kGpsPreview, &F::gpsOnPreview)
        .Check(P::kBoardStream, &F::boardInStream)
        .Check(P::kGpsStream, &F::gpsInStream)
        .Text(P::kName, &F::boardText)
        .Text(P::kGpsText, &F::gpsText);
    return f;
  }();
  return table;
}

// "Save" and "Refresh" are left out on purpose of this list's use: a failed read must still allow
// a refresh, while OnSave checks loaded_ for itself.
constexpr int kEnabledIds[] = {CVehiclePage::kBootEnable,   CVehiclePage::kBootHour,    CVehiclePage::kShutdownEnable,
                               CVehiclePage::kShutdownHour, CVehiclePage::kNoDisk,      CVehiclePage::kDelay,
                               CVehiclePage::kDelayLabel,   CVehiclePage::kBoardStream, CVehiclePage::kGpsStream,
                               CVehiclePage::kBoardPreview, CVehiclePage::kGpsPreview,  CVehiclePage::kName,
                               CVehiclePage::kGpsText,      CVehiclePage::kFrontDoor,   CVehiclePage::kBackDoor,
                               CVehiclePage::kTurnLeft,     CVehiclePage::kTurnRight,   CVehiclePage::kBrake};

// Pads to two digits, so 7 gives "07:00".
std::string Hour(int hour) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:00", hour);
  return text;
}

}  // namespace

CVehiclePage::CVehiclePage(QWidget* parent, PageContext context)
    : CParamPage(VehicleTemplate(context), kDialogId, parent, std::move(context)) {
  // Picking a channel only changes what is shown, so it must not count as an edit of the page.
  IgnoreChanges(kChannel);
  for (int id : {kBootHour, kShutdownHour}) {
    auto* hours = Item<QComboBox>(id);
    // Added in order from 0 to 23, so the list index is the hour itself; the form's ComboIndex
    // bindings depend on that.
    for (int h = 0; h < 24; ++h) hours->addItem(QString::fromStdString(Hour(h)));
  }
  LimitText(kDelay, 5);
  for (int id : {kOverSpeed, kLowSpeed}) LimitText(id, 4);
  for (int id : {kOverDelay, kLowDelay}) LimitText(id, 3);
  LimitText(kGpsText, static_cast<int>(vehicle::kGpsTextBytes));
  // Runs last, on controls that are already filled and limited; it changes only what is visible.
  ApplySwitches();
}

void CVehiclePage::ApplySwitches() {
  CCfgManager* m = Context().manager;
  // Without a manager the visibility set by the template stays.
  if (!m) return;
  // The fallback is 1, so the speed controls are hidden unless the configuration says otherwise.
  // Hidden controls remain bound: their values are still read and validated on a save.
  const bool hideSpeed = m->GetSwitch("CfgFunction", "FUNC_Hide_Vicle_OverSpeed", 1) != 0;
  for (int id : kSpeedIds) ShowItem(id, !hideSpeed);
  const int type = m->GetConfigInt("CfgFunction", "FUNC_Show_Vehicle_TYPE", 0);
  // A type other than 0 or 1 matches neither branch and leaves these controls as they are.
  if (type == 0) {
    for (int id : {kNoDisk, kGps, kGpsSet, kGpsStream}) ShowItem(id, true);
    for (int id : kAlarmIds) ShowItem(id, false);
  } else if (type == 1) {
    for (int id : {kNoDisk, kGps, kGpsSet, kGpsText}) ShowItem(id, false);
    for (int id : kAlarmIds) ShowItem(id, true);
  }
}

void CVehiclePage::EnableForm(bool enable) {
  for (int id : kEnabledIds) EnableItem(id, enable);
}

void CVehiclePage::Load() {
  // The -1 asks for a first load, which builds the channel list; a failure leaves loaded_ false,
  // and OnSave then does nothing.
  loaded_ = ReadAll(-1);
  SetChanged(false);
  ShowLoaded();
}

// select < 0: a first load, which builds the channel list; otherwise the refresh of the
// channel selected.
bool CVehiclePage::ReadAll(int select) {
  const PageContext& c = Context();
  // Cleared first because ShowRecord also runs after a failure: the form then shows an empty
  // record and not values from an earlier read.
  record_ = devproto::layout::remote::VehicleRecord{};
  probe_ = vehicle::OverlaySlot{};
  int32_t vehicleRead = 0, probeRead = 0;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(CParamTaskDlg::kRefresh, kVehicleCommand, &vehicleRead, RecordBytes(), -1);
    // The probe is the slot of the selected channel, or of channel 0 on a first load, when select
    // is negative. Both tasks must succeed before the remaining slots are asked for.
    batch.AddTask(CParamTaskDlg::kRefresh, kOverlayCommand, &probeRead, SlotBytes(probe_), std::max(0, select));
    c.runTasks(batch);
  }
  const bool ok = vehicleRead != 0 && probeRead != 0;
  if (ok) {
    if (select < 0) {
      channels_ = vehicle::ChannelCount(probe_);
      auto* list = Item<QComboBox>(kChannel);
      // Clearing and filling the list changes its current index, which would otherwise run
      // OnChannelChange in the middle of the read.
      const QSignalBlocker quiet(list);
      list->clear();
      for (int i = 0; i < channels_; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%s %02d", c.T("channel").c_str(), i + 1);
        list->addItem(QString::fromStdString(text));
      }
      select = 0;
    }
    // Each channel reports into its own element, so one failed slot does not fail the whole read;
    // it is only marked in read_.
    std::array<int32_t, vehicle::kMaxChannels> results{};
    if (c.calls && c.tasks && c.runTasks && channels_ > 0) {
      CParamTaskDlg batch(this, *c.calls, *c.tasks);
      for (int i = 0; i < channels_; ++i)
        batch.AddTask(CParamTaskDlg::kRefresh, kOverlayCommand, &results[static_cast<size_t>(i)],
                      SlotBytes(slots_[static_cast<size_t>(i)]), i);
      c.runTasks(batch);
    }
    // With 4 channels and results 1, 1, 0, 1, the third is marked unread, as are the elements past
    // the fourth. OnSave leaves such slots out.
    for (int i = 0; i < vehicle::kMaxChannels; ++i)
      read_[static_cast<size_t>(i)] = i < channels_ && results[static_cast<size_t>(i)] != 0;
  }
  EnableForm(ok);
  ShowRecord();
  if (select < 0) select = 0;
  if (channels_ > 0) {
    // The slots are fresh while the controls still show old values. A change signal here would
    // store those old values over what was just read.
    const QSignalBlocker quiet(Item<QComboBox>(kChannel));
    SetCurSel(kChannel, std::min(select, channels_ - 1));
  }
  shown_ = -1;
  // Runs after a failure or with no channels as well; the clamp keeps the index inside slots_.
  ShowChannel(std::clamp(select, 0, vehicle::kMaxChannels - 1));
  return ok;
}

void CVehiclePage::ShowRecord() {
  // Filling the speeds runs none of their typing limits.
  limiting_ = true;
  // The boxes are filled one after another, so a limit running in between would compare a new
  // speed with an old one and could alter the device's value.
  VehicleFields().Show(*this, vehicle::FormOf(record_));
  limiting_ = false;
}

void CVehiclePage::ShowChannel(int channel) {
  // Remembers which slot the controls now belong to, so that OnChannelChange knows where to put
  // them back.
  shown_ = channel;
  limiting_ = true;
  VehicleChannelFields().Show(*this, vehicle::ChannelFormOf(slots_[static_cast<size_t>(channel)]));
  limiting_ = false;
}

vehicle::VehicleForm CVehiclePage::FormFromControls() const {
  vehicle::VehicleForm f;
  // An emptied delay box, for instance, leaves -1 in the form instead of passing for a real 0.
  f.delayMinutes = f.overSpeed = f.lowSpeed = f.overSpeedDelay = f.lowSpeedDelay = -1;
  VehicleFields().Read(*this, f);
  return f;
}

vehicle::ChannelForm CVehiclePage::ChannelFromControls() const {
  vehicle::ChannelForm f;
  VehicleChannelFields().Read(*this, f);
  return f;
}

void CVehiclePage::OnChannelChange() {
  const int selected = GetCurSel(kChannel);
  // Picking the channel already shown does nothing, which keeps its unsaved edits on the controls.
  if (selected < 0 || selected == shown_ || selected >= channels_) return;
  // Must come before ShowChannel overwrites the controls. Going from the first channel to the
  // third stores into slots_[0] and then shows slots_[2]; nothing is sent yet.
  if (shown_ >= 0) vehicle::StoreChannel(slots_[static_cast<size_t>(shown_)], ChannelFromControls());
  ShowChannel(selected);
}

void CVehiclePage::OnSave() {
  if (!loaded_) return;
  // Typing in the over speed box limits only that box, so the low speed may no longer fit under a
  // lowered over speed; it is limited again before the form is read.
  ClampSpeeds(kLowSpeed);
  const vehicle::VehicleForm form = FormFromControls();
  // Checked before record_ or a slot is touched, so a refusal leaves the data as it was.
  const vehicle::Check check = vehicle::Validate(form);
  if (check.result != vehicle::Result::Ok) {
    // A refused value sends nothing.
    ui::FieldError error;
    error.problem = ui::FieldProblem::OutOfRange;
    error.min = std::to_string(check.low);
    error.max = std::to_string(check.high);
    ui::ModalMessageBox(this, ui::FieldErrorText(error, [this](const std::string& s) { return Context().T(s); }),
                        "", platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return;
  }
  const int selected = GetCurSel(kChannel);
  const vehicle::ChannelForm shown = ChannelFromControls();
  // The visible channel's edits are still only on the controls, since slots are otherwise written
  // when the channel changes.
  if (selected >= 0 && selected < channels_) vehicle::StoreChannel(slots_[static_cast<size_t>(selected)], shown);
  vehicle::Apply(record_, form);
  // The name on the controls is cut to its limit once and then written to each slot that was read,
  // whichever channel is shown.
  const std::string name = vehicle::LimitBoardText(shown.boardText);
  unread_.clear();
  for (int i = 0; i < channels_; ++i) {
    if (!read_[static_cast<size_t>(i)]) {
      unread_.push_back(i);
      continue;
    }
    vehicle::PutBoardText(slots_[static_cast<size_t>(i)], name);
  }
  const PageContext& c = Context();
  std::array<int32_t, vehicle::kMaxChannels> results{};
  int32_t vehicleSaved = 0;
  // Starts as true so that a page without the means to run tasks reports a failure and not a
  // silent success.
  bool failed = true;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    // A channel whose overlays were never read would go out from a zero slot: skipped.
    for (int i = 0; i < channels_; ++i) {
      if (!read_[static_cast<size_t>(i)]) continue;
      batch.AddTask(CParamTaskDlg::kSave, kOverlayCommand, &results[static_cast<size_t>(i)],
                    &slots_[static_cast<size_t>(i)], i);
    }
    // The vehicle record joins the same batch after the overlays, and its result counts toward the
    // outcome below.
    batch.AddTask(CParamTaskDlg::kSave, kVehicleCommand, &vehicleSaved, &record_, -1);
    c.runTasks(batch);
    failed = vehicleSaved == 0;
    // Only channels that were sent can fail the save. With read_ 1, 0, 1 and results 1, 0, 1 the
    // save succeeds, and the second channel is named in the message further down.
    for (int i = 0; i < channels_; ++i) failed = failed || (read_[static_cast<size_t>(i)] && results[static_cast<size_t>(i)] == 0);
  }
  if (failed) {
    ShowOperationFailed();
  } else {
    // After a failure the change mark stays, since the edits have not all reached the device.
    SetChanged(false);
  }
  // Shown whether or not the save succeeded, because the skipped channels are a separate matter.
  if (!unread_.empty()) {
    std::string list;
    // Indices become the numbers the user sees: unread 1 and 3 give "2, 4".
    for (int channel : unread_) list += (list.empty() ? "" : ", ") + std::to_string(channel + 1);
    ui::ModalMessageBox(this, c.T("The overlays of these channels could not be read and were not saved:") + " " + list,
                        c.T("Error!"), platform::MB_OK | platform::MB_ICONINFORMATION);
  }
}

void CVehiclePage::OnRefresh() {
  // With nothing selected GetCurSel is negative, which ReadAll would take for a first load; 0
  // keeps this a refresh.
  const int selected = std::max(0, GetCurSel(kChannel));
  loaded_ = ReadAll(selected);
  SetChanged(false);
}

void CVehiclePage::OnSet(bool gps) {
  const int channel = GetCurSel(kChannel);
  if (channel < 0 || channel >= channels_) return;
  // A reference into slots_, so the result lands in the slot itself and goes out with the next
  // save.
  devproto::layout::remote::OverlayItem& item =
      gps ? slots_[static_cast<size_t>(channel)].osd.gps : slots_[static_cast<size_t>(channel)].osd.board;
  // The dialog edits the item's first 28 bytes in place.
  OsdBlock block{};
  // The copies below move exactly this many bytes each way; the rest of the item is left
  // untouched.
  static_assert(sizeof block == 28);
  std::memcpy(&block, &item, sizeof block);
  COsdPositionDlg dialog(this, Context());
  dialog.SetOsd(&block, channel, Context().T(gps ? "GPS" : "Board"));
  dialog.DoModal();
  // Copied back whatever DoModal returns, so the slot takes the state in which the dialog left the
  // block.
  std::memcpy(&item, &block, sizeof block);
}

void CVehiclePage::ClampSpeeds(int id) {
  // Writing a limited value changes the edit and brings the call back here; the flag ends that
  // second round at once.
  if (limiting_) return;
  bool ok = false;
  limiting_ = true;
  if (id == kOverSpeed) {
    const int over = GetDlgItemInt(kOverSpeed, &ok);
    // Text that is no number, such as an emptied box, is left alone so the user can go on typing.
    if (ok && vehicle::ClampOverSpeed(over) != over) SetDlgItemInt(kOverSpeed, vehicle::ClampOverSpeed(over));
  } else if (id == kLowSpeed) {
    const int low = GetDlgItemInt(kLowSpeed, &ok);
    bool overOk = false;
    const int over = GetDlgItemInt(kOverSpeed, &overOk);
    // The low speed is limited against the over speed, so both boxes must hold numbers before
    // anything is written.
    if (ok && overOk && vehicle::ClampLowSpeed(low, over) != low)
      SetDlgItemInt(kLowSpeed, vehicle::ClampLowSpeed(low, over));
  }
  limiting_ = false;
}

void CVehiclePage::LimitName() {
  if (limiting_) return;
  auto* edit = Item<QLineEdit>(kName);
  if (!edit) return;
  const std::string text = edit->text().toStdString();
  const std::string cut = vehicle::LimitBoardText(text);
  // Text within the limit is not written back, which would move the cursor to the end while the
  // user edits in the middle.
  if (cut == text) return;
  limiting_ = true;
  edit->setText(QString::fromStdString(cut));
  edit->setCursorPosition(edit->text().size());
  edit->setFocus();
  limiting_ = false;
}

void CVehiclePage::OnCommand(int id, int code) {
  if (code == kSelChange) {
    if (id == kChannel) OnChannelChange();
    return;
  }
  if (code == kEditChange) {
    // The delay is limited on its own and does not pass through limiting_, unlike the speeds and
    // the name.
    if (id == kDelay) helpers::ClampEditNumber(Item<QLineEdit>(kDelay), 0, vehicle::kDelayMaxMinutes);
    if (id == kOverSpeed || id == kLowSpeed) ClampSpeeds(id);
    if (id == kName) LimitName();
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kSave: OnSave(); break;
    case kRefresh: OnRefresh(); break;
    case kBoardSet: OnSet(false); break;
    case kGpsSet: OnSet(true); break;
    default: break;
  }
}

}  // namespace tavix::paramdesk
