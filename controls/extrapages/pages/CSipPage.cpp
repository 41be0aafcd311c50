#include "controls/extrapages/pages/CSipPage.h"

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/pages/CapturePageParts.h"
#include "ui/kit/FieldBindings.h"

namespace tavix::extrapages {

namespace {

using P = CSipPage;
using Sip = devproto::devfunc::SipRecord;

ui::DialogTemplate SipTemplate() {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "SIP SETTING";
  t.cx = 300;
  t.cy = 264;
  t.controls = {{P::kFrame, K::GroupBox, "", 7, 4, 286, 234}};
  struct Row {
    int label, edit;
    const char* text;
    uint32_t style;
  };
  const Row rows[] = {
      {P::kAccountLabel, P::kAccount, "Account Name", 0},
      {P::kServerLabel, P::kServer, "SIP Server", 0},
      {P::kProxyLabel, P::kProxy, "Outbound Proxy", 0},
      {P::kUserIdLabel, P::kUserId, "SIP User ID", S::Number},
      {P::kAuthIdLabel, P::kAuthId, "Authenticate ID", S::Number},
      {P::kPasswordLabel, P::kPassword, "Authenticate Password", S::Password},
      {P::kStunLabel, P::kStun, "STUN Server", 0},
      {P::kExpirationLabel, P::kExpiration, "Register Expiration", S::Number},
      {P::kSipPortLabel, P::kSipPort, "local SIP Port", S::Number},
      {P::kRtpPortLabel, P::kRtpPort, "local RTP Port", S::Number},
  };
  int y = 18;
  for (const Row& row : rows) {
    t.controls.push_back({row.label, K::Static, row.text, 18, y + 2, 100, 10});
    t.controls.push_back({row.edit, K::Edit, "", 124, y, 150, 12, row.style});
    y += 18;
  }
  t.controls.push_back({P::kRegisteredLabel, K::Static, "Registered", 18, y + 2, 100, 10});
  t.controls.push_back({P::kRegistered, K::Edit, "", 124, y, 80, 12, S::Disabled});
  y += 18;
  t.controls.push_back({P::kUnregisterLabel, K::Static, "Unregister On Reboot", 18, y + 2, 100, 10});
  t.controls.push_back({P::kYes, K::RadioButton, "Yes", 124, y + 1, 50, 12, S::GroupStart});
  t.controls.push_back({P::kNo, K::RadioButton, "No", 180, y + 1, 50, 12});
  t.controls.push_back({P::kSave, K::DefPushButton, "Save", 180, 244, 50, 14});
  t.controls.push_back({P::kRefresh, K::PushButton, "Refresh", 240, 244, 50, 14});
  return t;
}

const ui::FieldBindings<Sip>& Bindings() {
  static const ui::FieldBindings<Sip> bindings = [] {
    ui::FieldBindings<Sip> b;
    b.Text(P::kAccount, &Sip::accountName, sizeof Sip::accountName)
        .Text(P::kServer, &Sip::sipServer, sizeof Sip::sipServer)
        .Text(P::kProxy, &Sip::outboundProxy, sizeof Sip::outboundProxy)
        .UInt(P::kUserId, &Sip::sipUserId)
        .UInt(P::kAuthId, &Sip::authenticateId)
        .Text(P::kPassword, &Sip::authenticatePassword, sizeof Sip::authenticatePassword)
        .Text(P::kStun, &Sip::stunServer, sizeof Sip::stunServer)
        .UInt(P::kExpiration, &Sip::registerExpiration)
        .Int(P::kSipPort, &Sip::localSipPort, P::kMinPort, P::kMaxPort)
        .Int(P::kRtpPort, &Sip::localRtpPort, P::kMinPort, P::kMaxPort);
    return b;
  }();
  return bindings;
}

}  // namespace

CSipPage::CSipPage(CExtrapagesCtrl* control, QWidget* parent) : CInterPageDlg(SipTemplate(), kDialogId, control, parent) {
  setObjectName(QStringLiteral("CSipPage"));
  SetSaveButtons(kSave, kRefresh);
  LimitText(kAccount, sizeof Sip::accountName);
  LimitText(kServer, sizeof Sip::sipServer);
  LimitText(kProxy, sizeof Sip::outboundProxy);
  LimitText(kPassword, sizeof Sip::authenticatePassword);
  LimitText(kStun, sizeof Sip::stunServer);
  LimitText(kUserId, 10);
  LimitText(kAuthId, 10);
  LimitText(kExpiration, 10);
  LimitText(kSipPort, 5);
  LimitText(kRtpPort, 5);
  IgnoreChanges(kRegistered);
  EnableItem(kSave, false);
}

void CSipPage::Load() {
  if (!reloadAfterSave_) return;
  reloadAfterSave_ = false;
  Refresh();
}

void CSipPage::Refresh() {
  if (!Control()) return;
  Sip record{};
  devproto::devfunc::SipStateRecord state{};
  if (Control()->GetParm(kCommand, -1, &record, sizeof record) == 0) return;
  if (Control()->GetParm(kStateCommand, -1, &state, sizeof state) == 0) return;
  record_ = record;
  read_ = true;
  Bindings().Show(*this, record_);
  SetItemText(kRegistered, Control()->Translate(state.registered != 0 ? "online" : "offline"));
  CheckDlgButton(kYes, record_.unregisterOnReboot != 0 ? 1 : 0);
  CheckDlgButton(kNo, record_.unregisterOnReboot != 0 ? 0 : 1);
  EnableItem(kSave, true);
  SetChanged(false);
}

void CSipPage::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == kYes || id == kNo) {
    CheckDlgButton(kYes, id == kYes ? 1 : 0);
    CheckDlgButton(kNo, id == kNo ? 1 : 0);
  }
  if (id == kSave) OnSave();
  if (id == kRefresh) Refresh();
}

void CSipPage::OnSave() {
  if (!Control() || !read_) return;
  Sip record = record_;
  if (const ui::FieldError error = Bindings().Read(*this, record)) {
    ShowFieldError(*this, error);
    return;
  }
  // "Yes" keeps a stored non-zero word as it was.
  if (IsDlgButtonChecked(kYes) == 1) {
    if (record.unregisterOnReboot == 0) record.unregisterOnReboot = 1;
  } else {
    record.unregisterOnReboot = 0;
  }
  if (Control()->SaveParm(kCommand, -1, &record, sizeof record) == 0) return;
  record_ = record;
  SetChanged(false);
  reloadAfterSave_ = true;
  StartSaveWait();
}

}  // namespace tavix::extrapages
