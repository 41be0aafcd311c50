#pragma once
// A day as 720 cells of two minutes, each holding the COLORREF it is painted in, and the
// drawing both bar windows share.
#include <cstdint>

class QPainter;

namespace tavix::configkit {

constexpr int kDayCells = 720;
constexpr uint32_t kEmptyCell = 0xFFFFFF;

// The cells a range names: from..to-1 when from < to, else to..from (both included, the
// upper end stopping at the last cell). False when either end is above 720.
bool DayRange(int from, int to, int* first, int* last);

// Paints the runs of equal values of one row of cells over x 0..width, y top..bottom.
void PaintCellRuns(QPainter& painter, const uint32_t* cells, int width, int top, int bottom);

// The eleven two-hour marks along the top edge, in the colour given.
void PaintTwoHourMarks(QPainter& painter, int width, uint32_t colour);

}  // namespace tavix::configkit
