#include "app/CLeftBar.h"

#include <QMouseEvent>

#include "app/IMainWindowActions.h"
#include "config/CClientConfig.h"
#include "ui/CLeftBarSkin.h"
#include "ui/skin/SkinRecords.h"

namespace tavix {

CLeftBar::CLeftBar(IMainWindowActions& main, CClientConfig& config, QWidget* parent)
    : CSkinDialog({}, parent), main_(main), config_(config), skin_(std::make_unique<CLeftBarSkin>()) {
  // A child strip of the main window, not a window of its own.
  setWindowFlags(Qt::Widget);
}

CLeftBar::~CLeftBar() = default;

bool CLeftBar::Create() {
  const LeftBarLook& look = config_.LeftBarLook;
  SkinMainSettings settings;
  settings.BackImage_Up = look.BackImage_Up;
  settings.BackImage_Over = look.BackImage_Over;
  settings.BackImage_Down = look.BackImage_Down;
  settings.BackImage_Disable = look.BackImage_Disable;
  settings.MainWindow_Size = look.MainWindow_Size;
  BindSkin(*skin_, settings, 0, config_.LogoPath);
  return true;
}

void CLeftBar::mousePressEvent(QMouseEvent* event) { drag_.Mouse(main_.MainWindow(), event); }

void CLeftBar::mouseMoveEvent(QMouseEvent* event) { drag_.Mouse(main_.MainWindow(), event); }

void CLeftBar::mouseReleaseEvent(QMouseEvent* event) { drag_.Mouse(main_.MainWindow(), event); }

}  // namespace tavix
