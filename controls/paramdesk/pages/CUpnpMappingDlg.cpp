#include "controls/paramdesk/pages/CUpnpMappingDlg.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "controls/configkit/CFilterEdit.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/pages/ServicePageParts.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate MappingTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = c.T("UPNP Addition");
  t.cx = 200;
  t.cy = 112;
  auto label = [&](int id, const char* text, int y) { return ui::ControlSpec{id, K::Static, c.T(text), 12, y + 2, 70, 10}; };
  t.controls = {
      label(2000, "Server Name", 12),
      {CUpnpMappingDlg::kName, K::Edit, "", 86, 12, 100, 13},
      label(2001, "Protocol", 32),
      {CUpnpMappingDlg::kProtocol, K::ComboDropList, "TCP|UDP", 86, 32, 60, 60, S::NoTranslate},
      label(2002, "Internal Port", 52),
      {CUpnpMappingDlg::kInternalPort, K::Edit, "", 86, 52, 50, 13, S::Number},
      label(2003, "External Port", 72),
      {CUpnpMappingDlg::kExternalPort, K::Edit, "", 86, 72, 50, 13, S::Number},
      {CUpnpMappingDlg::kOk, K::DefPushButton, c.T("OK"), 84, 92, 50, 14},
      {CUpnpMappingDlg::kCancel, K::PushButton, c.T("Cancel"), 140, 92, 50, 14},
  };
  return t;
}

}  // namespace

CUpnpMappingDlg::CUpnpMappingDlg(QWidget* parent, const PageContext& context, const upnp::MappingTable& table,
                                 int editing)
    : ui::CTemplateDialog(MappingTemplate(context), parent), context_(context), table_(table), editing_(editing) {
  setWindowTitle(QString::fromStdString(context.T("UPNP Addition")));
  if (auto* name = serviceparts::ReplaceWithFilterEdit(*this, kName)) name->SetMaxUtf8Length(upnp::kNameBytes);
  LimitText(kInternalPort, 5);
  LimitText(kExternalPort, 5);
  SetCurSel(kProtocol, -1);
  if (editing_ < 0 || editing_ >= table_.Size()) return;
  const upnp::UpnpEntry& e = table_.Entries()[static_cast<size_t>(editing_)];
  SetItemText(kName, upnp::EntryText(e.serviceName, sizeof e.serviceName));
  SetCurSel(kProtocol, upnp::EntryText(e.protocol, sizeof e.protocol) == "TCP" ? 0 : 1);
  SetDlgItemInt(kExternalPort, static_cast<int>(e.externalPort));
  SetDlgItemInt(kInternalPort, static_cast<int>(e.internalPort));
}

int CUpnpMappingDlg::DoModal() {
  return ui::RunModalDialog(this) == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CUpnpMappingDlg::OnOk() {
  upnp::MappingForm form;
  form.name = GetItemText(kName);
  form.protocol = GetCurSel(kProtocol);
  form.internalPort = GetItemText(kInternalPort);
  form.externalPort = GetItemText(kExternalPort);
  const upnp::Result result = table_.Check(form, editing_, &entry_);
  if (result != upnp::Result::Ok) {
    ui::ModalMessageBox(this, context_.T(upnp::Message(result)), context_.T("Tip"), platform::MB_OK);
    return;
  }
  done(QDialog::Accepted);
}

void CUpnpMappingDlg::OnCommand(int id, int code) {
  if (code == kEditChange && (id == kInternalPort || id == kExternalPort)) {
    helpers::ClampEditNumber(Item<QLineEdit>(id), 0, 65535);
    return;
  }
  if (code != kClicked) return;
  if (id == kOk) OnOk();
  if (id == kCancel) done(QDialog::Rejected);
}

void CUpnpMappingDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    OnOk();
    return;
  }
  ui::CTemplateDialog::keyPressEvent(event);
}

}  // namespace tavix::paramdesk
