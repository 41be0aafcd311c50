// The stored hot keys' virtual-key codes and modifier bits against X key symbols and
// modifier masks, both ways.
#include "platform/SystemHotKeys.h"

#include <gtest/gtest.h>

#include <set>

namespace tavix::platform {
namespace {

struct KeyRow {
  uint16_t virtualKey;
  uint32_t keySym;
};

// A sample of every range and of the single keys (values of X's key symbol table).
constexpr KeyRow kKeys[] = {
    {'A', 0x61},     {'Z', 0x7a},     {'0', 0x30},     {'9', 0x39},     {0x70, 0xffbe}, {0x7B, 0xffc9},
    {0x87, 0xffd5},  {0x60, 0xffb0},  {0x69, 0xffb9},  {0x08, 0xff08},  {0x09, 0xff09}, {0x0D, 0xff0d},
    {0x13, 0xff13},  {0x1B, 0xff1b},  {0x20, 0x20},    {0x21, 0xff55},  {0x22, 0xff56}, {0x23, 0xff57},
    {0x24, 0xff50},  {0x25, 0xff51},  {0x26, 0xff52},  {0x27, 0xff53},  {0x28, 0xff54}, {0x2C, 0xff61},
    {0x2D, 0xff63},  {0x2E, 0xffff},  {0x6A, 0xffaa},  {0x6B, 0xffab},  {0x6D, 0xffad}, {0x6E, 0xffae},
    {0x6F, 0xffaf},
};

TEST(SystemHotKeysTest, VirtualKeysAndKeySymbolsMapBothWays) {
  for (const KeyRow& row : kKeys) {
    EXPECT_EQ(KeySymOfVirtualKey(row.virtualKey), row.keySym) << std::hex << row.virtualKey;
    EXPECT_EQ(VirtualKeyOfKeySym(row.keySym), row.virtualKey) << std::hex << row.keySym;
  }
  // An upper-case letter's symbol names the same key.
  EXPECT_EQ(VirtualKeyOfKeySym(0x41), 'A');
}

TEST(SystemHotKeysTest, EveryCodeWithASymbolComesBackAndNoTwoShareOne) {
  std::set<uint32_t> symbols;
  int mapped = 0;
  for (uint32_t vk = 0; vk <= 0xFF; ++vk) {
    const uint32_t sym = KeySymOfVirtualKey(static_cast<uint16_t>(vk));
    if (sym == 0) continue;
    ++mapped;
    EXPECT_TRUE(symbols.insert(sym).second) << std::hex << vk;
    EXPECT_EQ(VirtualKeyOfKeySym(sym), vk) << std::hex << vk;
  }
  EXPECT_EQ(mapped, 26 + 10 + 24 + 10 + 22);
  // Keys the table does not know.
  EXPECT_EQ(KeySymOfVirtualKey(0), 0u);
  EXPECT_EQ(KeySymOfVirtualKey(0x5B), 0u);  // the Windows key alone
  EXPECT_EQ(VirtualKeyOfKeySym(0xff7f), 0);  // Num_Lock
  EXPECT_EQ(VirtualKeyOfKeySym(0), 0);
}

TEST(SystemHotKeysTest, ModifierBitsAndXMasksMapBothWays) {
  struct Row {
    uint16_t stored;
    uint16_t x;
  };
  const Row rows[] = {
      {0, 0},
      {kHotKeyShift, 0x01},
      {kHotKeyControl, 0x04},
      {kHotKeyAlt, 0x08},
      {kHotKeyWin, 0x40},
      {kHotKeyControl | kHotKeyAlt | kHotKeyShift | kHotKeyWin, 0x4d},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(XModifiersOfHotKey(row.stored), row.x) << row.stored;
    EXPECT_EQ(HotKeyModifiersOfX(row.x), row.stored) << row.x;
  }
  // Lock, NumLock (Mod2) and bits the settings do not know are dropped.
  EXPECT_EQ(HotKeyModifiersOfX(0x02 | 0x10 | 0x04), kHotKeyControl);
  EXPECT_EQ(XModifiersOfHotKey(0x0010 | kHotKeyShift), 0x01);
}

}  // namespace
}  // namespace tavix::platform
