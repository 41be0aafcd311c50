/*
 * Push button that paints itself from bitmaps, one per state, with an optional mask that shapes
 * the window. SetSkin stores the pictures and drawing options, the mouse and focus handlers keep
 * the hovering and pressed flags, and paintEvent picks the picture from the checked flag, the
 * enabled state, the base class's down state and hovering, in that order. The handlers forward to
 * QPushButton, so clicks and the pushed state remain its work.
 */
#include "ui/CxSkinButton.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>

#include "ui/SkinResources.h"
#include "ui/base/BitmapRegion.h"
#include "ui/kit/CDialogControls.h"

namespace tavix {

namespace {

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF ToColorRef(const QColor& c) {
  return RGB(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()));
}

void DrawEdge(QPainter& painter, const QRect& rect, bool sunken, const QPalette& palette) {
  const QColor light = palette.color(QPalette::Light);
  const QColor dark = palette.color(QPalette::Dark);
  painter.save();
  painter.setPen(sunken ? dark : light);
  painter.drawLine(rect.topLeft(), rect.topRight());
  painter.drawLine(rect.topLeft(), rect.bottomLeft());
  painter.setPen(sunken ? light : dark);
  painter.drawLine(rect.bottomLeft(), rect.bottomRight());
  painter.drawLine(rect.topRight(), rect.bottomRight());
  painter.restore();
}

void TileBitmap(QPainter& painter, const QImage& bitmap, const QRect& rect) {
  // A null image has zero width and height, so the loops below would never advance.
  if (bitmap.isNull()) return;
  for (int y = rect.top(); y <= rect.bottom(); y += bitmap.height()) {
    for (int x = rect.left(); x <= rect.right(); x += bitmap.width()) {
      // The last tile is cut at the edge: a 10-pixel bitmap across 25 pixels is drawn at 0, 10 and
      // 20, the last one 5 pixels wide. QRect's right is inclusive, hence the 1.
      const int w = std::min(bitmap.width(), rect.right() + 1 - x);
      const int h = std::min(bitmap.height(), rect.bottom() + 1 - y);
      painter.drawImage(QPoint(x, y), bitmap, QRect(0, 0, w, h));
    }
  }
}

}  // namespace

CxSkinButton::CxSkinButton(QWidget* parent) : QPushButton(parent) {
  textColour_ = QApplication::palette().color(QPalette::ButtonText);
  // Without tracking, move events arrive only while a button is held, and hovering would go
  // unnoticed.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

CxSkinButton::~CxSkinButton() = default;

bool CxSkinButton::Create(const QRect& rect, QWidget* parent, int id) {
  setParent(parent);
  ui::CDialogControls::TagControl(this, id);
  setGeometry(rect);
  // setParent hides a widget, so it has to be shown again.
  show();
  return true;
}

void CxSkinButton::SetSkin(const QImage* normal, const QImage* down, const QImage* over, const QImage* disabled,
                           unsigned maskId, int16_t drawMode, int16_t border, int cursorId, int16_t margin) {
  QMutexLocker locker(&lock_);
  normal_ = QImage();
  down_ = QImage();
  over_ = QImage();
  disabled_ = QImage();
  mask_ = QImage();
  if (normal) CopyBitmapRect(*normal, &normal_, {0, 0, normal->width(), normal->height()});
  if (down) CopyBitmapRect(*down, &down_, {0, 0, down->width(), down->height()});
  if (over) CopyBitmapRect(*over, &over_, {0, 0, over->width(), over->height()});
  if (disabled) {
    CopyBitmapRect(*disabled, &disabled_, {0, 0, disabled->width(), disabled->height()});
  } else if (normal) {
    // Without a disabled picture the normal one stands in, so paintEvent needs its plain fill only
    // when neither was given.
    disabled_ = normal_;
  }
  // Must be settled before SetMask, which reads the mode to decide whether to resize. Values
  // outside 0 to 2 are clamped: 5 becomes 2.
  drawMode_ = std::clamp<int16_t>(drawMode, 0, 2);
  border_ = border != 0;
  focusMargin_ = margin < 0 ? int16_t{0} : margin;
  if (maskId != 0) SetMask(LoadBitmapResource(maskId));
  if (cursorId != 0) SetButtonCursor(cursorId);
  update();
}

void CxSkinButton::SetMask(const QImage& mask) {
  mask_ = mask;
  clipRegion_ = MakeMaskRegion(mask_, 0xFFFFFFu);
  if (!clipRegion_.isEmpty()) setMask(clipRegion_);
  // In mode 0 bitmaps are drawn unscaled, so the button takes the mask's size.
  if (drawMode_ == 0 && !mask_.isNull()) resize(mask_.size());
}

COLORREF CxSkinButton::SetTextColor(COLORREF colour) {
  const COLORREF previous = ToColorRef(textColour_);
  textColour_ = ToQColor(colour);
  return previous;
}

void CxSkinButton::SetButtonText(const std::string& text) {
  if (text.empty()) return;
  caption_ = text;
  update();
}

void CxSkinButton::SetToolTipText(const std::string& text) { setToolTip(QString::fromStdString(text)); }

bool CxSkinButton::SetButtonCursor(int cursorId) {
  // The old cursor goes first, so a failed load leaves the widget without one of its own and
  // returns false.
  if (cursor_) unsetCursor();
  cursor_.reset();
  if (cursorId == 0) return true;
  cursor_ = LoadCursorResource(cursorId);
  if (cursor_) setCursor(*cursor_);
  return cursor_.has_value();
}

void CxSkinButton::SetChecked(bool checked) { checked_ = checked; }

void CxSkinButton::mouseMoveEvent(QMouseEvent* event) {
  // While pressed the base class follows the pointer in and out (pushed state).
  if (!pressed_ && !hovering_) {
    hovering_ = true;
    update();
  }
  QPushButton::mouseMoveEvent(event);
}

void CxSkinButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // Hover ends with the press and cannot restart until pressed_ is cleared, by release or loss
    // of focus.
    hovering_ = false;
    pressed_ = true;
  }
  QPushButton::mousePressEvent(event);
}

void CxSkinButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = false;
  QPushButton::mouseReleaseEvent(event);
}

void CxSkinButton::mouseDoubleClickEvent(QMouseEvent* event) {
  // A quick second click is a click.
  mousePressEvent(event);
}

void CxSkinButton::focusOutEvent(QFocusEvent* event) {
  pressed_ = false;
  QPushButton::focusOutEvent(event);
}

void CxSkinButton::leaveEvent(QEvent* event) {
  hovering_ = false;
  update();
  QPushButton::leaveEvent(event);
}

void CxSkinButton::DrawBitmap(QPainter& painter, const QImage& bitmap, const QRect& rect) const {
  if (drawMode_ == 2) {
    TileBitmap(painter, bitmap, rect);
    return;
  }
  if (bitmap.isNull()) return;
  // With a mask the window region already hides the transparent parts.
  if (drawMode_ == 1) {
    // Mode 1 stretches the bitmap to the rectangle; mode 0 keeps its own size at the top-left
    // corner.
    painter.drawImage(rect, bitmap);
  } else {
    painter.drawImage(rect.topLeft(), bitmap);
  }
}

void CxSkinButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  QRect item = rect();
  const QPalette& pal = QApplication::palette();
  const QFontMetrics metrics(font());
  const int textX = item.width() / 2;
  const int textY = (item.height() - metrics.height()) / 2;
  const QString caption = QString::fromStdString(caption_);

  // item is captured by reference, so the clip follows the focus inset made further down, while
  // textX and textY keep the centre of the full button. drawText wants a baseline, hence the
  // ascent: height 24, font height 14 and ascent 11 give 5 + 11 = 16.
  auto drawCaption = [&](const QColor& colour, QPoint offset) {
    if (caption.isEmpty()) return;
    painter.save();
    painter.setClipRect(item);
    painter.setPen(colour);
    painter.setFont(font());
    const int width = metrics.horizontalAdvance(caption);
    painter.drawText(QPoint(textX - width / 2, textY + metrics.ascent()) + offset, caption);
    painter.restore();
  };

  // The checked look wins over disabled and pressed, and leaves out the edge and focus frame.
  if (checked_) {
    DrawBitmap(painter, down_, item);
    drawCaption(textColour_, {});
    return;
  }
  if (!isEnabled()) {
    if (disabled_.isNull()) {
      painter.fillRect(item, pal.color(QPalette::Button));
    } else {
      DrawBitmap(painter, disabled_, item);
    }
    if (border_) DrawEdge(painter, item, false, pal);
    // A light copy one pixel down and right under the text gives the engraved disabled look.
    drawCaption(pal.color(QPalette::Light), {1, 1});
    drawCaption(pal.color(QPalette::Disabled, QPalette::WindowText), {});
    return;
  }
  if (isDown()) {
    if (down_.isNull()) {
      painter.fillRect(item, pal.color(QPalette::Button));
    } else {
      DrawBitmap(painter, down_, item);
    }
    if (border_) DrawEdge(painter, item, true, pal);
  } else {
    if (normal_.isNull()) {
      painter.fillRect(item, pal.color(QPalette::Button));
    } else if (hovering_ && !over_.isNull()) {
      DrawBitmap(painter, over_, item);
    } else {
      DrawBitmap(painter, normal_, item);
    }
    if (border_) DrawEdge(painter, item, false, pal);
  }
  if (hasFocus() && focusMargin_ > 0) {
    item.adjust(focusMargin_, focusMargin_, -focusMargin_, -focusMargin_);
    painter.save();
    painter.setPen(QPen(pal.color(QPalette::WindowText), 1, Qt::DotLine));
    // drawRect with a one-pixel pen reaches one pixel past the rectangle's size, so it is reduced
    // to stay inside.
    painter.drawRect(item.adjusted(0, 0, -1, -1));
    painter.restore();
  }
  drawCaption(textColour_, {});
}

}  // namespace tavix
