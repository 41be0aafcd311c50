#pragma once
// One window of the video grid: the picture area whose handle (GetWindowHandle) the play
// library draws into. It is a VideoSurface registered under its object handle for its whole
// life; when windows exchange places, the widget (with its handle, picture and looks) moves,
// so a port keeps drawing its picture wherever that picture went.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "sdk/playsdk/VideoSurface.h"
#include "sdk/vistagrid/VistagridExport.h"
#include "sdk/vistagrid/VistagridFrameTick.h"

namespace tavix::vistagrid {

// What the grid gives every window to paint with.
struct VistagridLooks {
  QColor back;          // idle and letterbox colour
  QImage idle;          // idle picture, drawn centred at idleSize (may be null)
  QSize idleSize;
};

class VISTAGRID_API CVistagridWindow : public QWidget, public playsdk::VideoSurface {
 public:
  // `tick` (the grid's, outlives the window) repaints the window when a picture waits.
  CVistagridWindow(QWidget* parent, const VistagridLooks* looks, VistagridFrameTick* tick);
  ~CVistagridWindow() override;

  // The handle the play library draws into (> 0; 0 only when registration failed).
  intptr_t Handle() const { return handle_; }

  // The looks that move with the picture.
  std::string title;
  std::string infoText;
  std::map<int32_t, int16_t> buttonState;  // button -> 1 pressed
  std::map<int32_t, bool> options;         // option code -> on
  int32_t mode = 0;
  bool rectSelect = false;

  // Back to the idle look: the picture shown and the one waiting are dropped.
  void Reset();
  // The rectangle being drawn, in this window's pixels (null: none).
  void SetRubberBand(const QRect& band);
  // Pictures painted since creation (tests and benchmarks).
  uint64_t PicturesShown() const { return picturesShown_; }
  bool HasPicture() const { return picture_ != nullptr; }

  // VideoSurface: on a decode worker; takes the port's newest picture to wait for the
  // next display frame and wakes the frame tick.
  void FrameReady(int32_t port) override;
  // For the frame tick: repaints the window when a picture waits; true when it did.
  bool RepaintIfWaiting();

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Tells the play library the size pictures are shown at, so that they are made at it.
  void resizeEvent(QResizeEvent* event) override;

 private:
  void TakePicture();

  const VistagridLooks* looks_;  // owned by the grid, outlives the window
  VistagridFrameTick* tick_;     // the same
  intptr_t handle_ = 0;
  std::mutex waitingMutex_;
  std::shared_ptr<const playsdk::VideoFrame> waitingPicture_;  // guarded by waitingMutex_
  std::atomic<bool> waiting_{false};  // a picture came since the last repaint
  std::shared_ptr<const playsdk::VideoFrame> picture_;  // UI thread
  QRect band_;                                          // UI thread
  uint64_t picturesShown_ = 0;                          // UI thread
};

}  // namespace tavix::vistagrid
