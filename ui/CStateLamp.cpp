/*
 * Keeps its own cut of two pictures and paints the one its state selects, repainting only when the
 * state really changes.
 */
#include "ui/CStateLamp.h"

#include <QPainter>

#include "ui/base/BitmapRegion.h"

namespace tavix {

CStateLamp::CStateLamp(QWidget* parent) : QWidget(parent) {}
CStateLamp::~CStateLamp() = default;

bool CStateLamp::Create(const QImage& on, const QImage& off, const QRect& rect, QWidget* parent) {
  // Only the size of the rectangle counts here: a lamp of 16 by 16 at (40, 10) still takes pixels
  // from (0, 0).
  const CRect part{0, 0, rect.width(), rect.height()};
  CopyBitmapRect(on, &onImage_, part);
  CopyBitmapRect(off, &offImage_, part);
  setParent(parent);
  setGeometry(rect);
  show();
  return true;
}

void CStateLamp::SetState(bool on) {
  if (on_ == on) return;
  on_ = on;
  update();
}

void CStateLamp::paintEvent(QPaintEvent*) {
  const QImage& image = on_ ? onImage_ : offImage_;
  if (image.isNull()) return;
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), image);
}

}  // namespace tavix
