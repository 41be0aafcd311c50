#include "platform/SystemHotKeys.h"

#include <array>
#include <utility>

namespace tavix::platform {

ISystemHotKeys::~ISystemHotKeys() = default;

namespace {

// X modifier masks.
constexpr uint16_t kXShift = 0x0001;
constexpr uint16_t kXControl = 0x0004;
constexpr uint16_t kXMod1 = 0x0008;
constexpr uint16_t kXMod4 = 0x0040;

// Virtual-key codes with a key symbol of their own (letters, digits, function keys and the
// number pad's digits are ranges, below).
constexpr std::array<std::pair<uint16_t, uint32_t>, 22> kSingles = {{
    {0x08, 0xff08},  // BackSpace
    {0x09, 0xff09},  // Tab
    {0x0D, 0xff0d},  // Return
    {0x13, 0xff13},  // Pause
    {0x1B, 0xff1b},  // Escape
    {0x20, 0x0020},  // space
    {0x21, 0xff55},  // Prior (page up)
    {0x22, 0xff56},  // Next (page down)
    {0x23, 0xff57},  // End
    {0x24, 0xff50},  // Home
    {0x25, 0xff51},  // Left
    {0x26, 0xff52},  // Up
    {0x27, 0xff53},  // Right
    {0x28, 0xff54},  // Down
    {0x2C, 0xff61},  // Print
    {0x2D, 0xff63},  // Insert
    {0x2E, 0xffff},  // Delete
    {0x6A, 0xffaa},  // KP_Multiply
    {0x6B, 0xffab},  // KP_Add
    {0x6D, 0xffad},  // KP_Subtract
    {0x6E, 0xffae},  // KP_Decimal
    {0x6F, 0xffaf},  // KP_Divide
}};

constexpr uint32_t kXkF1 = 0xffbe;
constexpr uint32_t kXkKp0 = 0xffb0;

}  // namespace

uint32_t KeySymOfVirtualKey(uint16_t vk) {
  if (vk >= 'A' && vk <= 'Z') return static_cast<uint32_t>('a' + (vk - 'A'));
  if (vk >= '0' && vk <= '9') return vk;
  if (vk >= 0x70 && vk <= 0x87) return kXkF1 + (vk - 0x70u);  // F1 to F24
  if (vk >= 0x60 && vk <= 0x69) return kXkKp0 + (vk - 0x60u);  // KP_0 to KP_9
  for (const auto& [key, sym] : kSingles) {
    if (key == vk) return sym;
  }
  return 0;
}

uint16_t VirtualKeyOfKeySym(uint32_t sym) {
  if (sym >= 'a' && sym <= 'z') return static_cast<uint16_t>('A' + (sym - 'a'));
  if (sym >= 'A' && sym <= 'Z') return static_cast<uint16_t>(sym);
  if (sym >= '0' && sym <= '9') return static_cast<uint16_t>(sym);
  if (sym >= kXkF1 && sym <= kXkF1 + 23) return static_cast<uint16_t>(0x70 + (sym - kXkF1));
  if (sym >= kXkKp0 && sym <= kXkKp0 + 9) return static_cast<uint16_t>(0x60 + (sym - kXkKp0));
  for (const auto& [key, s] : kSingles) {
    if (s == sym) return key;
  }
  return 0;
}

uint16_t XModifiersOfHotKey(uint16_t modifiers) {
  uint16_t x = 0;
  if (modifiers & kHotKeyAlt) x |= kXMod1;
  if (modifiers & kHotKeyControl) x |= kXControl;
  if (modifiers & kHotKeyShift) x |= kXShift;
  if (modifiers & kHotKeyWin) x |= kXMod4;
  return x;
}

uint16_t HotKeyModifiersOfX(uint16_t x) {
  uint16_t modifiers = 0;
  if (x & kXMod1) modifiers |= kHotKeyAlt;
  if (x & kXControl) modifiers |= kHotKeyControl;
  if (x & kXShift) modifiers |= kHotKeyShift;
  if (x & kXMod4) modifiers |= kHotKeyWin;
  return modifiers;
}

}  // namespace tavix::platform
