#pragma once
// The grid's display frame tick. Decode workers only mark a window as having a picture
// waiting and wake the tick; the tick, a timer at the screen's refresh rate on the UI
// thread, repaints every window with a waiting picture together, so the grid repaints at
// most once per display frame however many pictures arrive. The timer runs only while
// pictures arrive: it stops after a few frames without any, and the next picture wakes it
// with one queued call.
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>

class QWidget;

namespace tavix::vistagrid {

class VistagridFrameTick {
 public:
  // `repaint` runs on the UI thread once per display frame while pictures arrive; it
  // repaints the windows that have a picture waiting and returns how many it repainted.
  // `owner` gives the screen whose refresh rate paces the tick.
  VistagridFrameTick(QWidget* owner, std::function<int()> repaint);
  VistagridFrameTick(const VistagridFrameTick&) = delete;
  VistagridFrameTick& operator=(const VistagridFrameTick&) = delete;

  // Any thread: a picture is waiting (the caller marked its window first).
  void Wake();
  // Frames in which the tick repainted windows (tests and benchmarks).
  uint64_t Repaints() const { return repaints_; }
  // True while the timer runs.
  bool Running() const { return timer_.isActive(); }
  // Frames without a picture after which the timer stops.
  static constexpr int kIdleFrames = 6;

 private:
  void Start();
  void Tick();
  int Repaint();

  QWidget* owner_;
  std::function<int()> repaint_;
  QTimer timer_;                   // UI thread
  std::atomic<bool> awake_{false};  // the timer runs or a start is queued
  int idleFrames_ = 0;              // UI thread
  uint64_t repaints_ = 0;           // UI thread
};

}  // namespace tavix::vistagrid
