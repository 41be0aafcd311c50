/*
 * Sends mouse events straight to a widget and samples the pixels it paints. Press, MoveTo and
 * Release build their events through Mouse, which takes points in the target's own coordinates and
 * returns after delivery, so a test can check the result at once. Drag chains the three, and Rgb
 * reads colours from the image Shot returns.
 */
#pragma once
// Scripted mouse input and review pictures for the shared configuration widgets.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <string>

#include "tests/support/Artefacts.h"

namespace tavix::configkit::test {

inline void Mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

inline void Press(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  Mouse(w, QEvent::MouseButtonPress, at, button, button);
}
inline void MoveTo(QWidget* w, QPoint at, Qt::MouseButtons held = Qt::LeftButton) {
  Mouse(w, QEvent::MouseMove, at, Qt::NoButton, held);
}
inline void Release(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  Mouse(w, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}
inline void Drag(QWidget* w, QPoint from, QPoint to) {
  Press(w, from);
  MoveTo(w, to);
  Release(w, to);
}

// The widget as painted, also kept as artefacts/configkit/<name>.png for review.
inline QImage Shot(QWidget* w, const std::string& name) {
  const QImage image = w->grab().toImage();
  image.save(QString::fromStdString((tavix::test::ArtefactFolder("configkit") / (name + ".png")).string()));
  return image;
}

// The mask drops the alpha byte, so results compare directly with 0xRRGGBB constants.
inline uint32_t Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

}  // namespace tavix::configkit::test
