#include "controls/extrapages/pages/CIpSetDlg.h"

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/pages/CapturePageParts.h"
#include "platform/MessageBox.h"

namespace tavix::extrapages {

namespace {

using D = CIpSetDlg;
using Group = sniffer::Group;

ui::DialogTemplate IpSetTemplate() {
  using K = ui::CtrlKind;
  ui::DialogTemplate t;
  t.caption = "IP Set";
  t.cx = 220;
  t.cy = 100;
  t.controls = {
      {D::kSourceIpLabel, K::Static, "Source IP", 12, 12, 62, 10},    {D::kSourceIp, K::IpAddress, "", 80, 10, 100, 13},
      {D::kSourcePortLabel, K::Static, "Source Port ", 12, 30, 62, 10}, {D::kSourcePort, K::Edit, "", 80, 28, 50, 13, ui::CtrlStyle::Number},
      {D::kDestIpLabel, K::Static, "Dest IP", 12, 48, 62, 10},        {D::kDestIp, K::IpAddress, "", 80, 46, 100, 13},
      {D::kDestPortLabel, K::Static, "Dest Port", 12, 66, 62, 10},    {D::kDestPort, K::Edit, "", 80, 64, 50, 13, ui::CtrlStyle::Number},
      {D::kSave, K::DefPushButton, "Save", 104, 82, 50, 14},          {D::kRefresh, K::PushButton, "Refresh", 160, 82, 50, 14},
  };
  return t;
}

const ui::FieldBindings<Group>& Bindings() {
  static const ui::FieldBindings<Group> bindings = [] {
    ui::FieldBindings<Group> b;
    b.Add(DottedAddress(D::kSourceIp, &Group::sourceIp));
    b.Int(D::kSourcePort, &Group::sourcePort, 0, 65535, "Source Port");
    b.Add(DottedAddress(D::kDestIp, &Group::destIp));
    b.Int(D::kDestPort, &Group::destPort, 0, 65535, "Dest Port");
    return b;
  }();
  return bindings;
}

}  // namespace

CIpSetDlg::CIpSetDlg(CExtrapagesCtrl* control, QWidget* parent)
    : CInterModalDlg(IpSetTemplate(), kDialogId, control, parent) {
  setObjectName(QStringLiteral("CIpSetDlg"));
  LimitText(kSourcePort, 5);
  LimitText(kDestPort, 5);
}

void CIpSetDlg::Load() {
  if (!Control()) return;
  sniffer::Record read{};
  const bool ok = Control()->GetParm(sniffer::kCommand, -1, &read, sizeof read) != 0;
  if (ok) {
    record_ = read;
    Bindings().Show(*this, record_.groups[0]);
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
  if (const ui::FieldError error = Bindings().Read(*this, record_.groups[0])) {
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
