/*
 * Computes drop positions in steps of 50, testing the right and bottom edges before each step.
 */
#include "controls/atlaseditor/model/DropGrid.h"

namespace tavix::atlaseditor {

std::vector<DropPoint> DropPositions(int x, int y, int pictureWidth, int pictureHeight, size_t count) {
  constexpr int kOffsetX = 70, kOffsetY = 30, kStep = 50, kRowRoom = 100, kBottomRoom = 30;
  constexpr int kRestartX = 30, kRestartY = 50;
  std::vector<DropPoint> points;
  points.reserve(count);
  const long x0 = static_cast<long>(x) - kOffsetX;
  long cx = x0;
  long cy = static_cast<long>(y) - kOffsetY;
  for (size_t i = 0; i < count; ++i) {
    if (cx + kRowRoom > pictureWidth) {
      cx = x0;
      cy += kStep;
    }
    if (cy + kBottomRoom > pictureHeight) {
      cy = kRestartY;
      cx = kRestartX;
    }
    // The step precedes the store: a drop at (100, 100) on an 800 by 600 picture gives (80, 70),
    // then (130, 70).
    cx += kStep;
    points.push_back({static_cast<int>(cx), static_cast<int>(cy)});
  }
  return points;
}

}  // namespace tavix::atlaseditor
