/*
 * Keeps one value per cell of a day and paints the row as runs, with an optional caption and
 * two-hour marks on top. Range changes go through SetRange and do not repaint, so the caller ends
 * a batch with Redraw; FillAll and ClearAll repaint by themselves.
 */
#include "controls/configkit/CDayBarWnd.h"

#include <QPainter>
#include <algorithm>

namespace tavix::configkit {

CDayBarWnd::CDayBarWnd(QWidget* parent) : QWidget(parent) { cells_.fill(kEmptyCell); }

CDayBarWnd::~CDayBarWnd() = default;

void CDayBarWnd::SetRange(int from, int to, uint32_t value) {
  int first = 0, last = 0;
  if (!DayRange(from, to, &first, &last)) return;
  // last is inclusive, hence the + 1: cells 10 to 12 change three entries.
  std::fill(cells_.begin() + first, cells_.begin() + last + 1, value);
}

void CDayBarWnd::FillRange(int from, int to, uint32_t value) {
  // Filling cannot erase: kEmptyCell is refused here, and ClearRange goes to SetRange directly.
  if (value != kEmptyCell) SetRange(from, to, value);
}

void CDayBarWnd::ClearRange(int from, int to) { SetRange(from, to, kEmptyCell); }

void CDayBarWnd::FillAll(uint32_t value) {
  cells_.fill(value);
  Redraw();
}

void CDayBarWnd::ClearAll() { FillAll(kEmptyCell); }

int CDayBarWnd::CountValue(uint32_t value) const {
  return static_cast<int>(std::count(cells_.begin(), cells_.end(), value));
}

uint32_t CDayBarWnd::GetCell(int cell) const {
  return cell >= 0 && cell < kDayCells ? cells_[cell] : kEmptyCell;
}

void CDayBarWnd::SetCaption(const std::string& text, uint32_t colour) {
  caption_ = text;
  captionColour_ = colour;
}

void CDayBarWnd::Redraw() { update(); }

void CDayBarWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintCellRuns(painter, cells_.data(), width(), 0, height());
  if (!caption_.empty()) {
    painter.setPen(Qt::black);
    // drawText takes a baseline, so adding the ascent puts the text's top 4 pixels down.
    painter.drawText(QPoint(width() / 2 - 5, 4 + painter.fontMetrics().ascent()), QString::fromStdString(caption_));
  }
  if (tickFlag_) PaintTwoHourMarks(painter, width(), captionColour_);
}

}  // namespace tavix::configkit
