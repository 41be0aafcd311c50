// The grid host's view: initialisation from the settings, split modes (clamped to the
// core's windows), full screen, selection and its messages, rectangles in windows without
// area, and the screenshot of the idle grid.
#include <QImage>

#include "platform/ObjectHandles.h"
#include "tests/View/liveview/GridHostFixture.h"
#include "ui/base/ParseText.h"

namespace tavix::test {
namespace {

using vistagrid::kButtonZoom;

// Checks that the grid host's own state and its control agree after settings, calls and mouse
// input change the view. MakeGrid builds settings, core and display from a window count and
// optional settings text; a test then acts on display_ or clicks in Control() and reads the result
// back from both. Selection changes are followed through the messages collected by host_. Reading
// PtzMessages() also empties it, so several tests call it once to drop what the setup posted
// before they act.
class GridHostViewTest : public GridHostFixture {};

TEST_F(GridHostViewTest, InitialisationTakesTheSkinAndTheCoresWindows) {
  MakeGrid(49, "[Version_Info]\nTavix_WndType=9\n[SkinStyle]\nVideoCtlBGColor=10,20,30\n");
  EXPECT_EQ(Control().WindowCount(), 49);
  EXPECT_EQ(display_->SplitMode(), 9);
  EXPECT_EQ(Control().WindowsShown(), 9);
  EXPECT_EQ(Control().SkinPath(), config_->SkinFileDir[0]);
  EXPECT_FALSE(Control().SkinPath().empty());
  EXPECT_EQ(Control().geometry(), display_->rect()) << "the control fills the dialog";
  // A resize of the dialog has to carry the control along, without a further call.
  display_->resize(640, 480);
  EXPECT_EQ(Control().geometry(), QRect(0, 0, 640, 480));
  // The back colour shows in an idle window's corner.
  const QImage shot = Control().Window(0)->grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(1, 1)), QColor(10, 20, 30));
}

TEST_F(GridHostViewTest, UnsetWindowTypeGivesFourWindows) {
  MakeGrid(36);
  EXPECT_EQ(display_->SplitMode(), 4);
  EXPECT_EQ(Control().WindowsShown(), 4);
}

TEST_F(GridHostViewTest, SplitModesAreCheckedAndClampedToTheCoresWindows) {
  // Modes that are no layout (5, 0, -3) fall back to 4. A valid mode above the core's count is cut
  // down to it: 144 gives 121 with 121 windows and 36 with 36.
  const struct {
    int coreWindows;
    int mode;
    int expected;
  } cases[] = {
      {121, 5, 4},    {121, 0, 4},     {121, -3, 4},  {121, 1, 1},   {121, 6, 6},     {121, 13, 13},
      {121, 100, 100}, {121, 121, 121}, {121, 144, 121}, {36, 144, 36}, {36, 49, 36}, {64, 81, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.coreWindows) + " windows, mode " + std::to_string(c.mode));
    // Rows with the same window count share one grid, so a mode is also tried as a change from the
    // previous row's mode.
    if (!core_ || core_->WindowCount() != c.coreWindows) {
      // The display goes first and the settings last, so nothing is destroyed while a later-built
      // object may still refer to it.
      display_.reset();
      core_.reset();
      config_.reset();
      MakeGrid(c.coreWindows);
    }
    display_->SetSplitMode(c.mode);
    EXPECT_EQ(display_->SplitMode(), c.expected);
    EXPECT_EQ(Control().WindowsShown(), c.expected);
    // The starting values differ from the expected ones, so an output that is not written shows
    // up.
    int split = 0, full = -1, shown = 0;
    display_->GetViewState(split, full, shown);
    EXPECT_EQ(split, c.expected);
    EXPECT_EQ(full, 0);
    EXPECT_EQ(shown, c.expected);
  }
}

TEST_F(GridHostViewTest, WindowCountBetweenLayoutsGivesTheLargestLayoutThatFits) {
  // Here the core's count is mostly no layout itself: 50 windows cut mode 64 to 49, and 12 windows
  // cut 13 to 9. An unknown mode becomes 4 first and is clamped after that, so mode 5 gives 4 with
  // five windows but 1 with three.
  const struct {
    int coreWindows;
    int mode;
    int expected;
  } cases[] = {
      {50, 64, 49}, {50, 144, 49}, {50, 49, 49}, {50, 36, 36}, {30, 36, 25}, {12, 16, 9},
      {12, 13, 9},  {7, 8, 7},     {5, 9, 4},    {5, 77, 4},   {3, 4, 1},   {3, 5, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.coreWindows) + " windows, mode " + std::to_string(c.mode));
    if (!core_ || core_->WindowCount() != c.coreWindows) {
      display_.reset();
      core_.reset();
      config_.reset();
      exactWindowCount_ = c.coreWindows;
      MakeGrid(c.coreWindows);
      // Makes sure the core really has the uneven count; with a rounded one the row would test
      // something else.
      ASSERT_EQ(core_->WindowCount(), c.coreWindows);
    }
    display_->SetSplitMode(c.mode);
    EXPECT_EQ(display_->SplitMode(), c.expected);
    EXPECT_EQ(Control().WindowsShown(), c.expected);
  }
}

TEST_F(GridHostViewTest, SplitChangeInFullScreenLeavesItAndSelectsWindowZero) {
  MakeGrid(36);
  display_->SetSplitMode(9);
  ClickAt(Control(), PictureCentre(5));
  // Qt reports a double click as press, release, double click, release. ClickAt supplies the first
  // pair, which also selects window 5, and these two lines the second.
  SendMouse(Control(), QEvent::MouseButtonDblClick, Qt::LeftButton, PictureCentre(5));
  SendMouse(Control(), QEvent::MouseButtonRelease, Qt::LeftButton, PictureCentre(5));
  int split = 0, full = 0, shown = 0;
  display_->GetViewState(split, full, shown);
  ASSERT_EQ(full, 1) << "the double click entered full screen";
  EXPECT_EQ(Control().GetSelectedWindow(), 5);
  host_.PtzMessages();

  display_->SetSplitMode(16);
  display_->GetViewState(split, full, shown);
  EXPECT_EQ(full, 0);
  EXPECT_EQ(split, 16);
  EXPECT_EQ(Control().GetSelectedWindow(), 0);
  // Leaving full screen and changing the layout together announce the new selection once.
  EXPECT_EQ(host_.PtzMessages(), (std::vector<intptr_t>{0}));
}

TEST_F(GridHostViewTest, SelectionChangesArePostedToThePanelsAndThePopup) {
  MakeGrid(36);
  display_->SetSplitMode(9);
  host_.PtzMessages();
  host_.colourSeen.clear();

  ClickAt(Control(), PictureCentre(4));
  EXPECT_EQ(host_.PtzMessages(), (std::vector<intptr_t>{4}));
  EXPECT_EQ(host_.colourSeen, (std::vector<intptr_t>{4}));

  // By handle: another window is selected and announced; the selected one is not again.
  EXPECT_EQ(display_->SelectWindowByKey(Control().GetWindowHandle(7)), 7);
  EXPECT_EQ(display_->SelectWindowByKey(Control().GetWindowHandle(7)), 7);
  // An unknown handle answers -1 and leaves the selection alone.
  EXPECT_EQ(display_->SelectWindowByKey(0x7fffffff), -1);
  // A widget inside a window's picture names that window; the grid itself names none.
  auto* picture = platform::ObjectFromHandle(static_cast<int32_t>(Control().GetWindowHandle(7)));
  ASSERT_NE(picture, nullptr);
  // The inner widget has no handle known to the grid, so the lookup must climb through its parents
  // to the picture. Being local, it is destroyed before the grid and detaches itself from its
  // parent.
  QWidget inner(qobject_cast<QWidget*>(picture));
  EXPECT_EQ(display_->SelectWindowByKey(platform::ObjectHandle(&inner)), 7);
  EXPECT_EQ(display_->SelectWindowByKey(platform::ObjectHandle(&Control())), -1);
  // One message covers the whole series of lookups above: selecting window 7 again and the failed
  // lookups post nothing.
  EXPECT_EQ(host_.PtzMessages(), (std::vector<intptr_t>{7}));

  // On to the next window, but not beyond the windows shown.
  display_->SelectNextWindow();
  EXPECT_EQ(Control().GetSelectedWindow(), 8);
  display_->SelectNextWindow();
  EXPECT_EQ(Control().GetSelectedWindow(), 8);
  // The second call stays on window 8, the last of the nine shown although the core has 36, yet it
  // posts its message again.
  EXPECT_EQ(host_.PtzMessages(), (std::vector<intptr_t>{8, 8}));

  // The popup hears of it once it exists.
  ASSERT_TRUE(display_->AttrDlg().Create(display_.get()));
  ClickAt(Control(), PictureCentre(2));
  // The popup is told by a posted event, so the event has to be delivered before the result is
  // read.
  QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
  EXPECT_EQ(display_->AttrDlg().selectedWindow, 2);
}

TEST_F(GridHostViewTest, DoubleClickWithoutSelectionTogglesFullScreenAndSelectsNothing) {
  MakeGrid(36);
  host_.PtzMessages();
  // Called directly, because a real double click would select the window under the mouse first.
  display_->OnDblClick();
  int split = 0, full = 0, shown = 0;
  display_->GetViewState(split, full, shown);
  EXPECT_EQ(full, 1);
  EXPECT_EQ(Control().GetSelectedWindow(), -1);
  display_->OnDblClick();
  display_->GetViewState(split, full, shown);
  EXPECT_EQ(full, 0);
  // Entering and leaving full screen each post a message, both with -1 for no selection.
  EXPECT_EQ(host_.PtzMessages(), (std::vector<intptr_t>{-1, -1}));
}

TEST_F(GridHostViewTest, RightClickWithoutSelectionPostsNoneAndShowsNothing) {
  MakeGrid(36);
  host_.PtzMessages();
  ClickAt(Control(), QPoint(-5, -5), Qt::RightButton);  // outside every window
  EXPECT_EQ(host_.PtzMessages(), (std::vector<intptr_t>{-1}));
  EXPECT_TRUE(Menus().empty());
}

TEST_F(GridHostViewTest, RectangleInAWindowWithoutAreaIsIgnored) {
  MakeGrid(36);
  // The control reports a window it has no area for (bad index): nothing is divided by it.
  display_->OnRectDrawn(500, 0, 0, 10, 10, 0);
  Control().SetWindowState(0, kButtonZoom, 1);
  // Zoom is switched on in window 0, but a rectangle reported for window -1 must not be applied
  // there: neither the live library nor the region functions are called.
  display_->OnRectDrawn(-1, 0, 0, 10, 10, 0);
  EXPECT_TRUE(LiveSdkCalls::Take().empty());
  EXPECT_TRUE(RegionCalls::Take().empty());
}

TEST_F(GridHostViewTest, ScreenshotOfNineIdleWindowsWithInfoText) {
  MakeGrid(36, "[Version_Info]\nTavix_WndType=9\n", QSize(816 - 46, 623 - 30));
  Control().SetWindowTitle(0, "[Gate] 512 Kbps 25 Fps S");
  Control().SetWindowInfoText(4, "Device is not logged in");
  Control().SetWindowInfoText(7, "No free play port");
  ClickAt(Control(), PictureCentre(4));
  // Lets pending layout and paint events run before the picture is taken.
  QCoreApplication::processEvents();
  const QImage shot = display_->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  // The picture is kept for viewing and not compared with a reference; the test fails just when it
  // is empty or cannot be saved.
  EXPECT_TRUE(shot.save(QString::fromStdString(GridArtefactDir() + "/grid_host_9_idle.png"), "PNG"));
}

}  // namespace
}  // namespace tavix::test
