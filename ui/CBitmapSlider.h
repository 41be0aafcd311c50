#pragma once
// What the bitmap sliders share: the pictures (a channel stretched over the control and a
// thumb per state, magenta 0xFF00FF transparent), the track geometry, painting, and the
// press that grabs the thumb, jumps to the pointer or steps towards it.
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <array>
#include <cstdint>

#include "ui/base/ParseText.h"
#include "ui/base/SliderGeometry.h"

namespace tavix {

class CBitmapSlider : public QWidget {
 public:
  static constexpr uint32_t kStyleThumb = 1;
  static constexpr uint32_t kStyleVertical = 4;
  static constexpr uint32_t kStyleJump = 8;
  static constexpr intptr_t kLeaveBit = 0x10000;

  void SetRange(int32_t minimum, int32_t maximum, bool redraw = false);
  int32_t GetPos() const { return position_; }
  void SetStyle(uint32_t style) { style_ = style; }
  uint32_t Style() const { return style_; }
  int ThumbState() const { return thumbState_; }

 protected:
  CBitmapSlider(QWidget* parent, int32_t maximum);
  ~CBitmapSlider() override;

  // Pictures are copied; null ones leave the member. Call before CreateAt.
  void SetPictures(const QImage* normal, const QImage* down, const QImage* over, const QImage* disabled,
                   const QImage* channel);
  // Child of the parent at the rectangle, tagged with the id; the thumb shape is made here.
  void CreateAt(const QRect& rect, QWidget* parent, int id);

  SliderTrack Track() const;
  bool InThumb(QPoint point) const;
  int32_t ValueAtPointer(QPoint point) const;
  // The channel picture, stretched when the control is not its size.
  void PaintChannel(QPainter& painter) const;
  // The thumb of the current state at the position, clipped to its shape.
  void PaintThumb(QPainter& painter) const;
  // A left press: grabs the thumb under the pointer, else jumps to the pointer (jump style)
  // or steps once towards it. False when the press changed nothing.
  bool PressAt(QPoint point);
  // Leaves every pressed and hover state.
  void ResetPointerState();

  void changeEvent(QEvent* event) override;

  std::array<QImage, 4> thumbs_;  // normal, down, over, disabled
  QImage channel_;
  QRegion thumbRegion_;
  uint32_t style_ = kStyleThumb | kStyleJump;
  int32_t minimum_ = 0, maximum_ = 100, position_ = 0, step_ = 1;
  int thumbState_ = 0;
  bool hovering_ = false, pressed_ = false, released_ = false;
  bool captured_ = false;  // the thumb is held: moves drag it
};

}  // namespace tavix
