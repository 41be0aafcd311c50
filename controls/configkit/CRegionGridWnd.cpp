/*
 * Lets the operator edit a list of rectangles with the mouse and converts that list to and from a
 * mask of one byte per cell. LeftDown chooses between resizing, moving and drawing, and Move and
 * LeftUp then follow dragging_ or moving_. The selection is a copy of a list entry, not a
 * reference to it, so it is found again by comparing values, and a change to one has to be made to
 * the other. While a resize is under way the rectangle is out of the list, and LeftUp puts the new
 * one in.
 */
#include "controls/configkit/CRegionGridWnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "controls/configkit/KitColours.h"

namespace tavix::configkit {

namespace {

// The right and bottom edges are exclusive: left 50 and right 100 give a width of 50, pixels 50 to
// 99.
QRect ToQRect(const RegionRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Orders the two corners, so a drag up or to the left still gives a rectangle with left <= right
// and top <= bottom.
RegionRect Spanned(int x1, int y1, int x2, int y2, uint32_t colour) {
  RegionRect r;
  r.left = std::min(x1, x2);
  r.right = std::max(x1, x2);
  r.top = std::min(y1, y2);
  r.bottom = std::max(y1, y2);
  r.colour = colour;
  return r;
}

}  // namespace

CRegionGridWnd::CRegionGridWnd(QWidget* parent) : QWidget(parent) {}

CRegionGridWnd::~CRegionGridWnd() = default;

// Division drops the remainder: 100 pixels over 3 columns give cells of 33. A width below the
// column count gives cell width 0, which SnapPoint and Move test for before they divide.
void CRegionGridWnd::SetGrid(int rows, int columns, int width, int height) {
  if (rows == 0 || columns == 0) return;
  rows_ = rows;
  columns_ = columns;
  cellWidth_ = width / columns;
  cellHeight_ = height / rows;
}

bool CRegionGridWnd::AddRect(int left, int top, int right, int bottom) {
  if (GetCount() >= maxRects_) return false;
  RegionRect r;
  r.left = left;
  r.top = top;
  r.right = right;
  r.bottom = bottom;
  r.colour = kRectColour;
  rects_.push_back(r);
  selection_ = r;
  update();
  return true;
}

bool CRegionGridWnd::GetRect(int index, RegionRect* rect) const {
  if (index < 0 || index >= GetCount() || !rect) return false;
  *rect = *std::next(rects_.begin(), index);
  // Only the caller's copy is corrected; the stored rectangle keeps its negative edge.
  rect->left = std::max(rect->left, 0);
  rect->top = std::max(rect->top, 0);
  return true;
}

void CRegionGridWnd::GetRectRecord(int index, RegionRect* rect) const {
  if (!rect) return;
  if (rects_.empty()) {
    *rect = RegionRect{};
    return;
  }
  // A negative index gives the first record. The empty list has returned above, so the upper bound
  // is at least 0 here.
  const int at = std::clamp(index, 0, GetCount() - 1);
  *rect = *std::next(rects_.begin(), at);
}

void CRegionGridWnd::ClearRects() {
  rects_.clear();
  selection_ = RegionRect{};
  StopRedrawTimer();
  update();
}

// Removes the first equal entry only, so a duplicate stays. It neither changes selection_ nor asks
// for a repaint.
bool CRegionGridWnd::RemoveEqual(const RegionRect& rect) {
  const auto it = std::find(rects_.begin(), rects_.end(), rect);
  if (it == rects_.end()) return false;
  rects_.erase(it);
  return true;
}

// The index is taken before the erase, which invalidates the iterator. The selection is cleared
// even when it matches no entry and the result is -1.
int CRegionGridWnd::DeleteSelected() {
  const auto it = std::find(rects_.begin(), rects_.end(), selection_);
  int index = -1;
  if (it != rects_.end()) {
    index = static_cast<int>(std::distance(rects_.begin(), it));
    rects_.erase(it);
  }
  selection_ = RegionRect{};
  update();
  return index;
}

// Sets the flag IsRedrawing reports and asks for one repaint; LeftUp calls it after a drag, and
// ClearRects drops the flag again.
void CRegionGridWnd::StartRedrawTimer() {
  redrawing_ = true;
  update();
}

void CRegionGridWnd::StopRedrawTimer() { redrawing_ = false; }

// Bytes past the last cell stay 0. With 10 columns of 50 x 50 cells, index 12 is column 2, row 1:
// x 100 to 150, y 50 to 100. One rectangle must cover all of that; two that cover half each leave
// the byte 0.
bool CRegionGridWnd::GetCellMask(uint8_t* buffer, int length) const {
  if (!buffer || length < 0) return false;
  std::memset(buffer, 0, static_cast<size_t>(length));
  if (columns_ <= 0) return true;
  const int cells = std::min(length, rows_ * columns_);
  for (int i = 0; i < cells; ++i) {
    const int cellLeft = (i % columns_) * cellWidth_;
    const int cellTop = (i / columns_) * cellHeight_;
    const int cellRight = cellLeft + cellWidth_;
    const int cellBottom = cellTop + cellHeight_;
    for (const RegionRect& r : rects_) {
      if (r.left <= cellLeft && cellRight <= r.right && r.top <= cellTop && cellBottom <= r.bottom) {
        buffer[i] = 1;
        break;
      }
    }
  }
  return true;
}

// The list is emptied before the buffer is looked at, so a null buffer just clears the grid. The
// rectangles are one cell in size, as the minimum of kMinCells is applied only in LeftUp.
bool CRegionGridWnd::SetCellMask(const uint8_t* buffer, int length) {
  ClearRects();
  if (!buffer || columns_ <= 0) return true;
  for (int i = 0; i < length; ++i) {
    if (buffer[i] != 1) continue;
    const int left = (i % columns_) * cellWidth_;
    const int top = (i / columns_) * cellHeight_;
    AddRect(left, top, left + cellWidth_, top + cellHeight_);
  }
  return true;
}

void CRegionGridWnd::SetSelectionCallback(SelectionCallback callback, uintptr_t user) {
  callback_ = std::move(callback);
  user_ = user;
}

// A point exactly on an edge misses. Where rectangles overlap, the one earliest in the list wins.
int CRegionGridWnd::HitTest(int x, int y) const {
  int index = 0;
  for (const RegionRect& r : rects_) {
    if (r.left < x && x < r.right && r.top < y && y < r.bottom) return index;
    ++index;
  }
  return -1;
}

// Returns 1 top left, 2 top right, 3 bottom left, 4 bottom right, or 0, within 2 pixels on both
// axes. An all-zero selection would answer 4 near the origin, which is why LeftDown also tests
// IsEmpty.
int CRegionGridWnd::HitCorner(int x, int y) const {
  const RegionRect& s = selection_;
  const auto near = [x, y](int cx, int cy) { return std::abs(x - cx) < 3 && std::abs(y - cy) < 3; };
  int corner = 0;
  if (near(s.left, s.top)) corner = 1;
  if (near(s.right, s.top)) corner = 2;
  if (near(s.left, s.bottom)) corner = 3;
  if (near(s.right, s.bottom)) corner = 4;
  return corner;
}

// Start rounds down after leaving room for kMinCells cells; End rounds up. With cells of 20 in a
// window 640 wide, Start turns 600 into 480 and End turns 605 into 620. A window narrower than
// eight cells skips the Start limit, which would be negative.
void CRegionGridWnd::SnapPoint(int* x, int* y, SnapMode mode) const {
  if (cellWidth_ == 0 || cellHeight_ == 0) return;
  if (mode == SnapMode::Start) {
    if (width() >= kMinCells * cellWidth_) *x = std::min(*x, width() - kMinCells * cellWidth_);
    if (height() >= kMinCells * cellHeight_) *y = std::min(*y, height() - kMinCells * cellHeight_);
  } else {
    *x = std::min(*x, width());
    *y = std::min(*y, height());
  }
  const int rawX = *x;
  const int rawY = *y;
  *x = cellWidth_ * (rawX / cellWidth_);
  *y = cellHeight_ * (rawY / cellHeight_);
  if (mode == SnapMode::End) {
    if (rawX % cellWidth_ != 0) *x += cellWidth_;
    if (rawY % cellHeight_ != 0) *y += cellHeight_;
  }
}

void CRegionGridWnd::Select(const RegionRect& rect) {
  // The old area has to be requested before selection_ is overwritten; the margin is for the
  // handles, which reach beyond the corners.
  update(ToQRect(selection_).adjusted(-3, -3, 3, 3));
  selection_ = rect;
  update(ToQRect(selection_).adjusted(-3, -3, 3, 3));
}

// Handles are tested first because they overlap the interior of their rectangle. The limit on the
// count comes last, so it stops only the drawing of a new rectangle.
void CRegionGridWnd::LeftDown(int x, int y) {
  originX_ = originY_ = -1;
  // A handle resizes the selection in place of itself, so a full list still has room; a
  // selection no longer in the list has no handles.
  if (const int corner = HitCorner(x, y); corner != 0 && !selection_.IsEmpty() && RemoveEqual(selection_)) {
    // The corner opposite the grabbed one stays fixed: for 3 (bottom left) the anchor is the top
    // right.
    anchorX_ = (corner == 1 || corner == 3) ? selection_.right : selection_.left;
    anchorY_ = (corner == 1 || corner == 2) ? selection_.bottom : selection_.top;
    rubberBand_ = selection_;
    dragging_ = true;
    return;
  }
  if (const int i = HitTest(x, y); i >= 0) {
    const RegionRect hit = *std::next(rects_.begin(), i);
    // Compared before Select overwrites selection_, so pressing the rectangle already selected
    // does not call back.
    const bool changed = !(hit == selection_);
    originX_ = x;
    originY_ = y;
    Select(hit);
    moving_ = true;
    // Turns the window's bounds into bounds for the mouse, using where the rectangle was grabbed.
    // In a window 640 wide, a rectangle from 100 to 260 pressed at 130 holds the mouse to 31 to
    // 509.
    clipLeft_ = x - selection_.left + 1;
    clipTop_ = y - selection_.top + 1;
    clipRight_ = width() + (x - selection_.right);
    clipBottom_ = height() + (y - selection_.bottom);
    if (changed && callback_) callback_(i, 1, user_);
    return;
  }
  if (GetCount() >= maxRects_) return;
  SnapPoint(&x, &y, SnapMode::Start);
  anchorX_ = x;
  anchorY_ = y;
  rubberBand_ = Spanned(x, y, x, y, kRectColour);
  dragging_ = true;
}

void CRegionGridWnd::Move(int x, int y) {
  if (dragging_) {
    // The outline follows the mouse unsnapped; LeftUp does the snapping.
    rubberBand_ = Spanned(anchorX_, anchorY_, x, y, kRectColour);
    update();
    return;
  }
  if (!moving_ || cellWidth_ == 0 || cellHeight_ == 0) return;
  // The mouse cannot leave the area that keeps the rectangle inside the window.
  x = std::clamp(x, clipLeft_, std::max(clipLeft_, clipRight_ - 1));
  y = std::clamp(y, clipTop_, std::max(clipTop_, clipBottom_ - 1));
  // Division truncates toward zero, so less than a whole cell in either direction moves nothing.
  const int dx = (x - originX_) / cellWidth_;
  const int dy = (y - originY_) / cellHeight_;
  if (dx == 0 && dy == 0) return;
  RegionRect moved = selection_;
  RemoveEqual(selection_);
  update(ToQRect(selection_).adjusted(-3, -3, 3, 3));
  selection_ = RegionRect{};
  moved.left += dx * cellWidth_;
  moved.right += dx * cellWidth_;
  moved.top += dy * cellHeight_;
  moved.bottom += dy * cellHeight_;
  // Goes in directly because AddRect would reset the colour. The rectangle ends up last in the
  // list, so its index can change during a move.
  rects_.push_back(moved);
  selection_ = moved;
  // The origin advances by the step taken, not to the mouse, so the rest counts toward the next
  // step. With cells of 20, origin 130 and mouse 175 move the rectangle by 40 and leave the origin
  // at 170.
  originX_ += dx * cellWidth_;
  originY_ += dy * cellHeight_;
  update();
}

void CRegionGridWnd::LeftUp(int x, int y) {
  // Move has already stored each step in the list, so only the state is left to end.
  if (moving_) {
    moving_ = false;
    originX_ = originY_ = -1;
    update();
    return;
  }
  if (!dragging_) return;
  dragging_ = false;
  RegionRect r = Spanned(anchorX_, anchorY_, std::max(x, 0), std::max(y, 0), kRectColour);
  SnapPoint(&r.left, &r.top, SnapMode::Start);
  SnapPoint(&r.right, &r.bottom, SnapMode::End);
  // A plain click on empty space therefore makes a rectangle of 8 x 8 cells. Start snapping has
  // left room for it if the window is at least that large.
  r.right = std::max(r.right, r.left + kMinCells * cellWidth_);
  r.bottom = std::max(r.bottom, r.top + kMinCells * cellHeight_);
  // The limit is not tested here: LeftDown did so for a new rectangle, and a resize took its old
  // entry out first.
  rects_.push_back(r);
  selection_ = r;
  rubberBand_ = RegionRect{};
  anchorX_ = anchorY_ = originX_ = originY_ = -1;
  StartRedrawTimer();
}

void CRegionGridWnd::RightDown(int x, int y) {
  if (dragging_ || moving_) return;
  const RegionRect& s = selection_;
  // An all-zero selection contains no point, so the first right click on a rectangle selects it
  // and a second one inside it deletes it.
  if (x < s.left || x >= s.right || y < s.top || y >= s.bottom) {
    if (const int i = HitTest(x, y); i >= 0) Select(*std::next(rects_.begin(), i));
  } else {
    DeleteSelected();
  }
}

void CRegionGridWnd::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton) LeftDown(p.x(), p.y());
  if (event->button() == Qt::RightButton) RightDown(p.x(), p.y());
}

void CRegionGridWnd::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  Move(p.x(), p.y());
}

void CRegionGridWnd::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  LeftUp(p.x(), p.y());
}

void CRegionGridWnd::SetTranslucent(bool on) {
  translucent_ = on;
  // This attribute promises Qt that every pixel gets painted, which holds only while the
  // background is filled.
  setAttribute(Qt::WA_OpaquePaintEvent, !on);
  setAttribute(Qt::WA_TranslucentBackground, on);
  update();
}

void CRegionGridWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!translucent_) painter.fillRect(rect(), ToQColor(kBackColour));
  for (const RegionRect& r : rects_) painter.fillRect(ToQRect(r), ToQColor(r.colour));
  if (!selection_.IsEmpty()) {
    // Painted again over the list, so a later rectangle that overlaps the selection does not hide
    // it.
    if (!moving_) painter.fillRect(ToQRect(selection_), ToQColor(selection_.colour));
    const int xs[] = {selection_.left, selection_.right};
    const int ys[] = {selection_.top, selection_.bottom};
    for (int cx : xs) {
      for (int cy : ys) painter.fillRect(cx - 3, cy - 3, 7, 7, ToQColor(kHandleColour));
    }
  }
  if (dragging_) {
    painter.setPen(ToQColor(kRectColour));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline extends one pixel past the given size, so the size is reduced by one.
    painter.drawRect(ToQRect(rubberBand_).adjusted(0, 0, -1, -1));
  }
}

}  // namespace tavix::configkit
