/*
 * Paints one line of text itself, in a font fitted to the control. Painting asks TextFont for the
 * font, which works in two stages: a base font fitted to the height and kept in font_, then a copy
 * narrowed to the present text and width.
 */
#include "ui/CStaticEx.h"

#include <QFontMetrics>
#include <QPainter>

#include "ui/kit/CDialogControls.h"

namespace tavix {

CStaticEx::CStaticEx(QWidget* parent) : QLabel(parent) {
  setAutoFillBackground(false);
  setAttribute(Qt::WA_NoSystemBackground);
}

CStaticEx::~CStaticEx() = default;

bool CStaticEx::Create(const QRect& rect, QWidget* parent, int id) {
  setParent(parent);
  ui::CDialogControls::TagControl(this, id);
  setGeometry(rect);
  show();
  return true;
}

void CStaticEx::SetText(const std::string& text) {
  text_ = text;
  update();
}

void CStaticEx::SetTextColor(COLORREF colour) {
  textColour_ = colour;
  update();
}

void CStaticEx::SetBackColor(COLORREF colour) {
  backColour_ = colour;
  update();
}

void CStaticEx::SetAlign(uint32_t flags) { align_ = flags; }

// Once font_ is set, a later resize or a change of the parent's font no longer alters the base
// size.
QFont CStaticEx::TextFont() const {
  const QRect client = rect();
  if (!font_) {
    // The parent's font with its cell height set to the control's height.
    QFont font = parentWidget() ? parentWidget()->font() : this->font();
    const int height = std::max(1, client.height());
    font.setPixelSize(height);
    const int cell = QFontMetrics(font).height();
    // Scales by the ratio of wanted to measured height: height 20 with a cell of 24 gives 20 * 20
    // / 24 = 16.
    if (cell > height) font.setPixelSize(std::max(1, height * height / cell));
    font_ = font;
  }
  QFont font = *font_;
  const QString text = QString::fromStdString(text_);
  // Stops at 6 pixels; a text still too wide then is clipped by the painter.
  while (font.pixelSize() > 6 && QFontMetrics(font).horizontalAdvance(text) > client.width()) {
    font.setPixelSize(font.pixelSize() - 1);
  }
  return font;
}

void CStaticEx::paintEvent(QPaintEvent*) {
  const QRect client = rect();
  // Comes before the empty check, so even a paint without text fixes font_, which the baseline
  // below also needs.
  const QFont font = TextFont();
  if (text_.empty()) return;
  QPainter painter(this);
  painter.setFont(font);
  painter.setPen(QColor(GetRValue(textColour_), GetGValue(textColour_), GetBValue(textColour_)));
  painter.setClipRect(client);
  const QFontMetrics metrics(font);
  const QString text = QString::fromStdString(text_);
  int x = 0;
  if (align_ == kAlignCentre) x = client.width() / 2 - metrics.horizontalAdvance(text) / 2;
  // The smaller font keeps the line's base where the kept font had it.
  painter.drawText(QPoint(x, QFontMetrics(*font_).ascent()), text);
}

}  // namespace tavix
