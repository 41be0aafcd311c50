/*
 * Turns pointer input on a bitmap slider into positions posted to the parent window. A left press
 * goes to PressAt, moves while captured_ is set take their value from ValueAtPointer, and the
 * release ends the capture and posts the final value. SetPos is the program's way in: it repaints
 * but posts nothing. The handlers share the capture and hover flags kept in the base class.
 */
#include "ui/CSkinSlider.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/AppMessages.h"
#include "ui/SkinResources.h"
#include "ui/kit/CDialogControls.h"

namespace tavix {

CSkinSlider::CSkinSlider(QWidget* parent) : CBitmapSlider(parent, 100) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

CSkinSlider::~CSkinSlider() = default;

void CSkinSlider::SetSkin(const QImage* normal, const QImage* down, const QImage* over, const QImage* disabled,
                          const QImage* channel) {
  SetPictures(normal, down, over, disabled, channel);
}

bool CSkinSlider::Create(const QRect& rect, QWidget* parent, int id) {
  CreateAt(rect, parent, id);
  return true;
}

void CSkinSlider::SetPos(int32_t position) {
  // A value outside the range is dropped, not clamped, and so is one that arrives during a drag,
  // so the program cannot pull the thumb from under the pointer.
  if (position < minimum_ || position > maximum_ || position == position_ || captured_) return;
  position_ = position;
  update();
}

bool CSkinSlider::SetSliderCursor(int cursorId) {
  // The old cursor goes first, so id 0 or a failed load leaves the parent's cursor showing; only
  // the failed load returns false.
  if (cursor_) unsetCursor();
  cursor_.reset();
  if (cursorId == 0) return true;
  cursor_ = LoadCursorResource(cursorId);
  if (cursor_) setCursor(*cursor_);
  return cursor_.has_value();
}

void CSkinSlider::PostPosition(bool leaving) {
  QWidget* parent = parentWidget();
  if (!parent) return;
  // The leave bit sits above the 16 position bits: position 70 posts 0x46, and 0x10046 on leaving.
  const intptr_t value = (static_cast<intptr_t>(position_) & 0xFFFF) | (leaving ? kLeaveBit : 0);
  platform::PostAppMessage(parent, platform::WM_SLIDER_POSITION, ui::CDialogControls::ControlId(this), value);
}

void CSkinSlider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  PaintChannel(painter);
  if (position_ < minimum_ || position_ > maximum_) return;
  PaintThumb(painter);
}

void CSkinSlider::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  setToolTip(QString::number(position_ & 0xFFFF));
  if (captured_ && point != lastPoint_) {
    const int32_t value = ValueAtPointer(point);
    if (value != position_) {
      position_ = value;
      PostPosition(false);
    }
  } else {
    hovering_ = true;
    thumbState_ = InThumb(point) ? 2 : 0;
  }
  update();
  lastPoint_ = point;
  // A drag of the thumb is the slider's own: the window under it does not move.
  if (captured_ || pressed_) {
    event->accept();
    return;
  }
  QWidget::mouseMoveEvent(event);
}

void CSkinSlider::leaveEvent(QEvent* event) {
  if (hovering_) PostPosition(true);
  ResetPointerState();
  update();
  QWidget::leaveEvent(event);
}

void CSkinSlider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || pressed_ || (style_ & kStyleThumb) == 0) {
    QWidget::mousePressEvent(event);
    return;
  }
  if (PressAt(event->position().toPoint())) update();
  event->accept();
}

void CSkinSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && !released_) {
    pressed_ = false;
    released_ = true;
    captured_ = false;
    // Posted even when the last move already sent this value, so the parent gets a closing
    // message.
    PostPosition(false);
    event->accept();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

// Qt delivers the second press of a quick pair as a double click; without this it would not act as
// a press.
void CSkinSlider::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

}  // namespace tavix
