// The operator's hot keys on the X desktop: pressed while another program's window has
// the focus they run their action in the program; one that another X client holds is
// logged and the others still work; after a log off the program has let go of them.
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/BuildPaths.h"
#include "tests/desktop/DesktopSession.h"
#include "tests/support/Artefacts.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::desktop {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "Desk_42";
constexpr int kWindowMs = 60000;  // the bound only matters when it fails

// Virtual-key codes and modifier bits as the settings file stores them.
constexpr int kF3 = 0x72, kF8 = 0x77, kF10 = 0x79;
constexpr int kControlShift = 0x0002 | 0x0004;

// The operator's keys: the alarm records (position 2), the system configuration
// (position 7) and log off (position 9); the others are left out (key and modifiers 0).
std::string ShortKeys() {
  std::string text = "[ShortKey]\nShortKeyCount=10\n";
  for (int n = 1; n <= 10; ++n) {
    const int position = n - 1;
    int key = 0;
    if (position == 2) key = kF3;
    if (position == 7) key = kF8;
    if (position == 9) key = kF10;
    const std::string number = std::to_string(n);
    text += "ShortKey_ItemName" + number + "=Item" + number + "\n";
    text += "ShortKey_ItemKey" + number + "=" + (key != 0 ? "Ctrl+Shift+F" + std::to_string(key - 0x6F) : "") + "\n";
    text += "ShortKey_KeyValue" + number + "=" + std::to_string(key) + "\n";
    text += "ShortKey_KeyModifiers" + number + "=" + std::to_string(key != 0 ? kControlShift : 0) + "\n";
  }
  return text;
}

constexpr xcb_keysym_t kF3Sym = 0xffc0, kF8Sym = 0xffc5;

// Another X client holding Ctrl+Shift+<key> on the root window (in every lock state).
class KeyHolder {
 public:
  KeyHolder(const std::string& display, xcb_keysym_t sym) {
    connection_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection_)) return;
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, static_cast<uint8_t>(count)), nullptr);
    if (mapping == nullptr) return;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
    xcb_keycode_t code = 0;
    for (int c = 0; c < count && code == 0; ++c) {
      if (syms[c * mapping->keysyms_per_keycode] == sym) code = static_cast<xcb_keycode_t>(setup->min_keycode + c);
    }
    std::free(mapping);
    bool ok = code != 0;
    for (int locks : {0, 0x02, 0x10, 0x12}) {  // none, Lock, Mod2 (NumLock), both
      const xcb_void_cookie_t cookie =
          xcb_grab_key_checked(connection_, 1, root, static_cast<uint16_t>(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | locks), code,
                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
      if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
        ok = false;
        std::free(error);
      }
    }
    held_ = ok;
  }
  ~KeyHolder() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
  }
  bool Held() const { return held_; }
  // Waits until the held key is pressed: a grabbed key comes to its holder whatever has the focus.
  bool AwaitPress(int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (held_ && clock.elapsed() < timeoutMs) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const bool press = (event->response_type & 0x7f) == XCB_KEY_PRESS;
        std::free(event);
        if (press) return true;
      }
      if (xcb_connection_has_error(connection_)) return false;
      QThread::msleep(20);
    }
    return false;
  }

 private:
  xcb_connection_t* connection_ = nullptr;
  bool held_ = false;
};

// Waits until the process has printed a line holding the text; all it printed is kept.
bool AwaitOutput(QProcess& process, const QString& text, int timeoutMs, QString& seen) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < timeoutMs) {
    seen += QString::fromUtf8(process.readAllStandardOutput());
    if (seen.contains(text)) return true;
    process.waitForReadyRead(100);
  }
  return false;
}

// Waits until the program's log holds the text.
bool AwaitLog(const fs::path& log, const std::string& text, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  do {
    QFile file(QString::fromStdString(log.string()));
    if (file.open(QIODevice::ReadOnly) && file.readAll().contains(QByteArray::fromStdString(text))) return true;
    QThread::msleep(100);
  } while (clock.elapsed() < timeoutMs);
  return false;
}

class HotKeysDesktopTest : public ::testing::Test {
 protected:
  HotKeysDesktopTest()
      : session_(fs::path(QCoreApplication::applicationDirPath().toStdString()).parent_path() / "bin", TAVIX_SOURCE_DIR,
                 test::MakeTempDir("desktop-hotkeys")) {}
  ~HotKeysDesktopTest() override {
    if (other_.state() != QProcess::NotRunning) {
      other_.kill();
      other_.waitForFinished(5000);
    }
  }

  // Another X client's window (xev, which prints the keys it gets), given the focus.
  unsigned long StartOtherClient() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(session_.Display()));
    other_.setProcessEnvironment(environment);
    other_.start("stdbuf", {"-oL", "xev", "-event", "keyboard", "-geometry", "300x200+900+700"});
    if (!other_.waitForStarted(10000)) return 0;
    return session_.AwaitWindow("Event Tester", kWindowMs);
  }
  bool Focus(unsigned long window) {
    return session_.Xdo({"windowactivate", "--sync", QString::number(window)});
  }

  // The login box again (titled as the main window, but small).
  bool AwaitLoginBox() {
    QElapsedTimer clock;
    clock.start();
    do {
      QString ids;
      session_.Xdo({"search", "--onlyvisible", "--name", "^Tavix 1\\.0$"}, &ids);
      for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) {
        const QRect place = session_.Geometry(id.toULong());
        if (!place.isEmpty() && place.width() < DesktopSession::kWidth / 2) return true;
      }
      QThread::msleep(100);
    } while (clock.elapsed() < kWindowMs);
    return false;
  }

  DesktopSession session_;
  QProcess other_;
};

TEST_F(HotKeysDesktopTest, TheOperatorsKeysWorkWhileAnotherProgramHasTheFocus) {
  session_.AddOperatorSettings(ShortKeys());
  std::string error;
  ASSERT_TRUE(session_.Start(error)) << error;
  const unsigned long login = session_.AwaitWindow("Tavix 1.0", kWindowMs);
  ASSERT_NE(login, 0u) << session_.MappedTitles();
  // Another client takes Ctrl+Shift+F3 before the program registers its keys at the login.
  KeyHolder holder(session_.Display(), kF3Sym);
  ASSERT_TRUE(holder.Held());

  ASSERT_TRUE(Focus(login));
  session_.Type("admin");
  session_.Key("Tab");
  session_.Type("qelvo");
  session_.Key("Return");
  const unsigned long change = session_.AwaitWindow("Password Modify", kWindowMs);
  ASSERT_NE(change, 0u) << session_.MappedTitles();
  ASSERT_TRUE(Focus(change));
  for (const char* part : {"qelvo", "@Tab", kPassword, "@Tab", kPassword, "@Return"}) {
    if (part[0] == '@') {
      session_.Key(part + 1);
    } else {
      session_.Type(part);
    }
  }
  const fs::path log = session_.Home() / "tavix-output.log";
  EXPECT_TRUE(AwaitLog(log, "another program holds it (BadAccess)", kWindowMs));

  const unsigned long other = StartOtherClient();
  ASSERT_NE(other, 0u) << session_.MappedTitles();
  ASSERT_TRUE(Focus(other));
  // Position 7: the system configuration opens, and the focused client never saw the key.
  session_.Key("ctrl+shift+F8");
  const unsigned long config = session_.AwaitWindow("System Config", kWindowMs);
  EXPECT_NE(config, 0u) << session_.MappedTitles();
  // A plain key after it reaches the client; the hot key before it did not.
  ASSERT_TRUE(Focus(other));
  session_.Key("x");
  QString seen;
  EXPECT_TRUE(AwaitOutput(other_, "(keysym 0x78, x)", kWindowMs, seen)) << seen.toStdString();
  EXPECT_FALSE(seen.contains("F8")) << seen.toStdString();

  // Position 9: log off, after the password.
  ASSERT_TRUE(Focus(other));
  session_.Key("ctrl+shift+F10");
  const unsigned long prompt = session_.AwaitWindow("Logoff", kWindowMs);
  ASSERT_NE(prompt, 0u) << session_.MappedTitles();
  ASSERT_TRUE(Focus(prompt));
  session_.Type(kPassword);
  session_.Key("Return");
  ASSERT_TRUE(session_.AwaitNoWindow("Logoff", kWindowMs));
  ASSERT_TRUE(AwaitLoginBox()) << session_.MappedTitles();

  // Logged off: the program has let go of the key (its release went to the server before the
  // login box was mapped), so another client can take it, and a press goes there, not to the
  // program. The holder gets it whichever window has the focus.
  KeyHolder f8(session_.Display(), kF8Sym);
  ASSERT_TRUE(f8.Held()) << "the program still holds Ctrl+Shift+F8 after the log off";
  session_.Key("ctrl+shift+F8");
  EXPECT_TRUE(f8.AwaitPress(kWindowMs));
  EXPECT_EQ(session_.AwaitWindow("System Config", 0), 0u) << "opened again after the log off";
}

}  // namespace
}  // namespace tavix::desktop
