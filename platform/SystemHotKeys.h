#pragma once
// Hot keys for the whole desktop: a key with modifiers, grabbed from the display server
// under an id, whose press runs the handler with that id whichever program has the
// focus. The keys and modifiers are those the operator's settings store (virtual-key
// codes and the modifier bits below); the table to X key symbols is here, the display
// server's side in the window layer.
#include <cstdint>
#include <functional>

#include "platform/Export.h"

namespace tavix::platform {

// Modifier bits of a stored hot key.
constexpr uint16_t kHotKeyAlt = 0x0001;
constexpr uint16_t kHotKeyControl = 0x0002;
constexpr uint16_t kHotKeyShift = 0x0004;
constexpr uint16_t kHotKeyWin = 0x0008;

// The X key symbol of a stored virtual-key code (letters as their lower-case symbol, the
// number pad as keypad symbols); 0 when the table has none.
TAVIX_PLATFORM_API uint32_t KeySymOfVirtualKey(uint16_t virtualKey);
// The virtual-key code of an X key symbol (either case of a letter); 0 when none.
TAVIX_PLATFORM_API uint16_t VirtualKeyOfKeySym(uint32_t keySym);
// The X modifier mask of stored modifier bits (Alt as Mod1, Win as Mod4), and back;
// other bits are left out.
TAVIX_PLATFORM_API uint16_t XModifiersOfHotKey(uint16_t modifiers);
TAVIX_PLATFORM_API uint16_t HotKeyModifiersOfX(uint16_t xModifiers);

enum class HotKeyGrab {
  Grabbed,
  NoKey,        // the key has no symbol in the table, or the keyboard has no key for it
  HeldElsewhere,  // another program holds the combination
  Failed,       // the id is in use, or the display server refused otherwise
};

class TAVIX_PLATFORM_API ISystemHotKeys {
 public:
  using Handler = std::function<void(int id)>;
  virtual ~ISystemHotKeys();
  // The handler runs on the UI thread for each press of a registered combination.
  virtual void SetHandler(Handler handler) = 0;
  virtual HotKeyGrab Register(int id, uint16_t modifiers, uint16_t virtualKey) = 0;
  virtual bool Unregister(int id) = 0;
};

}  // namespace tavix::platform
