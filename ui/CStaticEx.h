#pragma once
// The label of skinned dialogs: draws its own text in a colour and alignment straight onto
// the parent's background (no background of its own). Its font is the parent's, sized to
// the control's height at the first paint and kept; a text wider than the control is drawn
// smaller so that it is never cut.
#include <QFont>
#include <QLabel>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/base/ParseText.h"

namespace tavix {

class CStaticEx : public QLabel {
 public:
  static constexpr uint32_t kAlignCentre = 6;  // horizontally centred, top reference
  static constexpr int kStaticId = 0xFFFF;

  explicit CStaticEx(QWidget* parent = nullptr);
  ~CStaticEx() override;

  bool Create(const QRect& rect, QWidget* parent, int id = kStaticId);

  void SetText(const std::string& text);
  void SetTextColor(COLORREF colour);
  void SetBackColor(COLORREF colour);  // stored only
  void SetAlign(uint32_t flags);       // no repaint

  std::string Text() const { return text_; }
  COLORREF TextColor() const { return textColour_; }
  COLORREF BackColor() const { return backColour_; }
  uint32_t Align() const { return align_; }
  // The font the text is drawn in: the kept font, narrowed to the control's width.
  QFont TextFont() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  COLORREF textColour_ = RGB(0, 255, 0);
  COLORREF backColour_ = 0;
  std::string text_;
  mutable std::optional<QFont> font_;
  uint32_t align_ = 0;
};

}  // namespace tavix
