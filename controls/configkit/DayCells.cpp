/*
 * Turns ranges of a day into cell indexes and scales cells to pixels, for the coloured runs and
 * for the marks on the top edge.
 */
#include "controls/configkit/DayCells.h"

#include <QPainter>
#include <algorithm>

#include "controls/configkit/KitColours.h"

namespace tavix::configkit {

bool DayRange(int from, int to, int* first, int* last) {
  if (from < 0 || to < 0 || from > kDayCells || to > kDayCells) return false;
  // 30 to 60 gives cells 30..59, but 60 to 30 gives 30..60; equal ends below 720 name one cell.
  if (from < to) {
    *first = from;
    *last = to - 1;
  } else {
    *first = to;
    *last = std::min(from, kDayCells - 1);
  }
  return true;
}

void PaintCellRuns(QPainter& painter, const uint32_t* cells, int width, int top, int bottom) {
  int start = 0;
  while (start < kDayCells) {
    int end = start;
    while (end + 1 < kDayCells && cells[end + 1] == cells[start]) ++end;
    // Both edges use the same rounding, so neighbouring runs meet without a gap: at width 100,
    // cells 0..359 cover x 0..50.
    const int left = start * width / kDayCells;
    const int right = (end + 1) * width / kDayCells;
    painter.fillRect(left, top, right - left, bottom - top, ToQColor(cells[start]));
    start = end + 1;
  }
}

void PaintTwoHourMarks(QPainter& painter, int width, uint32_t colour) {
  for (int k = 1; k <= 11; ++k) {
    const int left = 60 * k * width / kDayCells;
    const int right = (60 * k + 2) * width / kDayCells;
    painter.fillRect(left, 0, right - left, 3, ToQColor(colour));
  }
}

}  // namespace tavix::configkit
