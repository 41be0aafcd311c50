/*
 * Draws the closed box of a combo box from one of four pictures and lets Qt do the rest. The event
 * handlers only set state_, which is the index into bitmaps_, ask for a repaint and pass the event
 * on to QComboBox. paintEvent then draws the picture for that state and, for a box that cannot be
 * edited, the current text.
 */
#include "ui/CSkinCbx.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "ui/base/BitmapRegion.h"
#include "ui/kit/CDialogControls.h"

namespace tavix {

CSkinCbx::CSkinCbx(QWidget* parent) : QComboBox(parent) {
  textColour_ = QApplication::palette().color(QPalette::Text);
  // Without tracking, Qt reports moves only while a button is held, and the over picture would not
  // appear on plain hovering.
  setMouseTracking(true);
}

CSkinCbx::~CSkinCbx() = default;

bool CSkinCbx::Create(const QRect& rect, QWidget* parent, int id, bool dropDownList) {
  setParent(parent);
  ui::CDialogControls::TagControl(this, id);
  // An editable box creates its line edit in this call, so the line edit can be set up only after
  // it.
  setEditable(!dropDownList);
  if (QLineEdit* edit = lineEdit()) {
    edit->setFrame(false);
    // The field leaves room for the insets: at a width of 100 it starts at x = 5 and is 81 wide.
    // The lower bound of 0 keeps a very narrow box from getting a negative width.
    edit->setGeometry(QRect(kTextLeft, 0, std::max(0, rect.width() - kTextLeft - kTextRight), rect.height()));
  }
  state_ = 0;
  hovering_ = false;
  setGeometry(rect);
  // Applies the stored colour again because a line edit created above has not received it yet.
  SetTextColor(RGB(static_cast<uint8_t>(textColour_.red()), static_cast<uint8_t>(textColour_.green()),
                   static_cast<uint8_t>(textColour_.blue())));
  // setParent hides a widget, so it has to be shown again.
  show();
  return true;
}

void CSkinCbx::SetSkin(const QImage* normal, const QImage* down, const QImage* over, const QImage* disabled) {
  // The order fixes the meaning of state_: 0 normal, 1 down, 2 over, 3 disabled. A null picture
  // leaves the one already stored.
  const QImage* given[4] = {normal, down, over, disabled};
  for (size_t i = 0; i < 4; ++i) {
    if (given[i]) CopyBitmapRect(*given[i], &bitmaps_[i], {0, 0, given[i]->width(), given[i]->height()});
  }
}

void CSkinCbx::SetTextColor(COLORREF colour) {
  textColour_ = QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
  if (QLineEdit* edit = lineEdit()) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, textColour_);
    edit->setPalette(palette);
  }
  update();
}

void CSkinCbx::SetTextFont(const QFont& font) {
  font_ = font;
  setFont(font);
  update();
}

void CSkinCbx::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const QImage& bitmap = bitmaps_[static_cast<size_t>(state_)];
  if (!bitmap.isNull()) {
    if (bitmap.size() == size()) {
      painter.drawImage(QPoint(0, 0), bitmap);
    } else {
      painter.drawImage(rect(), bitmap);
    }
  }
  // With no selection there is no text to draw, and an editable box shows its text in its own line
  // edit.
  if (currentIndex() < 0 || isEditable()) return;
  const QRect area = rect().adjusted(kTextLeft, 0, -kTextRight, 0);
  if (font_) painter.setFont(*font_);
  painter.setPen(textColour_);
  // Clipping keeps a long text off the arrow's 14 pixels on the right.
  painter.setClipRect(area);
  painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, currentText());
}

void CSkinCbx::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    state_ = isEnabled() ? 0 : 3;
    update();
  }
  QComboBox::changeEvent(event);
}

void CSkinCbx::mouseMoveEvent(QMouseEvent* event) {
  // Only the first move after entering changes the state, so moves during a press do not replace
  // the down picture.
  if (!hovering_) {
    hovering_ = true;
    state_ = 2;
    update();
  }
  QComboBox::mouseMoveEvent(event);
}

void CSkinCbx::leaveEvent(QEvent* event) {
  state_ = 0;
  hovering_ = false;
  update();
  QComboBox::leaveEvent(event);
}

void CSkinCbx::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    state_ = 1;
    update();
  }
  QComboBox::mousePressEvent(event);
}

void CSkinCbx::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    state_ = 0;
    update();
  }
  QComboBox::mouseReleaseEvent(event);
}

}  // namespace tavix
