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
      label(CNetAdvancedPage::kHostListLabel, "RemoteHost", 10),
      {CNetAdvancedPage::kHostList, K::ComboDropList, "", 84, 10, 110, 100},
      {CNetAdvancedPage::kEnable, K::CheckBox, c.T("Enable"), 204, 11, 60, 11},
      label(CNetAdvancedPage::kAddressLabel, "IP Address", 28),
      {CNetAdvancedPage::kAddress, K::IpAddress, "", 84, 28, 100, 13},
      label(CNetAdvancedPage::kPortLabel, "Host Port", 46),
      edit(CNetAdvancedPage::kPort, 46, 40, S::Number),
      {CNetAdvancedPage::kPortHint, K::Static, "1~65500", 128, 48, 50, 10, S::NoTranslate},
      label(CNetAdvancedPage::kUserLabel, "Username", 64),
      edit(CNetAdvancedPage::kUser, 64, 110),
      label(CNetAdvancedPage::kPasswordLabel, "Password", 82),
      edit(CNetAdvancedPage::kPassword, 82, 110, S::Password),
      {CNetAdvancedPage::kExtraLabel, K::Static, "11", 10, 102, 70, 10, S::NoTranslate},
      edit(CNetAdvancedPage::kExtra, 100, 110),
      {CNetAdvancedPage::kAdapter, K::RadioButton, c.T("Network Adapter"), 84, 120, 90, 11, S::GroupStart | S::Hidden},
      {CNetAdvancedPage::kWlan, K::RadioButton, c.T("WLAN"), 180, 120, 60, 11, S::Hidden},
      {CNetAdvancedPage::kFtpSet, K::PushButton, c.T("Ftp Set"), 204, 46, 50, 14, S::Hidden},
      {CNetAdvancedPage::kDefault, K::PushButton, c.T("Default"), 162, 230, 50, 14, S::Hidden},
      {CNetAdvancedPage::kSave, K::PushButton, c.T("Save"), 218, 230, 50, 14},
      {CNetAdvancedPage::kRefresh, K::PushButton, c.T("Refresh"), 274, 230, 50, 14},
  };
  return t;
}

}  // namespace

CNetAdvancedPage::CNetAdvancedPage(QWidget* parent, PageContext context)
    : CParamPage(AdvancedTemplate(context), kDialogId, parent, std::move(context)) {
  IgnoreChanges(kHostList);
  LimitText(kPort, 5);
  LimitText(kUser, static_cast<int>(netadv::kUserBytes));
  LimitText(kPassword, static_cast<int>(netadv::kPasswordBytes));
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
  for (int kind : netadv::OfferedKinds(static_cast<uint32_t>(record_.protocolLevel), broadcast))
    helpers::AddComboItem(list, -1, Context().T(netadv::KindText(kind)), kind);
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
  const netadv::Layout l =
      netadv::LayoutOf(kind, pppoeRadios_, static_cast<uint32_t>(record_.protocolLevel), record_.deviceType);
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
  const netadv::KindView v = netadv::ShowKind(record_, kind);
  if (kind == netadv::kPppoe) {
    CheckDlgButton(kAdapter, v.radio == 0 ? 1 : 0);
    CheckDlgButton(kWlan, v.radio == 1 ? 1 : 0);
  }
  CheckDlgButton(kEnable, v.enabled ? 1 : 0);
  helpers::SetIpText(Item<ui::IpAddressEdit>(kAddress), v.address);
  SetItemText(kPort, v.port);
  SetItemText(kUser, v.user);
  SetItemText(kPassword, v.password);
  SetItemText(kExtra, kind == netadv::kPppoe || kind == netadv::kDdnsServer ? v.extra : std::string());
}

bool CNetAdvancedPage::StoreKind(int kind) {
  netadv::KindView v;
  v.enabled = IsDlgButtonChecked(kEnable) == 1;
  v.address = helpers::GetIpText(Item<ui::IpAddressEdit>(kAddress));
  v.port = GetItemText(kPort);
  v.user = GetItemText(kUser);
  v.password = GetItemText(kPassword);
  v.extra = GetItemText(kExtra);
  v.radio = IsDlgButtonChecked(kWlan) == 1 ? 1 : 0;
  const netadv::Layout l =
      netadv::LayoutOf(kind, pppoeRadios_, static_cast<uint32_t>(record_.protocolLevel), record_.deviceType);
  if (kind == netadv::kPppoe && !l.radios) v.radio = netadv::ShowKind(record_, kind).radio;
  const netadv::Result result = netadv::StoreKind(v, l, record_, kind);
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
