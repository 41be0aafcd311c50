/*
 * Computes where a dialog's children go when its size changes. The three Add functions end in
 * Append, which stores a window, its present rectangle and six flags; ApplyResizeLayout later
 * sends each item through ResizeItemRect and moves the window. The base size given then must be
 * the dialog's size at the time of recording, because every offset is measured from it. Applying
 * leaves the list as it was, so new sizes may come in any order.
 */
#include "ui/ResizeLayout.h"

#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/kit/CDialogControls.h"

namespace tavix {
namespace {

// The limits are 64 bits wide so that sums are compared before they are narrowed.
constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax = std::numeric_limits<int32_t>::max();

int32_t Clamp(int64_t value) { return static_cast<int32_t>(std::clamp(value, kMin, kMax)); }

// The offset of an edge that neither stays nor follows the far side: proportional to the
// new size, or half the change. A proportional edge of a zero base does not move.
int64_t FloatingOffset(int64_t edge, int64_t base, int64_t newSize, bool proportional) {
  if (proportional) {
    if (base <= 0) return 0;
    // An edge at 100 with base 400 and new size 600 scales to 150, so the offset returned is 50.
    const double scaled = std::trunc(static_cast<double>(edge) / static_cast<double>(base) * static_cast<double>(newSize));
    // A very small base can push the scaled edge past 32 bits, so it is bounded before the cast.
    const double bounded = std::clamp(scaled, static_cast<double>(kMin), static_cast<double>(kMax));
    return static_cast<int64_t>(bounded) - edge;
  }
  // A change of 101 gives 50 and one of -101 gives -50.
  return (newSize - base) / 2;
}

// The rectangle of the window in the dialog's client co-ordinates.
CRect ClientRectIn(QWidget* dialog, QWidget* window) {
  // pos() is relative to the parent, which suits direct children only; a window nested deeper is
  // converted through global co-ordinates.
  QPoint topLeft = window->pos();
  if (dialog && window->parentWidget() != dialog) {
    topLeft = dialog->mapFromGlobal(window->mapToGlobal(QPoint(0, 0)));
  }
  // Right and bottom lie one past the last pixel, so right minus left is the width, as
  // ApplyResizeLayout expects.
  return CRect{topLeft.x(), topLeft.y(), topLeft.x() + window->width(), topLeft.y() + window->height()};
}

int Append(QWidget* dialog, QWidget* window, const LayoutValues& stored, ResizeItemList& list) {
  // Nothing is added for a null window, so the Add functions can pass theirs on unchecked.
  if (!window) return -1;
  ResizeItem item;
  item.window = window;
  item.rect = ClientRectIn(dialog, window);
  item.topFixed = stored.v[0];
  item.leftFixed = stored.v[1];
  item.rightFollows = stored.v[2];
  item.bottomFollows = stored.v[3];
  item.verticalProportional = stored.v[4];
  item.horizontalProportional = stored.v[5];
  list.push_back(item);
  return 0;
}

// The parameters run top, bottom, left, right, but the stored order is top, left, right, bottom;
// Append reads the array by these indexes.
LayoutValues Stored(int32_t topFixed, int32_t bottomFollows, int32_t leftFixed, int32_t rightFollows,
                    int32_t verticalProportional, int32_t horizontalProportional) {
  LayoutValues values;
  values.v[0] = topFixed;
  values.v[1] = leftFixed;
  values.v[2] = rightFollows;
  values.v[3] = bottomFollows;
  values.v[4] = verticalProportional;
  values.v[5] = horizontalProportional;
  return values;
}

}  // namespace

int AddResizeItemById(QWidget* dialog, int id, int32_t topFixed, int32_t bottomFollows, int32_t leftFixed,
                      int32_t rightFollows, int32_t verticalProportional, int32_t horizontalProportional,
                      ResizeItemList& list) {
  QWidget* window = ui::CDialogControls::FindControl(dialog, id);
  return Append(dialog, window,
                Stored(topFixed, bottomFollows, leftFixed, rightFollows, verticalProportional, horizontalProportional),
                list);
}

int AddResizeItemByWnd(QWidget* dialog, QWidget* window, int32_t topFixed, int32_t bottomFollows,
                       int32_t leftFixed, int32_t rightFollows, int32_t verticalProportional,
                       int32_t horizontalProportional, ResizeItemList& list) {
  return Append(dialog, window,
                Stored(topFixed, bottomFollows, leftFixed, rightFollows, verticalProportional, horizontalProportional),
                list);
}

int AddResizeItemFromValues(QWidget* dialog, QWidget* window, const LayoutValues& values, ResizeItemList& list) {
  return Append(dialog, window, values, list);
}

CRect ResizeItemRect(const ResizeItem& item, int32_t baseWidth, int32_t baseHeight, int32_t newWidth,
                     int32_t newHeight) {
  // Widened first, since the difference of two 32-bit sizes may not fit in 32 bits.
  const int64_t dW = int64_t{newWidth} - baseWidth;
  const int64_t dH = int64_t{newHeight} - baseHeight;
  const CRect& r = item.rect;
  CRect out = r;

  int64_t topOffset = 0;
  // Any nonzero topFixed holds the top, even when the bottom follows; the window then stretches:
  // 10 to 50 with dH 30 becomes 10 to 80. The follow and proportional flags count only when
  // exactly 1.
  if (item.topFixed == 0) {
    topOffset = item.bottomFollows == 1 ? dH
                                        : FloatingOffset(r.top, baseHeight, newHeight, item.verticalProportional == 1);
  }
  int64_t leftOffset = 0;
  if (item.leftFixed == 0) {
    leftOffset = item.rightFollows == 1 ? dW
                                        : FloatingOffset(r.left, baseWidth, newWidth, item.horizontalProportional == 1);
  }
  out.top = Clamp(r.top + topOffset);
  out.left = Clamp(r.left + leftOffset);
  if (item.rightFollows == 1) {
    out.right = Clamp(r.right + dW);
  } else if (item.leftFixed == 0) {
    // Reusing the left edge's offset keeps the width: 100 to 180 with a left offset of 50 becomes
    // 150 to 230.
    out.right = Clamp(r.right + leftOffset);
  }
  if (item.bottomFollows == 1) {
    out.bottom = Clamp(r.bottom + dH);
  } else if (item.topFixed == 0) {
    out.bottom = Clamp(r.bottom + topOffset);
  }
  return out;
}

int ApplyResizeLayout(QWidget* /*dialog*/, int32_t baseWidth, int32_t baseHeight, int32_t newWidth,
                      int32_t newHeight, const ResizeItemList& list) {
  for (const ResizeItem& item : list) {
    QWidget* window = item.window.data();
    if (!window) continue;
    const CRect r = ResizeItemRect(item, baseWidth, baseHeight, newWidth, newHeight);
    // With the left edge fixed at 100 and the right moving from 180 to 80, the width would be -20;
    // it is held at 0.
    const int64_t width = std::max<int64_t>(0, int64_t{r.right} - r.left);
    const int64_t height = std::max<int64_t>(0, int64_t{r.bottom} - r.top);
    window->setGeometry(r.left, r.top, Clamp(width), Clamp(height));
    window->update();
  }
  return 0;
}

}  // namespace tavix
