#include "ui/CSkinSlider.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/AppMessages.h"
#include "platform/ui/CDialogControls.h"
#include "ui/SkinResources.h"
#include "ui/base/BitmapRegion.h"

namespace tavix {

CSkinSlider::CSkinSlider(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

CSkinSlider::~CSkinSlider() = default;

void CSkinSlider::SetSkin(const QImage* normal, const QImage* down, const QImage* over, const QImage* disabled,
                          const QImage* channel) {
  const QImage* given[4] = {normal, down, over, disabled};
  for (size_t i = 0; i < 4; ++i) {
    if (given[i]) CopyBitmapRect(*given[i], &thumbs_[i], {0, 0, given[i]->width(), given[i]->height()});
  }
  if (channel) CopyBitmapRect(*channel, &channel_, {0, 0, channel->width(), channel->height()});
}

bool CSkinSlider::Create(const QRect& rect, QWidget* parent, int id) {
  setParent(parent);
  ui::CDialogControls::TagControl(this, id);
  setGeometry(rect);
  thumbRegion_ = MakeThumbRegion(thumbs_[0]);
  show();
  return true;
}

void CSkinSlider::SetRange(int32_t minimum, int32_t maximum, bool redraw) {
  minimum_ = minimum;
  maximum_ = maximum;
  if (redraw) update();
}

void CSkinSlider::SetPos(int32_t position) {
  if (position < minimum_ || position > maximum_ || position == position_ || captured_) return;
  position_ = position;
  update();
}

bool CSkinSlider::SetSliderCursor(int cursorId) {
  if (cursor_) unsetCursor();
  cursor_.reset();
  if (cursorId == 0) return true;
  cursor_ = LoadCursorResource(cursorId);
  if (cursor_) setCursor(*cursor_);
  return cursor_.has_value();
}

SliderTrack CSkinSlider::Track() const {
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

bool CSkinSlider::InThumb(QPoint point) const {
  const CPoint at = ThumbPosition(Track(), position_);
  return thumbRegion_.translated(at.x, at.y).contains(point);
}

int32_t CSkinSlider::ValueAtPointer(QPoint point) const {
  const SliderTrack track = Track();
  CPoint thumb = ThumbPosition(track, position_);
  if (track.vertical) {
    thumb.y = point.y();
  } else {
    thumb.x = point.x();
  }
  return ValueForThumb(track, thumb);
}

void CSkinSlider::PostPosition(bool leaving) {
  QWidget* parent = parentWidget();
  if (!parent) return;
  const intptr_t value = (static_cast<intptr_t>(position_) & 0xFFFF) | (leaving ? kLeaveBit : 0);
  platform::PostAppMessage(parent, platform::WM_SLIDER_POSITION, ui::CDialogControls::ControlId(this), value);
}

void CSkinSlider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (!channel_.isNull()) {
    if (channel_.size() == size()) {
      painter.drawImage(QPoint(0, 0), channel_);
    } else {
      painter.drawImage(rect(), channel_);
    }
  }
  if ((style_ & kStyleThumb) == 0 || position_ < minimum_ || position_ > maximum_) return;
  const QImage& thumb = thumbs_[static_cast<size_t>(thumbState_)];
  if (thumb.isNull()) return;
  const CPoint at = ThumbPosition(Track(), position_);
  painter.setClipRegion(thumbRegion_.translated(at.x, at.y));
  painter.drawImage(QPoint(at.x, at.y), thumb);
}

void CSkinSlider::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    thumbState_ = isEnabled() ? 0 : 3;
    update();
  }
  QWidget::changeEvent(event);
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
  QWidget::mouseMoveEvent(event);
}

void CSkinSlider::leaveEvent(QEvent* event) {
  if (hovering_) PostPosition(true);
  thumbState_ = isEnabled() ? 0 : 3;
  hovering_ = false;
  pressed_ = false;
  released_ = false;
  update();
  QWidget::leaveEvent(event);
}

void CSkinSlider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || pressed_ || (style_ & kStyleThumb) == 0) {
    QWidget::mousePressEvent(event);
    return;
  }
  const QPoint point = event->position().toPoint();
  pressed_ = true;
  released_ = false;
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
    } else {
      QWidget::mousePressEvent(event);
      return;
    }
  }
  update();
  QWidget::mousePressEvent(event);
}

void CSkinSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && !released_) {
    pressed_ = false;
    released_ = true;
    captured_ = false;
    PostPosition(false);
  }
  QWidget::mouseReleaseEvent(event);
}

void CSkinSlider::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

}  // namespace tavix
