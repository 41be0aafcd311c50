#pragma once
// The general bitmap slider of skinned panels: a channel picture stretched over the
// control, a thumb picture per state (magenta 0xFF00FF transparent), drag, click-to-jump or
// stepping, a tool tip with the value. The parent gets WM_SLIDER_POSITION (control id;
// low 16 bits of the position) while the thumb is dragged and on release, and the
// position | 0x10000 when the pointer leaves after hovering.
#include <QCursor>
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>

#include "ui/base/ParseText.h"
#include "ui/base/SliderGeometry.h"

namespace tavix {

class CSkinSlider : public QWidget {
 public:
  static constexpr uint32_t kStyleThumb = 1;
  static constexpr uint32_t kStyleVertical = 4;
  static constexpr uint32_t kStyleJump = 8;
  static constexpr intptr_t kLeaveBit = 0x10000;

  explicit CSkinSlider(QWidget* parent = nullptr);
  ~CSkinSlider() override;

  // Pictures are copied; null ones leave the member. Call before Create.
  void SetSkin(const QImage* normal, const QImage* down, const QImage* over, const QImage* disabled,
               const QImage* channel);
  // Child of the parent at the rectangle, tagged with the id; the thumb shape is made here.
  bool Create(const QRect& rect, QWidget* parent, int id);

  void SetRange(int32_t minimum, int32_t maximum, bool redraw = false);
  void SetPos(int32_t position);
  int32_t GetPos() const { return position_; }
  bool SetSliderCursor(int cursorId);
  void SetStyle(uint32_t style) { style_ = style; }
  uint32_t Style() const { return style_; }
  int ThumbState() const { return thumbState_; }
  bool Dragging() const { return captured_; }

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
  void PostPosition(bool leaving);

  std::optional<QCursor> cursor_;
  QImage channel_;
  std::array<QImage, 4> thumbs_;  // normal, down, over, disabled
  QRegion thumbRegion_;
  uint32_t style_ = kStyleThumb | kStyleJump;
  int32_t minimum_ = 0, maximum_ = 100, position_ = 0, step_ = 1;
  int thumbState_ = 0;
  bool hovering_ = false, pressed_ = false, released_ = false;
  bool captured_ = false;  // the thumb is held: moves drag it
  QPoint lastPoint_;       // last pointer seen by this slider
};

}  // namespace tavix
