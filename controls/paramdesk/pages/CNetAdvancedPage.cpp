/*
 * Edits the remote-host entries of the network record one kind at a time through a single set of
 * boxes. Load and OnRefresh read the whole record into record_, then FillList offers the kinds the
 * device has and shows the first. shown_ names the kind whose values are in the boxes, -1 for
 * none; picking another kind first stores the shown one into record_, so edits to several kinds
 * gather there. OnSave stores the selected kind and sends the whole record in one task. The record
 * must be read before a layout is worked out, since its protocol level and device type shape it.
 */
#include "controls/paramdesk/pages/CNetAdvancedPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <string>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "platform/MessageBox.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/IpAddressEdit.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

namespace {

// The two radios start hidden because their display depends on the kind: ApplyLayout shows them
// when the layout asks for it, and also sets the extra label's text, so the template leaves that
// label untranslated.
ui::DialogTemplate AdvancedTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "NetworkAdvance";
  t.cx = 330;
  t.cy = 250;
  ui::FormBuilder f([&](const std::string& s) { return c.T(s); });
  t.controls = {
      f.Label(CNetAdvancedPage::kHostListLabel, "RemoteHost", {10, 10, 70}),
      f.List(CNetAdvancedPage::kHostList, {84, 10, 110, 100}),
      f.Check(CNetAdvancedPage::kEnable, "Enable", {204, 11, 60}),
      f.Label(CNetAdvancedPage::kAddressLabel, "IP Address", {10, 28, 70}),
      f.Ip(CNetAdvancedPage::kAddress, {84, 28, 100}),
      f.Label(CNetAdvancedPage::kPortLabel, "Host Port", {10, 46, 70}),
      f.Edit(CNetAdvancedPage::kPort, {84, 46, 40}, S::Number),
      f.Control(K::Static, CNetAdvancedPage::kPortHint, "1~65500", {128, 48, 50, 10}, S::NoTranslate),
      f.Label(CNetAdvancedPage::kUserLabel, "Username", {10, 64, 70}),
      f.Edit(CNetAdvancedPage::kUser, {84, 64, 110}),
      f.Label(CNetAdvancedPage::kPasswordLabel, "Password", {10, 82, 70}),
      f.Edit(CNetAdvancedPage::kPassword, {84, 82, 110}, S::Password),
      f.Control(K::Static, CNetAdvancedPage::kExtraLabel, "11", {10, 102, 70, 10}, S::NoTranslate),
      f.Edit(CNetAdvancedPage::kExtra, {84, 100, 110}),
      f.Control(K::RadioButton, CNetAdvancedPage::kAdapter, c.T("Network Adapter"), {84, 120, 90, 11},
                S::GroupStart | S::Hidden),
      f.Control(K::RadioButton, CNetAdvancedPage::kWlan, c.T("WLAN"), {180, 120, 60, 11}, S::Hidden),
      f.Control(K::PushButton, CNetAdvancedPage::kFtpSet, c.T("Ftp Set"), {204, 46, 50, 14}, S::Hidden),
      f.Control(K::PushButton, CNetAdvancedPage::kDefault, c.T("Default"), {162, 230, 50, 14}, S::Hidden),
      f.Control(K::PushButton, CNetAdvancedPage::kSave, c.T("Save"), {218, 230, 50, 14}),
      f.Control(K::PushButton, CNetAdvancedPage::kRefresh, c.T("Refresh"), {274, 230, 50, 14}),
  };
  return t;
}

// The shown kind's fields; the address goes through the address box's text, the port's
// range is the model's.
const ui::FieldBindings<netadv::KindView>& AdvancedHostFields() {
  using V = netadv::KindView;
  // Built on the first call and shared afterwards: the table holds control ids and member pointers
  // but no page or view, so one copy serves any page.
  static const ui::FieldBindings<V> fields = ui::FieldBindings<V>()
                                                 .Check(CNetAdvancedPage::kEnable, &V::enabled)
                                                 .Text(CNetAdvancedPage::kPort, &V::port)
                                                 .Text(CNetAdvancedPage::kUser, &V::user)
                                                 .Text(CNetAdvancedPage::kPassword, &V::password)
                                                 .Text(CNetAdvancedPage::kExtra, &V::extra);
  return fields;
}

// The PPPoE line's two radios: the adapter is 0, the WLAN 1.
const ui::FieldBindings<netadv::KindView>& PppoeLineFields() {
  using V = netadv::KindView;
  static const ui::FieldBindings<V> fields =
      ui::FieldBindings<V>().Radio({CNetAdvancedPage::kAdapter, CNetAdvancedPage::kWlan}, &V::radio, {0, 1});
  return fields;
}

}  // namespace

CNetAdvancedPage::CNetAdvancedPage(QWidget* parent, PageContext context)
    : CParamPage(AdvancedTemplate(context), kDialogId, parent, std::move(context)) {
  // Picking a kind moves between entries and is no edit, so it must not mark the page as changed.
  IgnoreChanges(kHostList);
  LimitText(kPort, 5);
  LimitText(kUser, static_cast<int>(netadv::kUserBytes));
  LimitText(kPassword, static_cast<int>(netadv::kPasswordBytes));
  // Until a read succeeds the list stays empty and Save is off.
  FillList(false);
}

void CNetAdvancedPage::Load() {
  // The switch is read once per page; with no manager the flag stays down, so a later Load tries
  // again.
  if (!settingsRead_ && Context().manager) {
    settingsRead_ = true;
    pppoeRadios_ = Context().manager->GetSwitchDefaultOff("CfgFunction", "FUNC_PPPOE_Enable") != 0;
  }
  loaded_ = RunRecordTask(CParamTaskDlg::kGet, kNetworkCommand, Bytes());
  FillList(loaded_);
  // Filling the boxes can look like editing, so the mark is cleared after FillList, not before.
  SetChanged(false);
  ShowLoaded();
}

void CNetAdvancedPage::FillList(bool enable) {
  // Must come before the list is filled: with an old kind left here, OnKindChange would store the
  // old boxes over the record just read, or return early if the first kind were the same.
  shown_ = -1;
  constexpr int kList[] = {kHostList};
  ClearLists(kList, enable);
  EnableItem(kSave, enable);
  // Refresh stays usable after a failed read, as the way to try again.
  EnableItem(kRefresh, true);
  if (!enable) return;
  CCfgManager* m = Context().manager;
  const bool broadcast = !m || m->GetSwitchDefaultOn("CfgFunction", "FUNC_Broadcast") != 0;
  auto* list = Item<QComboBox>(kHostList);
  // The kind number travels as the item's data, because the offered kinds vary with the device and
  // a row's position does not tell its kind.
  for (int kind : netadv::OfferedKinds(static_cast<uint32_t>(record_.protocolLevel), broadcast))
    helpers::AddComboItem(list, -1, Context().T(netadv::KindText(kind)), kind);
  // With no kind offered shown_ stays -1, and OnSave stops because SelectedKind returns -1.
  if (list->count() == 0) return;
  SetCurSel(kHostList, 0);
  OnKindChange();
}

int CNetAdvancedPage::SelectedKind() const {
  const auto* list = Item<QComboBox>(kHostList);
  if (!list || list->currentIndex() < 0) return -1;
  return list->currentData().toInt();
}

void CNetAdvancedPage::OnKindChange() {
  const int kind = SelectedKind();
  if (kind < 0 || kind == shown_) return;
  // A refused store puts the list back on the shown kind, so the boxes and the selection keep
  // naming the same entry. If that reselection notifies again, the nested call finds kind equal to
  // shown_ and returns.
  if (shown_ >= 0 && !StoreKind(shown_)) {
    helpers::SelectComboByData(Item<QComboBox>(kHostList), shown_);
    return;
  }
  ShowKind(kind);
}

void CNetAdvancedPage::ApplyLayout(int kind) {
  const netadv::Layout l =
      netadv::LayoutOf(kind, pppoeRadios_, static_cast<uint32_t>(record_.protocolLevel), record_.deviceType);
  ShowItem(kFtpSet, false);
  ShowItem(kAdapter, l.radios);
  ShowItem(kWlan, l.radios);
  SetItemText(kExtraLabel, l.extraLabel[0] ? Context().T(l.extraLabel) : std::string());
  // A layout without a limit of its own, 0 or less, gets 64, so the limit of the kind shown before
  // does not linger.
  LimitText(kExtra, l.extraLimit > 0 ? l.extraLimit : 64);
  if (auto* extra = Item<QLineEdit>(kExtra)) extra->setReadOnly(l.extraReadOnly);
  ShowItem(kEnable, l.enableShown);
  EnableItem(kEnable, l.enableEnabled);
  EnableItem(kAddress, l.addressEnabled);
  EnableItem(kPort, l.portEnabled);
  EnableItem(kUser, l.accountEnabled);
  EnableItem(kPassword, l.accountEnabled);
  ShowItem(kExtraLabel, l.extraLabelShown);
  ShowItem(kExtra, l.extraShown);
  EnableItem(kExtra, l.extraEnabled);
  for (int id : {int(kAddressLabel), int(kPortLabel), int(kAddress), int(kPort), int(kPortHint)}) ShowItem(id, l.addressRowShown);
}

void CNetAdvancedPage::ShowKind(int kind) {
  shown_ = kind;
  // The layout goes first, so that the extra box has this kind's length limit before its text is
  // put in.
  ApplyLayout(kind);
  netadv::KindView v = netadv::ShowKind(record_, kind);
  if (kind == netadv::kPppoe) PppoeLineFields().Show(*this, v);
  // Clears the extra text in the view alone; the record's entry is not touched by showing it.
  if (kind != netadv::kPppoe && kind != netadv::kDdnsServer) v.extra.clear();
  AdvancedHostFields().Show(*this, v);
  helpers::SetIpText(Item<ui::IpAddressEdit>(kAddress), v.address);
}

bool CNetAdvancedPage::StoreKind(int kind) {
  netadv::KindView v;
  v.radio = 0;  // neither radio checked: the adapter
  AdvancedHostFields().Read(*this, v);
  PppoeLineFields().Read(*this, v);
  v.address = helpers::GetIpText(Item<ui::IpAddressEdit>(kAddress));
  const netadv::Layout l =
      netadv::LayoutOf(kind, pppoeRadios_, static_cast<uint32_t>(record_.protocolLevel), record_.deviceType);
  // With the radios hidden their reading says nothing about the line, so the record's own value is
  // carried over; otherwise storing the entry would reset a stored 1 to the adapter's 0.
  if (kind == netadv::kPppoe && !l.radios) v.radio = netadv::ShowKind(record_, kind).radio;
  const netadv::Result result = netadv::StoreKind(v, l, record_, kind);
  // The message takes its limits from the model, so text and check cannot drift apart. A false
  // return tells OnKindChange to stay and OnSave to send nothing.
  if (result == netadv::Result::PortOutOfRange) {
    ui::FieldError error;
    error.problem = ui::FieldProblem::OutOfRange;
    error.kind = ui::FieldKind::UInt;
    error.id = kPort;
    error.min = std::to_string(netadv::kMinPort);
    error.max = std::to_string(netadv::kMaxPort);
    ShowMessage(ui::FieldErrorText(error, [this](const std::string& s) { return Context().T(s); }),
                platform::MB_OK | platform::MB_ICONEXCLAMATION);
  }
  return result == netadv::Result::Ok;
}

void CNetAdvancedPage::OnSave() {
  if (!loaded_) return;
  const int kind = SelectedKind();
  if (kind < 0 || !StoreKind(kind)) return;
  const PageContext& c = Context();
  // The slot starts at 0, so a page without the means to run tasks ends in the failure branch
  // below.
  int32_t saved = 0;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(CParamTaskDlg::kSave, kNetworkCommand, &saved, &record_, 0);
    c.runTasks(batch);
  }
  if (saved) {
    SetChanged(false);
    ShowRestartNotice();
    return;
  }
  // Reached when no success came back. Losing the link can itself be the effect of switching PPPoE
  // off, so the record is asked before the failure is reported.
  if (!netadv::PppoeStopped(record_)) {
    ShowOperationFailed();
    return;
  }
  ShowMessage(c.T(netadv::kPppoeStopped), platform::MB_OK);
  if (c.notice) c.notice(HostNotice::PppoeStopped, {});
  ShowRestartNotice();
}

void CNetAdvancedPage::OnRefresh() {
  loaded_ = RunRecordTask(CParamTaskDlg::kRefresh, kNetworkCommand, Bytes());
  // Unsaved edits are dropped here: FillList resets shown_ without storing the boxes. After a
  // failed read it leaves the list empty and Save off.
  FillList(loaded_);
  if (!loaded_) {
    ShowOperationFailed();
    return;
  }
  SetChanged(false);
}

void CNetAdvancedPage::OnCommand(int id, int code) {
  if (code == kSelChange && id == kHostList) {
    OnKindChange();
    return;
  }
  if (code == kEditChange && id == kPort) {
    // 99999 is the largest number five digits can hold, so this bound is looser than the model's;
    // the real port range is checked when the kind is stored.
    helpers::ClampEditNumber(Item<QLineEdit>(kPort), 0, 99999);
    return;
  }
  if (code != kClicked) return;
  if (id == kSave) OnSave();
  if (id == kRefresh) OnRefresh();
}

}  // namespace tavix::paramdesk
