/*
 * Turns a bar's mouse events into a window move. Press stores the pointer and the target's
 * position, Move waits for the drag distance and then hands over to the window system or moves the
 * target itself, and Release ends the press.
 */
#include "ui/BarDrag.h"

#include <QApplication>
#include <QWindow>

namespace tavix {

void BarDrag::Mouse(QWidget* target, QMouseEvent* event) {
  const QPoint globalPos = event->globalPosition().toPoint();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (event->button() == Qt::LeftButton) Press(target, globalPos);
      break;
    case QEvent::MouseMove:
      Move(globalPos);
      break;
    case QEvent::MouseButtonRelease:
      Release();
      break;
    default:
      break;
  }
  event->accept();
}

bool BarDrag::Press(QWidget* target, const QPoint& globalPos) {
  // A widget that holds the mouse (the device tree while it drags) has a drag under way.
  if (QWidget::mouseGrabber() != nullptr) target = nullptr;
  target_ = target;
  pressed_ = target ? std::optional<QPoint>(globalPos) : std::nullopt;
  start_ = target ? target->pos() : QPoint();
  byHand_ = false;
  return pressed_.has_value();
}

bool BarDrag::Move(const QPoint& globalPos) {
  if (!pressed_) return false;
  // The QPointer turns null when the target is destroyed during the press, so the press is dropped
  // with it.
  if (!target_) {
    pressed_.reset();
    return false;
  }
  if (!byHand_) {
    if ((globalPos - *pressed_).manhattanLength() < QApplication::startDragDistance()) return true;
    QWindow* handle = target_->window()->windowHandle();
    if (handle && handle->startSystemMove()) {
      // The window system moves it from here on.
      pressed_.reset();
      return true;
    }
    byHand_ = true;
  }
  // Measured from the press point, not the last event: start 100,100 with the pointer going from
  // 500,20 to 530,25 gives 130,105.
  target_->move(start_ + (globalPos - *pressed_));
  return true;
}

bool BarDrag::Release() {
  const bool held = pressed_.has_value();
  pressed_.reset();
  byHand_ = false;
  return held;
}

}  // namespace tavix
