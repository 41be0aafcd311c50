// The hot-key registry over the desktop's hot keys (a double of the display server's
// side): what the desktop refuses is not registered, presses reach the handler by id,
// and every key is given back.
#include <QGuiApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "ui/kit/HotKeys.h"
#include "ui/kit/X11HotKeys.h"

namespace tavix::ui {
namespace {

class FakeDesktopKeys final : public platform::ISystemHotKeys {
 public:
  struct State {
    std::map<int, std::pair<uint16_t, uint16_t>> grabbed;
    std::set<std::pair<uint16_t, uint16_t>> heldElsewhere;
    Handler handler;
  };
  explicit FakeDesktopKeys(State& state) : state_(state) {}
  void SetHandler(Handler handler) override { state_.handler = std::move(handler); }
  platform::HotKeyGrab Register(int id, uint16_t modifiers, uint16_t virtualKey) override {
    if (state_.heldElsewhere.count({modifiers, virtualKey}) != 0) return platform::HotKeyGrab::HeldElsewhere;
    if (platform::KeySymOfVirtualKey(virtualKey) == 0) return platform::HotKeyGrab::NoKey;
    state_.grabbed[id] = {modifiers, virtualKey};
    return platform::HotKeyGrab::Grabbed;
  }
  bool Unregister(int id) override { return state_.grabbed.erase(id) != 0; }

 private:
  State& state_;
};

TEST(HotKeyRegistryTest, DesktopKeysAreGrabbedPressedByIdAndGivenBack) {
  FakeDesktopKeys::State desktop;
  desktop.heldElsewhere.insert({MOD_CONTROL, 'H'});
  std::vector<int> pressed;
  QWidget window;
  {
    HotKeyRegistry keys(&window, [&](int id) { pressed.push_back(id); }, std::make_unique<FakeDesktopKeys>(desktop));
    EXPECT_TRUE(keys.Desktopwide());
    EXPECT_TRUE(keys.Register(0, MOD_CONTROL | MOD_ALT, 'A'));
    EXPECT_TRUE(keys.Register(7, MOD_SHIFT, 0x77));
    EXPECT_FALSE(keys.Register(2, MOD_CONTROL, 'H')) << "held by another program";
    EXPECT_FALSE(keys.Register(3, MOD_CONTROL, 0x5B)) << "no key symbol";
    EXPECT_FALSE(keys.IsRegistered(2));
    EXPECT_EQ(keys.Count(), 2u);
    EXPECT_EQ(desktop.grabbed.size(), 2u);

    // A press on the desktop reaches the handler with the registration's id.
    ASSERT_TRUE(desktop.handler);
    desktop.handler(7);
    EXPECT_EQ(pressed, std::vector<int>{7});

    // A refused combination is free again once the other program lets it go.
    desktop.heldElsewhere.clear();
    EXPECT_TRUE(keys.Register(2, MOD_CONTROL, 'H'));
    EXPECT_TRUE(keys.Unregister(0));
    EXPECT_EQ(desktop.grabbed.count(0), 0u);
  }
  EXPECT_TRUE(desktop.grabbed.empty()) << "released with the registry";
}

TEST(HotKeyRegistryTest, WithoutAnXServerTheKeysAreTheWindowsShortcuts) {
  if (QGuiApplication::platformName() != "offscreen") GTEST_SKIP() << "runs offscreen only";
  EXPECT_EQ(MakeX11HotKeys(), nullptr);
  QWidget window;
  int runs = 0;
  HotKeyRegistry keys(&window, [&](int) { ++runs; });
  EXPECT_FALSE(keys.Desktopwide());
  EXPECT_TRUE(keys.Register(1, MOD_CONTROL, 'K'));
  EXPECT_TRUE(keys.Trigger(MOD_CONTROL, 'K'));
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace tavix::ui
