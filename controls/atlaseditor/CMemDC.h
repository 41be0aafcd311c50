#pragma once
// Off-screen drawing: a painter on a pixmap over a rectangle of the target, copied to the
// target in one step when the surface goes. Drawing outside the rectangle is clipped.
#include <QPainter>
#include <QPixmap>
#include <QRect>

namespace tavix::atlaseditor {

class CMemDC {
 public:
  // Starts drawing over the rectangle of the target, filled with the background.
  CMemDC(QPainter& target, const QRect& rect, const QColor& background)
      : target_(target), rect_(rect), pixmap_(rect.size().expandedTo(QSize(1, 1))) {
    pixmap_.fill(background);
    painter_.begin(&pixmap_);
    painter_.translate(-rect.topLeft());
  }
  ~CMemDC() {
    painter_.end();
    target_.drawPixmap(rect_.topLeft(), pixmap_);
  }
  CMemDC(const CMemDC&) = delete;
  CMemDC& operator=(const CMemDC&) = delete;

  QPainter& Painter() { return painter_; }
  const QRect& Rect() const { return rect_; }

 private:
  QPainter& target_;
  QRect rect_;
  QPixmap pixmap_;
  QPainter painter_;
};

}  // namespace tavix::atlaseditor
