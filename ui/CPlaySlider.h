#pragma once
// The playback position bar: drawn like CSkinSlider plus a played-part picture, works in
// percent of its width, repaints on a 500 ms timer and ignores position updates while the
// user holds it. On release it sends WM_SLIDER_POSITION (control id; percent) to the
// parent; on leaving after hovering it posts the position | 0x10000.
#include <QTimer>
#include <string>

#include "ui/CBitmapSlider.h"

namespace tavix {

class CPlaySlider : public CBitmapSlider {
 public:
  explicit CPlaySlider(QWidget* parent = nullptr);
  ~CPlaySlider() override;

  void SetSkin(const QImage* normal, const QImage* down, const QImage* over, const QImage* disabled,
               const QImage* channel, const QImage* played);
  bool Create(const QRect& rect, QWidget* parent, int id, const std::string& windowName = {});

  void SetPos(int32_t position);
  // Repaints every 500 ms.
  void StartTimer();
  bool TimerActive() const { return timer_.isActive(); }
  // The horizontal span (start, length) the played-part picture covers; 0, 0 by default.
  void SetPlayedSpan(int32_t start, int32_t length);
  bool Holding() const { return holding_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QImage played_;
  int32_t playedStart_ = 0, playedLength_ = 0;
  bool holding_ = false;
  QTimer timer_;
};

}  // namespace tavix
