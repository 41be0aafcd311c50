/*
 * Keeps registrations by id and brings a press to the handler along one of two paths: the
 * desktop's grabs when the registry has a desktop object, otherwise a QShortcut on the window.
 * Register claims the combination in a process-wide set, then takes the key, and records the entry
 * last; Unregister undoes all three. Trigger goes past both paths and looks only in the map.
 */
#include "ui/kit/HotKeys.h"

#include <QKeySequence>
#include <QShortcut>
#include <mutex>
#include <set>
#include <utility>

#include "ui/kit/X11HotKeys.h"

namespace tavix::ui {

namespace {

// Combinations held by any registry of the process (UI thread only, guarded anyway).
std::mutex g_heldMutex;
// The set is built on the first call. Callers hold g_heldMutex while they use the returned
// reference.
std::set<std::pair<uint16_t, uint16_t>>& Held() {
  static std::set<std::pair<uint16_t, uint16_t>> held;
  return held;
}

}  // namespace

// The ranges rely on Qt numbering letters, digits and function keys consecutively: 0x73 is 0x70 +
// 3 and gives F4.
int QtKeyOfVirtualKey(uint16_t vk) {
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
  if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + (vk - 0x70);
  if (vk >= 0x60 && vk <= 0x69) return Qt::Key_0 + (vk - 0x60);  // number pad, with the keypad modifier
  switch (vk) {
    case 0x08: return Qt::Key_Backspace;
    case 0x09: return Qt::Key_Tab;
    case 0x0D: return Qt::Key_Return;
    case 0x13: return Qt::Key_Pause;
    case 0x1B: return Qt::Key_Escape;
    case 0x20: return Qt::Key_Space;
    case 0x21: return Qt::Key_PageUp;
    case 0x22: return Qt::Key_PageDown;
    case 0x23: return Qt::Key_End;
    case 0x24: return Qt::Key_Home;
    case 0x25: return Qt::Key_Left;
    case 0x26: return Qt::Key_Up;
    case 0x27: return Qt::Key_Right;
    case 0x28: return Qt::Key_Down;
    case 0x2C: return Qt::Key_Print;
    case 0x2D: return Qt::Key_Insert;
    case 0x2E: return Qt::Key_Delete;
    case 0x6A: return Qt::Key_Asterisk;
    case 0x6B: return Qt::Key_Plus;
    case 0x6D: return Qt::Key_Minus;
    case 0x6E: return Qt::Key_Period;
    case 0x6F: return Qt::Key_Slash;
    default: return 0;
  }
}

HotKeyRegistry::HotKeyRegistry(QWidget* window, Handler handler)
    : HotKeyRegistry(window, std::move(handler), MakeX11HotKeys()) {}

HotKeyRegistry::HotKeyRegistry(QWidget* window, Handler handler, std::unique_ptr<platform::ISystemHotKeys> desktop)
    : window_(window), handler_(std::move(handler)), desktop_(std::move(desktop)) {
  if (desktop_) {
    // The callback keeps a raw this. That holds because the registry cannot be copied and owns
    // desktop_, which is declared after handler_ and so destroyed before it.
    desktop_->SetHandler([this](int id) {
      if (handler_) handler_(id);
    });
  }
}

HotKeyRegistry::~HotKeyRegistry() { UnregisterAll(); }

bool HotKeyRegistry::Register(int id, uint16_t modifiers, uint16_t virtualKey) {
  if (keys_.count(id) != 0) return false;
  const int key = QtKeyOfVirtualKey(virtualKey);
  if (key == 0) return false;
  {
    std::lock_guard<std::mutex> lock(g_heldMutex);
    // The set compares virtual keys, not Qt keys, so 0x31 and 0x61 are separate entries although
    // both map to Qt::Key_1.
    if (!Held().insert({modifiers, virtualKey}).second) return false;
  }
  Key entry;
  entry.modifiers = modifiers;
  entry.virtualKey = virtualKey;
  if (desktop_) {
    if (desktop_->Register(id, modifiers, virtualKey) != platform::HotKeyGrab::Grabbed) {
      // Gives the claim back when the grab is refused. Otherwise the combination would stay
      // blocked in the whole process with no id to release it by.
      std::lock_guard<std::mutex> lock(g_heldMutex);
      Held().erase({modifiers, virtualKey});
      return false;
    }
  } else if (window_) {
    int combination = key;
    if (modifiers & MOD_ALT) combination |= Qt::AltModifier;
    if (modifiers & MOD_CONTROL) combination |= Qt::ControlModifier;
    if (modifiers & MOD_SHIFT) combination |= Qt::ShiftModifier;
    if (modifiers & MOD_WIN) combination |= Qt::MetaModifier;
    // Tells the number pad from the main keys: 0x61 with MOD_CONTROL becomes Ctrl + keypad + 1,
    // which differs from Ctrl + 1 of the top row.
    if (virtualKey >= 0x60 && virtualKey <= 0x6F) combination |= Qt::KeypadModifier;
    auto* shortcut = new QShortcut(QKeySequence(combination), window_.data());
    shortcut->setContext(Qt::ApplicationShortcut);
    // The window is the connection's context and the shortcut's parent, so both end with the
    // window. The captured this is not tracked by Qt; UnregisterAll in the destructor deletes the
    // shortcuts before it goes stale.
    QObject::connect(shortcut, &QShortcut::activated, window_.data(), [this, id] {
      if (handler_) handler_(id);
    });
    entry.shortcut = shortcut;
  }
  keys_[id] = entry;
  return true;
}

bool HotKeyRegistry::Unregister(int id) {
  auto found = keys_.find(id);
  if (found == keys_.end()) return false;
  // The pointer is null for a desktop key, and also when the window was destroyed first and took
  // the shortcut with it; delete then does nothing.
  delete found->second.shortcut.data();
  if (desktop_) desktop_->Unregister(id);
  {
    std::lock_guard<std::mutex> lock(g_heldMutex);
    Held().erase({found->second.modifiers, found->second.virtualKey});
  }
  // Comes last because the release above still reads the combination through found.
  keys_.erase(found);
  return true;
}

// Starts again from begin() each time, since Unregister erases the entry and an iterator to it
// would be invalid.
void HotKeyRegistry::UnregisterAll() {
  while (!keys_.empty()) Unregister(keys_.begin()->first);
}

// Modifiers must match exactly, with no extra ones allowed. The loop returns right after the
// handler, so a handler that unregisters keys does not disturb the iteration.
bool HotKeyRegistry::Trigger(uint16_t modifiers, uint16_t virtualKey) {
  for (const auto& [id, key] : keys_) {
    if (key.modifiers == modifiers && key.virtualKey == virtualKey) {
      if (handler_) handler_(id);
      return true;
    }
  }
  return false;
}

}  // namespace tavix::ui
