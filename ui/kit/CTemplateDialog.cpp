/*
 * Turns a template into a working dialog: caption and size first, then the controls, whose
 * notifications are routed to the virtual OnCommand.
 */
#include "ui/kit/CTemplateDialog.h"

#include "platform/MessageBox.h"
#include "ui/base/CInitLanguage.h"

namespace tavix::ui {

CTemplateDialog::CTemplateDialog(const DialogTemplate& dialogTemplate, QWidget* parent)
    : QDialog(parent), CDialogControls(this) {
  if (!dialogTemplate.caption.empty()) {
    setWindowTitle(QString::fromStdString(CInitLanguage::GetInstance()->GetString(dialogTemplate.caption)));
  }
  const DluBase base = DluBaseOf(font());
  resize(DluToPixelsX(base, dialogTemplate.cx), DluToPixelsY(base, dialogTemplate.cy));
  CreateControls(dialogTemplate.controls);
  SetCommandHandler([this](int id, int code) { OnCommand(id, code); });
}

CTemplateDialog::~CTemplateDialog() = default;

// accept and reject are virtual, so a page overriding them with empty bodies stays open on the
// same clicks.
void CTemplateDialog::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == platform::IDOK) {
    accept();
  } else if (id == platform::IDCANCEL) {
    reject();
  }
}

}  // namespace tavix::ui
