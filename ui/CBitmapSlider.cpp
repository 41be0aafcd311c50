/*
 * Holds the state and geometry that bitmap sliders have in common. SetPictures copies the
 * pictures, CreateAt places the control and derives the thumb's shape, and painting, hit testing
 * and presses then work from position_ through the track that Track builds afresh from the current
 * size, range and style.
 */
#include "ui/CBitmapSlider.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

#include "ui/base/BitmapRegion.h"
#include "ui/kit/CDialogControls.h"

namespace tavix {

CBitmapSlider::CBitmapSlider(QWidget* parent, int32_t maximum) : QWidget(parent), maximum_(maximum) {
  setMouseTracking(true);
}

CBitmapSlider::~CBitmapSlider() = default;

void CBitmapSlider::SetPictures(const QImage* normal, const QImage* down, const QImage* over,
                                const QImage* disabled, const QImage* channel) {
  const QImage* given[4] = {normal, down, over, disabled};
  for (size_t i = 0; i < 4; ++i) {
    if (given[i]) CopyBitmapRect(*given[i], &thumbs_[i], {0, 0, given[i]->width(), given[i]->height()});
  }
  if (channel) CopyBitmapRect(*channel, &channel_, {0, 0, channel->width(), channel->height()});
}

void CBitmapSlider::CreateAt(const QRect& rect, QWidget* parent, int id) {
  setParent(parent);
  ui::CDialogControls::TagControl(this, id);
  setGeometry(rect);
  // Made from the normal picture alone, so that must be set by now. The one shape serves every
  // state: it clips the down, over and disabled pictures and decides what counts as a hit.
  thumbRegion_ = MakeThumbRegion(thumbs_[0]);
  show();
}

void CBitmapSlider::SetRange(int32_t minimum, int32_t maximum, bool redraw) {
  minimum_ = minimum;
  maximum_ = maximum;
  if (redraw) update();
}

SliderTrack CBitmapSlider::Track() const {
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

bool CBitmapSlider::InThumb(QPoint point) const {
  const CPoint at = ThumbPosition(Track(), position_);
  return thumbRegion_.translated(at.x, at.y).contains(point);
}

int32_t CBitmapSlider::ValueAtPointer(QPoint point) const {
  const SliderTrack track = Track();
  // Only the coordinate along the track comes from the pointer; the other stays that of the
  // current thumb, so straying sideways does not matter.
  CPoint thumb = ThumbPosition(track, position_);
  if (track.vertical) {
    thumb.y = point.y();
  } else {
    thumb.x = point.x();
  }
  return ValueForThumb(track, thumb);
}

void CBitmapSlider::PaintChannel(QPainter& painter) const {
  if (channel_.isNull()) return;
  if (channel_.size() == size()) {
    painter.drawImage(QPoint(0, 0), channel_);
  } else {
    painter.drawImage(rect(), channel_);
  }
}

void CBitmapSlider::PaintThumb(QPainter& painter) const {
  if ((style_ & kStyleThumb) == 0) return;
  const QImage& thumb = thumbs_[static_cast<size_t>(thumbState_)];
  if (thumb.isNull()) return;
  const CPoint at = ThumbPosition(Track(), position_);
  painter.save();
  painter.setClipRegion(thumbRegion_.translated(at.x, at.y));
  painter.drawImage(QPoint(at.x, at.y), thumb);
  painter.restore();
}

bool CBitmapSlider::PressAt(QPoint point) {
  pressed_ = true;
  released_ = false;
  // The grab is tested before the jump, so pressing the thumb leaves the value alone and only
  // starts a drag.
  if (InThumb(point)) {
    thumbState_ = 1;
    captured_ = true;
    return true;
  }
  if (style_ & kStyleJump) {
    position_ = ValueAtPointer(point);
    return true;
  }
  const int32_t target = ValueAtPointer(point);
  if (target > position_) {
    // One step per press, however far away the pointer is: with step 1, position 40 and a target
    // of 70 the result is 41. The limit keeps a larger step from passing the end of the range.
    position_ = std::min(maximum_, position_ + step_);
  } else if (target < position_) {
    position_ = std::max(minimum_, position_ - step_);
  } else {
    return false;
  }
  return true;
}

void CBitmapSlider::ResetPointerState() {
  // The state is an index into thumbs_: 0 is the normal picture and 3 the disabled one.
  thumbState_ = isEnabled() ? 0 : 3;
  hovering_ = false;
  pressed_ = false;
  released_ = false;
}

void CBitmapSlider::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    thumbState_ = isEnabled() ? 0 : 3;
    update();
  }
  QWidget::changeEvent(event);
}

}  // namespace tavix
