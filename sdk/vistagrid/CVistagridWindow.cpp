#include "sdk/vistagrid/CVistagridWindow.h"

#include <QMetaObject>
#include <algorithm>
#include <QPainter>

#include "platform/ObjectHandles.h"
#include "sdk/vistagrid/VistagridPalette.h"

namespace tavix::vistagrid {

CVistagridWindow::CVistagridWindow(QWidget* parent, const VistagridLooks* looks) : QWidget(parent), looks_(looks) {
  setAttribute(Qt::WA_TransparentForMouseEvents);  // the grid takes every mouse event
  setAttribute(Qt::WA_OpaquePaintEvent);
  handle_ = platform::ObjectHandle(this);
  if (handle_ != 0 && !playsdk::RegisterSurface(handle_, this)) handle_ = 0;
}

CVistagridWindow::~CVistagridWindow() {
  // No FrameReady runs after this, so no repaint is posted to a dying window.
  if (handle_ != 0) playsdk::UnregisterSurface(handle_);
}

void CVistagridWindow::Reset() {
  {
    std::lock_guard lock(portsMutex_);
    ports_.clear();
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
  {
    std::lock_guard lock(portsMutex_);
    ports_.insert(port);
  }
  if (repaintPosted_.exchange(true)) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        repaintPosted_ = false;
        update();
      },
      Qt::QueuedConnection);
}

void CVistagridWindow::TakePictures() {
  std::set<int32_t> ports;
  {
    std::lock_guard lock(portsMutex_);
    ports = ports_;
  }
  for (int32_t port : ports) {
    // The newest waiting picture is shown; older ones are passed over.
    while (auto frame = playsdk::TakeFrameFor(port, handle_)) picture_ = std::move(frame);
  }
}

void CVistagridWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (handle_ == 0) return;
  const qreal scale = devicePixelRatioF();
  playsdk::SetSurfaceSize(handle_, qRound(width() * scale), qRound(height() * scale));
}

void CVistagridWindow::paintEvent(QPaintEvent*) {
  TakePictures();
  QPainter painter(this);
  const QRect area = rect();
  painter.fillRect(area, looks_->back);
  if (picture_ && picture_->width > 0 && picture_->height > 0 && !picture_->pixels.empty()) {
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
