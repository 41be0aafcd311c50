/*
 * Scales an image into the caller's holder at the label's size of the moment, so the call must be
 * repeated after a resize.
 */
#include "ui/StaticBitmap.h"

#include <QLabel>
#include <QPixmap>

#include "ui/base/ImageFiles.h"

namespace tavix {

int SetStaticBitmap(const QImage& bitmap, QImage& holder, QLabel* staticCtrl) {
  if (!staticCtrl) return -1;
  if (bitmap.isNull()) {
    staticCtrl->setPixmap(QPixmap());
    return -1;
  }
  ScaleBitmapTo(bitmap, holder, staticCtrl->contentsRect().size());
  staticCtrl->setPixmap(holder.isNull() ? QPixmap() : QPixmap::fromImage(holder));
  return 0;
}

}  // namespace tavix
