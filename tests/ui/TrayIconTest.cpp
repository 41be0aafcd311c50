// The tray icon record and its callback messages.
#include <QPixmap>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

#include "tests/ui/AppMessageSpy.h"
#include "ui/TrayIcon.h"
#include "ui/base/TextConvert.h"

namespace tavix {
namespace {

constexpr uint32_t kTrayMessage = platform::WM_TRAY_CALLBACK;

QIcon MakeIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::green);
  return QIcon(pixmap);
}

TEST(TrayIconTest, RecordHoldsWindowIdMessageTipAndIcon) {
  QWidget window;
  TrayIconRecord record;
  std::string tip;
  // 200 characters but 300 bytes, so a limit counted in bytes would give a different result from
  // one counted in characters.
  for (int i = 0; i < 200; ++i) tip += (i % 2 ? "é" : "a");  // two-byte characters count once
  ASSERT_TRUE(AddTrayIcon(&window, MakeIcon(), kTrayMessage, tip, record));
  EXPECT_EQ(record.window.data(), &window);
  EXPECT_EQ(record.id, 0xFF00u);
  EXPECT_EQ(record.callbackMessage, kTrayMessage);
  // The first 127 characters are 64 of one byte and 63 of two, 190 bytes together. The next check
  // shows that they are the unchanged front part of the tip.
  EXPECT_EQ(Utf8Length(record.tip), 127u);
  EXPECT_EQ(record.tip, tip.substr(0, record.tip.size()));
  EXPECT_FALSE(record.icon.isNull());
  ASSERT_NE(record.trayIcon, nullptr);
  EXPECT_EQ(record.trayIcon->toolTip().toStdString(), record.tip);

  EXPECT_TRUE(RemoveTrayIcon(record));
  EXPECT_EQ(record.trayIcon, nullptr);
  // The first removal cleared trayIcon, so a second one reports false and does no harm.
  EXPECT_FALSE(RemoveTrayIcon(record));
  EXPECT_FALSE(AddTrayIcon(nullptr, MakeIcon(), kTrayMessage, "x", record));
}

TEST(TrayIconTest, ShortTipIsKept) {
  QWidget window;
  TrayIconRecord record;
  // An empty icon is accepted; only the missing window above makes the call fail.
  ASSERT_TRUE(AddTrayIcon(&window, QIcon(), kTrayMessage, "Tavix", record));
  EXPECT_EQ(record.tip, "Tavix");
}

TEST(TrayIconTest, ClicksPostTheCallbackMessage) {
  QWidget window;
  test::AppMessageSpy spy(&window);
  TrayIconRecord record;
  ASSERT_TRUE(AddTrayIcon(&window, MakeIcon(), kTrayMessage, "Tavix", record));
  struct Case {
    QSystemTrayIcon::ActivationReason reason;
    intptr_t mouse;  // 0: nothing posted
  };
  const std::vector<Case> cases = {
      {QSystemTrayIcon::Trigger, 0x202},
      {QSystemTrayIcon::DoubleClick, 0x203},
      {QSystemTrayIcon::Context, 0x205},
      {QSystemTrayIcon::MiddleClick, 0},
  };
  for (const Case& c : cases) {
    // Emitting the signal takes the place of a real click, so the test needs no visible system
    // tray.
    emit record.trayIcon->activated(c.reason);
    // Take() also empties the spy, so each row sees just the messages of its own click.
    const std::vector<test::PostedMessage> posted = spy.Take();
    if (c.mouse == 0) {
      EXPECT_TRUE(posted.empty());
    } else {
      ASSERT_EQ(posted.size(), 1u);
      EXPECT_EQ(posted[0], (test::PostedMessage{kTrayMessage, 0xFF00, c.mouse}));
    }
  }
}

TEST(TrayIconTest, RecordOutlivingItsWindowIsSafe) {
  TrayIconRecord record;
  {
    QWidget window;
    ASSERT_TRUE(AddTrayIcon(&window, MakeIcon(), kTrayMessage, "Tavix", record));
  }
  // The record's window pointer turns null by itself when the window is destroyed. The tray icon
  // belongs to the record and lives on, so it can still report clicks.
  EXPECT_EQ(record.window.data(), nullptr);
  emit record.trayIcon->activated(QSystemTrayIcon::Trigger);  // nowhere to post: ignored
  EXPECT_TRUE(RemoveTrayIcon(record));
}

TEST(TrayIconTest, ClickPendingWhenTheWindowGoesIsCountedNotDelivered) {
  TrayIconRecord record;
  // The count runs on for the whole program and earlier tests may have raised it, so only the
  // difference is checked.
  const uint64_t before = platform::AppMessagesDroppedCount();
  {
    QWidget window;
    ASSERT_TRUE(AddTrayIcon(&window, MakeIcon(), kTrayMessage, "Tavix", record));
    // The message is queued, not delivered at once. The window goes at the end of this block
    // before any event loop has run, and the queued message counts as dropped.
    emit record.trayIcon->activated(QSystemTrayIcon::Trigger);
  }
  EXPECT_EQ(platform::AppMessagesDroppedCount() - before, 1u);
  EXPECT_TRUE(RemoveTrayIcon(record));
}

}  // namespace
}  // namespace tavix
