#include "controls/paramdesk/pages/CMultiDdnsPage.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <string>

#include "controls/configkit/CMaskedBitmapStatic.h"
#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/model/OemVendor.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate DdnsTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "MUL-DDNS";
  t.cx = 330;
  t.cy = 250;
  auto label = [&](int id, const char* text, int y, uint32_t style = 0) {
    return ui::ControlSpec{id, K::Static, c.T(text), 10, y + 2, 80, 10, style};
  };
  auto edit = [](int id, int y, int cx, uint32_t style = 0) { return ui::ControlSpec{id, K::Edit, "", 94, y, cx, 13, style}; };
  t.controls = {
      label(2000, "Server Type", 10),
      {CMultiDdnsPage::kServer, K::ComboDropList, "", 94, 10, 120, 120},
      {CMultiDdnsPage::kEnable, K::CheckBox, c.T("Enable"), 224, 11, 60, 11},
      label(2001, "Server IP", 28),
      edit(CMultiDdnsPage::kAddress, 28, 150),
      label(2002, "Server Port", 46),
      edit(CMultiDdnsPage::kPort, 46, 40, S::Number),
      {2003, K::Static, "1~65535", 138, 48, 50, 10, S::NoTranslate},
      label(CMultiDdnsPage::kDomainLabel, "DomainName", 64),
      edit(CMultiDdnsPage::kDomain, 64, 220),
      label(2004, "User", 82),
      edit(CMultiDdnsPage::kUser, 82, 150),
      label(2005, "Password", 100),
      edit(CMultiDdnsPage::kPassword, 100, 150, S::Password),
      label(2006, "Alive Time(sec.)", 118),
      edit(CMultiDdnsPage::kAlive, 118, 40, S::Number),
      {CMultiDdnsPage::kAliveRange, K::Static, "300~65535", 138, 120, 60, 10, S::NoTranslate},
      label(CMultiDdnsPage::kAliasLabel, "Config Alia", 136, S::Hidden),
      edit(CMultiDdnsPage::kAlias, 136, 150, S::Hidden),
      {CMultiDdnsPage::kPicture, K::Picture, "", 240, 150, 80, 60, S::Hidden},
      {CMultiDdnsPage::kDefault, K::PushButton, c.T("Default"), 162, 230, 50, 14, S::Hidden},
      {CMultiDdnsPage::kSave, K::PushButton, c.T("Save"), 218, 230, 50, 14},
      {CMultiDdnsPage::kRefresh, K::PushButton, c.T("Refresh"), 274, 230, 50, 14},
  };
  return t;
}

constexpr int kFields[] = {CMultiDdnsPage::kSave,    CMultiDdnsPage::kServer,   CMultiDdnsPage::kEnable,
                           CMultiDdnsPage::kAddress, CMultiDdnsPage::kPort,     CMultiDdnsPage::kDomain,
                           CMultiDdnsPage::kUser,    CMultiDdnsPage::kPassword, CMultiDdnsPage::kAlive,
                           CMultiDdnsPage::kAlias};

}  // namespace

CMultiDdnsPage::CMultiDdnsPage(QWidget* parent, PageContext context)
    : CParamPage(DdnsTemplate(context), kDialogId, parent, std::move(context)) {
  IgnoreChanges(kServer);
  const std::pair<int, int> limits[] = {{kAddress, 30}, {kPort, 5},  {kDomain, 172}, {kUser, 30},
                                        {kPassword, 30}, {kAlias, 20}, {kAlive, 6}};
  for (const auto& [id, limit] : limits) LimitText(id, limit);
  if (QWidget* alive = GetDlgItem(kAlive)) alive->installEventFilter(this);
  configkit::CMaskedBitmapStatic::Attach(qobject_cast<QLabel*>(GetDlgItem(kPicture)));
  FillLists(false);
}

// The edit outlives this part of the page: its last focus events must not reach it.
CMultiDdnsPage::~CMultiDdnsPage() {
  if (QWidget* alive = GetDlgItem(kAlive)) alive->removeEventFilter(this);
}

void CMultiDdnsPage::ReadSettings() {
  CCfgManager* m = Context().manager;
  if (settingsRead_ || !m) return;
  settingsRead_ = true;
  noIpLow_ = m->GetConfigInt("CfgFunction", "FUNC_DDNS_NOIP_LiveTime", 300);
  low_ = m->GetConfigInt("CfgFunction", "FUNC_DDNS_LiveTime", 300);
  high_ = m->GetConfigInt("CfgFunction", "FUNC_DDNS_LiveTime_up", 65535);
  aliasTypeId_ = m->GetConfigInt("CfgFunction", "FUNC_DDNS_ServerID_Domain", 3);
}

void CMultiDdnsPage::Load() {
  ReadSettings();
  loaded_ = RunRecordTask(CParamTaskDlg::kGet, kDdnsCommand, Bytes());
  FillLists(loaded_);
  if (loaded_) Reselect();
  SetChanged(false);
  ShowLoaded();
}

void CMultiDdnsPage::FillLists(bool enable) {
  shown_ = -1;
  auto* servers = Item<QComboBox>(kServer);
  servers->clear();
  for (int id : kFields) EnableItem(id, enable);
  EnableItem(kRefresh, true);
  for (int id : std::initializer_list<int>{kAlias, kAliasLabel, kPicture}) ShowItem(id, false);
  CCfgManager* m = Context().manager;
  ShowItem(kDefault,
           enable && m && IsOemVendor(m->GetVendorName(), m->GetConfigValue(kOemVendorSection, kOemVendorKey)));
  if (!enable) return;
  for (int i = 0; i < ddns::ServerCount(record_); ++i)
    servers->addItem(QString::fromStdString(Context().T(ddns::FieldText(record_.servers[i].serverName))));
}

void CMultiDdnsPage::Reselect() {
  if (Item<QComboBox>(kServer)->count() == 0) return;
  if (!SetCurSel(kServer, remembered_) || GetCurSel(kServer) != remembered_) SetCurSel(kServer, 0);
  OnServerChange();
}

void CMultiDdnsPage::OnServerChange() {
  const int selected = GetCurSel(kServer);
  if (selected < 0 || selected == shown_) return;
  if (shown_ >= 0) StoreServer(shown_);
  shown_ = remembered_ = selected;
  ShowServer(selected);
}

void CMultiDdnsPage::ShowServer(int index) {
  if (index < 0 || index >= ddns::kMaxServers) return;
  const ddns::DdnsServerEntry& e = record_.servers[index];
  const PageContext& c = Context();
  SetItemText(kDomainLabel, c.T(e.serverTypeId == aliasTypeId_ ? "Device Alia" : "DomainName"));
  CheckDlgButton(kEnable, e.enable ? 1 : 0);
  limiting_ = true;
  SetItemText(kAddress, ddns::LimitAddress(ddns::FieldText(e.serverAddress)));
  limiting_ = false;
  SetDlgItemInt(kPort, e.serverPort);
  SetItemText(kDomain, ddns::FieldText(e.domainName));
  SetItemText(kUser, ddns::FieldText(e.userName));
  SetItemText(kPassword, ddns::FieldText(e.password));
  SetDlgItemInt(kAlive, e.aliveTimeSec);
  SetItemText(kAlias, ddns::FieldText(e.alias));
  SetItemText(kAliveRange, ddns::BoundsText(BoundsOfSelected()));
}

void CMultiDdnsPage::StoreServer(int index) {
  if (index < 0 || index >= ddns::kMaxServers) return;
  ddns::DdnsServerEntry& e = record_.servers[index];
  ddns::PutText(e.serverAddress, ddns::LimitAddress(GetItemText(kAddress)));
  ddns::PutText(e.domainName, helpers::GetEditTextLimited(Item<QLineEdit>(kDomain)));
  ddns::PutText(e.userName, helpers::GetEditTextLimited(Item<QLineEdit>(kUser)));
  ddns::PutText(e.password, helpers::GetEditTextLimited(Item<QLineEdit>(kPassword)));
  ddns::PutText(e.alias, helpers::GetEditTextLimited(Item<QLineEdit>(kAlias)));
  e.enable = IsDlgButtonChecked(kEnable) == 1 ? 1 : 0;
  bool ok = false;
  const int port = GetDlgItemInt(kPort, &ok);
  if (ok) e.serverPort = port;
  const int alive = GetDlgItemInt(kAlive, &ok);
  if (ok) e.aliveTimeSec = alive;
}

void CMultiDdnsPage::LimitAddress() {
  if (limiting_) return;
  const std::string text = GetItemText(kAddress);
  const std::string cut = ddns::LimitAddress(text);
  if (cut == text) return;
  limiting_ = true;
  SetItemText(kAddress, cut);
  limiting_ = false;
}

ddns::AliveBounds CMultiDdnsPage::BoundsOfSelected() const {
  const auto* servers = Item<QComboBox>(kServer);
  const bool noIp = servers && servers->currentIndex() >= 0 && servers->currentText().toStdString() == ddns::kNoIpLabel;
  return ddns::AliveBoundsFor(noIp, noIpLow_, low_, high_);
}

void CMultiDdnsPage::CheckAliveTime() {
  const ddns::AliveBounds bounds = BoundsOfSelected();
  bool ok = false;
  const int alive = GetDlgItemInt(kAlive, &ok);
  if (ok) {
    const int clamped = ddns::ClampAlive(alive, bounds);
    if (clamped != alive) SetDlgItemInt(kAlive, clamped);
  }
  SetItemText(kAliveRange, ddns::BoundsText(bounds));
}

bool CMultiDdnsPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && watched == GetDlgItem(kAlive)) CheckAliveTime();
  return CParamPage::eventFilter(watched, event);
}

void CMultiDdnsPage::OnSave() {
  if (!loaded_) return;
  StoreServer(shown_);
  EndSave(SaveRecordAndSignal(kDdnsCommand, Bytes()));
}

void CMultiDdnsPage::OnRefresh() {
  loaded_ = RunRecordTask(CParamTaskDlg::kRefresh, kDdnsCommand, Bytes());
  FillLists(loaded_);
  if (!loaded_) {
    ShowOperationFailed();
    return;
  }
  Reselect();
  SetChanged(false);
}

void CMultiDdnsPage::OnDefault() {
  if (!loaded_) return;
  CheckDlgButton(kEnable, 0);
  SetItemText(kPort, "80");
  SetItemText(kAlive, "300");
  for (int id : std::initializer_list<int>{kDomain, kUser, kPassword, kAlias}) SetItemText(id, "");
  const PageContext& c = Context();
  const auto* servers = Item<QComboBox>(kServer);
  const std::string label = servers && servers->currentIndex() >= 0 ? servers->currentText().toStdString() : "";
  static constexpr std::pair<const char*, const char*> kHosts[] = {
      {"Private DDNS", ""},
      {"Sysdns DDNS", ""},
      {"NO-IP DDNS", "dynupdate.no-ip.com"},
      {"CN99 DDNS", "members.3322.org"},
      {"Dyndns DDNS", "members.dyndns.org"},
      {"Oray DDNS", "phservice.oray.net"},
      {"G4-IP DDNS", "g4ip.net"},
      {"Zenthe DDNS", "ddns.zenthe.net"},
  };
  for (const auto& [text, host] : kHosts) {
    if (label != c.T(text)) continue;
    SetItemText(kAddress, host);
    break;
  }
  OnSave();
}

void CMultiDdnsPage::OnCommand(int id, int code) {
  if (code == kSelChange && id == kServer) {
    OnServerChange();
    return;
  }
  if (code == kEditChange) {
    if (id == kPort) helpers::ClampEditNumber(Item<QLineEdit>(kPort), 1, 65535);
    if (id == kAddress) LimitAddress();
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kSave: OnSave(); break;
    case kRefresh: OnRefresh(); break;
    case kDefault: OnDefault(); break;
    default: break;
  }
}

}  // namespace tavix::paramdesk
