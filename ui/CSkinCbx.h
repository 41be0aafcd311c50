#pragma once
// The drop-down list of skinned panels: the closed box is painted from a state picture
// (normal, down, over, disabled) stretched over the control, with the selected item's
// text on top in the skin's colour and font; the drop-down list is Qt's.
#include <QComboBox>
#include <QFont>
#include <QImage>
#include <array>
#include <optional>

#include "ui/base/ParseText.h"

namespace tavix {

class CSkinCbx : public QComboBox {
 public:
  static constexpr int kTextLeft = 5;    // text inset on the left
  static constexpr int kTextRight = 14;  // room for the skin's arrow

  explicit CSkinCbx(QWidget* parent = nullptr);
  ~CSkinCbx() override;

  // Child of the parent at the rectangle, tagged with the id; a drop-down list takes no
  // typed text.
  bool Create(const QRect& rect, QWidget* parent, int id, bool dropDownList);

  void SetSkin(const QImage* normal, const QImage* down, const QImage* over, const QImage* disabled);
  void SetTextColor(COLORREF colour);
  void SetTextFont(const QFont& font);
  int State() const { return state_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::array<QImage, 4> bitmaps_;
  std::optional<QFont> font_;
  QColor textColour_;
  int state_ = 0;
  bool hovering_ = false;
};

}  // namespace tavix
