/*
 * Lets a text label be dragged within its parent area. Mouse events reach Press and Drag either
 * from the area itself or, by way of the event filter, from the label, both in area coordinates.
 * Press records where the label was grabbed, Drag moves current_ and the child widget together,
 * and a left release ends the drag.
 */
#include "controls/configkit/CDragLabelWnd.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "controls/configkit/KitColours.h"
#include "ui/kit/CDialogControls.h"

namespace tavix::configkit {

CDragLabelWnd::CDragLabelWnd(QWidget* parent) : QWidget(parent) {
  label_ = new QLabel(this);
  ui::CDialogControls::TagControl(label_, kLabelId);
  label_->setFrameStyle(QFrame::Box | QFrame::Plain);  // the sizing frame
  label_->setAutoFillBackground(false);
  QPalette palette = label_->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  label_->setPalette(palette);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Presses on the label drag it, as presses on the area beside it do not.
  label_->installEventFilter(this);
  // Puts the header's default rectangle and text on the label until the caller sets its own.
  SetLabel(labelRect_, text_);
}

CDragLabelWnd::~CDragLabelWnd() = default;

void CDragLabelWnd::SetLabel(const QRect& rect, const std::string& text) {
  labelRect_ = rect;
  text_ = text;
  current_ = rect;
  label_->setText(QString::fromStdString(text_));
  label_->setGeometry(current_);
}

int CDragLabelWnd::GetLabelRect(QRect* rect) const {
  if (rect) *rect = current_;
  return 1;
}

void CDragLabelWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(kAreaColour));
}

void CDragLabelWnd::Press(QPoint p) {
  // Edges included.
  if (p.x() < current_.left() || p.x() > current_.left() + current_.width() || p.y() < current_.top() ||
      p.y() > current_.top() + current_.height()) {
    return;
  }
  dragging_ = true;
  grab_ = p - current_.topLeft();
}

void CDragLabelWnd::Drag(QPoint p) {
  if (!dragging_) return;
  // The cursor is held where the whole label stays inside the area.
  const int x = std::clamp(p.x(), grab_.x(), std::max(grab_.x(), width() - current_.width() + grab_.x()));
  // In an area 300 high, a label 30 high grabbed 10 down holds y between 10 and 280, so its top
  // stays between 0 and 270. std::max keeps the upper bound from falling below the lower one when
  // the label is larger than the area, as std::clamp requires; the label then stays at 0.
  const int y = std::clamp(p.y(), grab_.y(), std::max(grab_.y(), height() - current_.height() + grab_.y()));
  current_.moveTopLeft(QPoint(x, y) - grab_);
  label_->move(current_.topLeft());
  label_->update();
}

void CDragLabelWnd::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Press(event->position().toPoint());
}

void CDragLabelWnd::mouseMoveEvent(QMouseEvent* event) { Drag(event->position().toPoint()); }

void CDragLabelWnd::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
}

bool CDragLabelWnd::eventFilter(QObject* watched, QEvent* event) {
  if (watched != label_) return false;
  const auto type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  // Positions arrive relative to the label, while current_ is in area coordinates.
  const QPoint p = label_->mapToParent(mouse->position().toPoint());
  if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) Press(p);
  if (type == QEvent::MouseMove) Drag(p);
  if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) dragging_ = false;
  // Consumes the event, which would otherwise pass from the label to this widget and be handled
  // twice.
  return true;
}

}  // namespace tavix::configkit
