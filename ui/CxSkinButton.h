#pragma once
// The push button of skinned dialogs: paints itself from up to four state pictures
// (normal, down, over, disabled), optionally shaped by a mask, with its caption on top.
// Hover, press (following the pointer while held), checked look, tool tip and a private
// cursor. Clicks reach the parent as QAbstractButton::clicked.
#include <QCursor>
#include <QImage>
#include <QPushButton>
#include <QRecursiveMutex>
#include <QRegion>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/base/ParseText.h"

namespace tavix {

class CxSkinButton : public QPushButton {
 public:
  explicit CxSkinButton(QWidget* parent = nullptr);
  ~CxSkinButton() override;

  // Makes the button a visible child of the parent at the rectangle, tagged with the id.
  bool Create(const QRect& rect, QWidget* parent, int id);

  // Copies the given pictures (null pictures are not given); without a disabled picture
  // the normal one serves. drawMode is limited to 0 (1:1), 1 (stretched), 2 (tiled); a
  // negative margin is 0. maskId and cursorId name resources; 0 is none.
  void SetSkin(const QImage* normal, const QImage* down, const QImage* over, const QImage* disabled,
               unsigned maskId = 0, int16_t drawMode = 1, int16_t border = 0, int cursorId = 0,
               int16_t margin = 0);
  // The previous caption colour.
  COLORREF SetTextColor(COLORREF colour);
  // An empty text keeps the caption.
  void SetButtonText(const std::string& text);
  void SetToolTipText(const std::string& text);
  // 0 removes the private cursor (true); otherwise whether cursor resource id loaded.
  bool SetButtonCursor(int cursorId);
  void SetChecked(bool checked);

  std::string Caption() const { return caption_; }
  bool Checked() const { return checked_; }
  bool Hovering() const { return hovering_; }
  int16_t DrawMode() const { return drawMode_; }
  int16_t FocusMargin() const { return focusMargin_; }
  bool HasPrivateCursor() const { return cursor_.has_value(); }
  const QImage& NormalBitmap() const { return normal_; }
  const QImage& DownBitmap() const { return down_; }
  const QImage& OverBitmap() const { return over_; }
  const QImage& DisabledBitmap() const { return disabled_; }

  // Sets the mask picture directly (white is transparent), as SetSkin does for a mask id.
  void SetMask(const QImage& mask);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void DrawBitmap(QPainter& painter, const QImage& bitmap, const QRect& rect) const;

  QRecursiveMutex lock_;
  std::optional<QCursor> cursor_;
  std::string caption_;
  bool checked_ = false;
  bool hovering_ = false;
  bool pressed_ = false;
  QImage normal_, down_, disabled_, mask_, over_;
  int16_t focusMargin_ = 0;
  QColor textColour_;
  QRegion clipRegion_;
  bool border_ = false;
  int16_t drawMode_ = 1;
};

}  // namespace tavix
