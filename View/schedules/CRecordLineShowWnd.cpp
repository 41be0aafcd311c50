/*
 * Paints rows of day cells as bars across the widget, then the row marks, the label and the
 * two-hour ticks on top. The cells hold the state; SetRange and SetLabel only store, so the caller
 * must call update() to see the change.
 */
#include "View/schedules/CRecordLineShowWnd.h"

#include <QPainter>

namespace tavix {

namespace {

// COLORREF keeps red in its low byte, unlike Qt's QRgb, so the channels are passed one by one.
QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

constexpr int kLabelOffset = 10;
constexpr int kTickHeight = 3;
constexpr int kMarkWidth = 3;

}  // namespace

CRecordLineShowWnd::CRecordLineShowWnd(QWidget* parent) : QWidget(parent), font_(QStringLiteral("Arial")) {
  font_.setPixelSize(14);
  font_.setWeight(QFont::Normal);
  // Qt no longer clears the background, so the bars have to cover it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  SetRowCount(1);
}

int CRecordLineShowWnd::SetRowCount(int count) { return cells_.SetRowCount(count); }

int CRecordLineShowWnd::SetRange(int from, int to, COLORREF color, int row) {
  return cells_.SetRange(from, to, color, row);
}

int CRecordLineShowWnd::ClearRows(int row) {
  const int result = cells_.ClearRows(row);
  if (result == 1) update();
  return result;
}

void CRecordLineShowWnd::SetLabel(const std::string& text, COLORREF color) {
  label_ = text;
  labelColor_ = color;
}

void CRecordLineShowWnd::paintEvent(QPaintEvent*) {
  const int rows = cells_.RowCount();
  if (rows <= 0) return;
  QPainter painter(this);
  const int w = width();
  const int h = height();
  for (int r = 0; r < rows; ++r) {
    // Multiplying before dividing leaves no gaps: 10 pixels in 3 rows split at 0, 3, 6 and 10.
    const int top = r * h / rows;
    const int bottom = (r + 1) * h / rows;
    for (const DayLineRun& run : cells_.Runs(r)) {
      const int left = CDayLineCells::RunLeft(run, w);
      const int right = CDayLineCells::RunRight(run, w);
      painter.fillRect(QRect(left, top, right - left, bottom - top), ToQColor(run.color));
    }
  }
  if (separators_ && rows > 1) {
    const int s = h / rows;
    for (int k = 0; k <= rows - 2; ++k) {
      // With h 30 and 3 rows the marks lie at y 9 and 20.
      const int y = (k + 1) * s - (k == 0 ? 1 : 0);
      const QColor mark = k == 0 ? QColor(46, 138, 87) : QColor(178, 34, 34);
      painter.fillRect(QRect(0, y, kMarkWidth, 1), mark);
      painter.fillRect(QRect(w - kMarkWidth, y, kMarkWidth, 1), mark);
    }
  }
  const QColor labelColor = ToQColor(labelColor_);
  if (h > 15 && !label_.empty()) {
    painter.setPen(labelColor);
    const int x = w / 2 - kLabelOffset;
    if (h < 20) {
      painter.setFont(font_);
      painter.drawText(QRect(x, 3, w - x, h - 3), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(label_));
    } else {
      painter.drawText(QRect(x, 5, w - x, h - 5), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(label_));
    }
  }
  // Minutes scale to the width: at 720 pixels, minute 120 lies at x 60.
  for (int m = 120; m <= 1320; m += 120) {
    painter.fillRect(QRect(w * m / kDayMinutes, 0, 1, kTickHeight), labelColor);
  }
}

}  // namespace tavix
