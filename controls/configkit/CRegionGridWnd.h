#pragma once
// A child window in which the operator draws, moves, resizes and deletes rectangles on a
// grid of rows x columns cells. Rectangles snap to cell boundaries, are at least 8 x 8
// cells and cannot be dragged out of the window. Left drag on empty space draws one, on a
// corner handle of the selection resizes it, inside a rectangle moves it; a right click
// selects the rectangle under it, or deletes the selection when inside it.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <list>

#include "controls/configkit/RegionRect.h"

namespace tavix::configkit {

class CRegionGridWnd : public QWidget {
 public:
  static constexpr uint32_t kRectColour = 10649472;   // RGB(128, 127, 162)
  static constexpr uint32_t kBackColour = 16737380;   // RGB(100, 100, 255)
  static constexpr uint32_t kHandleColour = 51400;    // RGB(200, 200, 0)
  static constexpr int kMinCells = 8;

  // Told (index, value, user) when a click selects another rectangle.
  using SelectionCallback = std::function<void(int index, int value, uintptr_t user)>;

  explicit CRegionGridWnd(QWidget* parent = nullptr);
  ~CRegionGridWnd() override;

  // Keeps the old grid unless rows and columns are both non-zero.
  void SetGrid(int rows, int columns, int width, int height);
  void SetMaxRects(int n) { maxRects_ = n; }
  // Stored as passed; becomes the selection. False when the list is full.
  bool AddRect(int left, int top, int right, int bottom);
  int GetCount() const { return static_cast<int>(rects_.size()); }
  // False for an index out of range; negative left or top reported as 0.
  bool GetRect(int index, RegionRect* rect) const;
  // The index-th record; past the end the last one; all zero for an empty list.
  void GetRectRecord(int index, RegionRect* rect) const;
  void ClearRects();
  // The index of the removed rectangle, or -1.
  int DeleteSelected();
  void StartRedrawTimer();
  void StopRedrawTimer();
  bool IsRedrawing() const { return redrawing_; }
  // One byte per cell (row-major): 1 when some rectangle covers the whole cell.
  bool GetCellMask(uint8_t* buffer, int length) const;
  // One rectangle of one cell per byte equal to 1, in index order, up to the maximum.
  bool SetCellMask(const uint8_t* buffer, int length);
  void SetSelectionCallback(SelectionCallback callback, uintptr_t user);
  // See-through: the background colour is left unpainted, so a picture under the grid
  // shows wherever no rectangle lies (the rectangles and handles are drawn as ever).
  void SetTranslucent(bool on);
  bool Translucent() const { return translucent_; }

  int HitTest(int x, int y) const;
  int HitCorner(int x, int y) const;
  const RegionRect& Selection() const { return selection_; }
  int CellWidth() const { return cellWidth_; }
  int CellHeight() const { return cellHeight_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  enum class SnapMode { Start, End };
  void SnapPoint(int* x, int* y, SnapMode mode) const;
  bool RemoveEqual(const RegionRect& rect);
  void LeftDown(int x, int y);
  void LeftUp(int x, int y);
  void Move(int x, int y);
  void RightDown(int x, int y);
  void Select(const RegionRect& rect);

  std::list<RegionRect> rects_;
  RegionRect selection_;
  RegionRect rubberBand_;
  int rows_ = 0, columns_ = 0;
  int cellWidth_ = 50, cellHeight_ = 50;
  int maxRects_ = 10;
  int anchorX_ = -1, anchorY_ = -1;
  int originX_ = -1, originY_ = -1;
  bool translucent_ = false;
  bool dragging_ = false;
  bool moving_ = false;
  bool redrawing_ = false;
  // While moving, the mouse is held inside this client rectangle (right, bottom exclusive)
  // so that the rectangle cannot leave the window.
  int clipLeft_ = 0, clipTop_ = 0, clipRight_ = 0, clipBottom_ = 0;
  SelectionCallback callback_;
  uintptr_t user_ = 0;
};

}  // namespace tavix::configkit
