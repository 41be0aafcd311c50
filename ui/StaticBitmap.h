#pragma once
// Pictures in static (label) controls.
#include <QImage>

class QLabel;

namespace tavix {

// A null bitmap clears the label's picture: -1 (also for a null label). Otherwise the
// bitmap is scaled to the label's contents size into the holder (ScaleBitmapTo), the
// holder is shown in the label, and the result is 0.
int SetStaticBitmap(const QImage& bitmap, QImage& holder, QLabel* staticCtrl);

}  // namespace tavix
