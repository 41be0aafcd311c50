/*
 * Turns mouse input and button ids on a bar into requests to the main window, made through the
 * IMainWindowActions reference given at construction, which must outlive the bar. Press, move and
 * release feed the same BarDrag with the main window, so a drag moves that window and not the bar.
 * The menu button's id, kept from construction, marks where the double-click area ends.
 */
#include "app/CMainWindowBar.h"

#include <QCursor>
#include <QMouseEvent>
#include <QResizeEvent>

#include "app/IMainWindowActions.h"
#include "platform/MessageBox.h"
#include "ui/ControlIds.h"
#include "ui/ResizeLayout.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/CDialogControls.h"

namespace tavix {

CMainWindowBar::CMainWindowBar(IMainWindowActions& main, int menuId, QWidget* parent, ExitPrompt exitPrompt)
    : CSkinDialog({}, parent), main_(main), exitPrompt_(std::move(exitPrompt)), menuId_(menuId) {}

bool CMainWindowBar::RunWindowButton(int control) {
  namespace id = ids::titlebar;
  switch (control) {
    case id::kClose:
      OnExit();
      return true;
    case id::kSizeSwitch:
      main_.PostToggleMaximise();
      return true;
    case id::kMinimize:
      main_.Minimise();
      return true;
    case id::kMenu: {
      const QPoint cursor = QCursor::pos();
      main_.ShowMainMenu(cursor.x(), cursor.y(), this);
      return true;
    }
    default:
      return false;
  }
}

void CMainWindowBar::OnExit() {
  // Pop-ups are switched off before the open ones are closed and stay off while the prompt runs.
  // They come back on before ExitProgram, whether or not the exit was confirmed.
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
  // position() is in the bar's coordinates and geometry() in those of the button's parent, so the
  // button must be a direct child of the bar. With its left edge at 700, x = 699 toggles and x =
  // 700 does not.
  if (menu && event->position().x() < menu->geometry().left()) main_.PostToggleMaximise();
}

void CMainWindowBar::resizeEvent(QResizeEvent* event) {
  CSkinDialog::resizeEvent(event);
  ApplyResizeLayout(this, layout_.baseWidth, layout_.baseHeight, width(), height(), layout_.items);
  update();
}

}  // namespace tavix
