#include "View/alarms/CAlarmPage.h"

#include <QKeyEvent>

#include "ui/base/CInitLanguage.h"
#include "ui/kit/ModalService.h"

namespace tavix {

CAlarmPage::CAlarmPage(const ui::DialogTemplate& dialogTemplate, QWidget* parent)
    : ui::CTemplateDialog(dialogTemplate, parent) {
  setWindowFlags(Qt::Widget);
}

int CAlarmPage::ShowMessage(const std::string& text, uint32_t type) const {
  return ui::ModalMessageBox(const_cast<CAlarmPage*>(this), text, Tr("Tavix"), type);
}

void CAlarmPage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  ui::CTemplateDialog::keyPressEvent(event);
}

}  // namespace tavix
