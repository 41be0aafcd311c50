/*
 * Sets the strip up as a child widget and passes its press, move and release events to one drag
 * helper, whose target is the main window and not the strip itself.
 */
#include "app/CLeftBar.h"

#include <QMouseEvent>

#include "app/BarLook.h"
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

// Defaulted here, where CLeftBarSkin is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
CLeftBar::~CLeftBar() = default;

bool CLeftBar::Create() {
  BindSkin(*skin_, PicturesOf(config_.LeftBarLook), 0, config_.LogoPath);
  return true;
}

void CLeftBar::mousePressEvent(QMouseEvent* event) { drag_.Mouse(main_.MainWindow(), event); }

void CLeftBar::mouseMoveEvent(QMouseEvent* event) { drag_.Mouse(main_.MainWindow(), event); }

void CLeftBar::mouseReleaseEvent(QMouseEvent* event) { drag_.Mouse(main_.MainWindow(), event); }

}  // namespace tavix
