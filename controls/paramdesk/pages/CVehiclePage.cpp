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

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate VehicleTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "VEHICLE Config";
  t.cx = 360;
  t.cy = 262;
  auto check = [&](int id, const char* text, int x, int y, int cx = 100, uint32_t style = 0) {
    return ui::ControlSpec{id, K::CheckBox, c.T(text), x, y, cx, 11, style};
  };
  auto label = [&](int id, const char* text, int x, int y, int cx = 70) {
    return ui::ControlSpec{id, K::Static, c.T(text), x, y + 2, cx, 10};
  };
  auto edit = [](int id, int x, int y, int cx = 36, uint32_t style = S::Number) {
    return ui::ControlSpec{id, K::Edit, "", x, y, cx, 13, style};
  };
  constexpr int kRight = 190;
  t.controls = {
      check(CVehiclePage::kBootEnable, "Auto Boot Enable", 10, 10),
      {CVehiclePage::kBootHour, K::ComboDropList, "", 116, 8, 50, 150},
      check(CVehiclePage::kShutdownEnable, "Auto Shutdown Enable", 10, 28),
      {CVehiclePage::kShutdownHour, K::ComboDropList, "", 116, 26, 50, 150},
      label(CVehiclePage::kDelayLabel, "Auto Shutdown Delay Time", 10, 44, 104),
      edit(CVehiclePage::kDelay, 116, 44, 36),
      label(CVehiclePage::kMinutes, "Minutes", 156, 44, 30),
      check(CVehiclePage::kNoDisk, "Nodisk AutoReboot", 10, 64),
      check(CVehiclePage::kFrontDoor, "FrontDoor Alarm", 10, 80),
      check(CVehiclePage::kBackDoor, "BackDoor Alarm", 10, 94),
      check(CVehiclePage::kTurnLeft, "TurnLeft Alram", 10, 108),
      check(CVehiclePage::kTurnRight, "TurnRight Alarm", 10, 122),
      check(CVehiclePage::kBrake, "Brake Alarm", 10, 136),
      check(CVehiclePage::kOverEnable, "OverSpeed Enable", kRight, 10),
      label(CVehiclePage::kOverLabel, "OverSpeed", kRight, 26),
      edit(CVehiclePage::kOverSpeed, kRight + 72, 26),
      label(CVehiclePage::kOverUnit, "km/h", kRight + 112, 26, 30),
      label(CVehiclePage::kOverDelayLabel, "Delay Time", kRight, 42),
      edit(CVehiclePage::kOverDelay, kRight + 72, 42),
      label(CVehiclePage::kOverDelayUnit, "s", kRight + 112, 42, 20),
      check(CVehiclePage::kLowEnable, "LowSpeed Enable", kRight, 62),
      label(CVehiclePage::kLowLabel, "LowSpeed", kRight, 78),
      edit(CVehiclePage::kLowSpeed, kRight + 72, 78),
      label(CVehiclePage::kLowUnit, "km/h", kRight + 112, 78, 30),
      label(CVehiclePage::kLowDelayLabel, "Delay Time", kRight, 94),
      edit(CVehiclePage::kLowDelay, kRight + 72, 94),
      label(CVehiclePage::kLowDelayUnit, "s", kRight + 112, 94, 20),
      {CVehiclePage::kChannelBox, K::GroupBox, c.T("Channel"), 6, 154, 348, 80},
      {CVehiclePage::kChannel, K::ComboDropList, "", 16, 166, 80, 150},
      label(CVehiclePage::kNameLabel, "Name", 110, 166, 30),
      edit(CVehiclePage::kName, 144, 166, 90, 0),
      label(CVehiclePage::kBoard, "Board", 16, 186, 40),
      {CVehiclePage::kBoardSet, K::PushButton, c.T("Set"), 60, 184, 40, 14},
      check(CVehiclePage::kBoardStream, "EncodeOSD", 110, 186, 70),
      check(CVehiclePage::kBoardPreview, "videoOSD", 190, 186, 60, S::Hidden),
      label(CVehiclePage::kGps, "GPS", 16, 206, 40),
      {CVehiclePage::kGpsSet, K::PushButton, c.T("Set"), 60, 204, 40, 14},
      check(CVehiclePage::kGpsStream, "EncodeOSD", 110, 206, 70),
      check(CVehiclePage::kGpsPreview, "videoOSD", 190, 206, 60, S::Hidden),
      edit(CVehiclePage::kGpsText, 250, 204, 90, S::Hidden),
      {CVehiclePage::kSave, K::PushButton, c.T("Save"), 244, 240, 50, 14},
      {CVehiclePage::kRefresh, K::PushButton, c.T("Refresh"), 300, 240, 50, 14},
  };
  return t;
}

constexpr int kEnabledIds[] = {CVehiclePage::kBootEnable,   CVehiclePage::kBootHour,    CVehiclePage::kShutdownEnable,
                               CVehiclePage::kShutdownHour, CVehiclePage::kNoDisk,      CVehiclePage::kDelay,
                               CVehiclePage::kDelayLabel,   CVehiclePage::kBoardStream, CVehiclePage::kGpsStream,
                               CVehiclePage::kBoardPreview, CVehiclePage::kGpsPreview,  CVehiclePage::kName,
                               CVehiclePage::kGpsText,      CVehiclePage::kFrontDoor,   CVehiclePage::kBackDoor,
                               CVehiclePage::kTurnLeft,     CVehiclePage::kTurnRight,   CVehiclePage::kBrake};

std::string Hour(int hour) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:00", hour);
  return text;
}

}  // namespace

CVehiclePage::CVehiclePage(QWidget* parent, PageContext context)
    : CParamPage(VehicleTemplate(context), kDialogId, parent, std::move(context)) {
  IgnoreChanges(kChannel);
  for (int id : {kBootHour, kShutdownHour}) {
    auto* hours = Item<QComboBox>(id);
    for (int h = 0; h < 24; ++h) hours->addItem(QString::fromStdString(Hour(h)));
  }
  LimitText(kDelay, 5);
  for (int id : {kOverSpeed, kLowSpeed}) LimitText(id, 4);
  for (int id : {kOverDelay, kLowDelay}) LimitText(id, 3);
  LimitText(kGpsText, static_cast<int>(vehicle::kGpsTextBytes));
  ApplySwitches();
}

void CVehiclePage::ApplySwitches() {
  CCfgManager* m = Context().manager;
  if (!m) return;
  const bool hideSpeed = m->GetSwitch("CfgFunction", "FUNC_Hide_Vicle_OverSpeed", 1) != 0;
  for (int id : kSpeedIds) ShowItem(id, !hideSpeed);
  const int type = m->GetConfigInt("CfgFunction", "FUNC_Show_Vehicle_TYPE", 0);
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
  loaded_ = ReadAll(-1);
  SetChanged(false);
  ShowLoaded();
}

// select < 0: a first load, which builds the channel list; otherwise the refresh of the
// channel selected.
bool CVehiclePage::ReadAll(int select) {
  const PageContext& c = Context();
  record_ = devproto::layout::remote::VehicleRecord{};
  probe_ = vehicle::OverlaySlot{};
  int32_t vehicleRead = 0, probeRead = 0;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(CParamTaskDlg::kRefresh, kVehicleCommand, &vehicleRead, RecordBytes(), -1);
    batch.AddTask(CParamTaskDlg::kRefresh, kOverlayCommand, &probeRead, SlotBytes(probe_), std::max(0, select));
    c.runTasks(batch);
  }
  const bool ok = vehicleRead != 0 && probeRead != 0;
  if (ok) {
    if (select < 0) {
      channels_ = vehicle::ChannelCount(probe_);
      auto* list = Item<QComboBox>(kChannel);
      const QSignalBlocker quiet(list);
      list->clear();
      for (int i = 0; i < channels_; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%s %02d", c.T("channel").c_str(), i + 1);
        list->addItem(QString::fromStdString(text));
      }
      select = 0;
    }
    std::array<int32_t, vehicle::kMaxChannels> results{};
    if (c.calls && c.tasks && c.runTasks && channels_ > 0) {
      CParamTaskDlg batch(this, *c.calls, *c.tasks);
      for (int i = 0; i < channels_; ++i)
        batch.AddTask(CParamTaskDlg::kRefresh, kOverlayCommand, &results[static_cast<size_t>(i)],
                      SlotBytes(slots_[static_cast<size_t>(i)]), i);
      c.runTasks(batch);
    }
    for (int i = 0; i < vehicle::kMaxChannels; ++i)
      read_[static_cast<size_t>(i)] = i < channels_ && results[static_cast<size_t>(i)] != 0;
  }
  EnableForm(ok);
  ShowRecord();
  if (select < 0) select = 0;
  if (channels_ > 0) {
    const QSignalBlocker quiet(Item<QComboBox>(kChannel));
    SetCurSel(kChannel, std::min(select, channels_ - 1));
  }
  shown_ = -1;
  ShowChannel(std::clamp(select, 0, vehicle::kMaxChannels - 1));
  return ok;
}

void CVehiclePage::ShowRecord() {
  const vehicle::VehicleForm f = vehicle::FormOf(record_);
  CheckDlgButton(kBootEnable, f.bootEnable);
  SetCurSel(kBootHour, f.bootHour);
  CheckDlgButton(kShutdownEnable, f.shutdownEnable);
  SetCurSel(kShutdownHour, f.shutdownHour);
  SetDlgItemInt(kDelay, f.delayMinutes);
  CheckDlgButton(kNoDisk, f.noDiskReboot);
  CheckDlgButton(kOverEnable, f.overSpeedEnable);
  CheckDlgButton(kLowEnable, f.lowSpeedEnable);
  limiting_ = true;
  SetDlgItemInt(kOverSpeed, f.overSpeed);
  SetDlgItemInt(kLowSpeed, f.lowSpeed);
  limiting_ = false;
  SetDlgItemInt(kOverDelay, f.overSpeedDelay);
  SetDlgItemInt(kLowDelay, f.lowSpeedDelay);
  for (size_t i = 0; i < kAlarmIds.size(); ++i) CheckDlgButton(kAlarmIds[i], f.alarms[i]);
}

void CVehiclePage::ShowChannel(int channel) {
  shown_ = channel;
  const vehicle::ChannelForm f = vehicle::ChannelFormOf(slots_[static_cast<size_t>(channel)]);
  CheckDlgButton(kBoardPreview, f.boardOnPreview);
  CheckDlgButton(kGpsPreview, f.gpsOnPreview);
  CheckDlgButton(kBoardStream, f.boardInStream);
  CheckDlgButton(kGpsStream, f.gpsInStream);
  limiting_ = true;
  SetItemText(kName, f.boardText);
  limiting_ = false;
  SetItemText(kGpsText, f.gpsText);
}

vehicle::VehicleForm CVehiclePage::FormFromControls() const {
  vehicle::VehicleForm f;
  auto number = [this](int id) {
    bool ok = false;
    const int v = GetDlgItemInt(id, &ok);
    return ok ? v : -1;
  };
  f.bootEnable = IsDlgButtonChecked(kBootEnable) == 1;
  f.bootHour = std::max(0, GetCurSel(kBootHour));
  f.shutdownEnable = IsDlgButtonChecked(kShutdownEnable) == 1;
  f.shutdownHour = std::max(0, GetCurSel(kShutdownHour));
  f.delayMinutes = number(kDelay);
  f.noDiskReboot = IsDlgButtonChecked(kNoDisk) == 1;
  f.overSpeedEnable = IsDlgButtonChecked(kOverEnable) == 1;
  f.lowSpeedEnable = IsDlgButtonChecked(kLowEnable) == 1;
  f.overSpeed = number(kOverSpeed);
  f.lowSpeed = number(kLowSpeed);
  f.overSpeedDelay = number(kOverDelay);
  f.lowSpeedDelay = number(kLowDelay);
  for (size_t i = 0; i < kAlarmIds.size(); ++i) f.alarms[i] = IsDlgButtonChecked(kAlarmIds[i]) == 1;
  return f;
}

vehicle::ChannelForm CVehiclePage::ChannelFromControls() const {
  vehicle::ChannelForm f;
  f.boardInStream = IsDlgButtonChecked(kBoardStream) == 1;
  f.gpsInStream = IsDlgButtonChecked(kGpsStream) == 1;
  f.gpsText = GetItemText(kGpsText);
  return f;
}

void CVehiclePage::OnChannelChange() {
  const int selected = GetCurSel(kChannel);
  if (selected < 0 || selected == shown_ || selected >= channels_) return;
  if (shown_ >= 0) vehicle::StoreChannel(slots_[static_cast<size_t>(shown_)], ChannelFromControls());
  ShowChannel(selected);
}

void CVehiclePage::OnSave() {
  if (!loaded_) return;
  ClampSpeeds(kLowSpeed);
  const vehicle::VehicleForm form = FormFromControls();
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
  if (selected >= 0 && selected < channels_) {
    vehicle::StoreChannel(slots_[static_cast<size_t>(selected)], ChannelFromControls());
  }
  vehicle::Apply(record_, form);
  const std::string name = vehicle::LimitBoardText(GetItemText(kName));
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
  bool failed = true;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    // A channel whose overlays were never read would go out from a zero slot: skipped.
    for (int i = 0; i < channels_; ++i) {
      if (!read_[static_cast<size_t>(i)]) continue;
      batch.AddTask(CParamTaskDlg::kSave, kOverlayCommand, &results[static_cast<size_t>(i)],
                    &slots_[static_cast<size_t>(i)], i);
    }
    batch.AddTask(CParamTaskDlg::kSave, kVehicleCommand, &vehicleSaved, &record_, -1);
    c.runTasks(batch);
    failed = vehicleSaved == 0;
    for (int i = 0; i < channels_; ++i) failed = failed || (read_[static_cast<size_t>(i)] && results[static_cast<size_t>(i)] == 0);
  }
  if (failed) {
    ShowOperationFailed();
  } else {
    SetChanged(false);
  }
  if (!unread_.empty()) {
    std::string list;
    for (int channel : unread_) list += (list.empty() ? "" : ", ") + std::to_string(channel + 1);
    ui::ModalMessageBox(this, c.T("The overlays of these channels could not be read and were not saved:") + " " + list,
                        c.T("Error!"), platform::MB_OK | platform::MB_ICONINFORMATION);
  }
}

void CVehiclePage::OnRefresh() {
  const int selected = std::max(0, GetCurSel(kChannel));
  loaded_ = ReadAll(selected);
  SetChanged(false);
}

void CVehiclePage::OnSet(bool gps) {
  const int channel = GetCurSel(kChannel);
  if (channel < 0 || channel >= channels_) return;
  devproto::layout::remote::OverlayItem& item =
      gps ? slots_[static_cast<size_t>(channel)].osd.gps : slots_[static_cast<size_t>(channel)].osd.board;
  // The dialog edits the item's first 28 bytes in place.
  OsdBlock block{};
  static_assert(sizeof block == 28);
  std::memcpy(&block, &item, sizeof block);
  COsdPositionDlg dialog(this, Context());
  dialog.SetOsd(&block, channel, Context().T(gps ? "GPS" : "Board"));
  dialog.DoModal();
  std::memcpy(&item, &block, sizeof block);
}

void CVehiclePage::ClampSpeeds(int id) {
  if (limiting_) return;
  bool ok = false;
  limiting_ = true;
  if (id == kOverSpeed) {
    const int over = GetDlgItemInt(kOverSpeed, &ok);
    if (ok && vehicle::ClampOverSpeed(over) != over) SetDlgItemInt(kOverSpeed, vehicle::ClampOverSpeed(over));
  } else if (id == kLowSpeed) {
    const int low = GetDlgItemInt(kLowSpeed, &ok);
    bool overOk = false;
    const int over = GetDlgItemInt(kOverSpeed, &overOk);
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
