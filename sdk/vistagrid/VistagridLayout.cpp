/*
 * Turns a window count into grid cells and pixel rectangles, all from one static table. Counts,
 * Fit and Cells read the table, and Rects scales what Cells returns to an area. The table is built
 * on first use and not changed later, so pointers to its rows stay valid.
 */
#include "sdk/vistagrid/VistagridLayout.h"

#include <algorithm>

namespace tavix::vistagrid {

namespace {

// count must equal the number of big cells plus the units they leave free: for 6 windows, 9 units
// less 4 covered, plus 1 big cell.
struct LayoutRow {
  int count;
  int columns;
  int rows;
  std::vector<VistagridCell> big;  // cells larger than one unit; the others fill the rest
};

// Regular grids list no big cells. Windows are numbered in reading order of their top-left
// unit.
const std::vector<LayoutRow>& Table() {
  // Rows must stay in ascending order of count, because Fit keeps the last one that matches.
  static const std::vector<LayoutRow> table = {
      {1, 1, 1, {}},
      {4, 2, 2, {}},
      {6, 3, 3, {{0, 0, 2, 2}}},
      {7, 4, 4, {{0, 0, 2, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}}},
      {8, 4, 4, {{0, 0, 3, 3}}},
      {9, 3, 3, {}},
      {13, 4, 4, {{1, 1, 2, 2}}},
      {16, 4, 4, {}},
      {20, 5, 4, {}},
      {25, 5, 5, {}},
      {36, 6, 6, {}},
      {49, 7, 7, {}},
      {64, 8, 8, {}},
      {81, 9, 9, {}},
      {100, 10, 10, {}},
      {121, 11, 11, {}},
  };
  return table;
}

const LayoutRow* Find(int count) {
  for (const LayoutRow& row : Table()) {
    if (row.count == count) return &row;
  }
  return nullptr;
}

}  // namespace

const std::vector<int>& VistagridLayout::Counts() {
  static const std::vector<int> counts = [] {
    std::vector<int> out;
    for (const LayoutRow& row : Table()) out.push_back(row.count);
    return out;
  }();
  return counts;
}

// Fit(10) gives 9, Fit(200) gives 121, and Fit(0) matches no row and keeps 1.
int VistagridLayout::Fit(int count) {
  int fit = 1;
  for (const LayoutRow& row : Table()) {
    if (row.count <= count) fit = row.count;
  }
  return fit;
}

std::vector<VistagridCell> VistagridLayout::Cells(int count, int* gridColumns, int* gridRows) {
  std::vector<VistagridCell> cells;
  const LayoutRow* layout = Find(count);
  if (!layout) return cells;
  if (gridColumns) *gridColumns = layout->columns;
  if (gridRows) *gridRows = layout->rows;
  // For each grid unit, the index of the big cell covering it, or -1 for a unit that is a window
  // by itself.
  std::vector<int> owner(static_cast<size_t>(layout->columns * layout->rows), -1);
  for (size_t b = 0; b < layout->big.size(); ++b) {
    const VistagridCell& cell = layout->big[b];
    for (int r = cell.row; r < cell.row + cell.rows; ++r) {
      for (int c = cell.column; c < cell.column + cell.columns; ++c) {
        owner[static_cast<size_t>(r * layout->columns + c)] = static_cast<int>(b);
      }
    }
  }
  std::vector<bool> placed(layout->big.size(), false);
  for (int r = 0; r < layout->rows; ++r) {
    for (int c = 0; c < layout->columns; ++c) {
      const int big = owner[static_cast<size_t>(r * layout->columns + c)];
      if (big < 0) {
        cells.push_back({c, r, 1, 1});
      } else if (!placed[static_cast<size_t>(big)]) {
        // A big cell is listed once, at its top-left unit. With 13 windows the 2x2 cell follows
        // four cells of row 0 and one of row 1, so it has index 5.
        placed[static_cast<size_t>(big)] = true;
        cells.push_back(layout->big[static_cast<size_t>(big)]);
      }
    }
  }
  return cells;
}

std::vector<QRect> VistagridLayout::Rects(int count, const QRect& area) {
  int columns = 1;
  int rows = 1;
  const std::vector<VistagridCell> cells = Cells(count, &columns, &rows);
  std::vector<QRect> rects;
  rects.reserve(cells.size());
  // Multiplying before dividing spreads the remainder: width 100 in 3 columns puts the lines at 0,
  // 33, 66 and 100.
  auto x = [&](int c) { return area.left() + c * area.width() / columns; };
  auto y = [&](int r) { return area.top() + r * area.height() / rows; };
  for (const VistagridCell& cell : cells) {
    // QRect's second point is inclusive, so each cell ends one pixel before the next grid line.
    rects.emplace_back(QPoint(x(cell.column), y(cell.row)),
                       QPoint(x(cell.column + cell.columns) - 1, y(cell.row + cell.rows) - 1));
  }
  return rects;
}

}  // namespace tavix::vistagrid
