/*
 * Lets the user view and change a device's SIP account through a dialog built from a template and
 * one binding table that ties control ids to record members. Refresh fetches the account and the
 * registration state, keeps the account in record_ and fills the controls; OnSave reads the
 * controls into a copy of record_, sends it and keeps it once the send worked. Saving needs an
 * earlier successful Refresh, and a finished save arms a single reload that Load carries out.
 */
#include "controls/extrapages/pages/CSipPage.h"

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/pages/CapturePageParts.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::extrapages {

namespace {

using SipP = CSipPage;
using Sip = devproto::devfunc::SipRecord;

ui::DialogTemplate SipTemplate() {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::FormBuilder f(300, 264, {2, 10, 12, 11, 80, 18});
  f.Group(SipP::kFrame, "", 7, 4, 286, 234)
      .Column(18, 18, 106, 150, 6)
      .Fields({{"Account Name", SipP::kAccount, K::Edit, 0, SipP::kAccountLabel},
               {"SIP Server", SipP::kServer, K::Edit, 0, SipP::kServerLabel},
               {"Outbound Proxy", SipP::kProxy, K::Edit, 0, SipP::kProxyLabel},
               {"SIP User ID", SipP::kUserId, K::Edit, S::Number, SipP::kUserIdLabel},
               {"Authenticate ID", SipP::kAuthId, K::Edit, S::Number, SipP::kAuthIdLabel},
               {"Authenticate Password", SipP::kPassword, K::Edit, S::Password, SipP::kPasswordLabel},
               {"STUN Server", SipP::kStun, K::Edit, 0, SipP::kStunLabel},
               {"Register Expiration", SipP::kExpiration, K::Edit, S::Number, SipP::kExpirationLabel},
               {"local SIP Port", SipP::kSipPort, K::Edit, S::Number, SipP::kSipPortLabel},
               {"local RTP Port", SipP::kRtpPort, K::Edit, S::Number, SipP::kRtpPortLabel},
               {"Registered", SipP::kRegistered, K::Edit, 0, SipP::kRegisteredLabel, {}, 80}})
      .AddStyle(SipP::kRegistered, S::Disabled);  // its label stays enabled
  // Taken after the column of fields is laid out, so the unregister row lands below it; adding a
  // field above moves this row but not the buttons, which sit at a fixed 244.
  const int y = f.Y();
  f.Add(f.Label(SipP::kUnregisterLabel, "Unregister On Reboot", {18, y, 100}))
      .Add(f.Control(K::RadioButton, SipP::kYes, "Yes", {124, y + 1, 50, 12}, S::GroupStart))
      .Add(f.Control(K::RadioButton, SipP::kNo, "No", {180, y + 1, 50, 12}))
      .Add(f.Control(K::DefPushButton, SipP::kSave, "Save", {180, 244, 50, 14}))
      .Add(f.Control(K::PushButton, SipP::kRefresh, "Refresh", {240, 244, 50, 14}));
  ui::DialogTemplate t = f.Take();
  t.caption = "SIP SETTING";
  return t;
}

// Built on the first call and then shared by all instances, so it may hold control ids and member
// pointers but no state of one page. The registration state and the Yes/No pair are not in it;
// Refresh and OnSave handle those by hand.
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
  // Ten digits hold 4294967295, the largest 32-bit unsigned value. This limits the length only:
  // 9999999999 can still be typed.
  LimitText(kUserId, 10);
  LimitText(kAuthId, 10);
  LimitText(kExpiration, 10);
  // Five digits fit kMaxPort, 30000, but also 99999; the range itself is given in SipBindings.
  LimitText(kSipPort, 5);
  LimitText(kRtpPort, 5);
  // This control shows device state that Refresh writes, so it must not mark the page as edited.
  IgnoreChanges(kRegistered);
  EnableItem(kSave, false);
}

// The flag is cleared before reading, so one save leads to one reload even when that read fails.
void CSipPage::Load() {
  if (!reloadAfterSave_) return;
  reloadAfterSave_ = false;
  Refresh();
}

// Both reads go into locals and must succeed before anything is stored or shown. If the second
// fails, the account just read is dropped, and record_ and the controls stay as they were.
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
  // Comes last, so that filling the controls above does not leave the page marked as changed.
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
  // Edits go into a copy, so a refused field or a failed send leaves record_ equal to what was
  // last read or saved.
  Sip record = record_;
  if (const ui::FieldError error = SipBindings().Read(*this, record)) {
    ShowFieldError(*this, error);
    return;
  }
  // "Yes" keeps a stored non-zero word as it was.
  if (IsDlgButtonChecked(kYes) == 1) {
    if (record.unregisterOnReboot == 0) record.unregisterOnReboot = 1;
  } else {
    // "No" stores 0 whatever was there: a stored 5 stays 5 under "Yes", becomes 0 under "No", and
    // a later "Yes" then gives 1.
    record.unregisterOnReboot = 0;
  }
  if (Control()->SaveParm(kCommand, -1, &record, sizeof record) == 0) return;
  record_ = record;
  SetChanged(false);
  // Set before the wait starts, because Load returns at once without it and the page would not
  // show what the device now holds.
  reloadAfterSave_ = true;
  StartSaveWait();
}

}  // namespace tavix::extrapages
