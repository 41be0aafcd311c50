/*
 * Lets the user pick a playback position by pressing, dragging and releasing, and shows the
 * position the program sets meanwhile. Pointer events change the position and the thumb state, and
 * paintEvent draws the channel, then the played part, then the thumb on top. While holding_ is set
 * the user's position wins over SetPos. The parent learns of a release by a sent message and of
 * the pointer leaving by a posted one.
 */
#include "ui/CPlaySlider.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/AppMessages.h"
#include "ui/base/BitmapRegion.h"
#include "ui/kit/CDialogControls.h"

namespace tavix {

CPlaySlider::CPlaySlider(QWidget* parent) : CBitmapSlider(parent, 1024) {
  // Only the interval is set here; the periodic repaint begins with StartTimer.
  timer_.setInterval(500);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { update(); });
}

CPlaySlider::~CPlaySlider() = default;

void CPlaySlider::SetSkin(const QImage* normal, const QImage* down, const QImage* over, const QImage* disabled,
                          const QImage* channel, const QImage* played) {
  SetPictures(normal, down, over, disabled, channel);
  // The picture is copied, so the caller's image is not needed afterwards. A null pointer keeps
  // the earlier played-part picture.
  if (played) CopyBitmapRect(*played, &played_, {0, 0, played->width(), played->height()});
}

bool CPlaySlider::Create(const QRect& rect, QWidget* parent, int id, const std::string& windowName) {
  setWindowTitle(QString::fromStdString(windowName));
  CreateAt(rect, parent, id);
  return true;
}

void CPlaySlider::SetPos(int32_t position) {
  // A position outside the range is dropped, not clamped. An accepted one is only stored, without
  // a repaint of its own, so it shows at the next paint, for example the timer's.
  if (holding_ || captured_ || position < minimum_ || position > maximum_ || position == position_) return;
  position_ = position;
}

void CPlaySlider::StartTimer() { timer_.start(); }

void CPlaySlider::SetPlayedSpan(int32_t start, int32_t length) {
  playedStart_ = start;
  playedLength_ = length;
  update();
}

void CPlaySlider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  PaintChannel(painter);
  if (!played_.isNull() && playedLength_ > 0) {
    // The strip is 4 pixels high and centred: in a bar 20 pixels high it starts at y = 8.
    painter.drawImage(QRect(playedStart_, (height() - 4) / 2, playedLength_, 4), played_);
  }
  PaintThumb(painter);
}

void CPlaySlider::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  hovering_ = true;
  if (!captured_) thumbState_ = InThumb(point) ? 2 : 0;
  if (holding_) {
    // The position follows the pointer's x alone, so a drag may stray above or below the thumb.
    position_ = PercentOfWidth(point.x(), width());
    return;
  }
  QWidget::mouseMoveEvent(event);
}

void CPlaySlider::leaveEvent(QEvent* event) {
  if (hovering_ && parentWidget()) {
    // The value is built before the pointer state is reset. Position 37 (0x25) is posted as
    // 0x10025, so the parent can tell leaving from a release, which sends 0x25.
    const intptr_t value = (static_cast<intptr_t>(position_) & 0xFFFF) | kLeaveBit;
    platform::PostAppMessage(parentWidget(), platform::WM_SLIDER_POSITION, ui::CDialogControls::ControlId(this),
                             value);
  }
  ResetPointerState();
  holding_ = false;
  update();
  QWidget::leaveEvent(event);
}

void CPlaySlider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || pressed_ || (style_ & kStyleThumb) == 0) {
    QWidget::mousePressEvent(event);
    return;
  }
  holding_ = true;
  // Cleared before PressAt, which works from the pressed point.
  captured_ = false;
  PressAt(event->position().toPoint());
  QWidget::mousePressEvent(event);
}

void CPlaySlider::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && !released_) {
    // The hold ends before the parent is told, so a SetPos call made while it handles the message
    // is not refused on account of the hold. sendEvent returns only when the parent has handled
    // it.
    pressed_ = false;
    released_ = true;
    captured_ = false;
    holding_ = false;
    position_ = PercentOfWidth(event->position().toPoint().x(), width());
    if (QWidget* parent = parentWidget()) {
      platform::AppMessageEvent message(platform::WM_SLIDER_POSITION, ui::CDialogControls::ControlId(this),
                                        static_cast<intptr_t>(position_) & 0xFFFF);
      QCoreApplication::sendEvent(parent, &message);
    }
    update();
  }
  QWidget::mouseReleaseEvent(event);
}

// Qt reports the second press of a double click as this event; without the forwarding that press
// would not start a hold.
void CPlaySlider::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

}  // namespace tavix
