#pragma once
// The general bitmap slider of skinned panels: a channel picture stretched over the
// control, a thumb picture per state (magenta 0xFF00FF transparent), drag, click-to-jump or
// stepping, a tool tip with the value. The parent gets WM_SLIDER_POSITION (control id;
// low 16 bits of the position) while the thumb is dragged and on release, and the
// position | 0x10000 when the pointer leaves after hovering.
#include <QCursor>
#include <optional>

#include "ui/CBitmapSlider.h"

namespace tavix {

class CSkinSlider : public CBitmapSlider {
 public:
  explicit CSkinSlider(QWidget* parent = nullptr);
  ~CSkinSlider() override;

  // Pictures are copied; null ones leave the member. Call before Create.
  void SetSkin(const QImage* normal, const QImage* down, const QImage* over, const QImage* disabled,
               const QImage* channel);
  // Child of the parent at the rectangle, tagged with the id; the thumb shape is made here.
  bool Create(const QRect& rect, QWidget* parent, int id);

  void SetPos(int32_t position);
  bool SetSliderCursor(int cursorId);
  bool Dragging() const { return captured_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void PostPosition(bool leaving);

  std::optional<QCursor> cursor_;
  QPoint lastPoint_;  // last pointer seen by this slider
};

}  // namespace tavix
