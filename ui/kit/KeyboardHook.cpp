/*
 * Sits among the application's event filters between Install and Remove, with installed_ keeping
 * the two paired. eventFilter picks key events aimed at a window-system window, finds the
 * top-level widget of that window and runs the matching action, if one was given.
 */
#include "ui/kit/KeyboardHook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace tavix::ui {

KeyboardHook::KeyboardHook(Actions actions) : actions_(std::move(actions)) {}

KeyboardHook::~KeyboardHook() { Remove(); }

bool KeyboardHook::Install() {
  if (installed_ || !QCoreApplication::instance()) return false;
  QCoreApplication::instance()->installEventFilter(this);
  installed_ = true;
  return true;
}

void KeyboardHook::Remove() {
  if (!installed_) return;
  // The application may be gone before the hook, and then there is nothing to remove the filter
  // from.
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  installed_ = false;
}

QWidget* KeyboardHook::WidgetOfWindow(QObject* window) {
  if (!window || !window->isWindowType()) return nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    // A widget without a native window has a null handle, which cannot match because window is
    // known to be non-null. With no match the action receives null.
    if (top->windowHandle() == window) return top;
  }
  return nullptr;
}

bool KeyboardHook::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWindowType()) {
    return QObject::eventFilter(watched, event);
  }
  const int key = static_cast<QKeyEvent*>(event)->key();
  QWidget* active = WidgetOfWindow(watched);
  if (type == QEvent::KeyPress && key == Qt::Key_Escape) {
    // The press is not consumed, so the window still handles Escape itself after the action.
    if (actions_.escape) actions_.escape(active);
  } else if (type == QEvent::KeyRelease && key == Qt::Key_F1) {
    if (actions_.help) actions_.help(active);
  } else if (type == QEvent::KeyRelease && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
    if (actions_.enter) actions_.enter(active);
    // Consumed even when no enter action is set. Only the release stops here; the press of Enter
    // goes on to the window.
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tavix::ui
