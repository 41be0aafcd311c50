/*
 * Turns an ordinary page into a blocking dialog: the constructor gives it a title bar and
 * application modality, and DoModal hands it to the modal service and returns the code it ended
 * with. Escape is routed to reject(), so it ends as Rejected, like a cancel.
 */
#include "controls/extrapages/pages/CInterModalDlg.h"

#include <QKeyEvent>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"

namespace tavix::extrapages {

void MakeCaptionedPopup(QWidget* page) {
  if (!page) return;
  // Qt hides a widget when its window flags change, so this belongs in construction, before the
  // first showing.
  page->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  page->setWindowModality(Qt::ApplicationModal);
}

CInterModalDlg::CInterModalDlg(const ui::DialogTemplate& dialogTemplate, int dialogId, CExtrapagesCtrl* control,
                               QWidget* parent)
    : CInterPageDlg(dialogTemplate, dialogId, control, parent) {
  MakeCaptionedPopup(this);
}

int CInterModalDlg::DoModal() { return ui::RunModalDialog(this); }

void CInterModalDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    reject();
    return;
  }
  CInterPageDlg::keyPressEvent(event);
}

void CInterModalDlg::ShowOperationFailed() {
  // Without a control the English text is shown as it stands.
  const auto T = [this](const char* text) { return Control() ? Control()->Translate(text) : std::string(text); };
  ui::ModalMessageBox(this, T("Operation failed!"), T("Error!"), platform::MB_OK | platform::MB_ICONINFORMATION);
}

}  // namespace tavix::extrapages
