#pragma once
// Attached to a picture static of a dialog, draws its bitmap with white as the transparent
// colour: white pixels leave the background, all others show the bitmap. A static without
// a bitmap paints as usual.
#include <QObject>

class QImage;
class QLabel;
class QPainter;

namespace tavix::configkit {

class CMaskedBitmapStatic : public QObject {
 public:
  // Owned by the label; null for a null label.
  static CMaskedBitmapStatic* Attach(QLabel* label);

  // Draws the image at the origin, clipped to the size, white left out.
  static void PaintMasked(QPainter& painter, const QImage& image, const QSize& size);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit CMaskedBitmapStatic(QLabel* label);
  QLabel* label_;
};

}  // namespace tavix::configkit
