/*
 * Draws a grid of on/off cells and lets the mouse switch them. Painting and hit testing both take
 * their measures from a Geometry built from the current widget size, so they agree after a resize.
 * A press toggles one cell and records it as the anchor of a drag; later moves write the same
 * value through SetCell, which stores it and repaints that cell. The grid can also make its parent
 * widget fill the dialog and return to its old place.
 */
#include "controls/paramdesk/pages/CCellGridWnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace tavix::paramdesk {

// The inner max prevents a division by zero and the outer one keeps a cell at least a pixel wide.
// A width of 330 with 16 columns gives 20, which leaves 10 pixels over.
int CCellGridWnd::Geometry::CellWidth() const { return std::max(1, width / std::max(1, columns)); }
int CCellGridWnd::Geometry::CellHeight() const { return std::max(1, height / std::max(1, rows)); }

QRect CCellGridWnd::Geometry::Cell(int row, int column) const {
  const int w = CellWidth(), h = CellHeight();
  const int left = column * w, top = row * h;
  // The last column takes up the pixels lost to rounding. At width 330 with 16 columns it starts
  // at 300 and ends at max(330, 320) = 330, so it is 30 wide instead of 20.
  const int right = column == columns - 1 ? std::max(width, left + w) : left + w;
  const int bottom = row == rows - 1 ? std::max(height, top + h) : top + h;
  return QRect(left, top, right - left, bottom - top);
}

bool CCellGridWnd::Geometry::CellAt(int x, int y, int* row, int* column) const {
  // Negative positions must be refused before dividing, since -5 / 20 is 0 in C++ and would hit
  // the first column. They occur when a drag leaves the widget.
  if (x < 0 || y < 0) return false;
  const int c = x / CellWidth(), r = y / CellHeight();
  // Past the last whole column or row (an uneven client's stretched edge) is no cell.
  if (c >= columns || r >= rows) return false;
  *row = r;
  *column = c;
  return true;
}

CCellGridWnd::CCellGridWnd(QWidget* parent) : QWidget(parent) {
  // Qt does not clear the background of an opaque widget, so paintEvent has to cover the whole
  // area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(false);
}

CCellGridWnd::~CCellGridWnd() = default;

void CCellGridWnd::SetOffColour(uint8_t red, uint8_t green, uint8_t blue) {
  offColour_ = qRgb(red, green, blue);
  update();
}

// The cell values are left alone, so cells cut off by a smaller grid come back with their old
// values when it grows again.
int CCellGridWnd::SetGridSize(int16_t rows, int16_t columns) {
  if (rows < 1 || rows > kMaxCells || columns < 1 || columns > kMaxCells) return 0;
  rows_ = rows;
  columns_ = columns;
  update();
  return 1;
}

void CCellGridWnd::SetCell(int row, int column, int32_t value) {
  if (row < 0 || row >= kMaxCells || column < 0 || column >= kMaxCells) return;
  // Each row takes 36 places whatever the grid size, so row 2, column 5 is always 2 * 36 + 5 = 77.
  // Cells outside the shown grid are stored too, but need no repaint.
  cells_[static_cast<size_t>(row * kMaxCells + column)] = value;
  if (row < rows_ && column < columns_) update(CurrentGeometry().Cell(row, column));
}

int32_t CCellGridWnd::GetCell(int row, int column) const {
  if (row < 0 || row >= kMaxCells || column < 0 || column >= kMaxCells) return 0;
  return cells_[static_cast<size_t>(row * kMaxCells + column)];
}

CCellGridWnd::Geometry CCellGridWnd::CurrentGeometry() const {
  Geometry g;
  g.rows = rows_;
  g.columns = columns_;
  g.width = width();
  g.height = height();
  return g;
}

// Both attributes must change together: a see-through widget cannot promise to paint every pixel.
void CCellGridWnd::SetTranslucent(bool on) {
  translucent_ = on;
  setAttribute(Qt::WA_OpaquePaintEvent, !on);
  setAttribute(Qt::WA_TranslucentBackground, on);
  update();
}

void CCellGridWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const Geometry g = CurrentGeometry();
  if (!translucent_) painter.fillRect(rect(), Qt::white);
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      const QRect cell = g.Cell(r, c);
      QColor fill = QColor::fromRgb(GetCell(r, c) != 0 ? kOnColour : offColour_);
      if (translucent_) {
        painter.setPen(Qt::white);
        // drawRect outlines one pixel beyond the given width and height, so the rectangle is
        // shrunk to keep the border inside its cell.
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        fill.setAlpha(GetCell(r, c) != 0 ? 190 : 50);
      }
      // Leaving out one pixel on each side lets the white background, or the drawn border, show as
      // grid lines.
      painter.fillRect(cell.adjusted(1, 1, -1, -1), fill);
    }
  }
}

void CCellGridWnd::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  int r = 0, c = 0;
  if (!CurrentGeometry().CellAt(event->position().toPoint().x(), event->position().toPoint().y(), &r, &c)) return;
  const int32_t value = GetCell(r, c) != 0 ? 0 : 1;
  SetCell(r, c, value);
  dragRow_ = r;
  dragColumn_ = c;
  dragValue_ = value;
  dragging_ = true;
}

void CCellGridWnd::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
  int r = 0, c = 0;
  if (!CurrentGeometry().CellAt(event->position().toPoint().x(), event->position().toPoint().y(), &r, &c)) return;
  // The rectangle is ordered with min and max, so dragging works in every direction. From anchor
  // (2, 3) to (4, 1) it sets rows 2 to 4 and columns 1 to 3, nine cells. Cells already set stay
  // set when the pointer moves back.
  for (int i = std::min(r, dragRow_); i <= std::max(r, dragRow_); ++i)
    for (int j = std::min(c, dragColumn_); j <= std::max(c, dragColumn_); ++j) SetCell(i, j, dragValue_);
}

void CCellGridWnd::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) ToggleFullScreen();
}

// The holding window grows over its dialog's client area and back; nothing outside the
// dialog is covered or hidden.
void CCellGridWnd::ToggleFullScreen() {
  QWidget* holder = parentWidget();
  QWidget* dialog = holder ? holder->window() : nullptr;
  // A parent that is itself the top window has nothing to grow into, so the state stays as it is.
  if (!holder || !dialog || dialog == holder) return;
  if (!fullScreen_) {
    savedGeometry_ = holder->geometry();
    // The holder's geometry is relative to its own parent, so the dialog's corner is converted to
    // that. With the parent at (20, 30) in the dialog, the origin becomes (-20, -30).
    const QPoint origin = holder->parentWidget()->mapFrom(dialog, QPoint(0, 0));
    holder->setGeometry(QRect(origin, dialog->size()));
    holder->raise();
  } else {
    holder->setGeometry(savedGeometry_);
  }
  fullScreen_ = !fullScreen_;
  setGeometry(holder->rect());
  update();
}

}  // namespace tavix::paramdesk
