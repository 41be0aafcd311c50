#include "sdk/vistagrid/VistagridFrameTick.h"

#include <QMetaObject>
#include <QScreen>
#include <QWidget>
#include <utility>

namespace tavix::vistagrid {

VistagridFrameTick::VistagridFrameTick(QWidget* owner, std::function<int()> repaint)
    : owner_(owner), repaint_(std::move(repaint)) {
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
}

void VistagridFrameTick::Wake() {
  if (awake_.exchange(true)) return;
  // Queued on the timer, so a call still waiting when the grid goes is dropped with it.
  QMetaObject::invokeMethod(&timer_, [this] { Start(); }, Qt::QueuedConnection);
}

int VistagridFrameTick::Repaint() {
  const int repainted = repaint_();
  if (repainted > 0) ++repaints_;
  return repainted;
}

void VistagridFrameTick::Start() {
  if (timer_.isActive()) return;  // restarted by the last idle frame already
  const QScreen* screen = owner_->screen();
  const qreal rate = screen != nullptr && screen->refreshRate() >= 10 ? screen->refreshRate() : 60;
  timer_.setInterval(qBound(4, qRound(1000 / rate), 100));
  idleFrames_ = 0;
  // The timer slept for frames, so the first picture is shown at once.
  Repaint();
  timer_.start();
}

void VistagridFrameTick::Tick() {
  if (Repaint() > 0) {
    idleFrames_ = 0;
    return;
  }
  if (++idleFrames_ < kIdleFrames) return;
  timer_.stop();
  awake_ = false;
  // A picture marked before awake_ went false woke nobody: look once more.
  if (Repaint() > 0) {
    awake_ = true;  // a Start queued meanwhile finds the timer running
    idleFrames_ = 0;
    timer_.start();
  }
}

}  // namespace tavix::vistagrid
