#include "sdk/vistagrid/CVistagridWindow.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/ObjectHandles.h"
#include "sdk/vistagrid/VistagridPalette.h"

namespace tavix::vistagrid {

CVistagridWindow::CVistagridWindow(QWidget* parent, const VistagridLooks* looks, VistagridFrameTick* tick)
    : QWidget(parent), looks_(looks), tick_(tick) {
  setAttribute(Qt::WA_TransparentForMouseEvents);  // the grid takes every mouse event
  setAttribute(Qt::WA_OpaquePaintEvent);
  handle_ = platform::ObjectHandle(this);
  if (handle_ != 0 && !playsdk::RegisterSurface(handle_, this)) handle_ = 0;
}

CVistagridWindow::~CVistagridWindow() {
  // No FrameReady runs after this, so the tick is not woken for a dying window.
  if (handle_ != 0) playsdk::UnregisterSurface(handle_);
}

void CVistagridWindow::Reset() {
  {
    std::lock_guard lock(waitingMutex_);
    waitingPicture_.reset();
  }
  picture_.reset();
  band_ = QRect();
  update();
}

void CVistagridWindow::SetRubberBand(const QRect& band) {
  if (band == band_) return;
  band_ = band;
  update();
}

void CVistagridWindow::FrameReady(int32_t port) {
  // Taken here, so the port's queue never fills while the window waits for the next
  // display frame; the newest is shown, older ones are passed over.
  std::shared_ptr<const playsdk::VideoFrame> newest;
  while (auto frame = playsdk::TakeFrameFor(port, handle_)) newest = std::move(frame);
  if (!newest) return;
  {
    std::lock_guard lock(waitingMutex_);
    waitingPicture_.swap(newest);
  }
  waiting_ = true;  // before the wake: the tick looks at it after it let go
  tick_->Wake();
}

bool CVistagridWindow::RepaintIfWaiting() {
  if (!waiting_.exchange(false)) return false;
  update();
  return isVisible();
}

void CVistagridWindow::TakePicture() {
  std::shared_ptr<const playsdk::VideoFrame> waiting;
  {
    std::lock_guard lock(waitingMutex_);
    waiting.swap(waitingPicture_);
  }
  if (waiting) picture_.swap(waiting);  // the picture shown before goes outside the lock
}

void CVistagridWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (handle_ == 0) return;
  const qreal scale = devicePixelRatioF();
  playsdk::SetSurfaceSize(handle_, qRound(width() * scale), qRound(height() * scale));
}

void CVistagridWindow::paintEvent(QPaintEvent*) {
  TakePicture();
  QPainter painter(this);
  const QRect area = rect();
  const bool showsPicture = picture_ && picture_->width > 0 && picture_->height > 0 && !picture_->pixels.empty();
  // A picture is stretched over the whole window: the window is filled only without one,
  // or at a fractional pixel ratio, where the picture's edges may end inside device pixels.
  const qreal ratio = devicePixelRatioF();
  if (!showsPicture || ratio != std::floor(ratio)) painter.fillRect(area, looks_->back);
  if (showsPicture) {
    const QImage image(picture_->pixels.data(), picture_->width, picture_->height, picture_->stride,
                       QImage::Format_RGB32);  // BGRA bytes on a little-endian machine
    QRect source = image.rect();
    if (picture_->regionEnabled) {
      source = QRect(QPoint(picture_->region.left, picture_->region.top),
                     QPoint(picture_->region.right - 1, picture_->region.bottom - 1)).intersected(image.rect());
      if (source.isEmpty()) source = image.rect();
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, area.width() * area.height() > 160 * 120);
    painter.drawImage(area, image, source);
    ++picturesShown_;
  } else if (!looks_->idle.isNull() && infoText.empty()) {  // the text stands alone
    QSize size = looks_->idleSize.isValid() && !looks_->idleSize.isEmpty() ? looks_->idleSize : looks_->idle.size();
    size = size.scaled(area.size() * 3 / 4, Qt::KeepAspectRatio).boundedTo(size);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(area.center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, looks_->idle);
  }
  if (!infoText.empty()) {
    QFont font = painter.font();
    font.setPixelSize(std::clamp(area.height() / 12, 9, 15));
    painter.setFont(font);
    const QRect box = area.adjusted(4, 4, -4, -4);
    const QString text = QString::fromStdString(infoText);
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    painter.setPen(QColor(0, 0, 0, 200));
    painter.drawText(box.translated(1, 1), flags, text);
    painter.setPen(palette::kText);
    painter.drawText(box, flags, text);
  }
  if (!band_.isNull()) {
    painter.setPen(QPen(palette::kAccentBright, 1, Qt::DashLine));
    painter.setBrush(QColor(38, 168, 160, 40));
    painter.drawRect(band_.normalized());
  }
}

}  // namespace tavix::vistagrid
