#pragma once
// Layout lists of resizable dialogs: each child is recorded once with its rectangle and six
// layout values, and every size change recomputes all of them from the recorded
// rectangles (so no rounding drift builds up).
//
// Edges, with dW = new width - base width, dH likewise, halves truncated towards zero:
//   top:    fixed -> T; bottom follows -> T + dH; vertical proportional -> the top edge
//           scaled by new height / base height; else T + dH / 2.
//   bottom: follows -> B + dH; top not fixed -> B plus the top's offset; else B.
//   left and right alike with the width.
// A proportional edge with a base size of 0 or less does not move.
#include <cstdint>

#include "ui/CWndResizeInfo.h"

class QWidget;

namespace tavix {

// Records the dialog's direct child with the id. -1 when there is none, else 0.
int AddResizeItemById(QWidget* dialog, int id, int32_t topFixed, int32_t bottomFollows, int32_t leftFixed,
                      int32_t rightFollows, int32_t verticalProportional, int32_t horizontalProportional,
                      ResizeItemList& list);
// The same for a window; -1 for a window that no longer exists (null).
int AddResizeItemByWnd(QWidget* dialog, QWidget* window, int32_t topFixed, int32_t bottomFollows,
                       int32_t leftFixed, int32_t rightFollows, int32_t verticalProportional,
                       int32_t horizontalProportional, ResizeItemList& list);
// The same with the values in stored order, as ParseLayoutValues gives them.
int AddResizeItemFromValues(QWidget* dialog, QWidget* window, const LayoutValues& values, ResizeItemList& list);

// The rectangle of an item for a new client size.
CRect ResizeItemRect(const ResizeItem& item, int32_t baseWidth, int32_t baseHeight, int32_t newWidth,
                     int32_t newHeight);
// Moves every item's window that still exists to its rectangle for the new size. 0.
int ApplyResizeLayout(QWidget* dialog, int32_t baseWidth, int32_t baseHeight, int32_t newWidth,
                      int32_t newHeight, const ResizeItemList& list);

}  // namespace tavix
