/*
 * Lets the language service read and replace widget texts through a toolkit-neutral interface.
 * TranslateWidget wraps one widget and passes it to the service, which can reach the direct
 * children through GetChildren, each in a wrapper of its own. Wrappers hold a guarded pointer, so
 * one whose widget has been deleted answers with neutral values and ignores writes.
 */
#include "ui/kit/QtTextWindow.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "ui/base/CInitLanguage.h"

namespace tavix::ui {

QtTextWindow::QtTextWindow(QWidget* widget) : widget_(widget) {}

QtTextWindow::~QtTextWindow() = default;

std::string QtTextWindow::GetWindowText() const {
  QWidget* w = widget_.data();
  if (!w) return {};
  // The window test comes first: a label shown as a top-level window gives its title, not its
  // label text.
  if (w->isWindow()) return w->windowTitle().toStdString();
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text().toStdString();
  if (auto* group = qobject_cast<QGroupBox*>(w)) return group->title().toStdString();
  return {};
}

void QtTextWindow::SetWindowText(const std::string& text) {
  QWidget* w = widget_.data();
  // An unchanged text is not set again: setting a label's text would drop its picture.
  if (!w || text == GetWindowText()) return;
  const QString value = QString::fromStdString(text);
  // The cases and their order match GetWindowText. If they differed, the comparison above would
  // test one text and this would set another.
  if (w->isWindow()) {
    w->setWindowTitle(value);
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(value);
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setText(value);
  } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
    group->setTitle(value);
  }
}

std::string QtTextWindow::GetRuntimeClassName() const {
  QWidget* w = widget_.data();
  if (!w) return "CWnd";
  const QVariant cls = w->property("tavixClass");
  // An empty property counts as unset and falls through to the class derived from the widget's
  // type.
  if (cls.isValid() && !cls.toString().isEmpty()) return cls.toString().toStdString();
  if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
      qobject_cast<QAbstractSpinBox*>(w)) {
    return "CEdit";
  }
  return "CWnd";
}

bool QtTextWindow::IsNoTranslate() const {
  QWidget* w = widget_.data();
  // A deleted widget reports no-translate, as there is no text left to work on.
  if (!w) return true;
  if (w->property("tavixNoTranslate").toBool()) return true;
  // Every edit, also one that names a class of its own: its text is data.
  if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
      qobject_cast<QAbstractSpinBox*>(w)) {
    return true;
  }
  return qobject_cast<QComboBox*>(w) != nullptr;
}

std::vector<std::unique_ptr<ITextWindow>> QtTextWindow::GetChildren() {
  std::vector<std::unique_ptr<ITextWindow>> children;
  QWidget* w = widget_.data();
  if (!w) return children;
  for (QObject* child : w->children()) {
    // Layouts and other plain objects are children too, and skipping them makes the static cast
    // below valid. The name test drops Qt's internal parts, such as the line edit inside a spin
    // box.
    if (!child->isWidgetType() || child->objectName().startsWith(QLatin1String("qt_"))) continue;
    auto* widget = static_cast<QWidget*>(child);
    // Owned windows (dialogs, menus) are not child windows.
    if (widget->isWindow()) continue;
    // The caller owns the new wrapper, not the widget, which still belongs to its parent.
    children.push_back(std::make_unique<QtTextWindow>(widget));
  }
  return children;
}

void TranslateWidget(QWidget* widget) {
  if (!widget) return;
  // The wrapper lives on the stack, so it is valid only during the call below.
  QtTextWindow window(widget);
  CInitLanguage::GetInstance()->TranslateWindow(&window);
}

}  // namespace tavix::ui
