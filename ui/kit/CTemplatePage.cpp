/*
 * Turns a template dialog into an embedded page: operator changes set the flag unless their
 * control is ignored, closing keys are swallowed, and FitTo rescales the children from the page's
 * current size.
 */
#include "ui/kit/CTemplatePage.h"

#include <QKeyEvent>
#include <QSize>

#include "ui/base/CInitLanguage.h"
#include "ui/kit/ModalService.h"

namespace tavix::ui {

CTemplatePage::CTemplatePage(const DialogTemplate& dialogTemplate, QWidget* parent)
    : CTemplateDialog(dialogTemplate, parent) {
  // QDialog is a window even with a parent; this makes it an ordinary child.
  setWindowFlags(Qt::Widget);
  SetUserChangeHandler([this](int id) {
    if (ignored_.count(id) == 0) changed_ = true;
  });
}

// The controls outlive the flag by a moment.
CTemplatePage::~CTemplatePage() { SetUserChangeHandler(nullptr); }

int CTemplatePage::ShowMessage(const std::string& text, uint32_t type) const {
  return ModalMessageBox(const_cast<CTemplatePage*>(this), text, Tr("Tavix"), type);
}

void CTemplatePage::FitTo(const QSize& size) {
  if (width() <= 0 || height() <= 0) return;
  const double sx = static_cast<double>(size.width()) / width();
  const double sy = static_cast<double>(size.height()) / height();
  constexpr int kSingleLine = 40;  // pixels: taller controls grow and shrink with the page
  // From 400x200 to 600x300, a 100x30 control at (10,20) becomes 150x30 at (15,30); one 60 high
  // becomes 90 high.
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    const QRect r = child->geometry();
    const int h = r.height() > kSingleLine ? static_cast<int>(r.height() * sy) : r.height();
    child->setGeometry(static_cast<int>(r.x() * sx), static_cast<int>(r.y() * sy), static_cast<int>(r.width() * sx), h);
  }
  resize(size);
  OnFitted();
}

void CTemplatePage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
    // Accepting also keeps the key from travelling on to the parent dialog, which it could close.
    event->accept();
    return;
  }
  CTemplateDialog::keyPressEvent(event);
}

}  // namespace tavix::ui
