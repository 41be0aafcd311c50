#pragma once
// Synthetic keyboard, mouse and drop input for edit boxes, delivered at once.
#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QDropEvent>
#include <QString>
#include <QWidget>

namespace tavix::test::editinput {

inline void Key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(target, &release);
}

// Types the text one character at a time, as a keyboard would.
inline void Type(QWidget* target, const QString& text) {
  for (QChar c : text) {
    const int key = c.isLetterOrNumber() ? static_cast<int>(c.toUpper().unicode()) : static_cast<int>(Qt::Key_unknown);
    Key(target, key, Qt::NoModifier, QString(c));
  }
}

inline void Backspace(QWidget* target) { Key(target, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b")); }

inline void Click(QWidget* target, Qt::MouseButton button, QPoint at = {4, 4}) {
  const QPointF local(at);
  const QPointF global(target->mapToGlobal(at));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

// Drags plain text onto the widget and drops it, as the drag manager would: the drop
// reaches the widget only when it took the drag. True when the drop was accepted.
inline bool DropText(QWidget* target, const QString& text) {
  QMimeData data;
  data.setText(text);
  QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

}  // namespace tavix::test::editinput
