/*
 * Collects the values of one mapping and has the caller's table judge them. The constructor fills
 * the controls from the row being edited, OnOk reads them back as text and passes them to the
 * table's check, and a passed check leaves the result in entry_ for the caller to apply. The table
 * itself is never changed here; it is held by reference and must outlive the dialog. Entry is
 * meaningful only after DoModal has returned IDOK.
 */
#include "controls/paramdesk/pages/CUpnpMappingDlg.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <string>

#include "controls/configkit/CFilterEdit.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/pages/ServicePageParts.h"
#include "platform/MessageBox.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate MappingTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = c.T("UPNP Addition");
  t.cx = 200;
  t.cy = 112;
  ui::FormBuilder f([&](const std::string& s) { return c.T(s); });
  t.controls = {
      f.Label(2000, "Server Name", {12, 12, 70}),
      f.Edit(CUpnpMappingDlg::kName, {86, 12, 100}),
      f.Label(2001, "Protocol", {12, 32, 70}),
      f.Control(K::ComboDropList, CUpnpMappingDlg::kProtocol, "TCP|UDP", {86, 32, 60, 60}, S::NoTranslate),
      f.Label(2002, "Internal Port", {12, 52, 70}),
      f.Edit(CUpnpMappingDlg::kInternalPort, {86, 52, 50}, S::Number),
      f.Label(2003, "External Port", {12, 72, 70}),
      f.Edit(CUpnpMappingDlg::kExternalPort, {86, 72, 50}, S::Number),
      f.Control(K::DefPushButton, CUpnpMappingDlg::kOk, c.T("OK"), {84, 92, 50, 14}),
      f.Control(K::PushButton, CUpnpMappingDlg::kCancel, c.T("Cancel"), {140, 92, 50, 14}),
  };
  return t;
}

// The mapping's fields as typed; the table checks them.
const ui::FieldBindings<upnp::MappingForm>& MappingFields() {
  using F = upnp::MappingForm;
  // ComboIndex stores the list position, so the protocol numbers depend on the order "TCP|UDP" in
  // the template: 0 is TCP and 1 is UDP.
  static const ui::FieldBindings<F> fields = ui::FieldBindings<F>()
                                                 .Text(CUpnpMappingDlg::kName, &F::name)
                                                 .ComboIndex(CUpnpMappingDlg::kProtocol, &F::protocol)
                                                 .Text(CUpnpMappingDlg::kExternalPort, &F::externalPort)
                                                 .Text(CUpnpMappingDlg::kInternalPort, &F::internalPort);
  return fields;
}

}  // namespace

CUpnpMappingDlg::CUpnpMappingDlg(QWidget* parent, const PageContext& context, const upnp::MappingTable& table,
                                 int editing)
    : ui::CTemplateDialog(MappingTemplate(context), parent), context_(context), table_(table), editing_(editing) {
  setWindowTitle(QString::fromStdString(context.T("UPNP Addition")));
  // The edit is swapped before Show fills it, so the text goes into the replacement. Its limit
  // counts UTF-8 bytes, as a character outside ASCII takes more than one.
  if (auto* name = serviceparts::ReplaceWithFilterEdit(*this, kName)) name->SetMaxUtf8Length(upnp::kNameBytes);
  LimitText(kInternalPort, 5);
  LimitText(kExternalPort, 5);
  // A new mapping starts with no protocol chosen; for an edited row, Show replaces this below.
  SetCurSel(kProtocol, -1);
  // A row outside the table, such as -1, leaves the boxes blank for a new mapping.
  if (editing_ < 0 || editing_ >= table_.Size()) return;
  const upnp::UpnpEntry& e = table_.Entries()[static_cast<size_t>(editing_)];
  upnp::MappingForm form;
  form.name = upnp::EntryText(e.serviceName, sizeof e.serviceName);
  // A stored text other than exactly "TCP" shows as UDP.
  form.protocol = upnp::EntryText(e.protocol, sizeof e.protocol) == "TCP" ? 0 : 1;
  form.externalPort = std::to_string(static_cast<int>(e.externalPort));
  form.internalPort = std::to_string(static_cast<int>(e.internalPort));
  MappingFields().Show(*this, form);
}

int CUpnpMappingDlg::DoModal() {
  return ui::RunModalDialog(this) == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CUpnpMappingDlg::OnOk() {
  upnp::MappingForm form;
  MappingFields().Read(*this, form);
  // The row being edited goes along so that the mapping is not held to clash with itself; on a
  // refusal the dialog stays open with the typed values.
  const upnp::Result result = table_.Check(form, editing_, &entry_);
  if (result != upnp::Result::Ok) {
    ui::ModalMessageBox(this, context_.T(upnp::Message(result)), context_.T("Tip"), platform::MB_OK);
    return;
  }
  done(QDialog::Accepted);
}

void CUpnpMappingDlg::OnCommand(int id, int code) {
  // The five characters allowed reach 99999, so the value is clamped at each change as well.
  if (code == kEditChange && (id == kInternalPort || id == kExternalPort)) {
    helpers::ClampEditNumber(Item<QLineEdit>(id), 0, 65535);
    return;
  }
  if (code != kClicked) return;
  if (id == kOk) OnOk();
  if (id == kCancel) done(QDialog::Rejected);
}

void CUpnpMappingDlg::keyPressEvent(QKeyEvent* event) {
  // Return is the main key and Enter the one on the keypad. The base handler is skipped so that
  // one key event does not confirm twice.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    OnOk();
    return;
  }
  ui::CTemplateDialog::keyPressEvent(event);
}

}  // namespace tavix::paramdesk
