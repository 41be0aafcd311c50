#pragma once
// Focus in widget tests: under an X server the focus arrives only once the window is
// active, some events later, so a test that needs it waits for it (at most 5 s).
#include <QApplication>
#include <QWidget>

#include <chrono>

namespace tavix::test {

// Activates the widget's window and waits until it is the active one, after which focus
// changes inside it happen at once.
inline bool WaitForActiveWindow(QWidget* widget) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  widget->activateWindow();
  QApplication::processEvents();
  while (!widget->isActiveWindow() && std::chrono::steady_clock::now() < deadline) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    widget->activateWindow();
  }
  return widget->isActiveWindow();
}

inline bool FocusAndWait(QWidget* widget) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  widget->activateWindow();
  widget->setFocus();
  QApplication::processEvents();
  while (!widget->hasFocus() && std::chrono::steady_clock::now() < deadline) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    widget->setFocus();
  }
  QApplication::processEvents();
  return widget->hasFocus();
}

}  // namespace tavix::test
