#pragma once
// The playback position bar: drawn like CSkinSlider plus a played-part picture, works in
// percent of its width, repaints on a 500 ms timer and ignores position updates while the
// user holds it. On release it sends WM_SLIDER_POSITION (control id; percent) to the
// parent; on leaving after hovering it posts the position | 0x10000.
#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>

#include "ui/base/ParseText.h"
#include "ui/base/SliderGeometry.h"

namespace tavix {

class CPlaySlider : public QWidget {
 public:
  static constexpr uint32_t kStyleThumb = 1;
  static constexpr uint32_t kStyleVertical = 4;
  static constexpr uint32_t kStyleJump = 8;
  static constexpr intptr_t kLeaveBit = 0x10000;

  explicit CPlaySlider(QWidget* parent = nullptr);
  ~CPlaySlider() override;

  void SetSkin(const QImage* normal, const QImage* down, const QImage* over, const QImage* disabled,
               const QImage* channel, const QImage* played);
  bool Create(const QRect& rect, QWidget* parent, int id, const std::string& windowName = {});

  void SetRange(int32_t minimum, int32_t maximum, bool redraw = false);
  void SetPos(int32_t position);
  int32_t GetPos() const { return position_; }
  // Repaints every 500 ms.
  void StartTimer();
  bool TimerActive() const { return timer_.isActive(); }
  // The horizontal span (start, length) the played-part picture covers; 0, 0 by default.
  void SetPlayedSpan(int32_t start, int32_t length);
  void SetStyle(uint32_t style) { style_ = style; }
  int ThumbState() const { return thumbState_; }
  bool Holding() const { return holding_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  SliderTrack Track() const;
  bool InThumb(QPoint point) const;
  int32_t ValueAtPointer(QPoint point) const;

  QImage channel_;
  QImage played_;
  std::array<QImage, 4> thumbs_;
  QRegion thumbRegion_;
  uint32_t style_ = kStyleThumb | kStyleJump;
  int32_t minimum_ = 0, maximum_ = 1024, position_ = 0, step_ = 1;
  int32_t playedStart_ = 0, playedLength_ = 0;
  int thumbState_ = 0;
  bool hovering_ = false, pressed_ = false, released_ = false, holding_ = false, captured_ = false;
  QTimer timer_;
};

}  // namespace tavix
