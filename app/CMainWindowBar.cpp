#include "app/CMainWindowBar.h"

#include <QMouseEvent>
#include <QResizeEvent>

#include "app/IMainWindowActions.h"
#include "platform/MessageBox.h"
#include "platform/ui/CDialogControls.h"
#include "ui/ResizeLayout.h"

namespace tavix {

CMainWindowBar::CMainWindowBar(IMainWindowActions& main, int menuId, QWidget* parent, ExitPrompt exitPrompt)
    : CSkinDialog({}, parent), main_(main), exitPrompt_(std::move(exitPrompt)), menuId_(menuId) {}

void CMainWindowBar::OnExit() {
  platform::SetPopupsAllowed(false);
  main_.CloseAllPopups();
  const bool confirmed = exitPrompt_ ? exitPrompt_(Tr("Exit")) : false;
  platform::SetPopupsAllowed(true);
  if (confirmed) main_.ExitProgram();
}

void CMainWindowBar::mousePressEvent(QMouseEvent* event) { drag_.Mouse(main_.MainWindow(), event); }

void CMainWindowBar::mouseMoveEvent(QMouseEvent* event) { drag_.Mouse(main_.MainWindow(), event); }

void CMainWindowBar::mouseReleaseEvent(QMouseEvent* event) { drag_.Mouse(main_.MainWindow(), event); }

void CMainWindowBar::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  // Left of the menu button only; without one nothing happens.
  const QWidget* menu = ui::CDialogControls::FindControl(this, menuId_);
  if (menu && event->position().x() < menu->geometry().left()) main_.PostToggleMaximise();
}

void CMainWindowBar::resizeEvent(QResizeEvent* event) {
  CSkinDialog::resizeEvent(event);
  ApplyResizeLayout(this, layout_.baseWidth, layout_.baseHeight, width(), height(), layout_.items);
  update();
}

}  // namespace tavix
