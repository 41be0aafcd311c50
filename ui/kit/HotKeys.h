#pragma once
// Hot keys: a key with modifiers, registered for a window under an id; pressing it calls
// the registry's handler with the id. On an X server the keys are the desktop's (pressed
// whichever program has the focus, refused when another program holds them); elsewhere
// (Wayland, offscreen) they are application-wide shortcuts, pressed while a window of the
// application is active. A key combination is held by one registration at a time in the
// process: a second registration of it fails, as a hot key taken by another program does.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/SystemHotKeys.h"

class QShortcut;

namespace tavix::ui {

// Modifier bits of a hot key.
constexpr uint16_t MOD_ALT = platform::kHotKeyAlt;
constexpr uint16_t MOD_CONTROL = platform::kHotKeyControl;
constexpr uint16_t MOD_SHIFT = platform::kHotKeyShift;
constexpr uint16_t MOD_WIN = platform::kHotKeyWin;

// The Qt key of a virtual-key code (letters, digits, F1-F24, the number pad, arrows and
// the editing keys); 0 when it has none.
int QtKeyOfVirtualKey(uint16_t virtualKey);

class HotKeyRegistry {
 public:
  using Handler = std::function<void(int id)>;

  // The desktop's hot keys where the display server has them (MakeX11HotKeys), else
  // shortcuts of the window.
  HotKeyRegistry(QWidget* window, Handler handler);
  // With the desktop's hot keys given (null: shortcuts of the window).
  HotKeyRegistry(QWidget* window, Handler handler, std::unique_ptr<platform::ISystemHotKeys> desktop);
  // Unregisters everything.
  ~HotKeyRegistry();
  HotKeyRegistry(const HotKeyRegistry&) = delete;
  HotKeyRegistry& operator=(const HotKeyRegistry&) = delete;

  // False when the id is in use here, the key has no Qt key, or the combination is held
  // by any registration in the process.
  bool Register(int id, uint16_t modifiers, uint16_t virtualKey);
  bool Unregister(int id);
  void UnregisterAll();
  bool IsRegistered(int id) const { return keys_.count(id) != 0; }
  size_t Count() const { return keys_.size(); }
  // True when the keys are the desktop's, false when they are shortcuts of the window.
  bool Desktopwide() const { return desktop_ != nullptr; }

  // As if the combination was pressed: true when a registration of this registry holds
  // it (its handler has run).
  bool Trigger(uint16_t modifiers, uint16_t virtualKey);

 private:
  struct Key {
    uint16_t modifiers = 0;
    uint16_t virtualKey = 0;
    QPointer<QShortcut> shortcut;
  };
  QPointer<QWidget> window_;
  Handler handler_;
  std::unique_ptr<platform::ISystemHotKeys> desktop_;
  std::map<int, Key> keys_;
};

}  // namespace tavix::ui
