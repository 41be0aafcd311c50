#include "controls/extrapages/pages/CIpSetDlg.h"

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/pages/CapturePageParts.h"
#include "platform/MessageBox.h"

namespace tavix::extrapages {

namespace {

using IpSetD = CIpSetDlg;

ui::DialogTemplate IpSetTemplate() {
  using K = ui::CtrlKind;
  ui::DialogTemplate t;
  t.caption = "IP Set";
  t.cx = 220;
  t.cy = 100;
  t.controls = {
      {IpSetD::kSourceIpLabel, K::Static, "Source IP", 12, 12, 62, 10},    {IpSetD::kSourceIp, K::IpAddress, "", 80, 10, 100, 13},
      {IpSetD::kSourcePortLabel, K::Static, "Source Port ", 12, 30, 62, 10}, {IpSetD::kSourcePort, K::Edit, "", 80, 28, 50, 13, ui::CtrlStyle::Number},
      {IpSetD::kDestIpLabel, K::Static, "Dest IP", 12, 48, 62, 10},        {IpSetD::kDestIp, K::IpAddress, "", 80, 46, 100, 13},
      {IpSetD::kDestPortLabel, K::Static, "Dest Port", 12, 66, 62, 10},    {IpSetD::kDestPort, K::Edit, "", 80, 64, 50, 13, ui::CtrlStyle::Number},
      {IpSetD::kSave, K::DefPushButton, "Save", 104, 82, 50, 14},          {IpSetD::kRefresh, K::PushButton, "Refresh", 160, 82, 50, 14},
  };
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
  LimitText(kSourcePort, 5);
  LimitText(kDestPort, 5);
}

void CIpSetDlg::Load() {
  if (!Control()) return;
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
