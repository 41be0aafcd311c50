/*
 * Lets the user view and edit the device's time-server record as a form. The constructor leaves
 * the fields disabled until Read, called by Load or OnRefresh, has filled record_ from the device
 * and Show has copied it to the controls. Saving goes the other way: Collect checks the controls
 * and copies them into record_, and the whole record is then passed on to be saved. The loaded_
 * flag joins the two paths, because OnSave does nothing unless the last read succeeded.
 */
#include "controls/paramdesk/pages/CNtpPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <utility>

#include "controls/configkit/CFilterEdit.h"
#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/pages/ServicePageParts.h"
#include "platform/MessageBox.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

namespace {

using NtpRecord = devproto::layout::NtpRecord;

ui::DialogTemplate NtpTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  const ui::FormBuilder f([&](const std::string& s) { return c.T(s); });
  ui::DialogTemplate t;
  t.caption = "NTP";
  t.cx = 330;
  t.cy = 250;
  t.controls = {
      f.Check(CNtpPage::kEnable, "Enable", {20, 14, 80}),
      f.Label(2000, "Host IP", {20, 34, 80}),
      f.Edit(CNtpPage::kHost, {104, 34, 150}),
      f.Label(2001, "Host Port", {20, 54, 80}),
      f.Edit(CNtpPage::kPort, {104, 54, 50}, S::Number),
      f.Control(K::Static, 2002, "0~65535", {160, 56, 60, 10}, S::NoTranslate),
      f.Label(2003, "Time Zone", {20, 74, 80}),
      f.List(CNtpPage::kZone, {104, 74, 100, 150}),
      f.Label(2004, "Update Interval", {20, 94, 80}),
      f.Edit(CNtpPage::kInterval, {104, 94, 50}, S::Number),
      f.Label(2005, "Minute", {160, 94, 50}),
      f.Control(K::PushButton, CNtpPage::kDefault, c.T("Default"), {162, 230, 50, 14}, S::Hidden),
      f.Control(K::PushButton, CNtpPage::kSave, c.T("Save"), {218, 230, 50, 14}),
      f.Control(K::PushButton, CNtpPage::kRefresh, c.T("Refresh"), {274, 230, 50, 14}),
  };
  return t;
}

// The fields besides the host, whose field and limit follow the record's address kind.
const ui::FieldBindings<NtpRecord>& NtpFields() {
  // Built once and shared by all pages of this class: the bindings hold control ids and record
  // members but no page or record, which Show and Read are given on each call.
  static const ui::FieldBindings<NtpRecord> fields = [] {
    ui::FieldBindings<NtpRecord> b;
    b.Check(CNtpPage::kEnable, &NtpRecord::enable)
        .Int(CNtpPage::kPort, &NtpRecord::port, 0, timeserver::kMaxPort)
        .ComboData(CNtpPage::kZone, &NtpRecord::timeZone)
        .Int(CNtpPage::kInterval, &NtpRecord::intervalMinutes, 0, 65535);
    return b;
  }();
  return fields;
}

// The fields and "Save" only while the record holds what the device sent; "Refresh" always.
void EnableNtpFields(CNtpPage& page, bool enable) {
  using P = CNtpPage;
  for (int id : {P::kEnable, P::kHost, P::kPort, P::kZone, P::kInterval, P::kSave}) page.EnableItem(id, enable);
  // Stays enabled after a failed read, so that the user can try again when everything else is
  // disabled.
  page.EnableItem(P::kRefresh, true);
}

// A view of the record's own memory, not a copy: a read through it fills the record in place, so
// the record must outlive the span.
std::span<uint8_t> NtpBytes(timeserver::NtpPageRecord& record) {
  return {reinterpret_cast<uint8_t*>(&record), sizeof record};
}

}  // namespace

CNtpPage::CNtpPage(QWidget* parent, PageContext context)
    : CParamPage(NtpTemplate(context), kDialogId, parent, context) {
  EnableNtpFields(*this, false);
  host_ = serviceparts::ReplaceWithFilterEdit(*this, kHost, [this] { SetChanged(true); });
  if (host_) {
    host_->ResetLists();
    host_->AddAllowedChars(kHostChars);
    host_->SetAllowPaste(false);
  }
  LimitText(kHost, 32);
  LimitText(kPort, 5);
  LimitText(kInterval, 5);
  // A sorted list: the English zones sort into the order of their indices.
  std::vector<std::pair<std::string, int>> zones;
  // Each text is paired with its zone index before sorting, because a translated list may sort
  // into a different order and the row then no longer tells the zone.
  for (int i = 0; i < timeserver::kZoneCount; ++i) zones.emplace_back(Context().T(timeserver::ZoneText(i)), i);
  std::stable_sort(zones.begin(), zones.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  auto* list = Item<QComboBox>(kZone);
  // The index goes in as the item's data, which is what the ComboData binding of kZone matches and
  // stores. If zone 5 sorts into row 2, choosing row 2 still stores 5.
  for (const auto& [text, index] : zones) helpers::AddComboItem(list, -1, text, index);
}

// Reads the record: the fields show it, or stay disabled when it was not read.
bool CNtpPage::Read(int kind) {
  // A failed refresh also clears a flag set by an earlier read, so the page cannot save again
  // until a read succeeds.
  loaded_ = RunRecordTask(kind, kPageCommand, NtpBytes(record_));
  EnableNtpFields(*this, loaded_);
  if (loaded_) Show();
  return loaded_;
}

void CNtpPage::Load() {
  Read(CParamTaskDlg::kGet);
  // Comes after Read, since filling the host edit may run its change callback and mark the page as
  // changed without any input from the user.
  SetChanged(false);
  ShowLoaded();
}

void CNtpPage::OnRefresh() {
  // On failure the changed mark is left as it was; only a successful read replaces the user's
  // edits and may clear it.
  if (!Read(CParamTaskDlg::kRefresh)) {
    ShowOperationFailed();
    return;
  }
  SetChanged(false);
}

void CNtpPage::OnSave() {
  if (!loaded_ || !Collect()) return;
  EndSave(SaveRecordAndSignal(kPageCommand, NtpBytes(record_)));
}

void CNtpPage::Show() {
  if (const auto shown = timeserver::ShowHost(record_.ntp)) {
    // The limit is set before the text, so that the text is entered under the limit of its own
    // address kind. Without a host to show, the edit keeps its earlier text and limit.
    LimitText(kHost, shown->limit);
    SetItemText(kHost, shown->text);
  }
  NtpFields().Show(*this, record_.ntp);
}

// A partial address is refused first, then a refused number; each with its own prompt.
bool CNtpPage::Collect() {
  const std::string host = helpers::GetEditTextLimited(Item<QLineEdit>(kHost));
  timeserver::Result result = timeserver::Result::Ok;
  // Only address kind 0 is checked for a partly typed address. The check precedes the field read,
  // so a refusal here leaves record_ untouched.
  if (record_.ntp.addressKind == 0 && timeserver::PartialAddress(host)) {
    result = timeserver::Result::NotAddress;
  } else if (const ui::FieldError error = NtpFields().Read(*this, record_.ntp)) {
    result = error.problem == ui::FieldProblem::OutOfRange ? timeserver::Result::PortRange
                                                           : timeserver::Result::PortNotNumber;
  }
  if (result == timeserver::Result::Ok) {
    // The host is stored last, once the numbers have been accepted, so a refused number never
    // brings a new host into the record.
    timeserver::StoreHost(record_.ntp, host);
    return true;
  }
  ShowMessage(Context().T(timeserver::Message(result)), platform::MB_OK | platform::MB_ICONEXCLAMATION);
  return false;
}

void CNtpPage::OnCommand(int id, int code) {
  if (code == kClicked && id == kSave) OnSave();
  if (code == kClicked && id == kRefresh) OnRefresh();
  if (code != kEditChange) return;
  // Five digits can still exceed the range, so the number is held while it is typed: 99999 becomes
  // 65535.
  if (id == kPort) helpers::ClampEditNumber(Item<QLineEdit>(kPort), 0, 65535);
  if (id == kInterval) helpers::ClampEditNumber(Item<QLineEdit>(kInterval), 0, 65535);
}

}  // namespace tavix::paramdesk
