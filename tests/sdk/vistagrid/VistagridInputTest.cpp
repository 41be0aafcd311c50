// Synthetic input: which gesture fires which event, that methods fire none, and that a
// window's handle follows its picture when windows exchange places.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ObjectHandles.h"
#include "sdk/vistagrid/CVistagrid.h"
#include "sdk/vistagrid/CVistagridctrl1.h"
#include "tests/sdk/vistagrid/GridTestSupport.h"

namespace tavix::vistagrid::test {
namespace {

using Events = std::vector<std::string>;

// Each test gets a fresh grid and a log of its events. Gestures are synthetic mouse events sent to
// the grid in its own coordinates, and the log holds one string per event, such as "4:0,3" for a
// drag from window 0 to 3. Tests compare the whole list, so an extra event fails them as surely as
// a missing one.
class VistagridInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grid_.resize(800, 600);  // split 4: windows of 400 x 300
    // The grid keeps its 16 windows and shows four of them, so indexes 4 to 15 stay valid for the
    // methods while 16 is the first bad one.
    grid_.SetSplitCount(4);
  }
  // A point inside the picture of a window, away from its title strip.
  QPoint PictureCentre(int window) const { return grid_.Window(window)->geometry().center(); }
  // Subtracting this from a grid point gives the window's client pixels, the unit in which
  // rectangles are reported.
  QPoint PictureOrigin(int window) const { return grid_.Window(window)->geometry().topLeft(); }

  CVistagrid grid_;
  // Must stay below grid_: members are built in declaration order, and the log needs a living
  // grid, also while it is torn down.
  EventLog log_{grid_};
};

TEST_F(VistagridInputTest, ClickSelectsThenReportsClick) {
  ClickAt(grid_, PictureCentre(2));
  EXPECT_EQ(log_.events, Events{"Click"});
  EXPECT_EQ(grid_.GetSelectedWindow(), 2);
}

TEST_F(VistagridInputTest, TheSecondPressOfADoubleClickReportsOnlyDblClick) {
  const QPoint at = PictureCentre(1);
  ClickAt(grid_, at);
  // The first click has logged its own Click. Dropping it leaves just what the second press and
  // its release add.
  log_.events.clear();
  // Qt delivers the second press of a double click as this event in place of a MouseButtonPress.
  // The release that follows must not count as another click.
  SendMouse(grid_, QEvent::MouseButtonDblClick, Qt::LeftButton, at);
  SendMouse(grid_, QEvent::MouseButtonRelease, Qt::LeftButton, at);
  EXPECT_EQ(log_.events, Events{"DblClick"});
  // Starts at -1 so that the 0 below can only come from the call. The count is not wanted here,
  // and a null pointer skips it.
  int32_t full = -1;
  grid_.GetScreenInfo(&full, nullptr);
  EXPECT_EQ(full, 0) << "the host toggles full screen, not the control";
  EXPECT_EQ(grid_.GetSelectedWindow(), 1);
}

TEST_F(VistagridInputTest, RightButtonSelectsBeforeEventOne) {
  // -2 is neither a window nor the -1 of no selection, so a handler that never ran shows up.
  int32_t selectedAtEvent = -2;
  // The selection is read inside the event, because a check after the click would also pass if the
  // window were selected too late.
  grid_.RightClick.Connect([&](int32_t, int32_t, int32_t) { selectedAtEvent = grid_.GetSelectedWindow(); });
  ClickAt(grid_, PictureCentre(3), Qt::RightButton);
  EXPECT_EQ(log_.events, Events{"1:3"});
  EXPECT_EQ(selectedAtEvent, 3);
}

TEST_F(VistagridInputTest, DragMovesThePictureWithItsHandleThenReportsFour) {
  const intptr_t handle0 = grid_.GetWindowHandle(0);
  const intptr_t handle3 = grid_.GetWindowHandle(3);
  grid_.SetWindowTitle(0, "camera A");
  grid_.SetWindowState(0, kButtonSound, 1);
  intptr_t handleAtEvent = 0;
  // Looks up the target place while the event is being delivered. It finds the dragged handle only
  // if the exchange is finished before the host is told.
  grid_.WindowDragged.Connect([&](int32_t, int32_t to) { handleAtEvent = grid_.GetWindowHandle(to); });
  DragFromTo(grid_, PictureCentre(0), PictureCentre(3));
  EXPECT_EQ(log_.events, Events{"4:0,3"});
  EXPECT_EQ(handleAtEvent, handle0) << "the picture has moved when the host hears of it";
  EXPECT_EQ(grid_.GetWindowHandle(3), handle0);
  EXPECT_EQ(grid_.GetWindowHandle(0), handle3);
  EXPECT_EQ(grid_.Window(3)->title, "camera A");
  EXPECT_EQ(grid_.GetWindowState(3, kButtonSound), 1);
  // Place 0 now holds the former window 3, whose sound button was never set: button states travel
  // with the window and are not copied.
  EXPECT_EQ(grid_.GetWindowState(0, kButtonSound), 0);
  EXPECT_EQ(grid_.GetSelectedWindow(), 3);
  // Containment, not equality, is asked for: a window may be smaller than the cell it stands in.
  EXPECT_TRUE(grid_.WindowRect(3).contains(grid_.Window(3)->geometry())) << "the moved window took its new place";
}

TEST_F(VistagridInputTest, ModifiedDragReportsElevenAndMovesNothing) {
  const intptr_t handle0 = grid_.GetWindowHandle(0);
  DragFromTo(grid_, PictureCentre(0), PictureCentre(2), Qt::ControlModifier);
  EXPECT_EQ(log_.events, Events{"11:0,2"});
  EXPECT_EQ(grid_.GetWindowHandle(0), handle0);
}

TEST_F(VistagridInputTest, DragEndingOnItsOwnWindowOrOutsideReportsNothing) {
  // 40 right and 30 down from the centre of a window of about 400 x 300 is still the same window.
  // The movement also keeps the gesture from counting as a click.
  DragFromTo(grid_, PictureCentre(0), PictureCentre(0) + QPoint(40, 30));
  // x = 900 lies beyond the grid's width of 800, so there is no target window.
  DragFromTo(grid_, PictureCentre(1), QPoint(900, 100));
  EXPECT_EQ(log_.events, Events{});
}

TEST_F(VistagridInputTest, RectangleIsReportedInTheWindowsClientPixelsAsDrawn) {
  grid_.EnableRectSelect(1, 1);
  EXPECT_EQ(grid_.GetRectSelect(1), 1);
  const QPoint origin = PictureOrigin(1);
  DragFromTo(grid_, origin + QPoint(50, 40), origin + QPoint(150, 120));
  // The corners come in the order drawn, not sorted: the start point stays first, and the last
  // number turns from 0 to 1 for this drag up and to the left.
  DragFromTo(grid_, origin + QPoint(150, 120), origin + QPoint(50, 40));
  // Beyond the window the corner stops at its edge.
  const QSize size = grid_.Window(1)->size();
  DragFromTo(grid_, origin + QPoint(10, 10), origin + QPoint(size.width() + 60, size.height() + 60));
  // The last pixel is size - 1: a window 400 wide would end at 399. The size is read from the
  // window because borders may take some of its cell.
  const std::string edge = std::to_string(size.width() - 1) + "," + std::to_string(size.height() - 1);
  EXPECT_EQ(log_.events, (Events{"7:1,50,40,150,120,0", "7:1,150,120,50,40,1", "7:1,10,10," + edge + ",0"}));
  EXPECT_EQ(grid_.GetRectSelect(1), 1) << "drawing stays on until the host ends it";
  grid_.EnableRectSelect(1, 0);
  log_.events.clear();
  // Starts at the same point as the first rectangle but ends in window 3, so only the switched-off
  // drawing decides that it is a drag.
  DragFromTo(grid_, origin + QPoint(50, 40), PictureCentre(3));
  EXPECT_EQ(log_.events, Events{"4:1,3"}) << "without drawing the same gesture drags";
}

TEST_F(VistagridInputTest, ToolButtonsReportTheWantedStateAndDoNotLatch) {
  const QPoint sound = grid_.ButtonRect(2, kButtonSound).center();
  const QPoint close = grid_.ButtonRect(2, kButtonClose).center();
  // The centre of a default QRect is (0, 0), so this stops the test if the button has no place in
  // the window.
  ASSERT_FALSE(sound.isNull());
  ClickAt(grid_, sound);
  EXPECT_EQ(grid_.GetWindowState(2, kButtonSound), 0) << "only the host sets the pressed look";
  // The state is still 0 after the first click, so the second asks for 1 again. Once the host has
  // set 1, the next click asks for 0.
  ClickAt(grid_, sound);
  grid_.SetWindowState(2, kButtonSound, 1);
  ClickAt(grid_, sound);
  ClickAt(grid_, close);
  // Pressed on a button and released elsewhere: nothing.
  SendMouse(grid_, QEvent::MouseButtonPress, Qt::LeftButton, close);
  // The release falls on the picture of the same window, and must not turn into a Click either.
  SendMouse(grid_, QEvent::MouseButtonRelease, Qt::LeftButton, PictureCentre(2));
  EXPECT_EQ(log_.events, (Events{"3:2,1,1", "3:2,1,1", "3:2,1,0", "3:2,7,1"}));
  EXPECT_EQ(grid_.GetSelectedWindow(), 2);
}

TEST_F(VistagridInputTest, NoMethodFiresAnEvent) {
  // The calls run in this order on one grid, so later ones meet the state left by earlier ones:
  // 121 windows are allowed before 144 are asked for, and window 6 is selected while full screen
  // is on.
  const std::vector<std::function<void()>> calls = {
      [&] { grid_.SetMaxWindowCount(121); },
      [&] { grid_.SetSplitCount(16); },
      [&] { grid_.SetSplitCount(144); },
      [&] { grid_.SetWindowTitle(3, "title"); },
      [&] { grid_.SetWindowOption(3, 47, 0); },
      [&] { grid_.SetWindowState(3, kButtonZoom, 1); },
      [&] { grid_.GetWindowState(3, kButtonZoom); },
      [&] { grid_.SelectWindow(5); },
      [&] { grid_.SetFullScreen(1); },
      [&] { grid_.SelectWindow(6); },
      [&] { grid_.SetAllWindowsFlag(0); },
      [&] { grid_.GetScreenInfo(nullptr, nullptr); },
      [&] { grid_.GetSelectedWindow(); },
      [&] { grid_.GetWindowHandle(3); },
      [&] { grid_.SetBackColor(0x00302010); },
      [&] { grid_.EnableRectSelect(3, 1); },
      [&] { grid_.GetRectSelect(3); },
      [&] { grid_.SetSkinPath("/nowhere/Skin/English"); },
      [&] { grid_.SetDisplayString("English.lng"); },
      [&] { grid_.ResetWindow(3); },
      [&] { grid_.SetWindowInfoText(3, "No Video"); },
      [&] { grid_.SetWindowMode(3, 0); },
      [&] { grid_.GetWindowOption(3, 0); },
      [&] { grid_.SetBackImage("/nowhere/idle.bmp", 192, 144); },
      [&] { grid_.MoveWindowInfo(3, 4); },
      [&] { grid_.Invoke42(4, 3); },
      [&] { grid_.SetShortOption(4); },
  };
  for (const auto& call : calls) call();
  EXPECT_EQ(log_.events, Events{});
}

TEST_F(VistagridInputTest, MoveWindowInfoCarriesHandleAndLooksAndRefusesBadIndexes) {
  const intptr_t handle1 = grid_.GetWindowHandle(1);
  const intptr_t handle2 = grid_.GetWindowHandle(2);
  grid_.SetWindowInfoText(1, "Connecting");
  grid_.EnableRectSelect(1, 1);
  // An exchange, not a copy: place 1 receives the former window 2, so its text and rectangle
  // drawing leave place 1.
  EXPECT_EQ(grid_.MoveWindowInfo(1, 2), 0);
  EXPECT_EQ(grid_.GetWindowHandle(2), handle1);
  EXPECT_EQ(grid_.GetWindowHandle(1), handle2);
  EXPECT_EQ(grid_.Window(2)->infoText, "Connecting");
  EXPECT_EQ(grid_.GetRectSelect(2), 1);
  EXPECT_EQ(grid_.GetRectSelect(1), 0);
  // Exchanges the same two places again, which restores the first order.
  EXPECT_EQ(grid_.Invoke42(2, 1), 0);
  EXPECT_EQ(grid_.GetWindowHandle(1), handle1);
  // 16 is one past the last window. A refused call must leave both places alone, which the last
  // check confirms for window 1.
  EXPECT_EQ(grid_.MoveWindowInfo(1, 16), -1);
  EXPECT_EQ(grid_.MoveWindowInfo(-1, 0), -1);
  EXPECT_EQ(grid_.GetWindowHandle(1), handle1);
}

TEST_F(VistagridInputTest, HandlesNameTheWindowsAndScreenPointsFindThem) {
  // Runs over all 16 windows, so the twelve hidden by the split must have handles as well.
  for (int i = 0; i < grid_.WindowCount(); ++i) {
    const intptr_t handle = grid_.GetWindowHandle(i);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(platform::ObjectFromHandle(static_cast<int32_t>(handle)), grid_.Window(i));
  }
  // 0 can mean "no window" because the handles checked above are greater than 0.
  EXPECT_EQ(grid_.GetWindowHandle(16), 0);
  EXPECT_EQ(grid_.WindowAtGlobal(grid_.mapToGlobal(PictureCentre(3))), 3);
  EXPECT_EQ(grid_.WindowAtGlobal(grid_.mapToGlobal(QPoint(-5, 10))), -1);
  // A destroyed window's handle names nothing.
  const intptr_t last = grid_.GetWindowHandle(15);
  // Lowering the maximum from 16 to 15 destroys window 15, whose handle was taken just before.
  grid_.SetMaxWindowCount(15);
  EXPECT_EQ(platform::ObjectFromHandle(static_cast<int32_t>(last)), nullptr);
}

TEST_F(VistagridInputTest, BackColourIsAColourReferenceAndABadIdlePictureKeepsTheOldOne) {
  grid_.SetBackColor(0x00302010);  // red 0x10, green 0x20, blue 0x30
  const QImage idle = grid_.Window(0)->grab().toImage();
  EXPECT_EQ(QColor(idle.pixel(2, 2)), QColor(0x10, 0x20, 0x30));
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::white);
  // TAVIX_HOME must name a writable directory. Unset, the path would become "/idle.png".
  const std::string path = std::string(qgetenv("TAVIX_HOME").constData()) + "/idle.png";
  ASSERT_TRUE(picture.save(QString::fromStdString(path), "PNG"));
  EXPECT_EQ(grid_.SetBackImage(path, 100, 100), 1);
  const QImage withPicture = grid_.Window(0)->grab().toImage();
  const QPoint centre = withPicture.rect().center();
  EXPECT_EQ(QColor(withPicture.pixel(centre)), QColor(Qt::white));
  EXPECT_EQ(grid_.SetBackImage(path + ".missing", 100, 100), 0);
  EXPECT_EQ(grid_.Window(0)->grab().toImage(), withPicture) << "the picture set before stays";
}

TEST_F(VistagridInputTest, MarkedNoTranslateUnderTheWrappersClassName) {
  EXPECT_TRUE(grid_.property("tavixNoTranslate").toBool());
  EXPECT_EQ(grid_.property("tavixClass").toString(), QStringLiteral("CVistagridctrl1"));
}

TEST(VistagridWrapperTest, ForwardsBothNamesAndFailsSoftlyWhenUnbound) {
  CVistagridctrl1 wrapper;
  EXPECT_EQ(wrapper.SetSplitCount(4), 0);
  EXPECT_EQ(wrapper.GetSelectedWindow(), -1);
  EXPECT_EQ(wrapper.GetWindowHandle(0), 0);
  // Both start at 7 so that the zeros checked below must have been written by the unbound wrapper.
  int32_t full = 7;
  int16_t shown = 7;
  wrapper.GetScreenInfo(&full, &shown);
  EXPECT_EQ(full, 0);
  EXPECT_EQ(shown, 0);

  QWidget host;
  CVistagrid* grid = wrapper.Create(&host);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->parentWidget(), &host);
  // Limits the grid to 9 windows, which makes index 8 the last valid one for the calls below.
  wrapper.SetShortOption(9);
  EXPECT_EQ(wrapper.SetSplitCount(9), 1);
  EXPECT_EQ(wrapper.SelectWindow(8), 1);
  wrapper.SetAllWindowsFlag(1);
  wrapper.GetScreenInfo(&full, &shown);
  EXPECT_EQ(full, 1);
  EXPECT_EQ(shown, 9);
  EXPECT_EQ(wrapper.GetWindowHandle(8), grid->GetWindowHandle(8));
  const intptr_t handle = wrapper.GetWindowHandle(0);
  EXPECT_EQ(wrapper.Invoke42(0, 1), 0);
  EXPECT_EQ(wrapper.GetWindowHandle(1), handle);
  EXPECT_EQ(wrapper.SetDisplayString("Skin/English"), 1);
  EXPECT_EQ(grid->SkinPath(), "Skin/English");
  // Deleted ahead of its parent: the grid leaves the host's children, so the host does not delete
  // it again, and the wrapper has to notice the loss.
  delete grid;
  EXPECT_EQ(wrapper.GetSelectedWindow(), -1) << "a destroyed control is not called";
}

}  // namespace
}  // namespace tavix::vistagrid::test
