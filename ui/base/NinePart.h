#pragma once
// Nine-part painting of a skin background: the corners are copied, the edges and the
// centre stretched from one column or row (one pixel) at the split point, so a window
// larger than its background keeps its frame.
#include <QImage>
#include <vector>

class QPainter;

namespace tavix {

// One block transfer: a copy when the source size equals the target size, else a stretch.
struct SkinBlit {
  int dx = 0, dy = 0, dw = 0, dh = 0;  // target
  int sx = 0, sy = 0, sw = 0, sh = 0;  // source
  bool stretch = false;
  friend bool operator==(const SkinBlit&, const SkinBlit&) = default;
};

// The transfers for a client area cx x cy from a background W x H split at (splitX,
// splitY): nine when larger both ways, three when larger one way, one plain copy of the
// client area otherwise.
std::vector<SkinBlit> NinePartBlits(int cx, int cy, int W, int H, int splitX, int splitY);

// Runs the transfers from the picture without smoothing (stretched pixels repeat exactly).
void PaintBlits(QPainter& painter, const QImage& picture, const std::vector<SkinBlit>& blits);

}  // namespace tavix
