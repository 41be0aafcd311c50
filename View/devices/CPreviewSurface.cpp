/*
 * Keeps the latest decoded picture for a widget that fills its parent area. FrameReady checks a
 * frame, copies it under the mutex and queues a repaint; paintEvent draws that copy stretched to
 * the widget, or black before the first one.
 */
#include "View/devices/CPreviewSurface.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>

namespace tavix {

CPreviewSurface::CPreviewSurface(QWidget* area, intptr_t handle) : QWidget(area), handle_(handle) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setGeometry(area->rect());
  lower();
  show();
  area->installEventFilter(this);
  registered_ = playsdk::RegisterSurface(handle_, this);
  playsdk::SetSurfaceSize(handle_, width(), height());
}

CPreviewSurface::~CPreviewSurface() {
  if (registered_) playsdk::UnregisterSurface(handle_);
}

size_t CPreviewSurface::Pictures() const {
  std::lock_guard lock(mutex_);
  return pictures_;
}

QImage CPreviewSurface::Picture() const {
  std::lock_guard lock(mutex_);
  return picture_;
}

void CPreviewSurface::FrameReady(int32_t port) {
  const auto frame = playsdk::TakeFrameFor(port, handle_);
  // Each row needs four bytes a pixel, so a frame 640 wide must have a stride of at least 2560.
  if (!frame || frame->width <= 0 || frame->height <= 0 || frame->stride < frame->width * 4 ||
      frame->pixels.size() < static_cast<size_t>(frame->stride) * static_cast<size_t>(frame->height))
    return;
  const QImage view(frame->pixels.data(), frame->width, frame->height, frame->stride, QImage::Format_ARGB32);
  {
    std::lock_guard lock(mutex_);
    // The view merely borrows the frame's pixels, which are gone once the frame is released.
    picture_ = view.copy();
    ++pictures_;
  }
  QPointer<CPreviewSurface> self(this);
  // Widgets may be updated on the UI thread alone, so the call is queued there.
  QMetaObject::invokeMethod(this, [self] { if (self) self->update(); }, Qt::QueuedConnection);
}

void CPreviewSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QImage picture = Picture();
  if (picture.isNull()) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  painter.drawImage(rect(), picture);
}

bool CPreviewSurface::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    if (registered_) playsdk::SetSurfaceSize(handle_, width(), height());
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tavix
