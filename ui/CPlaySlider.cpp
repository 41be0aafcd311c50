#include "ui/CPlaySlider.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/AppMessages.h"
#include "platform/ui/CDialogControls.h"
#include "ui/base/BitmapRegion.h"

namespace tavix {

CPlaySlider::CPlaySlider(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  timer_.setInterval(500);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { update(); });
}

CPlaySlider::~CPlaySlider() = default;

void CPlaySlider::SetSkin(const QImage* normal, const QImage* down, const QImage* over, const QImage* disabled,
                          const QImage* channel, const QImage* played) {
  const QImage* given[4] = {normal, down, over, disabled};
  for (size_t i = 0; i < 4; ++i) {
    if (given[i]) CopyBitmapRect(*given[i], &thumbs_[i], {0, 0, given[i]->width(), given[i]->height()});
  }
  if (channel) CopyBitmapRect(*channel, &channel_, {0, 0, channel->width(), channel->height()});
  if (played) CopyBitmapRect(*played, &played_, {0, 0, played->width(), played->height()});
}

bool CPlaySlider::Create(const QRect& rect, QWidget* parent, int id, const std::string& windowName) {
  setParent(parent);
  ui::CDialogControls::TagControl(this, id);
  setWindowTitle(QString::fromStdString(windowName));
  setGeometry(rect);
  thumbRegion_ = MakeThumbRegion(thumbs_[0]);
  show();
  return true;
}

void CPlaySlider::SetRange(int32_t minimum, int32_t maximum, bool redraw) {
  minimum_ = minimum;
  maximum_ = maximum;
  if (redraw) update();
}

void CPlaySlider::SetPos(int32_t position) {
  if (holding_ || captured_ || position < minimum_ || position > maximum_ || position == position_) return;
  position_ = position;
}

void CPlaySlider::StartTimer() { timer_.start(); }

void CPlaySlider::SetPlayedSpan(int32_t start, int32_t length) {
  playedStart_ = start;
  playedLength_ = length;
  update();
}

SliderTrack CPlaySlider::Track() const {
  SliderTrack track;
  track.minimum = minimum_;
  track.maximum = maximum_;
  track.clientW = width();
  track.clientH = height();
  track.thumbW = thumbs_[0].width();
  track.thumbH = thumbs_[0].height();
  track.vertical = (style_ & kStyleVertical) != 0;
  track.hasThumb = !thumbs_[0].isNull();
  return track;
}

bool CPlaySlider::InThumb(QPoint point) const {
  const CPoint at = ThumbPosition(Track(), position_);
  return thumbRegion_.translated(at.x, at.y).contains(point);
}

int32_t CPlaySlider::ValueAtPointer(QPoint point) const {
  const SliderTrack track = Track();
  CPoint thumb = ThumbPosition(track, position_);
  if (track.vertical) {
    thumb.y = point.y();
  } else {
    thumb.x = point.x();
  }
  return ValueForThumb(track, thumb);
}

void CPlaySlider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (!channel_.isNull()) {
    if (channel_.size() == size()) {
      painter.drawImage(QPoint(0, 0), channel_);
    } else {
      painter.drawImage(rect(), channel_);
    }
  }
  if (!played_.isNull() && playedLength_ > 0) {
    painter.drawImage(QRect(playedStart_, (height() - 4) / 2, playedLength_, 4), played_);
  }
  if ((style_ & kStyleThumb) == 0) return;
  const QImage& thumb = thumbs_[static_cast<size_t>(thumbState_)];
  if (thumb.isNull()) return;
  const CPoint at = ThumbPosition(Track(), position_);
  painter.setClipRegion(thumbRegion_.translated(at.x, at.y));
  painter.drawImage(QPoint(at.x, at.y), thumb);
}

void CPlaySlider::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    thumbState_ = isEnabled() ? 0 : 3;
    update();
  }
  QWidget::changeEvent(event);
}

void CPlaySlider::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  hovering_ = true;
  if (!captured_) thumbState_ = InThumb(point) ? 2 : 0;
  if (holding_) {
    position_ = PercentOfWidth(point.x(), width());
    return;
  }
  QWidget::mouseMoveEvent(event);
}

void CPlaySlider::leaveEvent(QEvent* event) {
  if (hovering_ && parentWidget()) {
    const intptr_t value = (static_cast<intptr_t>(position_) & 0xFFFF) | kLeaveBit;
    platform::PostAppMessage(parentWidget(), platform::WM_SLIDER_POSITION, ui::CDialogControls::ControlId(this),
                             value);
  }
  thumbState_ = isEnabled() ? 0 : 3;
  hovering_ = false;
  pressed_ = false;
  released_ = false;
  holding_ = false;
  update();
  QWidget::leaveEvent(event);
}

void CPlaySlider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || pressed_ || (style_ & kStyleThumb) == 0) {
    QWidget::mousePressEvent(event);
    return;
  }
  const QPoint point = event->position().toPoint();
  pressed_ = true;
  released_ = false;
  holding_ = true;
  captured_ = false;
  if (InThumb(point)) {
    thumbState_ = 1;
    captured_ = true;
  } else if (style_ & kStyleJump) {
    position_ = ValueAtPointer(point);
  } else {
    const int32_t target = ValueAtPointer(point);
    if (target > position_) {
      position_ = std::min(maximum_, position_ + step_);
    } else if (target < position_) {
      position_ = std::max(minimum_, position_ - step_);
    }
  }
  QWidget::mousePressEvent(event);
}

void CPlaySlider::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && !released_) {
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

void CPlaySlider::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

}  // namespace tavix
