/*
 * Paints a label's pixmap with its white pixels left out by taking over the label's paint events.
 * The filter object is a child of the label and so lives as long as it does. The pixmap is fetched
 * anew on each paint, so a later change of picture needs no call here.
 */
#include "controls/configkit/CMaskedBitmapStatic.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>

namespace tavix::configkit {

CMaskedBitmapStatic* CMaskedBitmapStatic::Attach(QLabel* label) {
  if (!label) return nullptr;
  return new CMaskedBitmapStatic(label);
}

CMaskedBitmapStatic::CMaskedBitmapStatic(QLabel* label) : QObject(label), label_(label) {
  label_->installEventFilter(this);
  label_->update();
}

void CMaskedBitmapStatic::PaintMasked(QPainter& painter, const QImage& image, const QSize& size) {
  QImage shown = image.copy(0, 0, std::min(image.width(), size.width()), std::min(image.height(), size.height()))
                     .convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < shown.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(shown.scanLine(y));
    for (int x = 0; x < shown.width(); ++x) {
      // The test ignores alpha: 0x00FFFFFF becomes clear just like 0xFFFFFFFF, while 0x00FEFFFF is
      // made opaque.
      if ((line[x] & 0xFFFFFF) == 0xFFFFFF) line[x] = 0;
      else line[x] |= 0xFF000000u;
    }
  }
  painter.drawImage(0, 0, shown);
}

bool CMaskedBitmapStatic::eventFilter(QObject* watched, QEvent* event) {
  if (watched != label_ || event->type() != QEvent::Paint) return false;
  const QPixmap pixmap = label_->pixmap();
  if (pixmap.isNull()) return false;
  QPainter painter(label_);
  PaintMasked(painter, pixmap.toImage(), label_->size());
  return true;
}

}  // namespace tavix::configkit
