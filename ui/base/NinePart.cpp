/*
 * Splits the painting of a background into a list of rectangle transfers, then draws that list.
 * NinePartBlits is pure arithmetic and needs no painter; PaintBlits runs the transfers in list
 * order and leaves out empty ones.
 */
#include "ui/base/NinePart.h"

#include <QPainter>
#include <QRect>

namespace tavix {

namespace {

SkinBlit Copy(int dx, int dy, int dw, int dh, int sx, int sy) { return {dx, dy, dw, dh, sx, sy, dw, dh, false}; }

SkinBlit Stretch(int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh) {
  return {dx, dy, dw, dh, sx, sy, sw, sh, true};
}

}  // namespace

std::vector<SkinBlit> NinePartBlits(int cx, int cy, int W, int H, int splitX, int splitY) {
  const int rightW = W - splitX;
  const int bottomH = H - splitY;
  // Example: 100 x 50 split at (20, 10) for a 150 x 100 client gives rightW 80 and bottomH 40. The
  // right corners start at x 70, the bottom ones at y 60, and the stretched parts fill the 50
  // pixels between them.
  if (cx > W && cy > H) {
    return {
        Copy(0, 0, splitX, splitY, 0, 0),
        Copy(cx - rightW, 0, rightW, splitY, splitX, 0),
        Copy(0, cy - bottomH, splitX, bottomH, 0, splitY),
        Copy(cx - rightW, cy - bottomH, rightW, bottomH, splitX, splitY),
        Stretch(splitX, 0, 1, splitY, splitX, 0, cx - W, splitY),
        Stretch(splitX, splitY, 1, bottomH, splitX, cy - bottomH, cx - W, bottomH),
        Stretch(0, splitY, splitX, 1, 0, splitY, splitX, cy - H),
        Stretch(splitX, splitY, rightW, 1, cx - rightW, splitY, rightW, cy - H),
        Stretch(splitX, splitY, 1, 1, splitX, splitY, cx - W, cy - H),
    };
  }
  if (cx <= W && cy <= H) return {Copy(0, 0, cx, cy, 0, 0)};
  if (cx > W) {
    return {
        Copy(0, 0, splitX, cy, 0, 0),
        Copy(cx - rightW, 0, rightW, cy, splitX, 0),
        Stretch(splitX, 0, 1, H, splitX, 0, cx - W, cy),
    };
  }
  // Only the taller case is left here: cy is above H and cx is at most W.
  return {
      Copy(0, 0, cx, splitY, 0, 0),
      Copy(0, cy - bottomH, cx, bottomH, 0, splitY),
      Stretch(0, splitY, W, 1, 0, splitY, cx, cy - H),
  };
}

void PaintBlits(QPainter& painter, const QImage& picture, const std::vector<SkinBlit>& blits) {
  if (picture.isNull()) return;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // Source mode overwrites the target, alpha included, instead of blending with what was there;
  // restore gives the caller's mode and hints back.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (const SkinBlit& b : blits) {
    // A split at 0 or at the full side produces parts without width or height.
    if (b.dw <= 0 || b.dh <= 0 || b.sw <= 0 || b.sh <= 0) continue;
    if (b.stretch) {
      painter.drawImage(QRect(b.dx, b.dy, b.dw, b.dh), picture, QRect(b.sx, b.sy, b.sw, b.sh));
    } else {
      painter.drawImage(QPoint(b.dx, b.dy), picture, QRect(b.sx, b.sy, b.sw, b.sh));
    }
  }
  painter.restore();
}

}  // namespace tavix
