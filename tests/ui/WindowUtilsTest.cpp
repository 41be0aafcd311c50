// Screens, placement, posting near the edges and the common message box.
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <gtest/gtest.h>

#include "platform/MessageBox.h"
#include "tests/ui/AppMessageSpy.h"
#include "ui/WindowUtils.h"
#include "ui/kit/CDialogControls.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix {
namespace {

// The corner is the area's corner plus half the size difference on each axis. In the second row
// that is 1920 + (1280 - 400) / 2 = 2360 and (1024 - 300) / 2 = 362. The halving happens before
// the corner is added, so rounding does not depend on where the screen lies.
TEST(WindowUtilsTest, CenteredTopLeftTruncatesTowardsZero) {
  struct Case {
    QRect area;
    QSize window;
    QPoint expected;
  };
  const std::vector<Case> cases = {
      {QRect(0, 0, 1920, 1080), QSize(800, 600), QPoint(560, 240)},
      {QRect(1920, 0, 1280, 1024), QSize(400, 300), QPoint(2360, 362)},
      {QRect(-1280, 0, 1280, 1024), QSize(1280, 1024), QPoint(-1280, 0)},
      {QRect(0, 0, 101, 101), QSize(100, 100), QPoint(0, 0)},
      // Larger than the area: (100 - 105) / 2 = -2 and (100 - 103) / 2 = -1, not -3 and -2.
      {QRect(0, 0, 100, 100), QSize(105, 103), QPoint(-2, -1)},
      {QRect(50, 40, 100, 100), QSize(300, 100), QPoint(-50, 40)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CenteredTopLeft(c.area, c.window), c.expected)
        << c.area.x() << "," << c.area.y() << " " << c.window.width() << "x" << c.window.height();
  }
}

TEST(WindowUtilsTest, MonitorAreasOfTheWindowsScreen) {
  QScreen* primary = QGuiApplication::primaryScreen();
  ASSERT_NE(primary, nullptr);
  QWidget window;
  // The window's corner sits in the middle of the primary screen, so with several screens it still
  // belongs to that one.
  window.setGeometry(primary->geometry().center().x(), primary->geometry().center().y(), 100, 80);
  // Arbitrary values that match no screen, so a call that left the rectangle alone would be
  // noticed.
  QRect area(1, 2, 3, 4);
  EXPECT_EQ(GetMonitorArea(&window, area), 0);
  EXPECT_EQ(area, primary->geometry());
  EXPECT_EQ(GetMonitorWorkArea(&window, area), 0);
  EXPECT_EQ(area, primary->availableGeometry());
  // Without a window the primary screen is used and the call still succeeds.
  EXPECT_EQ(GetMonitorWorkArea(nullptr, area), 0);
  EXPECT_EQ(area, primary->availableGeometry());
  // A window far off every screen uses the nearest one.
  window.move(-100000, -100000);
  EXPECT_EQ(GetMonitorArea(&window, area), 0);
  EXPECT_EQ(area, primary->geometry());
}

TEST(WindowUtilsTest, CenterWindowOnTheReferencesScreen) {
  QWidget reference;
  QDialog window;
  window.resize(300, 200);
  ASSERT_EQ(CenterWindowOnMonitor(&reference, &window), 0);
  QRect work;
  ASSERT_EQ(GetMonitorWorkArea(&reference, work), 0);
  // pos() and frameGeometry() both include the window frame, so the two sides fit together.
  // size(), checked next, leaves the frame out and shows that centring only moves the window.
  EXPECT_EQ(window.pos(), CenteredTopLeft(work, window.frameGeometry().size()));
  EXPECT_EQ(window.size(), QSize(300, 200));
  EXPECT_EQ(CenterWindowOnMonitor(&reference, nullptr), -1);
  // The reference may be missing, the window to be moved may not.
  EXPECT_EQ(CenterWindowOnMonitor(nullptr, &window), 0);
}

TEST(WindowUtilsTest, OffsetDlgItemMovesTheControl) {
  QDialog dialog;
  auto* label = new QLabel("x", &dialog);
  // The number attached here is what OffsetDlgItem finds the control by. The offset is added to
  // the current position: 10 + 3 = 13 and 10 - 2 = 8.
  ui::CDialogControls::TagControl(label, 1044);
  label->move(10, 10);
  EXPECT_EQ(OffsetDlgItem(&dialog, 1044, 3, -2), 0);
  EXPECT_EQ(label->pos(), QPoint(13, 8));
  EXPECT_EQ(OffsetDlgItem(&dialog, 1045, 3, -2), -1);
  EXPECT_EQ(OffsetDlgItem(nullptr, 1044, 1, 1), -1);
}

// x goes into the low 16 bits and y into the high 16. Each is cut to its 16 bits first, so -1
// becomes 0xFFFF without spilling into y, and 0x12345 loses its top digit. A negative y must not
// fill the upper half of a 64-bit result with ones, hence the unsigned constant in the third row.
TEST(WindowUtilsTest, PointParamPacksSixteenBitHalves) {
  struct Case {
    QPoint point;
    intptr_t packed;
  };
  const std::vector<Case> cases = {
      {QPoint(1, 2), 0x00020001},
      {QPoint(-1, 5), 0x0005FFFF},
      {QPoint(3, -2), static_cast<intptr_t>(0xFFFE0003u)},
      {QPoint(0x12345, 0), 0x2345},
  };
  for (const Case& c : cases) EXPECT_EQ(MakePointParam(c.point), c.packed) << c.point.x() << "," << c.point.y();
}

// A point in the child's own coordinates, and whether a message is expected for it.
struct EdgeCase {
  QPoint point;
  bool posts;
};

class PostMessageIfOutsideTest : public ::testing::Test {
 protected:
  PostMessageIfOutsideTest() : child(&parent), spy(&child) {
    parent.setGeometry(100, 100, 400, 300);
    // The child is offset within its parent and the parent on the screen, so child, parent and
    // global coordinates all differ and a mix-up shows.
    child.setGeometry(50, 40, 200, 100);
  }

  // The margins come as top, left, bottom, right. The function returns void because ASSERT_EQ
  // leaves it with a plain return.
  void Check(int top, int left, int bottom, int right, const std::vector<EdgeCase>& cases) {
    for (const EdgeCase& c : cases) {
      const bool posted = PostMessageIfOutside(&child, c.point, top, left, bottom, right, 0x00A1, 2);
      EXPECT_EQ(posted, c.posts) << c.point.x() << "," << c.point.y();
      const std::vector<test::PostedMessage> messages = spy.Take();
      if (c.posts) {
        ASSERT_EQ(messages.size(), 1u) << c.point.x() << "," << c.point.y();
        // The message carries the point in global coordinates, although the call was given child
        // coordinates.
        EXPECT_EQ(messages[0], (test::PostedMessage{0x00A1, 2, MakePointParam(child.mapToGlobal(c.point))}));
      } else {
        EXPECT_TRUE(messages.empty()) << c.point.x() << "," << c.point.y();
      }
    }
  }

  // The order matters. Members are destroyed from the last to the first, so the child is gone
  // before its parent, which would otherwise delete an object that is not on the heap.
  QWidget parent;
  QWidget child;
  test::AppMessageSpy spy;
};

// The child is 200x100 and its edges count as inside: (200, 100) is quiet, and one step further on
// either axis posts.
TEST_F(PostMessageIfOutsideTest, ZeroMarginsPostOnlyOutside) {
  Check(0, 0, 0, 0,
        {
            {QPoint(10, 10), false},
            {QPoint(0, 0), false},
            {QPoint(200, 100), false},
            {QPoint(-1, 10), true},
            {QPoint(201, 50), true},
            {QPoint(50, -1), true},
            {QPoint(50, 101), true},
        });
}

// The quiet area runs from 10 to 200 - 10 = 190 across and from 30 to 100 - 10 = 90 down, with
// both ends included.
TEST_F(PostMessageIfOutsideTest, MarginsMakeABandThatPosts) {
  // top 30, left 10, bottom 10, right 10: the skinned dialogs' drag band.
  Check(30, 10, 10, 10,
        {
            {QPoint(100, 29), true},
            {QPoint(100, 30), false},
            {QPoint(9, 50), true},
            {QPoint(10, 50), false},
            {QPoint(191, 50), true},
            {QPoint(190, 50), false},
            {QPoint(100, 91), true},
            {QPoint(100, 90), false},
        });
  // Without a window there is nothing to measure against, so even a point with negative
  // coordinates posts nothing.
  EXPECT_FALSE(PostMessageIfOutside(nullptr, QPoint(-5, -5), 0, 0, 0, 0, 1, 0));
}

TEST(ShowMessageBoxTest, GoesThroughTheSeam) {
  ui::ScriptedModalService script;
  // Refers to script, which is therefore declared first and destroyed last.
  ui::ScopedModalService scoped(&script);
  // The answer has to be queued before the box is asked for, as no user is there to give one.
  script.QueueMessageBoxAnswer(platform::IDCANCEL);
  QWidget owner;
  EXPECT_EQ(ShowMessageBox(&owner, "Stop recording?", platform::MB_OKCANCEL | platform::MB_ICONWARNING, "Tavix"),
            platform::IDCANCEL);
  const std::vector<ui::ModalCall> calls = script.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, "Stop recording?");
  EXPECT_EQ(calls[0].caption, "Tavix");
  EXPECT_EQ(calls[0].type, platform::MB_OKCANCEL | platform::MB_ICONWARNING);
  EXPECT_EQ(calls[0].owner.data(), &owner);
}

}  // namespace
}  // namespace tavix
