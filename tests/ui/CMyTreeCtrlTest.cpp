/*
 * Drives the tree with synthetic mouse events and checks which item a drag targets, what a drop
 * posts and how a drag ends. The fixture puts the tree beside a panel of boxes and widgets and
 * registers a plain QObject as the main window's message target. Tests put spies on the panel and
 * on that object, drag with DragTo, let go with Release and read the result with Take, which
 * delivers the posted messages. A drop on a box is reported to the panel, a drop on another widget
 * to the main window, and a drop on another item just opens that item.
 */
#include "ui/CMyTreeCtrl.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/AppMessages.h"
#include "platform/ObjectHandles.h"
#include "tests/support/SkinShots.h"
#include "tests/ui/AppMessageSpy.h"

namespace tavix {
namespace {

using platform::WM_TREE_DROP_ON_CONTROL;
using platform::WM_TREE_DROP_ON_WINDOW;
using test::PostedMessage;

// Packs an item's kind into the top four bits and its identifier into the low 28: Tag(2, 0x0100)
// is 0x20000100. The kind must not exceed 15, and an identifier of 2^28 or more would run into the
// kind's bits.
constexpr uint32_t Tag(uint32_t kind, uint32_t id) { return (kind << 28) | id; }

QIcon Swatch(QColor colour) {
  QPixmap pixmap(16, 16);
  // A new QPixmap has undefined content, so it is cleared before anything is drawn on it.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(colour);
  painter.setPen(colour.darker(160));
  painter.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
  return QIcon(pixmap);
}

// A window with the tree on the left and, on a panel to its right, an edit box, an
// editable and a fixed combo box and a plain "video" widget.
class CMyTreeCtrlTest : public ::testing::Test {
 protected:
  // Builds the window before every test. The tree is filled and expanded before the window is
  // shown, and the pending events are processed so that positions read afterwards are those of the
  // laid-out window.
  void SetUp() override {
    window.resize(560, 360);
    window.move(40, 40);
    // The window owns the tree and, through the panel, the other widgets. The fixture's raw
    // pointers are valid as long as the window is and must not be deleted.
    tree = new CMyTreeCtrl(&window);
    tree->setGeometry(0, 0, 260, 360);
    tree->setHeaderHidden(true);
    panel = new QWidget(&window);
    panel->setGeometry(260, 0, 300, 360);
    edit = new QLineEdit(panel);
    edit->setGeometry(20, 20, 220, 26);
    edit->setPlaceholderText("Extended screen");
    editableCombo = new QComboBox(panel);
    editableCombo->setEditable(true);
    editableCombo->setGeometry(20, 60, 220, 26);
    fixedCombo = new QComboBox(panel);
    fixedCombo->addItem("Screen");
    fixedCombo->setGeometry(20, 100, 220, 26);
    video = new QWidget(panel);
    video->setGeometry(20, 150, 220, 180);
    video->setAutoFillBackground(true);
    picture = new QWidget(video);  // lets the mouse through to the video widget
    picture->setGeometry(10, 110, 200, 60);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    Fill();
    // Items under a closed parent have no visible rectangle, so CentreOf could not give a usable
    // point for the channels and screens.
    tree->expandAll();
    platform::SetMainWindowTarget(&mainWindow);
    window.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.isVisible());
  }
  // The target is a member of the fixture, so it is unregistered before it is destroyed.
  void TearDown() override { platform::SetMainWindowTarget(nullptr); }

  // Points the item members at newly made items. It has to run again after DeleteAllItems, which
  // leaves the old pointers dangling. It doesn't expand anything, so SetUp does that separately.
  void Fill() {
    device = Add(nullptr, "Recorder 5", Tag(1, 5), Qt::darkCyan);
    channel = Add(device, "Camera 1", Tag(2, 0x0100), Qt::cyan);
    Add(device, "Alarm output 1", Tag(4, 1), Qt::red);
    server = Add(nullptr, "Decoder server 8", Tag(8, 8), Qt::darkYellow);
    serverChannel = Add(server, "Server channel 2001", Tag(9, 2001), Qt::yellow);
    screens = Add(nullptr, "Extended screens", Tag(10, 0), Qt::darkGreen);
    screen = Add(screens, "Extended screen 3", Tag(11, 3), Qt::green);
  }

  QTreeWidgetItem* Add(QTreeWidgetItem* parent, const char* text, uint32_t tag, QColor colour) {
    // The constructor attaches the item to its parent or to the tree, which then owns it.
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, text);
    item->setIcon(0, Swatch(colour));
    CMyTreeCtrl::SetItemData(item, tag);
    return item;
  }

  // Sends the event straight to the viewport, whatever lies under the point, so positions outside
  // the tree reach it as they would while it holds the mouse. The button is the one that caused
  // the event and buttons are those still held: a drag move has NoButton and LeftButton, a release
  // LeftButton and NoButton.
  void Mouse(QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QWidget* viewport = tree->viewport();
    QMouseEvent event(type, QPointF(point), QPointF(viewport->mapToGlobal(point)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  }
  QPoint CentreOf(QTreeWidgetItem* item) const { return tree->visualItemRect(item).center(); }
  // A widget's centre in the tree's viewport co-ordinates.
  QPoint CentreOf(QWidget* widget) const {
    // Goes through global co-ordinates because the widget is not a child of the viewport. For a
    // widget on the panel the result lies to the right of the tree.
    return tree->viewport()->mapFromGlobal(widget->mapToGlobal(widget->rect().center()));
  }

  // Presses on the item, moves far enough to start a drag, then to the point.
  void DragTo(QTreeWidgetItem* item, QPoint point) {
    const QPoint start = CentreOf(item);
    Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // A drag starts once the pointer has gone the application's drag distance, so this first move
    // passes it by two pixels: with a distance of 10 it covers 12. The next move then takes the
    // running drag to its point.
    Mouse(QEvent::MouseMove, start + QPoint(QApplication::startDragDistance() + 2, 0), Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton);
  }
  void Release(QPoint point) { Mouse(QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton); }

  QWidget window;
  // Receives the messages meant for the main window. A bare QObject is enough, as the spy's event
  // filter takes them before they get to it.
  QObject mainWindow;
  CMyTreeCtrl* tree = nullptr;
  QWidget* panel = nullptr;
  QLineEdit* edit = nullptr;
  QComboBox* editableCombo = nullptr;
  QComboBox* fixedCombo = nullptr;
  QWidget* video = nullptr;
  QWidget* picture = nullptr;
  QTreeWidgetItem* device = nullptr;
  QTreeWidgetItem* channel = nullptr;
  QTreeWidgetItem* server = nullptr;
  QTreeWidgetItem* serverChannel = nullptr;
  QTreeWidgetItem* screens = nullptr;
  QTreeWidgetItem* screen = nullptr;
};

// In a narrow panel a long name is shown whole: the column takes the name's width and the
// tree scrolls sideways.
TEST(CMyTreeCtrlLook, ALongNameIsNotCutShortInANarrowTree) {
  CMyTreeCtrl tree;
  tree.setHeaderHidden(true);
  tree.resize(120, 200);
  auto* device = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Demo Recorder In The Lobby")});
  auto* channel = new QTreeWidgetItem(device, QStringList{QStringLiteral("Channel 12 Back Door")});
  device->setExpanded(true);
  tree.show();
  QApplication::processEvents();
  // This is a lower bound: the text plus one step of indentation, without the margins. A column
  // narrower than that would cut the name.
  const int needed = tree.fontMetrics().horizontalAdvance(channel->text(0)) + tree.indentation();
  EXPECT_GE(tree.columnWidth(0), needed);
  EXPECT_EQ(tree.textElideMode(), Qt::ElideNone);
  EXPECT_GT(tree.horizontalScrollBar()->maximum(), 0);
}

// Kinds 2 and 7 can be dragged but text boxes refuse them, while 9, 10 and 11 are accepted there.
// The second argument matters for kind 9 alone among those listed: it can be dragged with true and
// not with false.
TEST(CMyTreeCtrlRules, KindsThatMove) {
  struct Case {
    uint32_t kind;
    bool draggable, refused, draggableWithoutNvr;
  };
  const std::vector<Case> cases = {
      {0, false, false, false}, {1, false, false, false}, {2, true, true, true},    {3, false, false, false},
      {4, false, false, false}, {5, false, false, false}, {6, false, false, false}, {7, true, true, true},
      {8, false, false, false}, {9, true, false, false},  {10, true, false, true},   {11, true, false, true},
      {12, false, false, false}, {15, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const CMyTreeCtrl::DragRule shown = CMyTreeCtrl::RuleForKind(c.kind, true);
    EXPECT_EQ(shown.draggable, c.draggable);
    // Whether a text box refuses a kind is compared just for kinds that can be dragged, since the
    // others never get as far as a drop.
    if (shown.draggable) {
      EXPECT_EQ(shown.textDropRefused, c.refused);
    }
    EXPECT_EQ(CMyTreeCtrl::RuleForKind(c.kind, false).draggable, c.draggableWithoutNvr);
  }
}

// A box gets the bare identifier: screen 3, tagged Tag(11, 3), arrives as wParam 3 with lParam 0.
// Another widget is reported with the whole tag and its own handle, so the main window can tell
// both what was dropped and where.
TEST_F(CMyTreeCtrlTest, DropsOnBoxesAndWidgets) {
  test::AppMessageSpy toPanel(panel);
  test::AppMessageSpy toMain(&mainWindow);
  const intptr_t videoHandle = platform::ObjectHandle(video);
  const intptr_t treeHandle = platform::ObjectHandle(tree);
  struct Case {
    const char* what;
    // The item and the point are functions, so they are worked out when the case runs and not when
    // the table is built.
    std::function<QTreeWidgetItem*()> item;
    std::function<QPoint()> point;
    std::vector<PostedMessage> panel, main;
  };
  // Two cases mark the limits of finding the target. The picture is reported itself although it
  // lets the mouse through, so the video widget below it is not the answer. A point four pixels
  // from the tree's left edge counts as a drop on the tree as a widget.
  const std::vector<Case> cases = {
      {"extended screen on the edit", [&] { return screen; }, [&] { return CentreOf(edit); },
       {{WM_TREE_DROP_ON_CONTROL, 3, 0}}, {}},
      {"channel on the edit is refused", [&] { return channel; }, [&] { return CentreOf(edit); }, {}, {}},
      {"extended screen on the editable combo", [&] { return screen; }, [&] { return CentreOf(editableCombo); },
       {{WM_TREE_DROP_ON_CONTROL, 3, 0}}, {}},
      {"server channel on the fixed combo", [&] { return serverChannel; }, [&] { return CentreOf(fixedCombo); },
       {{WM_TREE_DROP_ON_CONTROL, 2001, 0}}, {}},
      {"channel on the video widget", [&] { return channel; }, [&] { return CentreOf(video); }, {},
       {{WM_TREE_DROP_ON_WINDOW, static_cast<intptr_t>(Tag(2, 0x0100)), videoHandle}}},
      {"channel on a picture that lets the mouse through", [&] { return channel; },
       [&] { return tree->viewport()->mapFromGlobal(picture->mapToGlobal(picture->rect().center())); }, {},
       {{WM_TREE_DROP_ON_WINDOW, static_cast<intptr_t>(Tag(2, 0x0100)), platform::ObjectHandle(picture)}}},
      {"channel near the tree's own edge", [&] { return channel; }, [&] { return QPoint(4, CentreOf(channel).y()); },
       {}, {{WM_TREE_DROP_ON_WINDOW, static_cast<intptr_t>(Tag(2, 0x0100)), treeHandle}}},
      {"extended screen on a foreign point", [&] { return screen; }, [&] { return QPoint(-3000, -3000); }, {}, {}},
      {"device does not move", [&] { return device; }, [&] { return CentreOf(video); }, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DragTo(c.item(), c.point());
    Release(c.point());
    EXPECT_FALSE(tree->IsDragging());
    EXPECT_EQ(tree->DragImage(), nullptr);
    // Take empties the spy, so each case starts clean. Both receivers are checked every time,
    // which also catches a message sent to the wrong one.
    EXPECT_EQ(toPanel.Take(), c.panel);
    EXPECT_EQ(toMain.Take(), c.main);
  }
  // The handle still finds its widget after being narrowed to 32 bits.
  EXPECT_EQ(platform::ObjectFromHandle(static_cast<int32_t>(videoHandle)), video);
}

// A window that takes channels gets them from its boxes, which refuse them elsewhere.
TEST_F(CMyTreeCtrlTest, AWindowThatTakesChannelsGetsThemDroppedOnItsBoxes) {
  // The property is set on the panel, the parent of the boxes, and not on the boxes themselves.
  panel->setProperty(CMyTreeCtrl::kTakesChannels, true);
  test::AppMessageSpy toPanel(panel);
  test::AppMessageSpy toMain(&mainWindow);
  for (QWidget* box : {static_cast<QWidget*>(edit), static_cast<QWidget*>(fixedCombo)}) {
    DragTo(channel, CentreOf(box));
    Release(CentreOf(box));
    // The panel gets the full tag, 0x20000100, and not just the identifier 0x0100, so it can tell
    // a channel from the other kinds that boxes accept.
    EXPECT_EQ(toPanel.Take(), (std::vector<PostedMessage>{{WM_TREE_DROP_ON_CONTROL, static_cast<intptr_t>(Tag(2, 0x0100)), 0}}));
    EXPECT_TRUE(toMain.Take().empty());
  }
  // What boxes take anyway still carries the identifier alone.
  DragTo(screen, CentreOf(edit));
  Release(CentreOf(edit));
  EXPECT_EQ(toPanel.Take(), (std::vector<PostedMessage>{{WM_TREE_DROP_ON_CONTROL, 3, 0}}));
}

// Events given to the top-level window, as the window system gives them: the window
// routes them to the widget holding the mouse, so the grab decides who sees the drag.
TEST_F(CMyTreeCtrlTest, ADragRoutedByTheWindowEndsWithADrop) {
  test::AppMessageSpy toMain(&mainWindow);
  QWindow* handle = window.windowHandle();
  ASSERT_NE(handle, nullptr);
  // Unlike Mouse, this hands the event to the native window in window co-ordinates and leaves it
  // to Qt to choose the widget that receives it.
  auto send = [&](QEvent::Type type, QPoint inViewport, Qt::MouseButton button, Qt::MouseButtons buttons) {
    const QPoint local = tree->viewport()->mapTo(&window, inViewport);
    QMouseEvent event(type, QPointF(local), QPointF(window.mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &event);
  };
  const QPoint start = CentreOf(channel);
  send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, start + QPoint(QApplication::startDragDistance() + 2, 0), Qt::NoButton, Qt::LeftButton);
  ASSERT_TRUE(tree->IsDragging());
  // The video widget lies outside the tree, so without the mouse grab this move and the release
  // would go to that widget and the drag would stay open.
  send(QEvent::MouseMove, CentreOf(video), Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, CentreOf(video), Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(tree->IsDragging());
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  const std::vector<PostedMessage> dropped = {
      {WM_TREE_DROP_ON_WINDOW, static_cast<intptr_t>(Tag(2, 0x0100)), platform::ObjectHandle(video)}};
  EXPECT_EQ(toMain.Take(), dropped);
}

TEST_F(CMyTreeCtrlTest, ServerChannelsMoveOnlyWhileNvrShown) {
  test::AppMessageSpy toPanel(panel);
  // Reports every device type as shown except "NVR". Wrapping the argument in std::string compares
  // the characters and not the pointers.
  tree->SetDeviceTypeShown([](const char* type) { return std::string(type) != "NVR"; });
  DragTo(serverChannel, CentreOf(edit));
  // Checked before the release, because the drag must not start at all; one that started and was
  // refused at the drop would also post nothing.
  EXPECT_FALSE(tree->IsDragging());
  Release(CentreOf(edit));
  EXPECT_TRUE(toPanel.Take().empty());
}

// The drop is posted at the release but delivered by Take, after the dragged item has been
// deleted. It therefore has to carry the tag as a value, since a pointer to the item would be
// dangling by then.
TEST_F(CMyTreeCtrlTest, DropMessageCarriesTheTagThroughARefill) {
  test::AppMessageSpy toMain(&mainWindow);
  DragTo(channel, CentreOf(video));
  Release(CentreOf(video));
  // The tree is refilled before the main window handles the drop.
  EXPECT_TRUE(tree->DeleteAllItems());
  Fill();
  const std::vector<PostedMessage> got = toMain.Take();
  // Stops the test here if nothing arrived, before got[0] is read.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(got[0].wParam), Tag(2, 0x0100));
  EXPECT_EQ(platform::ObjectFromHandle(static_cast<int32_t>(got[0].lParam)), video);
}

TEST_F(CMyTreeCtrlTest, DropsInsideTheTree) {
  test::AppMessageSpy toPanel(panel);
  test::AppMessageSpy toMain(&mainWindow);
  screens->setExpanded(true);
  // The server is closed first, so that its opening after the drop can be seen.
  server->setExpanded(false);
  // On another item: that item opens, nothing is sent.
  DragTo(screen, CentreOf(server));
  EXPECT_TRUE(tree->IsDragging());
  EXPECT_EQ(tree->DropTarget(), server);
  Release(CentreOf(server));
  EXPECT_TRUE(server->isExpanded());
  // On the item itself: nothing changes.
  channel->setExpanded(false);
  DragTo(channel, CentreOf(channel) + QPoint(0, 1));
  // An item can be its own target while it is dragged; it is the release that leaves it unchanged.
  EXPECT_EQ(tree->DropTarget(), channel);
  Release(CentreOf(channel));
  EXPECT_FALSE(channel->isExpanded());
  // Empty space inside the tree keeps the last item hit.
  const QPoint empty(tree->viewport()->width() / 2, tree->viewport()->height() - 40);
  // The point is 40 pixels above the bottom, outside the 20-pixel edge band, and this confirms
  // that no row reaches it. Otherwise the check below would test a different rule.
  ASSERT_EQ(tree->itemAt(empty), nullptr);
  DragTo(channel, CentreOf(server));
  Mouse(QEvent::MouseMove, empty, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(tree->DropTarget(), server);
  // Within 20 pixels of an edge no item is the target, even over an item.
  Mouse(QEvent::MouseMove, QPoint(10, CentreOf(server).y()), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(tree->DropTarget(), nullptr);
  Mouse(QEvent::MouseMove, CentreOf(server), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(tree->DropTarget(), server);
  Mouse(QEvent::MouseMove, CentreOf(device), Qt::NoButton, Qt::LeftButton);  // first row: near the top edge
  EXPECT_EQ(tree->DropTarget(), nullptr);
  // The moves above are all part of one drag, which is ended here without a drop. The spies then
  // confirm that nothing in the whole test was posted.
  tree->EndDrag();
  EXPECT_TRUE(toPanel.Take().empty());
  EXPECT_TRUE(toMain.Take().empty());
}

TEST_F(CMyTreeCtrlTest, DeleteAllItemsEndsADragSilently) {
  test::AppMessageSpy toPanel(panel);
  test::AppMessageSpy toMain(&mainWindow);
  DragTo(screen, CentreOf(edit));
  // The drag and its image must exist first, or their absence after DeleteAllItems would prove
  // nothing.
  ASSERT_TRUE(tree->IsDragging());
  ASSERT_NE(tree->DragImage(), nullptr);
  EXPECT_TRUE(tree->DeleteAllItems());
  EXPECT_FALSE(tree->IsDragging());
  EXPECT_EQ(tree->DragImage(), nullptr);
  EXPECT_EQ(tree->topLevelItemCount(), 0);
  // The user still lets go of the button after the items are gone. The point comes from the edit
  // box, because the item pointers are no longer valid.
  Release(CentreOf(edit));
  EXPECT_TRUE(toPanel.Take().empty());
  EXPECT_TRUE(toMain.Take().empty());
}

// A release that never reached the tree (the window system took the grab): the next move
// without the button, or the next press, ends the drag with no drop and lets go of the mouse.
TEST_F(CMyTreeCtrlTest, ALostReleaseEndsTheDragWithoutADrop) {
  struct Case {
    const char* name;
    // What arrives in place of the release. The new press falls on the device, a kind that can't
    // be dragged, so it ends the old drag without preparing another.
    std::function<void()> after;
  } cases[] = {
      {"move without the button", [&] { Mouse(QEvent::MouseMove, CentreOf(edit), Qt::NoButton, Qt::NoButton); }},
      {"a new press", [&] { Mouse(QEvent::MouseButtonPress, CentreOf(device), Qt::LeftButton, Qt::LeftButton); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::AppMessageSpy toPanel(panel);
    test::AppMessageSpy toMain(&mainWindow);
    DragTo(channel, CentreOf(edit));
    ASSERT_TRUE(tree->IsDragging());
    c.after();
    EXPECT_FALSE(tree->IsDragging());
    EXPECT_EQ(tree->DragImage(), nullptr);
    // A grab left behind would keep sending all mouse input of the application to the tree.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // A late release must not turn the ended drag into a drop after all, although it falls on a
    // box.
    Release(CentreOf(edit));
    EXPECT_TRUE(toPanel.Take().empty());
    EXPECT_TRUE(toMain.Take().empty());
    EXPECT_EQ(edit->text(), QString());
  }
}

// The screens item is tagged Tag(10, 0): it has a kind but identifier 0, and that alone keeps its
// tooltip empty. The moves are made with no button held, so no drag is involved.
TEST_F(CMyTreeCtrlTest, ToolTipIsTheTextOfItemsWithAnIdentifier) {
  Mouse(QEvent::MouseMove, CentreOf(channel), Qt::NoButton, Qt::NoButton);
  Mouse(QEvent::MouseMove, CentreOf(screens), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(channel->toolTip(0), "Camera 1");
  EXPECT_EQ(screens->toolTip(0), "");  // identifier 0
}

TEST_F(CMyTreeCtrlTest, ScreenshotDuringADrag) {
  DragTo(screen, CentreOf(serverChannel) + QPoint(30, 0));
  ASSERT_TRUE(tree->IsDragging());
  ASSERT_EQ(tree->DropTarget(), serverChannel);
  const QImage shot = window.grab().toImage();
  EXPECT_TRUE(test::SaveSkinArtefact(shot, "tree_drag"));
  // The drop target is drawn highlighted; other rows keep the base colour.
  const auto rowEnd = [&](QTreeWidgetItem* item) {
    const QRect r = tree->visualItemRect(item);
    // Samples a pixel four in from the row's right end, at mid-height, to read the row's
    // background and not its icon or text. The point is converted to window co-ordinates because
    // the picture is of the whole window.
    return shot.pixelColor(tree->viewport()->mapTo(&window, QPoint(r.right() - 4, r.center().y()))).rgb();
  };
  const QRgb base = tree->palette().color(QPalette::Base).rgb();
  // The channel's row is the control: it shows that the sampled spot has the base colour when a
  // row is not the target.
  EXPECT_EQ(rowEnd(channel), base);
  EXPECT_NE(rowEnd(serverChannel), base);
  // Ends the drag so that the mouse is not still held when the fixture is taken down.
  tree->EndDrag();
}

}  // namespace
}  // namespace tavix
