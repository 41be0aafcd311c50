#pragma once
// Hot keys as application-wide shortcuts (system-wide hot keys do not exist here): a key
// with modifiers, registered for a window under an id; pressing it while any window of the
// application is active calls the registry's handler with the id. A key combination is
// held by one registration at a time in the process: a second registration of it fails,
// as a hot key taken by another program does.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QShortcut;

namespace tavix::ui {

// Modifier bits of a hot key.
constexpr uint16_t MOD_ALT = 0x0001;
constexpr uint16_t MOD_CONTROL = 0x0002;
constexpr uint16_t MOD_SHIFT = 0x0004;
constexpr uint16_t MOD_WIN = 0x0008;

// The Qt key of a virtual-key code (letters, digits, F1-F24, the number pad, arrows and
// the editing keys); 0 when it has none.
int QtKeyOfVirtualKey(uint16_t virtualKey);

class HotKeyRegistry {
 public:
  using Handler = std::function<void(int id)>;

  HotKeyRegistry(QWidget* window, Handler handler);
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
  std::map<int, Key> keys_;
};

}  // namespace tavix::ui
