#pragma once
// Moves the main window while the left button is held on one of its bars: once the pointer
// has left the press point by the platform's drag distance, the window system's own move
// when it offers one, else the bar moves the window itself. A click or a double click moves
// nothing; nor does a press while another widget holds the mouse (a drag under way).
#include <QMouseEvent>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace tavix {

class BarDrag {
 public:
  // A bar's mouse press, move or release: a left press starts dragging target. The event is
  // taken, so the main window underneath does not see it.
  void Mouse(QWidget* target, QMouseEvent* event);

  // False (nothing held) while another widget holds the mouse.
  bool Press(QWidget* target, const QPoint& globalPos);
  // True while a press is held (the event is taken).
  bool Move(const QPoint& globalPos);
  // True when a press ended.
  bool Release();

 private:
  QPointer<QWidget> target_;
  std::optional<QPoint> pressed_;  // global press point
  QPoint start_;                   // the window's position at the press
  bool byHand_ = false;            // the bar moves the window
};

}  // namespace tavix
