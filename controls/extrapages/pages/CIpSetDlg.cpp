/*
 * Builds a small form, fills it from one device record and sends that record back after editing.
 * The template lays out the inputs and the bindings tie the same control ids to record members, so
 * an id changed in one has to match in the other. Load enables Save after a good read, because
 * OnSave edits record_ in place and sends the whole structure, including what the dialog does not
 * show.
 */
#include "controls/extrapages/pages/CIpSetDlg.h"

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/pages/CapturePageParts.h"
#include "platform/MessageBox.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::extrapages {

namespace {

using IpSetD = CIpSetDlg;

ui::DialogTemplate IpSetTemplate() {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::FormBuilder f(220, 100, {2, 10, 13, 11, 80, 18});
  f.Column(12, 10, 68, 100, 6)
      .Fields({{"Source IP", IpSetD::kSourceIp, K::IpAddress, 0, IpSetD::kSourceIpLabel},
               {"Source Port ", IpSetD::kSourcePort, K::Edit, S::Number, IpSetD::kSourcePortLabel, {}, 50},
               {"Dest IP", IpSetD::kDestIp, K::IpAddress, 0, IpSetD::kDestIpLabel},
               {"Dest Port", IpSetD::kDestPort, K::Edit, S::Number, IpSetD::kDestPortLabel, {}, 50}})
      .Add(f.Control(K::DefPushButton, IpSetD::kSave, "Save", {104, 82, 50, 14}))
      .Add(f.Control(K::PushButton, IpSetD::kRefresh, "Refresh", {160, 82, 50, 14}));
  ui::DialogTemplate t = f.Take();
  t.caption = "IP Set";
  return t;
}

const ui::FieldBindings<sniffer::Group>& IpSetBindings() {
  static const ui::FieldBindings<sniffer::Group> bindings = [] {
    ui::FieldBindings<sniffer::Group> b;
    b.Add(DottedAddress(IpSetD::kSourceIp, &sniffer::Group::sourceIp));
    b.Int(IpSetD::kSourcePort, &sniffer::Group::sourcePort, 0, 65535, "Source Port");
    b.Add(DottedAddress(IpSetD::kDestIp, &sniffer::Group::destIp));
    b.Int(IpSetD::kDestPort, &sniffer::Group::destPort, 0, 65535, "Dest Port");
    return b;
  }();
  return bindings;
}

}  // namespace

CIpSetDlg::CIpSetDlg(CExtrapagesCtrl* control, QWidget* parent)
    : CInterModalDlg(IpSetTemplate(), kDialogId, control, parent) {
  setObjectName(QStringLiteral("CIpSetDlg"));
  // Five characters are enough for 65535 but also let 99999 in, so the upper limit in the bindings
  // is still needed.
  LimitText(kSourcePort, 5);
  LimitText(kDestPort, 5);
}

void CIpSetDlg::Load() {
  if (!Control()) return;
  // Reading into a local first means a failed read leaves record_ as it was.
  sniffer::Record read{};
  const bool ok = Control()->GetParm(sniffer::kCommand, -1, &read, sizeof read) != 0;
  if (ok) {
    record_ = read;
    IpSetBindings().Show(*this, record_.groups[0]);
  } else {
    ShowOperationFailed();
  }
  EnableItem(kSave, ok);
  SetChanged(false);
}

void CIpSetDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == kSave) OnSave();
  if (id == kRefresh) Load();
}

void CIpSetDlg::OnSave() {
  if (!Control()) return;
  // A refused field ends the save before anything is sent, and the dialog stays open.
  if (const ui::FieldError error = IpSetBindings().Read(*this, record_.groups[0])) {
    ShowFieldError(*this, error);
    return;
  }
  if (Control()->SaveParm(sniffer::kCommand, -1, &record_, sizeof record_) != 0) {
    EndOk();
    return;
  }
  ShowOperationFailed();
}

}  // namespace tavix::extrapages
