/*
 * Runs a template dialog as a page embedded in its parent, scales its controls to a given area and
 * swallows the keys that would close it.
 */
#include "View/alarms/CAlarmPage.h"

#include <QKeyEvent>
#include <QSize>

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

void CAlarmPage::FitTo(const QSize& size) {
  // The current size is the divisor below, so a page without one is left alone and OnFitted does
  // not run.
  if (width() <= 0 || height() <= 0) return;
  const double sx = static_cast<double>(size.width()) / width();
  const double sy = static_cast<double>(size.height()) / height();
  constexpr int kSingleLine = 40;  // pixels: taller controls grow and shrink with the page
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    const QRect r = child->geometry();
    const int h = r.height() > kSingleLine ? static_cast<int>(r.height() * sy) : r.height();
    // On a page 400 wide fitted to 600, x 100 becomes 150. Fractions are cut and the next fit
    // starts from the result, so rounding adds up over repeated fits.
    child->setGeometry(static_cast<int>(r.x() * sx), static_cast<int>(r.y() * sy), static_cast<int>(r.width() * sx), h);
  }
  resize(size);
  OnFitted();
}

void CAlarmPage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  ui::CTemplateDialog::keyPressEvent(event);
}

}  // namespace tavix
