/*
 * Edits a record of several DDNS servers through one set of controls that shows a single server at
 * a time. Load and OnRefresh read the whole record, rebuild the server list and reselect the
 * server last looked at. Switching servers first stores the controls into the entry being left, so
 * edits collect in the record until OnSave sends all of it. The index of the shown server ties
 * controls to entry and must be reset whenever the record is read again.
 */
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
#include "ui/kit/FieldBindings.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate DdnsTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "MUL-DDNS";
  t.cx = 330;
  t.cy = 250;
  ui::FormBuilder f([&](const std::string& s) { return c.T(s); });
  t.controls = {
      f.Label(2000, "Server Type", {10, 10, 80}),
      f.List(CMultiDdnsPage::kServer, {94, 10, 120, 120}),
      f.Check(CMultiDdnsPage::kEnable, "Enable", {224, 11, 60}),
      f.Label(2001, "Server IP", {10, 28, 80}),
      f.Edit(CMultiDdnsPage::kAddress, {94, 28, 150}),
      f.Label(2002, "Server Port", {10, 46, 80}),
      f.Edit(CMultiDdnsPage::kPort, {94, 46, 40}, S::Number),
      f.Control(K::Static, 2003, "1~65535", {138, 48, 50, 10}, S::NoTranslate),
      f.Label(CMultiDdnsPage::kDomainLabel, "DomainName", {10, 64, 80}),
      f.Edit(CMultiDdnsPage::kDomain, {94, 64, 220}),
      f.Label(2004, "User", {10, 82, 80}),
      f.Edit(CMultiDdnsPage::kUser, {94, 82, 150}),
      f.Label(2005, "Password", {10, 100, 80}),
      f.Edit(CMultiDdnsPage::kPassword, {94, 100, 150}, S::Password),
      f.Label(2006, "Alive Time(sec.)", {10, 118, 80}),
      f.Edit(CMultiDdnsPage::kAlive, {94, 118, 40}, S::Number),
      f.Control(K::Static, CMultiDdnsPage::kAliveRange, "300~65535", {138, 120, 60, 10}, S::NoTranslate),
      f.Label(CMultiDdnsPage::kAliasLabel, "Config Alia", {10, 136, 80}, S::Hidden),
      f.Edit(CMultiDdnsPage::kAlias, {94, 136, 150}, S::Hidden),
      f.Control(K::Picture, CMultiDdnsPage::kPicture, "", {240, 150, 80, 60}, S::Hidden),
      f.Control(K::PushButton, CMultiDdnsPage::kDefault, c.T("Default"), {162, 230, 50, 14}, S::Hidden),
      f.Control(K::PushButton, CMultiDdnsPage::kSave, c.T("Save"), {218, 230, 50, 14}),
      f.Control(K::PushButton, CMultiDdnsPage::kRefresh, c.T("Refresh"), {274, 230, 50, 14}),
  };
  return t;
}

constexpr int kFields[] = {CMultiDdnsPage::kSave,    CMultiDdnsPage::kServer,   CMultiDdnsPage::kEnable,
                           CMultiDdnsPage::kAddress, CMultiDdnsPage::kPort,     CMultiDdnsPage::kDomain,
                           CMultiDdnsPage::kUser,    CMultiDdnsPage::kPassword, CMultiDdnsPage::kAlive,
                           CMultiDdnsPage::kAlias};

// The shown server's fields: the texts cut to their edits' limits, a port or alive time
// that is no number keeps the stored one.
const ui::FieldBindings<ddns::DdnsServerEntry>& DdnsServerFields() {
  using E = ddns::DdnsServerEntry;
  using B = ui::FieldBindings<E>;
  // The member pointer is captured by value because the bindings built below are static and
  // outlive this call.
  auto text = [](auto E::*member) {
    return B::Access<std::string>{[member](const E& e) { return ddns::FieldText(e.*member); },
                                  [member](E& e, const std::string& v) { ddns::PutText(e.*member, v); }};
  };
  // Built on first use and shared afterwards, so the accessors take the entry as an argument and
  // hold none themselves. The address is cut both when shown and when read back.
  static const B fields =
      B().Check(CMultiDdnsPage::kEnable, &E::enable)
          .Text(CMultiDdnsPage::kAddress,
                B::Access<std::string>{
                    [](const E& e) { return ddns::LimitAddress(ddns::FieldText(e.serverAddress)); },
                    [](E& e, const std::string& v) { ddns::PutText(e.serverAddress, ddns::LimitAddress(v)); }})
          .Int(CMultiDdnsPage::kPort, &E::serverPort).Keep()
          .Text(CMultiDdnsPage::kDomain, text(&E::domainName), 172)
          .Text(CMultiDdnsPage::kUser, text(&E::userName), 30)
          .Text(CMultiDdnsPage::kPassword, text(&E::password), 30)
          .Int(CMultiDdnsPage::kAlive, &E::aliveTimeSec).Keep()
          .Text(CMultiDdnsPage::kAlias, text(&E::alias), 20);
  return fields;
}

}  // namespace

CMultiDdnsPage::CMultiDdnsPage(QWidget* parent, PageContext context)
    : CParamPage(DdnsTemplate(context), kDialogId, parent, std::move(context)) {
  // Picking another server is navigation, not an edit to be saved.
  IgnoreChanges(kServer);
  // The texts' limits are their bindings' widths too.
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
  // Set only once a manager is there; without one the members keep their initial values and the
  // next load tries again.
  settingsRead_ = true;
  noIpLow_ = m->GetConfigInt("CfgFunction", "FUNC_DDNS_NOIP_LiveTime", 300);
  low_ = m->GetConfigInt("CfgFunction", "FUNC_DDNS_LiveTime", 300);
  high_ = m->GetConfigInt("CfgFunction", "FUNC_DDNS_LiveTime_up", 65535);
  aliasTypeId_ = m->GetConfigInt("CfgFunction", "FUNC_DDNS_ServerID_Domain", 3);
}

void CMultiDdnsPage::Load() {
  ReadSettings();
  loaded_ = RunRecordTask(CParamTaskDlg::kGet, kDdnsCommand, Bytes());
  // The list must be rebuilt before Reselect can choose from it. After a failed read this leaves
  // the list empty and the fields disabled.
  FillLists(loaded_);
  if (loaded_) Reselect();
  // Cleared after the controls are filled, so that filling them does not count as a user's change.
  SetChanged(false);
  ShowLoaded();
}

void CMultiDdnsPage::FillLists(bool enable) {
  // The controls still hold values from before the read. With no server marked as shown,
  // OnServerChange cannot store them into the record that has just arrived.
  shown_ = -1;
  auto* servers = Item<QComboBox>(kServer);
  servers->clear();
  for (int id : kFields) EnableItem(id, enable);
  // Stays usable after a failed read, so the user can try again.
  EnableItem(kRefresh, true);
  for (int id : std::initializer_list<int>{kAlias, kAliasLabel, kPicture}) ShowItem(id, false);
  CCfgManager* m = Context().manager;
  ShowItem(kDefault,
           enable && m && IsOemVendor(m->GetVendorName(), m->GetConfigValue(kOemVendorSection, kOemVendorKey)));
  if (!enable) return;
  // Items are added in record order, so a list index is also the index into record_.servers.
  for (int i = 0; i < ddns::ServerCount(record_); ++i)
    servers->addItem(QString::fromStdString(Context().T(ddns::FieldText(record_.servers[i].serverName))));
}

void CMultiDdnsPage::Reselect() {
  if (Item<QComboBox>(kServer)->count() == 0) return;
  // The list may have become shorter. If server 4 was remembered and only three are listed now,
  // the selection falls back to the first.
  if (!SetCurSel(kServer, remembered_) || GetCurSel(kServer) != remembered_) SetCurSel(kServer, 0);
  // Called directly to fill the fields; shown_ is -1 here, so nothing is stored first.
  OnServerChange();
}

void CMultiDdnsPage::OnServerChange() {
  const int selected = GetCurSel(kServer);
  if (selected < 0 || selected == shown_) return;
  // Going from server 0 to 2 writes the controls into entry 0 before entry 2 replaces them on
  // screen. The other order would lose the edits.
  if (shown_ >= 0) StoreServer(shown_);
  shown_ = remembered_ = selected;
  ShowServer(selected);
}

void CMultiDdnsPage::ShowServer(int index) {
  if (index < 0 || index >= ddns::kMaxServers) return;
  const ddns::DdnsServerEntry& e = record_.servers[index];
  const PageContext& c = Context();
  // The same field is labelled as an alias for the server type named in the configuration, and as
  // a domain name otherwise.
  SetItemText(kDomainLabel, c.T(e.serverTypeId == aliasTypeId_ ? "Device Alia" : "DomainName"));
  // Setting the address text can raise an edit change; the flag keeps LimitAddress out while the
  // fields are being filled.
  limiting_ = true;
  DdnsServerFields().Show(*this, e);
  limiting_ = false;
  SetItemText(kAliveRange, ddns::BoundsText(BoundsOfSelected()));
}

void CMultiDdnsPage::StoreServer(int index) {
  // An index of -1, meaning no server is shown, ends here, so callers need not check for it.
  if (index < 0 || index >= ddns::kMaxServers) return;
  ddns::DdnsServerEntry& e = record_.servers[index];
  DdnsServerFields().Read(*this, e);
}

void CMultiDdnsPage::LimitAddress() {
  if (limiting_) return;
  const std::string text = GetItemText(kAddress);
  const std::string cut = ddns::LimitAddress(text);
  // Text within the limit is left alone; rewriting it on every keystroke would disturb the cursor.
  if (cut == text) return;
  limiting_ = true;
  SetItemText(kAddress, cut);
  limiting_ = false;
}

ddns::AliveBounds CMultiDdnsPage::BoundsOfSelected() const {
  const auto* servers = Item<QComboBox>(kServer);
  // The service is recognised by the list's current text, so the bounds depend on the selection
  // and must be worked out anew after it changes.
  const bool noIp = servers && servers->currentIndex() >= 0 && servers->currentText().toStdString() == ddns::kNoIpLabel;
  return ddns::AliveBoundsFor(noIp, noIpLow_, low_, high_);
}

void CMultiDdnsPage::CheckAliveTime() {
  const ddns::AliveBounds bounds = BoundsOfSelected();
  bool ok = false;
  const int alive = GetDlgItemInt(kAlive, &ok);
  // Text that is no number is left in the edit; when the fields are read, the stored time is kept
  // instead.
  if (ok) {
    const int clamped = ddns::ClampAlive(alive, bounds);
    if (clamped != alive) SetDlgItemInt(kAlive, clamped);
  }
  SetItemText(kAliveRange, ddns::BoundsText(bounds));
}

bool CMultiDdnsPage::eventFilter(QObject* watched, QEvent* event) {
  // The time is checked when the edit loses focus, not while typing: on the way to 600 the user
  // passes 6 and 60, which a lower bound of 300 would replace at once.
  if (event->type() == QEvent::FocusOut && watched == GetDlgItem(kAlive)) CheckAliveTime();
  return CParamPage::eventFilter(watched, event);
}

void CMultiDdnsPage::OnSave() {
  // Without a successful read the record does not hold the device's settings, and saving would
  // overwrite them.
  if (!loaded_) return;
  // Only the shown server needs storing; the others were stored when the user switched away from
  // them.
  StoreServer(shown_);
  EndSave(SaveRecordAndSignal(kDdnsCommand, Bytes()));
}

void CMultiDdnsPage::OnRefresh() {
  loaded_ = RunRecordTask(CParamTaskDlg::kRefresh, kDdnsCommand, Bytes());
  FillLists(loaded_);
  // The list has already been emptied and the fields disabled, so no old values stay open to
  // editing.
  if (!loaded_) {
    ShowOperationFailed();
    return;
  }
  Reselect();
  SetChanged(false);
}

void CMultiDdnsPage::OnDefault() {
  if (!loaded_) return;
  // The defaults go into the controls of the selected server only, and reach the record through
  // OnSave.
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
  // List texts are translated, so each name is translated before the comparison. A server that
  // matches no row keeps its address.
  for (const auto& [text, host] : kHosts) {
    if (label != c.T(text)) continue;
    SetItemText(kAddress, host);
    break;
  }
  // The defaults are sent at once, and since the whole record goes out, edits made to other
  // servers in this session go with them.
  OnSave();
}

void CMultiDdnsPage::OnCommand(int id, int code) {
  if (code == kSelChange && id == kServer) {
    OnServerChange();
    return;
  }
  if (code == kEditChange) {
    // The port can be limited on every change because its lower bound is 1: the digits leading up
    // to 8080, namely 8, 80 and 808, are all within range.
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
