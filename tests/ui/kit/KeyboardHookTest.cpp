// The keyboard hook: Escape pressed, F1 released and Enter released call their actions with
// the window the key arrived at; a released Enter never reaches a widget; every other key
// does; a key that travels up through a window's widgets is seen once.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/kit/KeyboardHook.h"

namespace tavix::ui {
namespace {

// Records the keys that reach it.
class KeyRecorder : public QLineEdit {
 public:
  std::vector<std::pair<QEvent::Type, int>> keys;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    keys.emplace_back(event->type(), event->key());
    event->ignore();  // travels on to the parent
  }
  void keyReleaseEvent(QKeyEvent* event) override {
    keys.emplace_back(event->type(), event->key());
    event->ignore();
  }
};

class KeyboardHookTest : public ::testing::Test {
 protected:
  KeyboardHookTest() {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(&edit);
    window.winId();  // the window-system window keys arrive at
    edit.setFocus();
    other.winId();
    EXPECT_TRUE(hook.Install());
  }

  // A key as the window system delivers it: to the window, which hands it to the focus
  // widget.
  static void Key(QWidget& top, QEvent::Type type, int key) {
    QKeyEvent event(type, key, Qt::NoModifier);
    QCoreApplication::sendEvent(top.windowHandle(), &event);
  }

  std::vector<std::pair<std::string, QWidget*>> calls;
  KeyboardHook hook{KeyboardHook::Actions{
      [this](QWidget* w) { calls.emplace_back("escape", w); },
      [this](QWidget* w) { calls.emplace_back("help", w); },
      [this](QWidget* w) { calls.emplace_back("enter", w); },
  }};
  QWidget window;
  KeyRecorder edit;
  QWidget other;
};

TEST_F(KeyboardHookTest, EachKeyCallsItsActionOnceWithTheWindowItArrivedAt) {
  struct Case {
    QEvent::Type type;
    int key;
    const char* action;  // "" for none
    bool reachesWidget;
  } cases[] = {
      {QEvent::KeyPress, Qt::Key_Escape, "escape", true},
      {QEvent::KeyRelease, Qt::Key_Escape, "", true},
      {QEvent::KeyPress, Qt::Key_F1, "", true},
      {QEvent::KeyRelease, Qt::Key_F1, "help", true},
      {QEvent::KeyPress, Qt::Key_Return, "", true},
      {QEvent::KeyRelease, Qt::Key_Return, "enter", false},
      {QEvent::KeyPress, Qt::Key_Enter, "", true},
      {QEvent::KeyRelease, Qt::Key_Enter, "enter", false},
      {QEvent::KeyPress, Qt::Key_A, "", true},
      {QEvent::KeyRelease, Qt::Key_A, "", true},
      {QEvent::KeyRelease, Qt::Key_F2, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.key));
    calls.clear();
    edit.keys.clear();
    Key(window, c.type, c.key);
    if (*c.action) {
      ASSERT_EQ(calls.size(), 1u);  // once, though the key went on to the window's widgets
      EXPECT_EQ(calls[0].first, c.action);
      EXPECT_EQ(calls[0].second, &window);
    } else {
      EXPECT_TRUE(calls.empty());
    }
    EXPECT_EQ(edit.keys.size(), c.reachesWidget ? 1u : 0u);
  }
}

TEST_F(KeyboardHookTest, TheActiveWindowIsTheOneTheKeyArrivedAt) {
  Key(other, QEvent::KeyPress, Qt::Key_Escape);
  Key(window, QEvent::KeyRelease, Qt::Key_F1);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].second, &other);
  EXPECT_EQ(calls[1].second, &window);
}

TEST_F(KeyboardHookTest, ARemovedHookLetsEnterThrough) {
  EXPECT_FALSE(hook.Install());  // once only
  hook.Remove();
  EXPECT_FALSE(hook.Installed());
  Key(window, QEvent::KeyRelease, Qt::Key_Return);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(edit.keys.size(), 1u);
  EXPECT_TRUE(hook.Install());
  Key(window, QEvent::KeyRelease, Qt::Key_Return);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(edit.keys.size(), 1u);
}

TEST(KeyboardHookWindowTest, OnlyWindowSystemWindowsHaveATopLevelWidget) {
  QWidget top;
  top.winId();
  EXPECT_EQ(KeyboardHook::WidgetOfWindow(top.windowHandle()), &top);
  EXPECT_EQ(KeyboardHook::WidgetOfWindow(&top), nullptr);
  EXPECT_EQ(KeyboardHook::WidgetOfWindow(nullptr), nullptr);
}

}  // namespace
}  // namespace tavix::ui
