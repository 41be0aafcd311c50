/*
 * Centres an e-map dialog, places its hosted control and records the control and title buttons for
 * later resizing; the base class then turns the two title button ids into close and size actions.
 * SetUpEmapFrame works from the dialog's present size throughout, so the dialog needs its starting
 * size before the call.
 */
#include "View/liveview/EmapDialogFrame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "ui/ResizeLayout.h"
#include "ui/kit/CDialogControls.h"

namespace tavix {

void SetUpEmapFrame(QWidget* dialog, QWidget* control, std::initializer_list<int> titleButtons,
                    CWndResizeInfo& layout) {
  if (const QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
  }
  // A 400 x 300 dialog gives a 368 x 240 control; a dialog narrower than 32 or lower than 60 gives
  // 0, not a negative size.
  if (control) control->setGeometry(16, 40, std::max(0, dialog->width() - 32), std::max(0, dialog->height() - 60));
  // Emptied first, so a second call replaces the entries instead of doubling them.
  layout.items.clear();
  layout.baseWidth = dialog->width();
  layout.baseHeight = dialog->height();
  for (int id : titleButtons) {
    if (ui::CDialogControls::FindControl(dialog, id)) AddResizeItemById(dialog, id, 1, 0, 0, 1, 0, 0, layout.items);
  }
  if (control) AddResizeItemByWnd(dialog, control, 1, 1, 1, 1, 0, 0, layout.items);
}

CEmapFrameDialog::CEmapFrameDialog(int closeId, int sizeSwitchId, QWidget* parent)
    : CSkinDialog({}, parent), closeId_(closeId), sizeSwitchId_(sizeSwitchId) {
  SetResizableTitleStrip(17.5);
}

void CEmapFrameDialog::OnCommand(int id, int code) {
  if (id == closeId_) {
    OnCloseButton();
  } else if (id == sizeSwitchId_) {
    ToggleSize();
  } else {
    CSkinDialog::OnCommand(id, code);
  }
}

}  // namespace tavix
