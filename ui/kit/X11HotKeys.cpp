/*
 * Grabs hot keys on the X server's root window and hands the id of a pressed one to a single
 * handler. Register turns a virtual key and its modifiers into a key code and an X mask, asks the
 * server for them once per lock state and notes the result in keys_. nativeEventFilter searches
 * keys_ when a key event arrives. ReadKeyboard supplies the symbol table and the Num_Lock mask
 * that these steps rest on, so the constructor runs it before anything can be registered. The
 * connection is borrowed from the application and is not closed here.
 */
#include "ui/kit/X11HotKeys.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/Log.h"

namespace tavix::ui {

#if QT_CONFIG(xcb)
namespace {

constexpr uint32_t kNumLockSym = 0xff7f;
// The X protocol's BadAccess code: another client already holds this key with these modifiers.
constexpr uint8_t kBadAccess = 10;
// The modifiers a hot key is told apart by; the locks are grabbed in every state.
constexpr uint16_t kHotKeyMask = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

std::string HotKeyLabel(uint16_t modifiers, uint16_t virtualKey) {
  char text[48];
  std::snprintf(text, sizeof text, "modifiers 0x%x key 0x%02x", modifiers, virtualKey);
  return text;
}

class X11HotKeys final : public platform::ISystemHotKeys, public QAbstractNativeEventFilter {
 public:
  X11HotKeys(xcb_connection_t* connection, xcb_window_t root) : connection_(connection), root_(root) {
    ReadKeyboard();
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~X11HotKeys() override {
    // Without the application its connection is closed, and the server has let go of the keys.
    if (QCoreApplication::instance() == nullptr) return;
    // Unregister erases the first entry on each round, which is what ends the loop below.
    QCoreApplication::instance()->removeNativeEventFilter(this);
    while (!keys_.empty()) Unregister(keys_.begin()->first);
  }

  void SetHandler(Handler handler) override { handler_ = std::move(handler); }

  platform::HotKeyGrab Register(int id, uint16_t modifiers, uint16_t virtualKey) override {
    // An id in use is refused before any request goes out, so its present grab stays as it is.
    if (keys_.count(id) != 0) return platform::HotKeyGrab::Failed;
    const uint32_t sym = platform::KeySymOfVirtualKey(virtualKey);
    // 0 can stand for "no key" because X key codes start at 8.
    const xcb_keycode_t code = sym != 0 ? KeyCodeOf(sym) : 0;
    if (code == 0) {
      TAVIX_LOG_WARN("hot key " + HotKeyLabel(modifiers, virtualKey) + ": the keyboard has no key for it");
      return platform::HotKeyGrab::NoKey;
    }
    const Key key{code, platform::XModifiersOfHotKey(modifiers)};
    std::vector<xcb_void_cookie_t> cookies;
    // All requests are sent before the first check, so the server can work on them together
    // instead of one round trip each.
    for (uint16_t locks : LockStates()) {
      cookies.push_back(xcb_grab_key_checked(connection_, 0, root_, key.modifiers | locks, key.code,
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    uint8_t failure = 0;
    for (const xcb_void_cookie_t& cookie : cookies) {
      if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
        // The first error decides the result; the later ones are still fetched, since each must be
        // freed.
        if (failure == 0) failure = error->error_code;
        std::free(error);
      }
    }
    if (failure != 0) {
      // Some lock states may have been granted before another failed; releasing all four leaves no
      // half-registered key behind.
      Ungrab(key);
      if (failure == kBadAccess) {
        TAVIX_LOG_WARN("hot key " + HotKeyLabel(modifiers, virtualKey) +
                       ": another program holds it (BadAccess); not registered");
        return platform::HotKeyGrab::HeldElsewhere;
      }
      TAVIX_LOG_WARN("hot key " + HotKeyLabel(modifiers, virtualKey) + ": the X server refused the grab (error " +
                     std::to_string(failure) + ")");
      return platform::HotKeyGrab::Failed;
    }
    keys_[id] = key;
    return platform::HotKeyGrab::Grabbed;
  }

  bool Unregister(int id) override {
    const auto found = keys_.find(id);
    if (found == keys_.end()) return false;
    Ungrab(found->second);
    keys_.erase(found);
    return true;
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t" || message == nullptr) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client, so it is cut off before the type is
    // compared.
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
      // The layout changed, so the symbols are read again; false lets Qt handle the same event
      // too.
      ReadKeyboard();
      return false;
    }
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    if (press->event != root_) return false;
    // Dropping the locks makes the state comparable with the stored mask: Control, Mod1 and
    // Num_Lock on Mod2 give 0x1c, and 0x1c & 0x4d leaves 0x0c.
    const uint16_t modifiers = press->state & kHotKeyMask;
    for (const auto& [id, key] : keys_) {
      if (key.code != press->detail || key.modifiers != modifiers) continue;
      // A release is swallowed without a call. Returning straight after the handler means keys_
      // may change inside it without upsetting this loop.
      if (type == XCB_KEY_PRESS && handler_) handler_(id);
      return true;
    }
    return false;
  }

 private:
  struct Key {
    xcb_keycode_t code = 0;
    uint16_t modifiers = 0;
  };

  // A grab matches the modifier state exactly, so each lock combination needs its own: 0x00, 0x02,
  // 0x10 and 0x12 with Num_Lock on Mod2.
  std::array<uint16_t, 4> LockStates() const {
    return {0, XCB_MOD_MASK_LOCK, numLockMask_, static_cast<uint16_t>(XCB_MOD_MASK_LOCK | numLockMask_)};
  }

  void Ungrab(const Key& key) {
    for (uint16_t locks : LockStates()) xcb_ungrab_key(connection_, key.code, root_, key.modifiers | locks);
    // Nothing waits for an answer to the ungrabs, so they could linger in the output buffer
    // without this flush.
    xcb_flush(connection_);
  }

  // The keyboard's key symbols per key code, and the modifier that Num_Lock is.
  void ReadKeyboard() {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    minCode_ = setup->min_keycode;
    // Both ends count: codes 8 to 255 make 248.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    // Emptied first, so that after a failed reply KeyCodeOf finds perCode_ 0 and reports no key.
    symbols_.clear();
    perCode_ = 0;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, static_cast<uint8_t>(count)), nullptr);
    if (mapping != nullptr) {
      const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
      symbols_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(mapping));
      perCode_ = mapping->keysyms_per_keycode;
      std::free(mapping);
    }
    // Mod2 remains the fallback when no key carries Num_Lock or the modifier reply fails.
    numLockMask_ = XCB_MOD_MASK_2;
    const xcb_keycode_t numLock = KeyCodeOf(kNumLockSym);
    xcb_get_modifier_mapping_reply_t* modifiers =
        xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr);
    if (modifiers != nullptr && numLock != 0) {
      const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(modifiers);
      const int per = modifiers->keycodes_per_modifier;
      for (int m = 0; m < 8; ++m) {
        for (int k = 0; k < per; ++k) {
          // The reply has eight rows of per codes, one row per modifier; a hit in row 4 gives 1 <<
          // 4 = 0x10, which is Mod2.
          if (codes[m * per + k] == numLock) numLockMask_ = static_cast<uint16_t>(1u << m);
        }
      }
    }
    std::free(modifiers);
  }

  // The first key code whose symbols hold the symbol (its own, unshifted column first).
  xcb_keycode_t KeyCodeOf(uint32_t sym) const {
    if (perCode_ == 0) return 0;
    const size_t codes = symbols_.size() / perCode_;
    for (size_t column = 0; column < perCode_; ++column) {
      for (size_t c = 0; c < codes; ++c) {
        // With minCode_ 8 and perCode_ 2, a hit at symbols_[5] is c = 2, column 1, and returns key
        // code 10.
        if (symbols_[c * perCode_ + column] == sym) return static_cast<xcb_keycode_t>(minCode_ + c);
      }
    }
    return 0;
  }

  xcb_connection_t* connection_;
  xcb_window_t root_;
  Handler handler_;
  std::map<int, Key> keys_;
  std::vector<xcb_keysym_t> symbols_;
  size_t perCode_ = 0;
  xcb_keycode_t minCode_ = 0;
  uint16_t numLockMask_ = XCB_MOD_MASK_2;
};

}  // namespace
#endif

std::unique_ptr<platform::ISystemHotKeys> MakeX11HotKeys() {
#if QT_CONFIG(xcb)
  // Each step passes a null on, so a missing GUI application or another platform plugin ends in
  // the single check below.
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto* x11 = app != nullptr ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return nullptr;
  const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  if (screens.rem == 0) return nullptr;
  return std::make_unique<X11HotKeys>(connection, screens.data->root);
#else
  return nullptr;
#endif
}

}  // namespace tavix::ui
