#pragma once
// The program's keyboard hook: an application event filter that gives three keys a meaning
// in every window. Escape pressed calls the escape action, F1 released the help action, and
// Enter (either key) released the Enter action; each is given the window the key arrived
// at. A released Enter is consumed: no window ever sees it. Every other key goes on as
// usual.
//
// Key events are taken where the window system delivers them, at the top-level window, so
// a key that a widget ignores and that travels up to its parents is seen once.
#include <QObject>
#include <functional>

class QWidget;

namespace tavix::ui {

class KeyboardHook : public QObject {
 public:
  using Action = std::function<void(QWidget* active)>;
  struct Actions {
    Action escape;
    Action help;
    Action enter;
  };

  explicit KeyboardHook(Actions actions);
  // Removes the hook.
  ~KeyboardHook() override;
  KeyboardHook(const KeyboardHook&) = delete;
  KeyboardHook& operator=(const KeyboardHook&) = delete;

  // Installs the filter on the application; false without an application or when it is
  // installed already.
  bool Install();
  void Remove();
  bool Installed() const { return installed_; }

  // The top-level widget of a window-system window; null for none.
  static QWidget* WidgetOfWindow(QObject* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Actions actions_;
  bool installed_ = false;
};

}  // namespace tavix::ui
