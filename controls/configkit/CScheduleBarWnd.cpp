/*
 * Stores rows of coloured cells in one flat vector, row r starting at r * kDayCells, and paints
 * them as stacked bars. Fills and clears all end in SetRange, which checks row and range before it
 * writes anything. Painting reads the same vector, then lays separators, caption and two-hour
 * marks over the bars.
 */
#include "controls/configkit/CScheduleBarWnd.h"

#include <QPainter>
#include <algorithm>

#include "controls/configkit/KitColours.h"

namespace tavix::configkit {

CScheduleBarWnd::CScheduleBarWnd(QWidget* parent) : QWidget(parent) {
  captionFont_.setFamily(QStringLiteral("Arial"));
  captionFont_.setPixelSize(14);
  captionFont_.setWeight(QFont::Normal);
  SetRowCount(1);
}

CScheduleBarWnd::~CScheduleBarWnd() = default;

// Zero rows are accepted: the vector is then empty, RowValid refuses every row, and paintEvent
// returns before it divides by the row count.
bool CScheduleBarWnd::SetRowCount(int n) {
  if (n < 0) return false;
  cells_.assign(static_cast<size_t>(n) * kDayCells, kEmptyCell);
  rowCount_ = n;
  return true;
}

// Writers pass allowAll so that -1 can address every row; readers need one definite row.
bool CScheduleBarWnd::RowValid(int row, bool allowAll) const {
  if (cells_.empty()) return false;
  if (allowAll && row == -1) return true;
  return row >= 0 && row < rowCount_;
}

bool CScheduleBarWnd::SetRange(int from, int to, uint32_t value, int row) {
  int first = 0, last = 0;
  if (!RowValid(row, true) || !DayRange(from, to, &first, &last)) return false;
  const int rowFirst = row == -1 ? 0 : row;
  const int rowLast = row == -1 ? rowCount_ - 1 : row;
  for (int r = rowFirst; r <= rowLast; ++r) {
    // last is inclusive, hence the + 1. Row 2 with cells 30 to 59 fills offsets 1470 up to, not
    // including, 1500.
    std::fill(cells_.begin() + r * kDayCells + first, cells_.begin() + r * kDayCells + last + 1, value);
  }
  return true;
}

bool CScheduleBarWnd::FillRange(int from, int to, uint32_t value, int row) {
  if (value == kEmptyCell) return false;
  return SetRange(from, to, value, row);
}

bool CScheduleBarWnd::ClearRange(int from, int to, int row) { return SetRange(from, to, kEmptyCell, row); }

// Unlike FillRange this accepts kEmptyCell, and ClearRow depends on that.
bool CScheduleBarWnd::FillRow(uint32_t value, int row) {
  if (!SetRange(0, kDayCells, value, row)) return false;
  Redraw();
  return true;
}

bool CScheduleBarWnd::ClearRow(int row) { return FillRow(kEmptyCell, row); }

int CScheduleBarWnd::CountValue(uint32_t value, int row) const {
  if (!RowValid(row, false)) return 0;
  const auto begin = cells_.begin() + row * kDayCells;
  return static_cast<int>(std::count(begin, begin + kDayCells, value));
}

bool CScheduleBarWnd::GetCell(int cell, int row, uint32_t* value) const {
  if (!RowValid(row, false) || cell < 0 || cell >= kDayCells || !value) return false;
  *value = cells_[row * kDayCells + cell];
  return true;
}

// Shows at the next repaint, which the caller requests. The colour goes to the two-hour marks; the
// text is drawn in black.
void CScheduleBarWnd::SetCaption(const std::string& text, uint32_t colour) {
  caption_ = text;
  captionColour_ = colour;
}

void CScheduleBarWnd::Redraw() { update(); }

void CScheduleBarWnd::paintEvent(QPaintEvent*) {
  if (rowCount_ == 0 || cells_.empty()) return;
  QPainter painter(this);
  const int w = width();
  const int h = height();
  for (int r = 0; r < rowCount_; ++r) {
    // Multiplying before dividing spreads the remainder and leaves no gap between rows: height 100
    // with 7 rows gives edges 0, 14, 28, 42, 57, 71, 85, 100.
    PaintCellRuns(painter, cells_.data() + r * kDayCells, w, r * h / rowCount_, (r + 1) * h / rowCount_);
  }
  if (separatorFlag_ && rowCount_ >= 2) {
    const int rowHeight = h / rowCount_;
    for (int k = 1; k < rowCount_; ++k) {
      // The first separator sits one pixel above its boundary and has its own colour; with a row
      // height of 14 the first two are at 13 and 28.
      const int y = k == 1 ? rowHeight - 1 : k * rowHeight;
      const QColor colour = k == 1 ? QColor(46, 139, 87) : QColor(178, 34, 34);
      painter.fillRect(0, y, 3, 1, colour);
      painter.fillRect(w - 3, y, 3, 1, colour);
    }
  }
  if (h > 15 && !caption_.empty()) {
    // The caption's top at y 5 (3 in low bars), in the 14-pixel font.
    painter.setFont(captionFont_);
    painter.setPen(Qt::black);
    const int top = h >= 20 ? 5 : 3;
    // drawText takes the baseline, so the ascent is added to bring the top of the text to top.
    painter.drawText(QPoint(w / 2 - 5, top + painter.fontMetrics().ascent()), QString::fromStdString(caption_));
  }
  PaintTwoHourMarks(painter, w, captionColour_);
}

}  // namespace tavix::configkit
