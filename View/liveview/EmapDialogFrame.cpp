#include "View/liveview/EmapDialogFrame.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "ui/ResizeLayout.h"
#include "ui/WindowUtils.h"
#include "ui/kit/CDialogControls.h"

namespace tavix {

void SetUpEmapFrame(QWidget* dialog, QWidget* control, std::initializer_list<int> titleButtons,
                    CWndResizeInfo& layout) {
  if (const QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
  }
  if (control) control->setGeometry(16, 40, std::max(0, dialog->width() - 32), std::max(0, dialog->height() - 60));
  layout.items.clear();
  layout.baseWidth = dialog->width();
  layout.baseHeight = dialog->height();
  for (int id : titleButtons) {
    if (ui::CDialogControls::FindControl(dialog, id)) AddResizeItemById(dialog, id, 1, 0, 0, 1, 0, 0, layout.items);
  }
  if (control) AddResizeItemByWnd(dialog, control, 1, 1, 1, 1, 0, 0, layout.items);
}

void ApplyEmapFrame(QWidget* dialog, const CWndResizeInfo& layout) {
  if (layout.baseWidth > 0 && layout.baseHeight > 0) {
    ApplyResizeLayout(dialog, layout.baseWidth, layout.baseHeight, dialog->width(), dialog->height(), layout.items);
  }
  ApplyRoundedMask(dialog, 17.5);
}

bool InEmapTitleStrip(QPoint point, int dialogWidth) { return InTitleStrip(point, dialogWidth); }

CEmapFrameDialog::CEmapFrameDialog(int closeId, int sizeSwitchId, QWidget* parent)
    : CSkinDialog({}, parent), closeId_(closeId), sizeSwitchId_(sizeSwitchId) {}

void CEmapFrameDialog::ToggleSize() {
  resize_.Toggle(this);
  SetDraggable(resize_.maximized == 0);
  update();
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

void CEmapFrameDialog::resizeEvent(QResizeEvent* event) {
  CSkinDialog::resizeEvent(event);
  ApplyEmapFrame(this, resize_);
}

void CEmapFrameDialog::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && InEmapTitleStrip(event->position().toPoint(), width())) {
    ToggleSize();
    return;
  }
  CSkinDialog::mouseDoubleClickEvent(event);
}

}  // namespace tavix
