#pragma once
// The split layouts of the video window control, in one table: each layout is a grid of
// columns and rows and one cell (a rectangle of grid units) per window, in window order.
// docs/vistagrid.md shows them.
#include <QRect>
#include <vector>

#include "sdk/vistagrid/VistagridExport.h"

namespace tavix::vistagrid {

struct VistagridCell {
  int column = 0;
  int row = 0;
  int columns = 1;  // span
  int rows = 1;     // span
};

class VISTAGRID_API VistagridLayout {
 public:
  // The window counts of the table: 1, 4, 6, 7, 8, 9, 13, 16, 20, 25, 36, 49, 64, 81, 100, 121.
  static const std::vector<int>& Counts();
  // The largest count of the table not above `count` (1 for counts below 1).
  static int Fit(int count);
  // The cells of a count of the table; empty for any other count.
  static std::vector<VistagridCell> Cells(int count, int* gridColumns = nullptr, int* gridRows = nullptr);
  // The rectangles of the windows of a count of the table in `area`: they tile it without
  // gaps or overlap (grid lines at area.left() + i * width / columns).
  static std::vector<QRect> Rects(int count, const QRect& area);
};

}  // namespace tavix::vistagrid
