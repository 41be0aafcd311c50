/*
 * Toggles a window between the full work area and its remembered geometry, with maximized as the
 * state.
 */
#include "ui/CWndResizeInfo.h"

#include "ui/WindowUtils.h"

namespace tavix {

CWndResizeInfo::CWndResizeInfo() = default;

CWndResizeInfo::~CWndResizeInfo() = default;

void CWndResizeInfo::Toggle(QWidget* window) {
  if (!window) return;
  if (maximized == 0) {
    QRect work;
    if (GetMonitorWorkArea(window, work) != 0 || work.isEmpty()) return;
    // Saved only once the work area is known, so a failed query changes nothing.
    normalRect = window->geometry();
    maximized = 1;
    window->setGeometry(work);
  } else {
    maximized = 0;
    window->setGeometry(normalRect);
  }
  window->update();
}

}  // namespace tavix
