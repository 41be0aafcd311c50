#include "controls/extrapages/pages/CSipPage.h"

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/pages/CapturePageParts.h"
#include "ui/kit/FieldBindings.h"

namespace tavix::extrapages {

namespace {

using SipP = CSipPage;
using Sip = devproto::devfunc::SipRecord;

ui::DialogTemplate SipTemplate() {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "SIP SETTING";
  t.cx = 300;
  t.cy = 264;
  t.controls = {{SipP::kFrame, K::GroupBox, "", 7, 4, 286, 234}};
  struct Row {
    int label, edit;
    const char* text;
    uint32_t style;
  };
  const Row rows[] = {
      {SipP::kAccountLabel, SipP::kAccount, "Account Name", 0},
      {SipP::kServerLabel, SipP::kServer, "SIP Server", 0},
      {SipP::kProxyLabel, SipP::kProxy, "Outbound Proxy", 0},
      {SipP::kUserIdLabel, SipP::kUserId, "SIP User ID", S::Number},
      {SipP::kAuthIdLabel, SipP::kAuthId, "Authenticate ID", S::Number},
      {SipP::kPasswordLabel, SipP::kPassword, "Authenticate Password", S::Password},
      {SipP::kStunLabel, SipP::kStun, "STUN Server", 0},
      {SipP::kExpirationLabel, SipP::kExpiration, "Register Expiration", S::Number},
      {SipP::kSipPortLabel, SipP::kSipPort, "local SIP Port", S::Number},
      {SipP::kRtpPortLabel, SipP::kRtpPort, "local RTP Port", S::Number},
  };
  int y = 18;
  for (const Row& row : rows) {
    t.controls.push_back({row.label, K::Static, row.text, 18, y + 2, 100, 10});
    t.controls.push_back({row.edit, K::Edit, "", 124, y, 150, 12, row.style});
    y += 18;
  }
  t.controls.push_back({SipP::kRegisteredLabel, K::Static, "Registered", 18, y + 2, 100, 10});
  t.controls.push_back({SipP::kRegistered, K::Edit, "", 124, y, 80, 12, S::Disabled});
  y += 18;
  t.controls.push_back({SipP::kUnregisterLabel, K::Static, "Unregister On Reboot", 18, y + 2, 100, 10});
  t.controls.push_back({SipP::kYes, K::RadioButton, "Yes", 124, y + 1, 50, 12, S::GroupStart});
  t.controls.push_back({SipP::kNo, K::RadioButton, "No", 180, y + 1, 50, 12});
  t.controls.push_back({SipP::kSave, K::DefPushButton, "Save", 180, 244, 50, 14});
  t.controls.push_back({SipP::kRefresh, K::PushButton, "Refresh", 240, 244, 50, 14});
  return t;
}

const ui::FieldBindings<Sip>& SipBindings() {
  static const ui::FieldBindings<Sip> bindings = [] {
    ui::FieldBindings<Sip> b;
    b.Text(SipP::kAccount, &Sip::accountName, sizeof Sip::accountName)
        .Text(SipP::kServer, &Sip::sipServer, sizeof Sip::sipServer)
        .Text(SipP::kProxy, &Sip::outboundProxy, sizeof Sip::outboundProxy)
        .UInt(SipP::kUserId, &Sip::sipUserId)
        .UInt(SipP::kAuthId, &Sip::authenticateId)
        .Text(SipP::kPassword, &Sip::authenticatePassword, sizeof Sip::authenticatePassword)
        .Text(SipP::kStun, &Sip::stunServer, sizeof Sip::stunServer)
        .UInt(SipP::kExpiration, &Sip::registerExpiration)
        .Int(SipP::kSipPort, &Sip::localSipPort, SipP::kMinPort, SipP::kMaxPort)
        .Int(SipP::kRtpPort, &Sip::localRtpPort, SipP::kMinPort, SipP::kMaxPort);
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
  SipBindings().Show(*this, record_);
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
  if (const ui::FieldError error = SipBindings().Read(*this, record)) {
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
