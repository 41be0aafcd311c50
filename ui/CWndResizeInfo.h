#pragma once
// Maximise-to-work-area and restore for dialogs with their own title bar, and the list of
// child windows that the dialog's layout moves on resizing (ResizeLayout.h).
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "ui/base/ParseText.h"

namespace tavix {

// One window of a layout list: its rectangle in the dialog's client co-ordinates when it
// was recorded, and six layout values in stored order: top fixed, left fixed, right
// follows, bottom follows, vertical proportional, horizontal proportional.
struct ResizeItem {
  QPointer<QWidget> window;
  CRect rect;  // left, top, right, bottom (right and bottom exclusive)
  int32_t topFixed = 0;
  int32_t leftFixed = 0;
  int32_t rightFollows = 0;
  int32_t bottomFollows = 0;
  int32_t verticalProportional = 0;
  int32_t horizontalProportional = 0;
};

using ResizeItemList = std::vector<ResizeItem>;

class CWndResizeInfo {
 public:
  CWndResizeInfo();
  ~CWndResizeInfo();

  // Switches the window between its monitor's work area and its remembered rectangle
  // (the window's geometry: the dialogs are frameless).
  // Nothing for a null window, or when the work area cannot be determined (the window
  // stays as it is and is not marked maximised).
  void Toggle(QWidget* window);

  // Read by the owning dialog: while set, a press on its frame band does not move it.
  int maximized = 0;
  // Screen co-ordinates of the window before it was maximised.
  QRect normalRect = QRect(0, 0, 0, 0);
  // The client size the items were recorded for (the skin's window size).
  int32_t baseWidth = 0;
  int32_t baseHeight = 0;
  ResizeItemList items;
};

}  // namespace tavix
