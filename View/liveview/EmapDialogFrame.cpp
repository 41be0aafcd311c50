#include "View/liveview/EmapDialogFrame.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "platform/ui/CDialogControls.h"
#include "ui/ResizeLayout.h"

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
  QPainterPath path;
  path.addRoundedRect(QRectF(dialog->rect()), 17.5, 17.5);
  const QRegion region(path.toFillPolygon().toPolygon());
  if (!region.isEmpty() && dialog->mask() != region) dialog->setMask(region);
}

bool InEmapTitleStrip(QPoint point, int dialogWidth) { return point.y() < 30 && point.x() < dialogWidth - 55; }

}  // namespace tavix
