/*
 * Gives a template dialog a skinned, frameless window and replaces what the system frame would do.
 * BindSkin stores the skin and its colours, lets the skin set up its controls, then wires and
 * colours the direct children and cuts the window to the skin's shape. Buttons arrive at
 * OnCommand, Enter at OnOK, and Escape or a close request at OnCancel. Dragging and double clicks
 * on the title strip are handled by the mouse events. After each resize the mask and the title
 * strip's layout are worked out again.
 */
#include "ui/CSkinDialog.h"

#include "ui/CStaticEx.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

#include <algorithm>

#include "platform/MessageBox.h"
#include "ui/CCtrlColorChange.h"
#include "ui/CLoadBmp.h"
#include "ui/CStaticEx.h"
#include "ui/ResizeLayout.h"
#include "ui/WindowUtils.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ModalService.h"
#include "ui/skin/SkinRecords.h"

namespace tavix {

namespace {

// Set on a button whose clicks already reach OnCommand.
constexpr const char* kWired = "skinDialogWired";

// The kinds that take the skin's control colours; qobject_cast accepts classes derived from them
// too.
bool IsColouredKind(const QWidget* control) {
  return qobject_cast<const QLineEdit*>(control) || qobject_cast<const QComboBox*>(control) ||
         qobject_cast<const QAbstractItemView*>(control) || qobject_cast<const QTextEdit*>(control) ||
         qobject_cast<const QPlainTextEdit*>(control);
}

}  // namespace

CSkinDialog::CSkinDialog(const ui::DialogTemplate& dialogTemplate, QWidget* parent)
    : ui::CTemplateDialog(dialogTemplate, parent) {
  // The base constructor has already created the template's controls, so the loop below finds
  // them. Children added later lack the mark, and WireButton connects those.
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  // The template's own controls already report to OnCommand.
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) child->setProperty(kWired, true);
}

CSkinDialog::~CSkinDialog() = default;

// Since closeEvent refuses the window's own closing, a handler can end the dialog through this;
// the result is what exec() returns.
void CSkinDialog::EndDialog(int result) { done(result); }

namespace {

// The platform style draws the frames of check boxes and radio buttons a shade darker than
// the window: on a dark skin they vanish. This one rings them in the text's muted colour.
class IndicatorRingStyle : public QProxyStyle {
 public:
  // The ring is drawn over the normal indicator, so the check mark or dot still comes from the
  // base style. Other elements pass through unchanged.
  explicit IndicatorRingStyle(QColor ring) : ring_(ring) {}
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, element == PE_IndicatorRadioButton);
    QColor ring = ring_;
    // A disabled box gets the same ring at alpha 110 of 255, so it looks fainter.
    if (!(option->state & State_Enabled)) ring.setAlpha(110);
    painter->setPen(QPen(ring, 1));
    painter->setBrush(Qt::NoBrush);
    // A one pixel pen is centred on its line, so the half pixel inset keeps it inside the box: for
    // a box 16 wide the line runs from 0.5 to 15.5 and covers the outermost pixels.
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (element == PE_IndicatorRadioButton) {
      painter->drawEllipse(box);
    } else {
      painter->drawRoundedRect(box, 2, 2);
    }
    painter->restore();
  }

 private:
  QColor ring_;
};

}  // namespace

// Derives a palette for the whole program from the skin's ground and text colours. If either is
// missing nothing changes. All other shades are computed from these two, so a skin need not name
// them.
void CSkinDialog::ApplyProgramPalette(const SkinMainSettings& settings) {
  if (settings.Ctl_BackColor.empty() || settings.Ctl_TextColor.empty()) return;
  const QColor back = CCtrlColorChange::ToQColor(ParseColor(settings.Ctl_BackColor));
  const QColor text = CCtrlColorChange::ToQColor(ParseColor(settings.Ctl_TextColor));
  const bool dark = back.lightness() < 128;
  // Fields and indicators stand a shade off the ground so that their frames show.
  const QColor field = dark ? back.lighter(125) : back;
  // Qt's factors are percentages of the colour's brightness: on a dark ground of value 40, a field
  // gets 50 and a raised part 60. A light ground leaves fields as they are and darkens raised
  // parts slightly.
  const QColor raised = dark ? back.lighter(150) : back.darker(110);
  const QColor muted = dark ? text.darker(170) : text.lighter(170);
  QPalette palette = QApplication::palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    // Disabled widgets differ only in their text, which takes the muted shade; the grounds are the
    // same in all three groups.
    const bool off = group == QPalette::Disabled;
    palette.setColor(group, QPalette::Window, back);
    palette.setColor(group, QPalette::Base, field);
    palette.setColor(group, QPalette::AlternateBase, dark ? field.lighter(110) : raised);
    palette.setColor(group, QPalette::Button, raised);
    palette.setColor(group, QPalette::ToolTipBase, raised);
    palette.setColor(group, QPalette::WindowText, off ? muted : text);
    palette.setColor(group, QPalette::Text, off ? muted : text);
    palette.setColor(group, QPalette::ButtonText, off ? muted : text);
    palette.setColor(group, QPalette::ToolTipText, text);
    palette.setColor(group, QPalette::PlaceholderText, muted);
    palette.setColor(group, QPalette::Light, raised.lighter(130));
    palette.setColor(group, QPalette::Midlight, raised);
    palette.setColor(group, QPalette::Mid, raised.darker(130));
    palette.setColor(group, QPalette::Dark, back.darker(150));
    palette.setColor(group, QPalette::Shadow, back.darker(200));
  }
  // Selected rows: the selection ground darkened until its text stands out.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    QColor highlight = palette.color(group, QPalette::Highlight);
    const QColor picked = palette.color(group, QPalette::HighlightedText);
    // Each step divides the brightness by 1.12 until the contrast with the selected text reaches
    // 5. The limit of 12 steps, down to about a quarter of the start value, ends the loop for
    // colours that never get there.
    for (int i = 0; i < 12 && CCtrlColorChange::ContrastRatio(highlight, picked) < 5.0; ++i) highlight = highlight.darker(112);
    palette.setColor(group, QPalette::Highlight, highlight);
  }
  QApplication::setPalette(palette);
  // The application takes ownership of the style object, so it is not deleted here.
  if (dark) QApplication::setStyle(new IndicatorRingStyle(muted));
}

// For dialogs whose template is smaller than the skin's window: the template's controls are moved
// as a block to the middle, then the dialog is centred on its screen.
void CSkinDialog::BindSkinCentred(CLoadBmp& skin, const SkinMainSettings& settings) {
  // The list must be taken before BindSkin, so that controls added by the skin keep the places the
  // skin gives them.
  const QList<QWidget*> own = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  const QSize before = size();
  BindSkin(skin, settings);
  // Growing from 400 x 300 to 600 x 420 shifts the controls by (100, 60). If the window shrinks,
  // the shift is 0 and not negative.
  const QPoint shift(std::max(0, (width() - before.width()) / 2), std::max(0, (height() - before.height()) / 2));
  for (QWidget* child : own) {
    // A child that is itself a window has a position on the screen, not in the dialog, so it is
    // left alone.
    if (!child->isWindow()) child->move(child->pos() + shift);
  }
  if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

void CSkinDialog::BindSkin(CLoadBmp& skin, const SkinMainSettings& settings, int titleMode, const std::string& logo) {
  // Only the address is kept, and painting and reshaping use it later, so the skin must outlive
  // its use by the dialog.
  skin_ = &skin;
  textColour_ = ParseColor(settings.Ctl_TextColor);
  backColour_ = ParseColor(settings.Ctl_BackColor);
  // No mask colour means no key, and Reshape then leaves the window's outline alone.
  key_ = settings.MaskColor.empty() ? std::nullopt : std::optional<COLORREF>(ParseColor(settings.MaskColor));
  skin.InitDialogSkin(this, settings.BackImage_Up, settings.BackImage_Over, settings.BackImage_Down,
                      settings.BackImage_Disable, logo, settings.MainWindow_Size, titleMode, Tr("System Prompt"),
                      Tr("Load background image [FilePath] failed!"));
  // Runs after InitDialogSkin so that children added by it are included, and after the colours are
  // stored because ApplyControlColours reads them.
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    WireButton(child);
    ApplyControlColours(child);
  }
  // Called directly because a hidden widget gets its resize event only when shown, and an
  // unchanged size brings none.
  Reshape();
}

// A frameless window shows no caption, but the system still lists it by its title. A top-level
// dialog without one therefore borrows its title from the skin's visible text.
void CSkinDialog::showEvent(QShowEvent* event) {
  ui::CTemplateDialog::showEvent(event);
  if (!isWindow() || !windowTitle().isEmpty()) return;
  // The title strip's text: the leftmost visible text within the top 30 pixels.
  constexpr int kStrip = 30;
  const CStaticEx* best = nullptr;
  for (const QLabel* label : findChildren<QLabel*>()) {
    const auto* text = dynamic_cast<const CStaticEx*>(label);  // no meta-object of its own
    if (!text) continue;
    // Labels may sit inside other children, so their places are converted to the dialog's
    // co-ordinates before they are compared.
    const QRect place(text->mapTo(this, QPoint(0, 0)), text->size());
    if (!text->isVisibleTo(this) || text->Text().empty() || place.top() >= kStrip) continue;
    // With texts at x = 8 and x = 120 the one at 8 wins; at equal x the first one found stays.
    if (!best || place.left() < best->mapTo(this, QPoint(0, 0)).x()) best = text;
  }
  if (best) setWindowTitle(QString::fromStdString(best->Text()));
}

// The same colours go into all three groups, so a disabled control keeps the skin's text colour.
// Controls of other kinds are left untouched.
void CSkinDialog::ApplyControlColours(QWidget* control) const {
  if (!control || !IsColouredKind(control)) return;
  const QColor text = CCtrlColorChange::ToQColor(textColour_);
  const QColor back = CCtrlColorChange::ToQColor(backColour_);
  QPalette palette = control->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Base, back);
    palette.setColor(group, QPalette::Window, back);
    palette.setColor(group, QPalette::Button, back);  // a drop-down list's face
    palette.setColor(group, QPalette::Text, text);
    palette.setColor(group, QPalette::WindowText, text);
    palette.setColor(group, QPalette::ButtonText, text);
  }
  control->setPalette(palette);
  control->setAutoFillBackground(true);
}

void CSkinDialog::WireButton(QWidget* button) {
  auto* clickable = qobject_cast<QAbstractButton*>(button);
  const int id = ui::CDialogControls::ControlId(button);
  // A button without an id could not be told apart in OnCommand. The mark keeps a second BindSkin
  // from connecting a button twice, which would report each click twice.
  if (!clickable || id == 0 || clickable->property(kWired).toBool()) return;
  clickable->setProperty(kWired, true);
  // Enter on a focused button goes to the dialog (OnOK), as on any other control.
  if (auto* push = qobject_cast<QPushButton*>(clickable)) {
    push->setAutoDefault(false);
    push->setDefault(false);
  }
  // The id is captured by value, so a button given another id later still reports the one it had
  // here.
  connect(clickable, &QAbstractButton::clicked, this, [this, id] { OnCommand(id, kClicked); });
}

int CSkinDialog::ShowMessage(const std::string& text, uint32_t type) {
  return ui::ModalMessageBox(this, text, Tr("Tavix"), type);
}

// Empty defaults: in a dialog that does not replace them, Enter, Escape and a close request are
// taken but leave it open.
void CSkinDialog::OnOK() {}
void CSkinDialog::OnCancel() {}
void CSkinDialog::OnCommand(int, int) {}

// Works out the window's outline by painting the background off screen and leaving out the key
// colour. Needs a skin, a key and a size that is not empty.
void CSkinDialog::Reshape() {
  if (!skin_ || !key_ || size().isEmpty()) return;
  QImage painted(size(), QImage::Format_RGB32);
  // Gives pixels the skin does not paint a defined value, since a new QImage is not initialised.
  painted.fill(Qt::black);
  QPainter painter(&painted);
  skin_->DrawBackground(&painter);
  // The painter must be finished before the image is read for its region.
  painter.end();
  QRegion shape;
  // A mask is set only if it cuts something away. If no region could be made, or it is empty or
  // the full rectangle, an earlier mask is removed so that the window stays whole.
  if (CLoadBmp::MakeRegion(painted, *key_, shape) && !shape.isEmpty() && shape != QRegion(rect())) {
    setMask(shape);
  } else {
    clearMask();
  }
}

void CSkinDialog::paintEvent(QPaintEvent*) {
  if (!skin_) return;
  QPainter painter(this);
  skin_->DrawBackground(&painter);
}

void CSkinDialog::keyPressEvent(QKeyEvent* event) {
  // Return is the main key and Enter the keypad's. Both, and Escape, stop here, because QDialog's
  // own handling would press a default button or reject the dialog.
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      OnOK();
      event->accept();
      return;
    case Qt::Key_Escape:
      OnCancel();
      event->accept();
      return;
    default:
      break;
  }
  ui::CTemplateDialog::keyPressEvent(event);
}

void CSkinDialog::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open; whether it ends is up to OnCancel.
  event->ignore();
  OnCancel();
}

void CSkinDialog::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Without margins the whole dialog is a drag area. With left and right margins of 10 and a width
  // of 300, a press counts at x below 10 or above 290, and likewise from top to bottom.
  const bool nearEdge = !dragMargins_ || at.x() < dragMargins_->left() || at.x() > width() - dragMargins_->right() ||
                        at.y() < dragMargins_->top() || at.y() > height() - dragMargins_->bottom();
  if (draggable_ && nearEdge && event->button() == Qt::LeftButton) {
    // The pointer's distance from the window's corner is kept for the whole drag. Pressed at (500,
    // 300) on a window at (400, 250) it is (100, 50), and a move to (520, 310) puts the window at
    // (420, 260).
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
    return;
  }
  ui::CTemplateDialog::mousePressEvent(event);
}

void CSkinDialog::mouseMoveEvent(QMouseEvent* event) {
  if (dragOffset_ && (event->buttons() & Qt::LeftButton)) {
    move(event->globalPosition().toPoint() - *dragOffset_);
    event->accept();
    return;
  }
  ui::CTemplateDialog::mouseMoveEvent(event);
}

void CSkinDialog::mouseReleaseEvent(QMouseEvent* event) {
  // Only the left button ends the drag; releasing another one leaves the offset in place.
  if (dragOffset_ && event->button() == Qt::LeftButton) {
    dragOffset_.reset();
    event->accept();
    return;
  }
  ui::CTemplateDialog::mouseReleaseEvent(event);
}

void CSkinDialog::resizeEvent(QResizeEvent* event) {
  ui::CTemplateDialog::resizeEvent(event);
  // Reshape sets or clears the window's mask, so the title strip's rounded mask has to come after
  // it.
  Reshape();
  FitTitleStrip();
}

// Does nothing until a corner radius is set. The layout is given the base size and the current
// one, not the size before the last resize; LayOutInside follows once those items are placed, and
// the rounded mask comes last.
void CSkinDialog::FitTitleStrip() {
  if (!titleStripRadius_) return;
  if (titleStrip_.baseWidth > 0 && titleStrip_.baseHeight > 0) {
    ApplyResizeLayout(this, titleStrip_.baseWidth, titleStrip_.baseHeight, width(), height(), titleStrip_.items);
  }
  LayOutInside();
  ApplyRoundedMask(this, *titleStripRadius_);
}

void CSkinDialog::mouseDoubleClickEvent(QMouseEvent* event) {
  // Only a dialog with a title strip switches its size on a left double click; elsewhere the base
  // class gets the event.
  if (titleStripRadius_ && event->button() == Qt::LeftButton && InTitleStrip(event->position().toPoint(), width())) {
    ToggleSize();
    event->accept();
    return;
  }
  ui::CTemplateDialog::mouseDoubleClickEvent(event);
}

void CSkinDialog::ToggleSize() {
  titleStrip_.Toggle(this);
  // Toggle has already updated the maximized state, so this reads the new one: a maximized dialog
  // cannot be dragged.
  SetDraggable(titleStrip_.maximized == 0);
  update();
}

}  // namespace tavix
