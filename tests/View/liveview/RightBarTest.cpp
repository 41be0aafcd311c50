// The right bar: the accordion stack by DefaultOutSpreadItem, rights and the pad's place;
// the pop-ups at the cursor; what its refresh reaches; creation failures; screenshots.
#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScreen>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "View/liveview/CAlarmOutputControlDlg.h"
#include "View/liveview/CMenuManageSettingDlg.h"
#include "platform/Log.h"
#include "tests/View/liveview/RightBarFixture.h"
#include "ui/ControlIds.h"
#include "ui/WindowUtils.h"

namespace tavix::test {
namespace {

namespace rb = rightbar;

// The stack tests compare two strings: Stack() reads the live widgets, Expected() predicts the
// same text from the skin's sizes and one letter per panel. Both must therefore walk the panels in
// the same order and print in the same format. ExpandedCount() reads the bar's collapse flags
// instead of the geometry, so a flag that disagrees with the layout shows up as well.
class RightBarTest : public RightBarFixture {
 protected:
  // The stack as "id:y+height" in stack order (pad "F" while it floats).
  std::string Stack() {
    std::string out;
    const auto add = [&](int id, QWidget* w) {
      if (!out.empty()) out += " ";
      out += std::to_string(id) + ":";
      // isVisible() is true only when the ancestors are shown too, so a bar that is not on screen
      // would read as "0" for its docked panels.
      if (w == nullptr || !w->isVisible()) {
        out += "0";
      } else {
        out += std::to_string(w->y()) + "+" + std::to_string(w->height());
      }
    };
    add(rb::kDevices, bar_->Devices().Window());
    // A floating pad sits in its own container, so its y says nothing about the stack and only the
    // mark "F" is printed.
    if (bar_->PtzPad().IsDocked()) {
      add(rb::kPtzPad, bar_->PtzPad().Window());
    } else {
      // The leading space is written here because the tree's entry always comes first. The literal
      // 145 has to stay equal to rb::kPtzPad, since Expected() prints the constant.
      out += " 145:F";
    }
    add(rb::kPtzPanel, bar_->Ptz().Window());
    add(rb::kToolMenu, bar_->ToolMenu());
    add(rb::kManageMenu, bar_->MenuManage().Window());
    return out;
  }

  // The stack expected from the skin's sizes: per panel 'M' expanded, 'm' collapsed,
  // '0' no room, 'F' floating.
  std::string Expected(const std::map<int, char>& looks) {
    // The skin keeps a size as text; its y part is the height.
    const auto height = [](const std::string& size) { return ParsePoint(size).y; };
    // For each panel the first number is the expanded height and the second the collapsed one.
    const std::map<int, std::pair<int, int>> heights = {
        {rb::kDevices, {height(config_->DevicePanelLook.MainWindow_Size), height(config_->DevicePanelLook.MinWindow_Size)}},
        {rb::kPtzPad, {height(config_->PtzPadLook.MainWindow_Size), height(config_->PtzPadLook.MinWindow_Size)}},
        {rb::kPtzPanel, {height(config_->PtzPanelLook.MainWindow_Size), height(config_->PtzPanelLook.MinWindow_Size)}},
        {rb::kToolMenu, {height(config_->ToolMenuLook.MainWindow_Size), height(config_->ToolMenuLook.MinWindow_Size)}},
        {rb::kManageMenu,
         {height(config_->ManageMenuLook.MainWindow_Size), height(config_->ManageMenuLook.MinWindow_Size)}},
    };
    std::string out;
    // The top of the next panel. Panels marked 'F' or '0' leave the loop before y grows, so the
    // panels after them move up: with strips of 20, a tree of 400 and no PTZ panels, the tool menu
    // stands at 400 and the management menu at 420.
    int y = 0;
    for (int id : {rb::kDevices, rb::kPtzPad, rb::kPtzPanel, rb::kToolMenu, rb::kManageMenu}) {
      // at() throws when an id is missing, so a case has to name all five panels.
      const char look = looks.at(id);
      if (!out.empty()) out += " ";
      out += std::to_string(id) + ":";
      if (look == 'F') {
        out += "F";
        continue;
      }
      if (look == '0') {
        out += "0";
        continue;
      }
      int h = look == 'M' ? heights.at(id).first : heights.at(id).second;
      // An open tree gets what the others leave, but at least its skin height. With a skin height
      // of 400 and 300 for the others, a bar of 900 gives max(400, 600) = 600, and a bar of 600
      // gives max(400, 300) = 400.
      if (id == rb::kDevices && look == 'M') h = std::max(h, bar_->Window()->height() - OthersHeight(looks, heights));
      out += std::to_string(y) + "+" + std::to_string(h);
      y += h;
    }
    return out;
  }

  // The stacked height of every panel but the tree (an open tree takes the rest of the bar).
  static int OthersHeight(const std::map<int, char>& looks, const std::map<int, std::pair<int, int>>& heights) {
    int sum = 0;
    for (const auto& [id, look] : looks) {
      // The tree is left out because its height is what this sum is used to find; floating panels
      // and those without room take no height.
      if (id == rb::kDevices || look == 'F' || look == '0') continue;
      sum += look == 'M' ? heights.at(id).first : heights.at(id).second;
    }
    return sum;
  }

  // Counts flags, not visible panels: a panel without room still counts when its flag says
  // expanded. That is why the case "no PTZ right, item 3" expects 1 although none of its looks is
  // 'M'.
  int ExpandedCount() {
    int n = 0;
    for (int id : {rb::kDevices, rb::kPtzPad, rb::kPtzPanel, rb::kToolMenu, rb::kManageMenu}) {
      if (id == rb::kPtzPad && !bar_->PtzPad().IsDocked()) continue;  // its flag waits for its return
      n += bar_->Collapsed(id) == 0 ? 1 : 0;
    }
    return n;
  }
};

// Expected() rests on these sizes: a collapsed height of 0 would let a panel vanish from the
// stack, and equal tree heights would make an open tree look like a closed one.
TEST_F(RightBarTest, TheGeneratedSkinGivesEveryStackedPanelTwoHeights) {
  MakeCore();
  // Only the core and its configuration are needed here; the sizes are checked as the skin gives
  // them, without building a bar.
  for (const std::string* pair : {&config_->DevicePanelLook.MinWindow_Size, &config_->PtzPadLook.MinWindow_Size,
                                  &config_->PtzPanelLook.MinWindow_Size, &config_->ToolMenuLook.MinWindow_Size,
                                  &config_->ManageMenuLook.MinWindow_Size}) {
    EXPECT_GT(ParsePoint(*pair).y, 0) << *pair;
  }
  EXPECT_GT(ParsePoint(config_->DevicePanelLook.MainWindow_Size).y,
            ParsePoint(config_->DevicePanelLook.MinWindow_Size).y);
}

struct StackCase {
  const char* name;
  int defaultItem;
  long rights;  // 0: the super user
  // Runs after the bar is built and before its stack is read.
  std::function<void(CRightBar&)> act;
  std::map<int, char> looks;  // 136 138 145 212 213
  // The number of expanded flags as ExpandedCount() sees them, which can differ from the number of
  // 'M' looks.
  int expanded;
};

TEST_F(RightBarTest, StackFollowsDefaultItemRightsAndOneExpandedPanel) {
  // All rights with the PTZ bit cleared, so nothing but the PTZ right can explain a difference
  // from the super user's stack.
  const long noPtz = RIGHTS_ALL & ~RIGHT_PTZ_COMMAND;
  const auto nothing = [](CRightBar&) {};
  const std::vector<StackCase> cases = {
      {"item 1: device tree", 1, 0, nothing, {{138, 'M'}, {145, 'm'}, {136, 'm'}, {212, 'm'}, {213, 'm'}}, 1},
      {"item 2: PTZ pad", 2, 0, nothing, {{138, 'm'}, {145, 'M'}, {136, 'm'}, {212, 'm'}, {213, 'm'}}, 1},
      {"item 3: PTZ panel", 3, 0, nothing, {{138, 'm'}, {145, 'm'}, {136, 'M'}, {212, 'm'}, {213, 'm'}}, 1},
      {"item 4: none", 4, 0, nothing, {{138, 'm'}, {145, 'm'}, {136, 'm'}, {212, 'm'}, {213, 'm'}}, 0},
      {"item 0: none", 0, 0, nothing, {{138, 'm'}, {145, 'm'}, {136, 'm'}, {212, 'm'}, {213, 'm'}}, 0},
      {"no PTZ right: no room for PTZ", 1, noPtz, nothing,
       {{138, 'M'}, {145, '0'}, {136, '0'}, {212, 'm'}, {213, 'm'}}, 1},
      {"no PTZ right, item 3", 3, noPtz, nothing, {{138, 'm'}, {145, '0'}, {136, '0'}, {212, 'm'}, {213, 'm'}}, 1},
      {"PTZ panel collapses the tree", 1, 0, [](CRightBar& b) { b.ExpandPanel(rb::kPtzPanel, 1); },
       {{138, 'm'}, {145, 'm'}, {136, 'M'}, {212, 'm'}, {213, 'm'}}, 1},
      {"tool menu toggled open", 1, 0, [](CRightBar& b) { b.TogglePanel(rb::kToolMenu); },
       {{138, 'm'}, {145, 'm'}, {136, 'm'}, {212, 'M'}, {213, 'm'}}, 1},
      {"tool menu toggled twice", 1, 0,
       [](CRightBar& b) {
         b.TogglePanel(rb::kToolMenu);
         // The second toggle closes the tool menu but does not bring back the tree that the first
         // one collapsed, so nothing is left expanded.
         b.TogglePanel(rb::kToolMenu);
       },
       {{138, 'm'}, {145, 'm'}, {136, 'm'}, {212, 'm'}, {213, 'm'}}, 0},
      {"management menu", 1, 0, [](CRightBar& b) { b.ExpandPanel(rb::kManageMenu, 1); },
       {{138, 'm'}, {145, 'm'}, {136, 'm'}, {212, 'm'}, {213, 'M'}}, 1},
      {"floating pad: expanding it keeps the stack", 2, 0,
       [](CRightBar& b) {
         // Takes the pad out of the stack. It was the expanded panel (item 2), so the four that
         // remain are all strips.
         b.PtzPad().OnToggleDock();
         // The flag changes while the pad floats; the stack must stay as it is, and
         // ExpandedCount() skips the pad, which gives 0.
         b.ExpandPanel(rb::kPtzPad, 1);
       },
       {{138, 'm'}, {145, 'F'}, {136, 'm'}, {212, 'm'}, {213, 'm'}}, 0},
      {"floating pad: collapsing it keeps the stack", 2, 0,
       [](CRightBar& b) {
         b.PtzPad().OnToggleDock();
         // Collapsing must not shrink or hide the floating pad either: the checks in the loop
         // still ask for a visible container and the pad at its full skin size.
         b.ExpandPanel(rb::kPtzPad, 0);
       },
       {{138, 'm'}, {145, 'F'}, {136, 'm'}, {212, 'm'}, {213, 'm'}}, 0},
      {"pad docked again", 2, 0,
       [](CRightBar& b) {
         b.PtzPad().OnToggleDock();
         // The pad comes back as 'M' with a count of 1, so its expanded flag has to survive the
         // trip out of the stack.
         b.PtzPad().Dock();
       },
       {{138, 'm'}, {145, 'M'}, {136, 'm'}, {212, 'm'}, {213, 'm'}}, 1},
  };
  for (const StackCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One core serves all the cases; only the login, the bar and the main window change from case
    // to case.
    if (!core_) MakeCore();
    if (c.rights == 0) {
      LoginAs("admin", "qelvo");
    } else {
      // The rights are part of the user name, so operators with different rights do not share a
      // name.
      LoginAs("op" + std::to_string(c.rights), "secret1", c.rights);
    }
    // Has to be set before MakeBar(), because the first layout of the new bar is expected to
    // follow it.
    config_->DefaultOutSpreadItem = c.defaultItem;
    MakeBar();
    c.act(*bar_);
    EXPECT_EQ(Stack(), Expected(c.looks));
    EXPECT_EQ(ExpandedCount(), c.expanded);
    if (!bar_->PtzPad().IsDocked()) {
      QWidget* container = bar_->PtzPad().FloatingContainer();
      // A failed ASSERT leaves the whole test, so the cases after this one would not run.
      ASSERT_NE(container, nullptr);
      EXPECT_TRUE(container->isVisible());
      EXPECT_EQ(bar_->PtzPad().Window()->parentWidget(), container);
      // The pad fills its container from the corner at its expanded size, whether the case
      // expanded or collapsed it while it floated.
      EXPECT_EQ(bar_->PtzPad().Window()->geometry(),
                QRect(QPoint(0, 0), QSize(ParsePoint(config_->PtzPadLook.MainWindow_Size).x,
                                          ParsePoint(config_->PtzPadLook.MainWindow_Size).y)));
    } else if (QWidget* container = bar_->PtzPad().FloatingContainer()) {
      // A pad that was docked again may keep its container for the next time, but the container
      // must be hidden.
      EXPECT_FALSE(container->isVisible());
    }
    // The bar goes before the main window it belongs to, and both go before the next case builds
    // its own.
    bar_.reset();
    main_.reset();
  }
}

// An open device tree fills the height the other panels leave, and follows the bar's
// height; it never shrinks below its skin height, and a closed tree keeps its strip.
TEST_F(RightBarTest, AnOpenDeviceTreeTakesTheBarsFreeHeight) {
  // Makes config_, which is written two lines further down, before any bar exists.
  MakeCore();
  LoginAs("admin", "qelvo");
  config_->DefaultOutSpreadItem = 1;
  MakeBar();
  QWidget* bar = bar_->Window();
  QWidget* tree = bar_->Devices().Window();
  const int open = ParsePoint(config_->DevicePanelLook.MainWindow_Size).y;
  const int closed = ParsePoint(config_->DevicePanelLook.MinWindow_Size).y;
  // Reads the live heights at each call. The four panels are collapsed during the resizes, so the
  // sum stays the same and the tree alone takes up the difference.
  const auto others = [&] {
    return bar_->PtzPad().Window()->height() + bar_->Ptz().Window()->height() + bar_->ToolMenu()->height() +
           bar_->MenuManage().Window()->height();
  };
  bar->resize(bar->width(), open + others() + 300);
  EXPECT_EQ(tree->height(), open + 300);
  // QRect::bottom() is y + height - 1, so a last panel that ends flush with the bar reads one less
  // than the bar's height.
  EXPECT_EQ(bar_->MenuManage().Window()->geometry().bottom(), bar->height() - 1);
  // The tree would get open - 50 here. It keeps its skin height instead, so the stack is 50 taller
  // than the bar.
  bar->resize(bar->width(), open + others() - 50);  // too short: the skin height stays
  EXPECT_EQ(tree->height(), open);
  bar->resize(bar->width(), open + others() + 500);
  // Opening the tool menu closes the tree; the 500 spare pixels must not stretch the closed strip.
  bar_->ExpandPanel(rb::kToolMenu, 1);
  EXPECT_EQ(tree->height(), closed);
}

TEST_F(RightBarTest, APressOnATitleStripTogglesItsMenuPanel) {
  MakeBar();
  // The later checks need the tree to start as the open panel, since opening the tool menu has to
  // close it.
  ASSERT_EQ(bar_->Collapsed(rb::kDevices), 0);
  // The strip's place comes from the skin, so the press points follow a change of its layout. For
  // a strip from 0 to 24, y = 12 is a hit and y = 0 is not.
  const CRect title = ParseRect(config_->ToolMenuLook.TiltleInfo.Position);
  // A point inside the strip, left of its buttons.
  Press(bar_->ToolMenu(), QPoint(title.left + 2, (title.top + title.bottom) / 2));
  EXPECT_EQ(bar_->Collapsed(rb::kToolMenu), 0);
  EXPECT_EQ(bar_->Collapsed(rb::kDevices), 1);
  // On the strip's top row: outside (strictly between only).
  Press(bar_->ToolMenu(), QPoint(title.left + 2, title.top));
  // Still open: had the press on the edge counted, the menu would have been toggled shut.
  EXPECT_EQ(bar_->Collapsed(rb::kToolMenu), 0);
  Press(bar_->ToolMenu(), QPoint(title.left + 2, (title.top + title.bottom) / 2));
  EXPECT_EQ(bar_->Collapsed(rb::kToolMenu), 1);
}

// Counts the key presses a widget receives.
class KeyCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) keys.push_back(static_cast<QKeyEvent*>(event)->key());
    // Returning false lets the event go on to the main window, so counting does not change how the
    // key is handled.
    return false;
  }
  std::vector<int> keys;
};

TEST_F(RightBarTest, KeysPressedOnTheBarGoToTheMainWindow) {
  MakeBar();
  KeyCounter counter;
  main_->installEventFilter(&counter);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // sendEvent() delivers before it returns, so the counter has its entry without running the event
  // loop.
  QCoreApplication::sendEvent(bar_->Window(), &escape);
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QCoreApplication::sendEvent(bar_->Window(), &f1);
  // Compares the whole list, so a key passed on twice or in the wrong order fails just like a lost
  // one.
  EXPECT_EQ(counter.keys, (std::vector<int>{Qt::Key_Escape, Qt::Key_F1}));
  // The counter is a local object while the main window outlives this body, so the filter is taken
  // off first.
  main_->removeEventFilter(&counter);
}

// A press on the bar moves the main window only once the pointer has gone the drag distance
// with the button held; a click moves nothing.
TEST_F(RightBarTest, APressOnTheBarMovesTheMainWindowOnlyPastTheDragDistance) {
  MakeBar();
  QWidget* window = bar_->Window();
  // A known starting point, so that the expected positions can be written as plain numbers.
  main_->move(200, 100);
  const QPoint at(20, 300);
  auto mouse = [&](QEvent::Type type, QPoint offset, Qt::MouseButtons held) {
    // mapToGlobal() runs for each event, so the offset counts from where the bar stands at that
    // moment and not from the first press.
    const QPoint global = window->mapToGlobal(at) + offset;
    // The local position stays the same in each event; only the global one tells how far the
    // pointer has gone.
    QMouseEvent event(type, QPointF(at), QPointF(global), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
  };
  // The distance is taken from Qt and not fixed here, as the platform may set it. With a distance
  // of 10 the first move is 9 pixels, one short of a drag.
  const int distance = QApplication::startDragDistance();
  mouse(QEvent::MouseButtonPress, {}, Qt::LeftButton);
  mouse(QEvent::MouseMove, QPoint(distance - 1, 0), Qt::LeftButton);
  EXPECT_EQ(main_->pos(), QPoint(200, 100));
  mouse(QEvent::MouseButtonRelease, QPoint(distance - 1, 0), Qt::NoButton);
  EXPECT_EQ(main_->pos(), QPoint(200, 100));
  // A fresh press, so the short way of the first attempt does not count towards this one.
  mouse(QEvent::MouseButtonPress, {}, Qt::LeftButton);
  mouse(QEvent::MouseMove, QPoint(30, 20), Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, QPoint(30, 20), Qt::NoButton);
  // The window moves by the full offset, 200 + 30 and 100 + 20; the drag distance is not taken
  // off.
  EXPECT_EQ(main_->pos(), QPoint(230, 120));
}

// Both points are top-left based screen coordinates: where the pointer is, and where the pop-up's
// corner should go.
struct PopupCase {
  QPoint cursor;
  QPoint expected;
};

// Each axis is decided by itself, and the limit is the area's origin plus its size. In the last
// check the right edge is 1000 + 600 = 1600: 1500 + 200 passes it, so x becomes 1300, while 300 +
// 100 = 400 just fits and y stays.
TEST(RightBarPopupPosition, OpensAtTheCursorOrTowardsTheRoom) {
  // With this area and a pop-up of 200 by 100, x = 800 ends exactly at 1000 and stays, while x =
  // 801 would end at 1001 and flips to 601. In the same way y = 600 stays and y = 601 becomes 501.
  const QRect area(0, 0, 1000, 700);
  const QSize size(200, 100);
  const PopupCase cases[] = {
      {{10, 10}, {10, 10}},      {{800, 10}, {800, 10}},    {{801, 10}, {601, 10}},
      {{10, 600}, {10, 600}},    {{10, 601}, {10, 501}},    {{999, 699}, {799, 599}},
  };
  for (const PopupCase& c : cases) {
    EXPECT_EQ(PopupPosition(c.cursor, size, area), c.expected) << c.cursor.x() << "," << c.cursor.y();
  }
  // A work area that does not start at 0.
  EXPECT_EQ(PopupPosition({1500, 300}, size, QRect(1000, 0, 600, 400)), QPoint(1300, 300));
}

TEST_F(RightBarTest, APopupAtTheBottomRightCornerOpensUpAndLeft) {
  MakeBar();
  QWidget* colour = bar_->Colour().Window();
  ASSERT_NE(colour, nullptr);
  QRect area;
  ASSERT_EQ(GetMonitorWorkArea(colour, area), 0);
  // Five pixels from both edges leaves no room to the right or below, so both axes have to flip.
  const QPoint corner(area.x() + area.width() - 5, area.y() + area.height() - 5);
  bar_->ShowPopupAt(colour, corner);
  EXPECT_TRUE(colour->isVisible());
  // The pop-up must be a window of its own: only then can it reach beyond the bar and is its
  // geometry in screen coordinates.
  EXPECT_TRUE(colour->isWindow());
  // bottomRight() is the last pixel inside the rectangle, hence the (1, 1). The frame is measured,
  // so a window border has to be part of the placement.
  EXPECT_EQ(colour->frameGeometry().bottomRight(), corner - QPoint(1, 1));
  // Room to the right and below: at the cursor.
  bar_->ShowPopupAt(bar_->Audio().Window(), area.topLeft() + QPoint(20, 30));
  EXPECT_EQ(bar_->Audio().Window()->frameGeometry().topLeft(), area.topLeft() + QPoint(20, 30));
}

TEST_F(RightBarTest, TheAlarmOutputPopupAndItsSwitchesNeedTheAlarmRight) {
  MakeBar();
  QWidget* popup = bar_->AlarmOutputPopup();
  ASSERT_NE(popup, nullptr);
  auto* dialog = dynamic_cast<CAlarmOutputControlDlg*>(popup);
  ASSERT_NE(dialog, nullptr);
  // An ASSERT inside the lambda returns from the lambda only; the test goes on with the checks
  // after the call.
  const auto click = [&](int id) {
    auto* button = qobject_cast<QAbstractButton*>(dialog->GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
    Deliver();
  };
  // The expected log line: the message number, then 1 for on or 0 for off.
  const std::string on = "message " + std::to_string(platform::WM_ALL_ALARM_OUTPUTS) + " 1";
  const std::string off = "message " + std::to_string(platform::WM_ALL_ALARM_OUTPUTS) + " 0";

  // The super user: shown; the switches reach the device tree panel.
  bar_->ShowAlarmOutputPopup();
  EXPECT_TRUE(popup->isVisible());
  // Empties the log, so the next TakeLog() holds the two clicks and nothing from the set-up.
  TakeLog();
  click(ids::alarmout::kOutputsOn);
  click(ids::alarmout::kOutputsOff);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{on, off}));
  click(ids::alarmout::kClose);
  EXPECT_FALSE(popup->isVisible());

  // Without RIGHT_ALARM_CONFIG: not shown, and a switch reached anyway sends nothing.
  Operator(RIGHTS_ALL & ~RIGHT_ALARM_CONFIG);
  bar_->ShowAlarmOutputPopup();
  EXPECT_FALSE(popup->isVisible());
  // Shown directly, past the check in ShowAlarmOutputPopup(), to prove that the switch checks the
  // right by itself.
  popup->show();
  click(ids::alarmout::kOutputsOn);
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(RightBarTest, RefreshReachesTheTreeTheSchemeAndTheMenusRights) {
  RightBarMakers makers;
  int schemeRefreshes = 0;
  // Replaces the scheme's refresh with a counter, so the test sees that the bar asks for it.
  makers.refreshScheme = [&](ISchemeDlg&) { ++schemeRefreshes; };
  MakeBar(makers);
  auto* tree = dynamic_cast<RecordingTreePanel*>(&bar_->Devices());
  ASSERT_NE(tree, nullptr);
  auto rebuilds = [tree] { return tree->rebuilds; };
  // Building the bar already refreshes once, so the counts start at 1 and not at 0.
  EXPECT_EQ(rebuilds(), 1);
  EXPECT_EQ(schemeRefreshes, 1);
  auto* manage = dynamic_cast<CMenuManageSettingDlg*>(bar_->MenuManage().Window());
  ASSERT_NE(manage, nullptr);
  EXPECT_TRUE(manage->GetDlgItem(ids::managemenu::kUserManage)->isEnabled());
  EXPECT_TRUE(bar_->ToolMenu()->GetDlgItem(ids::toolmenu::kRecPlan)->isEnabled());
  // Another operator: the same panels follow the new rights.
  Operator(RIGHT_DEVICE_MANAGE);
  // One login change gives exactly one more rebuild of the tree.
  EXPECT_EQ(rebuilds(), 2);
  // The dialog is the one fetched before the change, so its buttons have to be updated in place.
  // The device button stays enabled because its right is the one that was given.
  EXPECT_FALSE(manage->GetDlgItem(ids::managemenu::kUserManage)->isEnabled());
  EXPECT_TRUE(manage->GetDlgItem(ids::managemenu::kDevMge)->isEnabled());
  EXPECT_FALSE(bar_->ToolMenu()->GetDlgItem(ids::toolmenu::kRecPlan)->isEnabled());
}

TEST_F(RightBarTest, APanelThatCannotBeMadeFailsTheBarAndStopsTheRest) {
  RightBarMakers makers;
  int later = 0;
  // This maker exists but returns an empty pointer: the panel could not be made, which is a
  // different case from a maker that is not set.
  makers.colour = [](QWidget*) { return std::unique_ptr<IColorDlg>(); };
  // Counts its calls, which must stay at 0 because the audio panel is made after the colour panel.
  makers.audio = [&](QWidget*) {
    ++later;
    return std::unique_ptr<IAudioControlDlg>();
  };
  MakeBar(makers, true, false);
  // Create() is called by the test itself, as its result is what is being checked.
  EXPECT_FALSE(bar_->Create());
  EXPECT_EQ(later, 0);
  EXPECT_EQ(bar_->ToolMenu(), nullptr);
  // Nothing to lay out; every panel can still be asked.
  bar_->Refresh();
  bar_->ExpandPanel(rb::kDevices, 1);
  // The request to expand has no effect on a bar that was not completed: the tree still reports
  // collapsed.
  EXPECT_EQ(bar_->Collapsed(rb::kDevices), 1);
  // The panel accessors still return an object to call; only its window is null.
  EXPECT_EQ(bar_->Colour().Window(), nullptr);
  EXPECT_EQ(bar_->Audio().Window(), nullptr);
  EXPECT_FALSE(bar_->Scheme().RecordPlanRunning());
}

// Every panel comes from its maker: without one the bar fails with an error naming the
// panel, makes none of the later panels, and every panel can still be asked.
TEST_F(RightBarTest, AMissingMakerFailsTheBarWithAnErrorNamingThePanel) {
  MakeCore();
  // The names are pasted into the expected error text, so they have to match the bar's own wording
  // letter for letter.
  const std::vector<std::pair<std::string, std::function<void(RightBarMakers&)>>> cases = {
      {"device tree", [](RightBarMakers& m) { m.devices = nullptr; }},
      {"PTZ", [](RightBarMakers& m) { m.ptz = nullptr; }},
      {"colour", [](RightBarMakers& m) { m.colour = nullptr; }},
      {"PTZ pad", [](RightBarMakers& m) { m.ptzPad = nullptr; }},
      {"scheme", [](RightBarMakers& m) { m.scheme = nullptr; }},
      {"audio", [](RightBarMakers& m) { m.audio = nullptr; }},
  };
  for (const auto& [panel, drop] : cases) {
    SCOPED_TRACE(panel);
    // A full new set for each case, so exactly one maker is missing at a time.
    RightBarMakers makers = WithStandIns({}, *config_, {});
    drop(makers);
    std::vector<std::string> errors;
    // The sink writes into the local list by reference, so the previous one has to be back before
    // this list goes out of scope.
    const platform::LogSink previous = platform::SetLogSink([&errors](platform::LogLevel level, const std::string& line) {
      if (level == platform::LogLevel::Error) errors.push_back(line);
    });
    // Declared before the bar, so it is destroyed after it.
    QWidget window;
    CRightBar bar(*core_, *config_, std::move(makers), MenuPanelRoutes{}, &window);
    const bool created = bar.Create();
    // Put back before the ASSERT below, which could leave the test early with the local sink still
    // installed.
    platform::SetLogSink(previous);
    EXPECT_FALSE(created);
    // Exactly one error: the bar stops at the first missing maker and does not report the panels
    // after it.
    ASSERT_EQ(errors.size(), 1u);
    // Searches inside the line, so the log may add a prefix. For the pad the text is "right bar:
    // no maker for the PTZ pad panel".
    EXPECT_NE(errors[0].find("right bar: no maker for the " + panel + " panel"), std::string::npos) << errors[0];
    // Null in all six cases, even when only the audio maker is missing.
    EXPECT_EQ(bar.ToolMenu(), nullptr);
    bar.Refresh();
    bar.ExpandPanel(rb::kDevices, 1);
    EXPECT_EQ(bar.Audio().Window(), nullptr) << "the audio pop-up comes last";
    EXPECT_FALSE(bar.Scheme().RecordPlanRunning());
  }
}

// A PTZ panel that is its own window.
class WidgetPtz : public QWidget, public IPTZDlg {
 public:
  // The parent makes Qt an owner of this object, next to the smart pointer that the maker returns.
  explicit WidgetPtz(QWidget* parent) : QWidget(parent) {}
  QWidget* Window() override { return this; }
  void ClosePopups() override {}
};

TEST_F(RightBarTest, PanelsThatAreTheirOwnWindowsGoOnceWhateverGoesFirst) {
  RightBarMakers makers;
  // The panel now has two owners, the bar's pointer and the parent widget, and whichever goes
  // first must leave nothing for the other to delete.
  makers.ptz = [](QWidget* parent) { return std::make_unique<WidgetPtz>(parent); };
  MakeBar(makers);
  // Makes sure that the bar really uses this panel; otherwise the two orders below would prove
  // nothing.
  EXPECT_NE(dynamic_cast<WidgetPtz*>(bar_->Ptz().Window()), nullptr);
  // The main window goes first and takes the bar's window and the panels with it.
  main_.reset();
  // The panel is already gone with its parent here. There is no expectation to read: deleting it a
  // second time would show as a crash.
  bar_.reset();
  // And the usual order: the bar first.
  MakeBar(makers);
  bar_.reset();
  main_.reset();
}

TEST_F(RightBarTest, ScreenshotsOfEveryExpandedPanelAndTheFloatingPad) {
  MakeBar({}, false);
  const std::string dir = LiveviewArtefactDir();
  for (int id : {rb::kDevices, rb::kPtzPad, rb::kPtzPanel, rb::kToolMenu, rb::kManageMenu}) {
    // Opening one panel closes the one before, so each picture shows a single open panel.
    bar_->ExpandPanel(id, 1);
    // Lets pending layout and paint events run before the picture is taken.
    QCoreApplication::processEvents();
    const QImage shot = bar_->Window()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // grab() counts device pixels, so the sizes agree only at a device pixel ratio of 1.
    EXPECT_EQ(shot.size(), bar_->Window()->size());
    EXPECT_TRUE(shot.save(QString::fromStdString(dir + "/rightbar_" + std::to_string(id) + ".png")));
  }
  bar_->PtzPad().OnToggleDock();
  bar_->ExpandPanel(rb::kPtzPad, 1);
  QWidget* container = bar_->PtzPad().FloatingContainer();
  ASSERT_NE(container, nullptr);
  const QImage pad = container->grab().toImage();
  EXPECT_EQ(pad.size(), container->size());
  EXPECT_TRUE(pad.save(QString::fromStdString(dir + "/rightbar_pad_floating.png")));
  // The same moment seen from the bar: the stack without its pad.
  EXPECT_TRUE(bar_->Window()->grab().toImage().save(QString::fromStdString(dir + "/rightbar_pad_out.png")));
  const std::pair<const char*, QWidget*> popups[] = {
      {"colour", bar_->Colour().Window()}, {"audio", bar_->Audio().Window()}, {"alarmout", bar_->AlarmOutputPopup()}};
  for (const auto& [name, popup] : popups) {
    ASSERT_NE(popup, nullptr) << name;
    // The place does not matter for the picture, which is taken from the pop-up itself.
    bar_->ShowPopupAt(popup, QPoint(100, 100));
    EXPECT_TRUE(popup->grab().toImage().save(QString::fromStdString(dir + "/rightbar_popup_" + name + ".png")));
  }
}

}  // namespace
}  // namespace tavix::test
