/*
 * Lets a test act on a video grid as a user would and check what the control reports. The mouse
 * helpers all go through SendMouse, which delivers Qt events directly to the widget, and the
 * control's resulting signals are appended as short strings to an EventLog connected beforehand.
 * Delivery is synchronous, so the log can be compared right after a helper returns, provided the
 * control raises its events while handling the mouse. A QApplication must exist, and the helpers
 * belong on its GUI thread.
 */
#pragma once
// Shared helpers of the video grid tests: an event log of every control event, synthetic
// mouse input and the artefact folder.
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sdk/vistagrid/CVistagrid.h"

#include "tests/support/Artefacts.h"

namespace tavix::vistagrid::test {

// Every event of the control as text: "Click", "DblClick", "1:w", "3:w,b,s", "4:a,b",
// "7:w,l,t,r,b,f", "11:a,b" (other ids with their number).
class EventLog {
 public:
  explicit EventLog(CVistagrid& grid) {
    // Each handler holds its own copy of this lambda, and with it the log's address. The log must
    // therefore stay where it was built for as long as the grid can raise events; a copy of it
    // would receive nothing new.
    auto add = [this](std::string text) { events.push_back(std::move(text)); };
    grid.Click.Connect([add] { add("Click"); });
    grid.DblClick.Connect([add] { add("DblClick"); });
    grid.RightClick.Connect([add](int32_t w, int32_t, int32_t) { add("1:" + std::to_string(w)); });
    grid.Event2.Connect([add](int32_t, int32_t, int32_t) { add("2"); });
    // Window 2, button 5 and state 1 are logged as "3:2,5,1".
    grid.ToolButton.Connect([add](int32_t w, int32_t b, int16_t s) {
      add("3:" + std::to_string(w) + "," + std::to_string(b) + "," + std::to_string(s));
    });
    grid.WindowDragged.Connect([add](int32_t a, int32_t b) { add("4:" + std::to_string(a) + "," + std::to_string(b)); });
    grid.Event6.Connect([add](int32_t) { add("6"); });
    grid.RectDrawn.Connect([add](int32_t w, int32_t l, int32_t t, int32_t r, int32_t b, int16_t f) {
      add("7:" + std::to_string(w) + "," + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," +
          std::to_string(b) + "," + std::to_string(f));
    });
    grid.Event8.Connect([add](int32_t*, int32_t) { add("8"); });
    grid.Event9.Connect([add](int32_t, int16_t, int16_t) { add("9"); });
    grid.Event10.Connect([add](int16_t, int32_t) { add("10"); });
    grid.WindowsExchanged.Connect([add](int32_t a, int32_t b) { add("11:" + std::to_string(a) + "," + std::to_string(b)); });
  }
  // In order of arrival; a test may clear it between steps to look at one action alone.
  std::vector<std::string> events;
};

inline void SendMouse(QWidget& widget, QEvent::Type type, Qt::MouseButton button, QPoint pos,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // Qt reports in buttons() what is held after the event, so a release has none and a press has
  // its own button.
  Qt::MouseButtons buttons = (type == QEvent::MouseButtonRelease) ? Qt::MouseButtons() : Qt::MouseButtons(button);
  // A move counts as a left drag whatever `button` says, and its own button is NoButton because no
  // button changed state.
  if (type == QEvent::MouseMove) buttons = Qt::LeftButton;
  QMouseEvent event(type, QPointF(pos), QPointF(widget.mapToGlobal(pos)), type == QEvent::MouseMove ? Qt::NoButton : button,
                    buttons, modifiers);
  // sendEvent handles the event before returning and does not take ownership, so an event on the
  // stack is enough.
  QApplication::sendEvent(&widget, &event);
}

inline void ClickAt(QWidget& w, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
  SendMouse(w, QEvent::MouseButtonPress, button, pos);
  SendMouse(w, QEvent::MouseButtonRelease, button, pos);
}

// Two moves are sent, through the midpoint and then to the end: from (10,10) to (50,30) the first
// is at (30,20). The modifiers go with all four events, so a key counts as held throughout.
inline void DragFromTo(QWidget& w, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  SendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton, from, modifiers);
  SendMouse(w, QEvent::MouseMove, Qt::NoButton, (from + to) / 2, modifiers);
  SendMouse(w, QEvent::MouseMove, Qt::NoButton, to, modifiers);
  SendMouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, to, modifiers);
}

// build/tests/artefacts/vistagrid/, or $TAVIX_GRID_ARTEFACTS when set.
inline std::filesystem::path ArtefactDir() { return tavix::test::ArtefactFolder("vistagrid", "TAVIX_GRID_ARTEFACTS"); }

// Returns false for a null image, without trying to write it, and when the save fails; `name`
// comes without its extension.
inline bool SaveArtefact(const QImage& image, const std::string& name) {
  const auto path = ArtefactDir() / (name + ".png");
  return !image.isNull() && image.save(QString::fromStdString(path.string()), "PNG");
}

}  // namespace tavix::vistagrid::test
