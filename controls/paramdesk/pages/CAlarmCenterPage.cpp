/*
 * Shows and edits the device's alarm centre record: the enable flag, host address, port and report
 * time. Load and OnRefresh both go through Read, which replaces record_ and sets loaded_;
 * FillLists then enables the controls and rebuilds the lists, and ShowValues fills them. OnSave
 * works the other way: StoreValues copies the controls into record_, and a task batch writes it to
 * the device. FillLists has to run before ShowValues, since it clears the combos and with them the
 * selection.
 */
#include "controls/paramdesk/pages/CAlarmCenterPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/PageText.h"
#include "platform/MessageBox.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/IpAddressEdit.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

namespace {

// The position in this table is the stored reportDay value, so the order must not change: 0 is
// "NEVER", 1 "Everyday", 2 "Sun." and 8 "Sat.".
constexpr const char* kAlarmCenterDays[] = {"NEVER", "Everyday", "Sun.", "Mon.", "Tues.",
                                            "Wed.",  "Thurs.",   "Fri.", "Sat."};

ui::DialogTemplate CenterTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "ALARM CENTER";
  t.cx = 400;
  t.cy = 262;
  const ui::FormBuilder f([&c](const std::string& s) { return c.T(s); });
  t.controls = {
      f.Check(CAlarmCenterPage::kEnable, "Enable", {12, 12, 80, 12}),
      f.Label(CAlarmCenterPage::kHostIpLabel, "Host IP", {12, 32, 50}),
      f.Ip(CAlarmCenterPage::kHostIp, {66, 32, 96}),
      f.Label(CAlarmCenterPage::kHostPortLabel, "Host Port", {12, 52, 50}),
      f.Edit(CAlarmCenterPage::kHostPort, {66, 52, 40}, S::Number),
      f.Label(CAlarmCenterPage::kHostPortRange, "0~65535", {110, 52, 50}, S::NoTranslate),
      f.Label(CAlarmCenterPage::kDayLabel, "Day", {12, 72, 50}),
      f.List(CAlarmCenterPage::kDay, {66, 72, 70, 120}),
      f.Label(CAlarmCenterPage::kHourLabel, "Hour", {146, 72, 30}),
      f.List(CAlarmCenterPage::kHour, {178, 72, 40, 120}),
      f.Control(K::PushButton, CAlarmCenterPage::kDefault, c.T("Default"), {6, 244, 50, 14}, S::Hidden),
      f.Control(K::PushButton, CAlarmCenterPage::kSave, c.T("Save"), {286, 244, 50, 14}),
      f.Control(K::PushButton, CAlarmCenterPage::kRefresh, c.T("Refresh"), {342, 244, 50, 14}),
  };
  return t;
}

}  // namespace

CAlarmCenterPage::CAlarmCenterPage(QWidget* parent, PageContext context)
    : CParamPage(CenterTemplate(context), kDialogId, parent, std::move(context)) {
  // Five characters are enough for the highest port, 65535.
  LimitText(kHostPort, 5);
  IgnoreChanges(kDay);
  IgnoreChanges(kHour);
  FillLists(false);
}

CAlarmCenterPage::~CAlarmCenterPage() = default;

// Runs one task of the given kind and reports whether the record arrived. The task sets read
// through its pointer; if the context lacks what a batch needs, read stays 0 and counts as a
// failure. A failed read leaves a zeroed record_, so no older values remain to be saved.
bool CAlarmCenterPage::Read(int kind) {
  const PageContext& c = Context();
  int32_t read = 0;
  AlarmCenterPageRecord fresh{};
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(kind, kCenterCommand, &read, std::span<uint8_t>(reinterpret_cast<uint8_t*>(&fresh), sizeof fresh), -1);
    c.runTasks(batch);
  }
  loaded_ = read != 0;
  record_ = loaded_ ? fresh : AlarmCenterPageRecord{};
  return loaded_;
}

void CAlarmCenterPage::Load() {
  // Read runs first, as the argument, so FillLists already sees the new record's timeSupported.
  FillLists(Read(CParamTaskDlg::kGet));
  if (loaded_) ShowValues();
  SetChanged(false);
  ShowLoaded();
}

void CAlarmCenterPage::OnRefresh() {
  FillLists(Read(CParamTaskDlg::kRefresh));
  SetChanged(false);
  // On failure the boxes keep their earlier text but are disabled, and OnSave refuses to run until
  // a later read succeeds.
  if (!loaded_) {
    ShowOperationFailed();
    return;
  }
  ShowValues();
}

void CAlarmCenterPage::FillLists(bool enable) {
  for (int id : {int(kEnable), int(kHostIp), int(kHostPort), int(kDay), int(kHour), int(kSave)}) EnableItem(id, enable);
  // Refresh stays enabled even after a failed read, because it is the way to try again.
  EnableItem(kRefresh, true);
  auto* days = Item<QComboBox>(kDay);
  auto* hours = Item<QComboBox>(kHour);
  if (days) days->clear();
  if (hours) hours->clear();
  // The day and hour rows appear only when the record was read and says the device has them.
  const bool timed = enable && record_.timeSupported != 0;
  for (int id : {int(kDayLabel), int(kDay), int(kHourLabel), int(kHour)}) ShowItem(id, timed);
  if (!enable || !days || !hours) return;
  for (int d = 0; d < 9; ++d) helpers::AddComboItem(days, -1, Context().T(kAlarmCenterDays[d]), d);
  for (int h = 0; h < 24; ++h) helpers::AddComboItem(hours, -1, std::to_string(h), h);
}

// The enable and the port (outside 1..65535: the nearest end; a text that is no number keeps
// the stored one); the address and the report time are the page's own.
const ui::FieldBindings<AlarmCenterPageRecord>& CAlarmCenterPage::Fields() {
  static const ui::FieldBindings<AlarmCenterPageRecord> fields =
      ui::FieldBindings<AlarmCenterPageRecord>()
          .Check(kEnable, &AlarmCenterPageRecord::enable)
          .UInt(kHostPort, &AlarmCenterPageRecord::hostPort, 1, 65535)
          .Clamp();
  return fields;
}

void CAlarmCenterPage::ShowValues() {
  Fields().Show(*this, record_);
  helpers::SetIpText(Item<ui::IpAddressEdit>(kHostIp),
                     pagetext::Utf8FieldToText(reinterpret_cast<const uint8_t*>(record_.hostIp), sizeof record_.hostIp));
  // A day or hour outside the lists selects nothing (and is kept).
  auto select = [this](int id, int32_t value) {
    auto* box = Item<QComboBox>(id);
    if (box) box->setCurrentIndex(value >= 0 && value < box->count() ? value : -1);
  };
  select(kDay, record_.reportDay);
  select(kHour, record_.reportHour);
}

void CAlarmCenterPage::StoreValues() {
  Fields().Read(*this, record_);
  const std::string ip = helpers::GetIpText(Item<ui::IpAddressEdit>(kHostIp));
  std::memset(record_.hostIp, 0, sizeof record_.hostIp);
  // Copies at most one byte less than the field holds. After the memset this leaves a terminating
  // zero even when the text is too long.
  std::memcpy(record_.hostIp, ip.data(), std::min(ip.size(), sizeof record_.hostIp - 1));
  if (record_.timeSupported == 0) return;
  // List position and stored value are the same number, so hour index 7 stores 7. With no
  // selection the index is negative and the stored value stays.
  if (GetCurSel(kDay) >= 0) record_.reportDay = GetCurSel(kDay);
  if (GetCurSel(kHour) >= 0) record_.reportHour = GetCurSel(kHour);
}

void CAlarmCenterPage::OnSave() {
  if (!loaded_) return;
  StoreValues();
  const PageContext& c = Context();
  int32_t saved = 0, signalled = 0;
  // Starting from IDCANCEL sends a context that can't run a batch down the failure path below.
  int outcome = platform::IDCANCEL;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(CParamTaskDlg::kSave, kCenterCommand, &saved, &record_, -1);
    // After a save the refresh only signals the host; its buffer is not the page's.
    AlarmCenterPageRecord echo{};
    batch.AddTask(CParamTaskDlg::kRefresh, kCenterCommand, &signalled,
                  std::span<uint8_t>(reinterpret_cast<uint8_t*>(&echo), sizeof echo), -1);
    outcome = c.runTasks(batch);
  }
  // The batch must end with IDOK and the save task must have set its flag. The result of the
  // refresh task is not checked.
  if (outcome != platform::IDOK || !saved) {
    ShowOperationFailed();
    return;
  }
  SetChanged(false);
  ShowRestartNotice();
}

void CAlarmCenterPage::OnCommand(int id, int code) {
  if (id == kHostPort && code == kEditChange) {
    // Limits the port while it is being typed; Fields applies the same range again when the value
    // is stored.
    helpers::ClampEditNumber(Item<QLineEdit>(id), 1, 65535);
    return;
  }
  if (code != kClicked) return;
  if (id == kSave) OnSave();
  if (id == kRefresh) OnRefresh();
}

}  // namespace tavix::paramdesk
