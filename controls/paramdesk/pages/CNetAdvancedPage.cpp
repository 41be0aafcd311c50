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

namespace tavix::paramdesk {

namespace {

using P = CNetAdvancedPage;
namespace A = netadv;

ui::DialogTemplate AdvancedTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "NetworkAdvance";
  t.cx = 330;
  t.cy = 250;
  auto label = [&](int id, const char* text, int y, uint32_t style = 0) {
    return ui::ControlSpec{id, K::Static, c.T(text), 10, y + 2, 70, 10, style};
  };
  auto edit = [](int id, int y, int cx, uint32_t style = 0) { return ui::ControlSpec{id, K::Edit, "", 84, y, cx, 13, style}; };
  t.controls = {
      label(P::kHostListLabel, "RemoteHost", 10),  {P::kHostList, K::ComboDropList, "", 84, 10, 110, 100},
      {P::kEnable, K::CheckBox, c.T("Enable"), 204, 11, 60, 11},
      label(P::kAddressLabel, "IP Address", 28),   {P::kAddress, K::IpAddress, "", 84, 28, 100, 13},
      label(P::kPortLabel, "Host Port", 46),       edit(P::kPort, 46, 40, S::Number),
      {P::kPortHint, K::Static, "1~65500", 128, 48, 50, 10, S::NoTranslate},
      label(P::kUserLabel, "Username", 64),        edit(P::kUser, 64, 110),
      label(P::kPasswordLabel, "Password", 82),    edit(P::kPassword, 82, 110, S::Password),
      {P::kExtraLabel, K::Static, "11", 10, 102, 70, 10, S::NoTranslate}, edit(P::kExtra, 100, 110),
      {P::kAdapter, K::RadioButton, c.T("Network Adapter"), 84, 120, 90, 11, S::GroupStart | S::Hidden},
      {P::kWlan, K::RadioButton, c.T("WLAN"), 180, 120, 60, 11, S::Hidden},
      {P::kFtpSet, K::PushButton, c.T("Ftp Set"), 204, 46, 50, 14, S::Hidden},
      {P::kDefault, K::PushButton, c.T("Default"), 162, 230, 50, 14, S::Hidden},
      {P::kSave, K::PushButton, c.T("Save"), 218, 230, 50, 14},
      {P::kRefresh, K::PushButton, c.T("Refresh"), 274, 230, 50, 14},
  };
  return t;
}

}  // namespace

CNetAdvancedPage::CNetAdvancedPage(QWidget* parent, PageContext context)
    : CParamPage(AdvancedTemplate(context), kDialogId, parent, std::move(context)) {
  IgnoreChanges(kHostList);
  LimitText(kPort, 5);
  LimitText(kUser, static_cast<int>(A::kUserBytes));
  LimitText(kPassword, static_cast<int>(A::kPasswordBytes));
  FillList(false);
}

void CNetAdvancedPage::Load() {
  if (!settingsRead_ && Context().manager) {
    settingsRead_ = true;
    pppoeRadios_ = Context().manager->GetSwitchDefaultOff("CfgFunction", "FUNC_PPPOE_Enable") != 0;
  }
  loaded_ = RunRecordTask(CParamTaskDlg::kGet, kNetworkCommand, Bytes());
  FillList(loaded_);
  SetChanged(false);
  ShowLoaded();
}

void CNetAdvancedPage::FillList(bool enable) {
  shown_ = -1;
  constexpr int kList[] = {kHostList};
  ClearLists(kList, enable);
  EnableItem(kSave, enable);
  EnableItem(kRefresh, true);
  if (!enable) return;
  CCfgManager* m = Context().manager;
  const bool broadcast = !m || m->GetSwitchDefaultOn("CfgFunction", "FUNC_Broadcast") != 0;
  auto* list = Item<QComboBox>(kHostList);
  for (int kind : A::OfferedKinds(static_cast<uint32_t>(record_.protocolLevel), broadcast))
    helpers::AddComboItem(list, -1, Context().T(A::KindText(kind)), kind);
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
  if (shown_ >= 0 && !StoreKind(shown_)) {
    helpers::SelectComboByData(Item<QComboBox>(kHostList), shown_);
    return;
  }
  ShowKind(kind);
}

void CNetAdvancedPage::ApplyLayout(int kind) {
  const A::Layout l = A::LayoutOf(kind, pppoeRadios_, static_cast<uint32_t>(record_.protocolLevel), record_.deviceType);
  ShowItem(kFtpSet, false);
  ShowItem(kAdapter, l.radios);
  ShowItem(kWlan, l.radios);
  SetItemText(kExtraLabel, l.extraLabel[0] ? Context().T(l.extraLabel) : std::string());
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
  ApplyLayout(kind);
  const A::KindView v = A::ShowKind(record_, kind);
  if (kind == A::kPppoe) {
    CheckDlgButton(kAdapter, v.radio == 0 ? 1 : 0);
    CheckDlgButton(kWlan, v.radio == 1 ? 1 : 0);
  }
  CheckDlgButton(kEnable, v.enabled ? 1 : 0);
  helpers::SetIpText(Item<ui::IpAddressEdit>(kAddress), v.address);
  SetItemText(kPort, v.port);
  SetItemText(kUser, v.user);
  SetItemText(kPassword, v.password);
  SetItemText(kExtra, kind == A::kPppoe || kind == A::kDdnsServer ? v.extra : std::string());
}

bool CNetAdvancedPage::StoreKind(int kind) {
  A::KindView v;
  v.enabled = IsDlgButtonChecked(kEnable) == 1;
  v.address = helpers::GetIpText(Item<ui::IpAddressEdit>(kAddress));
  v.port = GetItemText(kPort);
  v.user = GetItemText(kUser);
  v.password = GetItemText(kPassword);
  v.extra = GetItemText(kExtra);
  v.radio = IsDlgButtonChecked(kWlan) == 1 ? 1 : 0;
  const A::Layout l = A::LayoutOf(kind, pppoeRadios_, static_cast<uint32_t>(record_.protocolLevel), record_.deviceType);
  if (kind == A::kPppoe && !l.radios) v.radio = A::ShowKind(record_, kind).radio;
  const A::Result result = A::StoreKind(v, l, record_, kind);
  if (result == A::Result::PortOutOfRange) {
    ui::FieldError error;
    error.problem = ui::FieldProblem::OutOfRange;
    error.kind = ui::FieldKind::UInt;
    error.id = kPort;
    error.min = std::to_string(A::kMinPort);
    error.max = std::to_string(A::kMaxPort);
    ShowMessage(ui::FieldErrorText(error, [this](const std::string& s) { return Context().T(s); }),
                platform::MB_OK | platform::MB_ICONEXCLAMATION);
  }
  return result == A::Result::Ok;
}

void CNetAdvancedPage::OnSave() {
  if (!loaded_) return;
  const int kind = SelectedKind();
  if (kind < 0 || !StoreKind(kind)) return;
  const PageContext& c = Context();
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
  if (!A::PppoeStopped(record_)) {
    ShowOperationFailed();
    return;
  }
  ShowMessage(c.T(A::kPppoeStopped), platform::MB_OK);
  if (c.notice) c.notice(HostNotice::PppoeStopped, {});
  ShowRestartNotice();
}

void CNetAdvancedPage::OnRefresh() {
  loaded_ = RunRecordTask(CParamTaskDlg::kRefresh, kNetworkCommand, Bytes());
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
    helpers::ClampEditNumber(Item<QLineEdit>(kPort), 0, 99999);
    return;
  }
  if (code != kClicked) return;
  if (id == kSave) OnSave();
  if (id == kRefresh) OnRefresh();
}

}  // namespace tavix::paramdesk
