/*
 * Stores day lines as one flat array, row after row of 1440 cells, so that minute m of row r sits
 * at r * 1440 + m. The setters check their arguments first and change nothing when they return 0;
 * Runs turns a row back into spans for painting.
 */
#include "core/schedules/DayTimeLine.h"

#include <algorithm>
#include <cstddef>

namespace tavix {

CDayLineCells::CDayLineCells() { SetRowCount(1); }

// A count of 0 is accepted and leaves no cells, after which SetRange and ClearRows return 0.
int CDayLineCells::SetRowCount(int count) {
  if (count < 0) return 0;
  cells_.assign(static_cast<size_t>(count) * kDayMinutes, kBackground);
  rows_ = count;
  return 1;
}

int CDayLineCells::SetRange(int from, int to, COLORREF color, int row) {
  if (from < 0 || to < 0 || cells_.empty() || !RowOk(row) || color == kBackground) return 0;
  int first = 0;
  int end = 0;  // excluded
  if (from < to) {
    if (to > kDayMinutes) return 0;
    first = from;
    end = to;
  } else {
    if (from >= kDayMinutes) return 0;
    first = to;
    // The later minute counts here: from 120 to 60 fills cells 60 to 120, and equal values fill
    // one cell.
    end = from + 1;
  }
  const int firstRow = row == -1 ? 0 : row;
  const int lastRow = row == -1 ? rows_ - 1 : row;
  for (int r = firstRow; r <= lastRow; ++r) {
    auto base = cells_.begin() + static_cast<std::ptrdiff_t>(r) * kDayMinutes;
    std::fill(base + first, base + end, color);
  }
  return 1;
}

int CDayLineCells::ClearRows(int row) {
  if (cells_.empty() || !RowOk(row)) return 0;
  if (row == -1) {
    std::fill(cells_.begin(), cells_.end(), kBackground);
  } else {
    auto base = cells_.begin() + static_cast<std::ptrdiff_t>(row) * kDayMinutes;
    std::fill(base, base + kDayMinutes, kBackground);
  }
  return 1;
}

COLORREF CDayLineCells::Cell(int row, int minute) const {
  if (row < 0 || row >= rows_ || minute < 0 || minute >= kDayMinutes) return kBackground;
  return cells_[static_cast<size_t>(row) * kDayMinutes + static_cast<size_t>(minute)];
}

std::vector<DayLineRun> CDayLineCells::Runs(int row) const {
  std::vector<DayLineRun> runs;
  if (row < 0 || row >= rows_) return runs;
  const size_t base = static_cast<size_t>(row) * kDayMinutes;
  int start = 0;
  for (int m = 1; m <= kDayMinutes; ++m) {
    // The test for kDayMinutes closes the last run and keeps the comparison from reading past the
    // row. With 60 to 119 coloured, the runs are 0-59, 60-119 and 120-1439.
    if (m == kDayMinutes || cells_[base + static_cast<size_t>(m)] != cells_[base + static_cast<size_t>(start)]) {
      runs.push_back(DayLineRun{start, m - 1, cells_[base + static_cast<size_t>(start)]});
      start = m;
    }
  }
  return runs;
}

}  // namespace tavix
