// The panel's widgets on their own: the tree's mouse selection, its queries and looks, and
// the resize map of the panel's base.
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include "controls/atlaseditor/CDialogResize.h"
#include "controls/atlaseditor/CTreeCtrlEx.h"

namespace tavix::atlaseditor::test {
namespace {

// Drives a small tree with synthetic mouse events and checks which items end up selected, then
// checks how a resizing panel treats its children. The fixture builds six items, opens the
// branches and records what the selection and drag callbacks report; tests click through its
// helpers and read the selection back as one string. Items must be laid out before a click is
// aimed, since the position comes from the item's rectangle. The resize test stands apart: its
// panel places its controls first and only then starts the layout.
class TreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_ = std::make_unique<CTreeCtrlEx>(nullptr, 203);
    tree_->resize(200, 300);
    a_ = tree_->InsertItem("A", 0, nullptr, false, 1);
    a1_ = tree_->InsertItem("A1", 0, a_, false, 11);
    a2_ = tree_->InsertItem("A2", 0, a_, false, 12);
    b_ = tree_->InsertItem("B", 0, nullptr, false, 2);
    b1_ = tree_->InsertItem("B1", 0, b_, false, 21);
    tree_->InsertItem("B1x", 0, b1_, false, 211);
    tree_->expandAll();
    tree_->show();
    // A null item is recorded as an empty string. Both callbacks are set after the items are
    // inserted, so filling the tree records nothing.
    tree_->onSelChanged = [this](QTreeWidgetItem* item) { changes_.push_back(item ? item->text(0).toStdString() : ""); };
    tree_->onBeginDrag = [this](QTreeWidgetItem* item, QPoint) { drags_.push_back(item->text(0).toStdString()); };
    QApplication::processEvents();
  }
  // Sends one event to the viewport, because item rectangles are in viewport coordinates. A move
  // names no button but has the left one held; a release names the left button and holds none. The
  // shift is added to the item's centre.
  void Mouse(QEvent::Type type, QTreeWidgetItem* item, Qt::KeyboardModifiers keys, QPoint shift = {}) {
    const QPoint at = tree_->visualItemRect(item).center() + shift;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), tree_->viewport()->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, keys);
    QApplication::sendEvent(tree_->viewport(), &event);
  }
  void Click(QTreeWidgetItem* item, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, item, keys);
    Mouse(QEvent::MouseButtonRelease, item, keys);
  }
  // Lists the selected items from top to bottom, each followed by a space, so the expected strings
  // end in one. The walk passes over items inside collapsed branches, even selected ones.
  std::string Selected() {
    std::string out;
    for (QTreeWidgetItem* it = tree_->GetFirstSelectedItem(); it; it = tree_->GetNextSelectedItem(it)) {
      out += it->text(0).toStdString() + " ";
    }
    return out;
  }

  std::unique_ptr<CTreeCtrlEx> tree_;
  QTreeWidgetItem *a_, *a1_, *a2_, *b_, *b1_;
  std::vector<std::string> changes_, drags_;
};

TEST_F(TreeTest, CtrlAndShiftClicksSelectSeveralItems) {
  // A Shift-click before any mouse selection starts from the focused item.
  tree_->setCurrentItem(a1_, 0, QItemSelectionModel::NoUpdate);
  Click(b_, Qt::ShiftModifier);
  EXPECT_EQ(Selected(), "A1 A2 B ");
  Click(a2_);
  EXPECT_EQ(Selected(), "A2 ");
  Click(b1_, Qt::ControlModifier);
  EXPECT_EQ(Selected(), "A2 B1 ");
  EXPECT_EQ(tree_->currentItem(), b1_);
  Click(a2_, Qt::ControlModifier);  // a selected item: deselected
  EXPECT_EQ(Selected(), "B1 ");
  // A press on a selected item and a drag keeps the selection and reports the drag.
  Click(a1_, Qt::ControlModifier);
  EXPECT_EQ(Selected(), "A1 B1 ");
  Mouse(QEvent::MouseButtonPress, b1_, Qt::NoModifier);
  // The 5 extra pixels take the move past Qt's drag threshold; a shorter move could still count as
  // a click.
  Mouse(QEvent::MouseMove, b1_, Qt::NoModifier, QPoint(QApplication::startDragDistance() + 5, 0));
  Mouse(QEvent::MouseButtonRelease, b1_, Qt::NoModifier, QPoint(QApplication::startDragDistance() + 5, 0));
  EXPECT_EQ(drags_, (std::vector<std::string>{"B1"}));
  EXPECT_EQ(Selected(), "A1 B1 ");
  // Pressed and released without moving: only it stays selected.
  Click(b1_);
  EXPECT_EQ(Selected(), "B1 ");
  EXPECT_FALSE(changes_.empty());
  EXPECT_EQ(changes_.back(), "B1");
}

TEST_F(TreeTest, QueriesSkipCollapsedBranchesAndFindByData) {
  Click(a1_);
  Click(b1_, Qt::ControlModifier);
  EXPECT_EQ(Selected(), "A1 B1 ");
  a_->setExpanded(false);
  EXPECT_EQ(Selected(), "B1 ");
  tree_->ClearSelection();  // only the visible ones
  EXPECT_TRUE(a1_->isSelected());
  EXPECT_FALSE(b1_->isSelected());
  EXPECT_EQ(tree_->FindItemByData(21, b_, 0), b1_);
  EXPECT_EQ(tree_->FindItemByData(211, b_, 0), nullptr);  // depth 0: the children only
  EXPECT_NE(tree_->FindItemByData(211, b_, 1), nullptr);
  // Data 21 does exist, but a null start item finds nothing, even with depth to spare.
  EXPECT_EQ(tree_->FindItemByData(21, nullptr, 5), nullptr);
  // The depth-first walk of the whole tree.
  std::string walk;
  for (QTreeWidgetItem* it = a_; it; it = tree_->GetNextItemEx(it, CTreeCtrlEx::TVGN_NEXTANY)) {
    walk += it->text(0).toStdString() + " ";
  }
  EXPECT_EQ(walk, "A A1 A2 B B1 B1x ");
}

TEST_F(TreeTest, BoldItemsAreHeavyAndRedUnlessTheyHaveAColour) {
  tree_->SetItemBold(a1_, true);
  EXPECT_EQ(tree_->ItemTextColor(a1_), QColor(255, 0, 0));
  EXPECT_EQ(tree_->ItemFont(a1_).weight(), QFont::Black);
  // Only the middle byte is set: 0x80 is 128, the green part. The item's own colour replaces the
  // red, while the heavy weight stays.
  tree_->SetItemColor(a1_, 0x008000);
  EXPECT_EQ(tree_->ItemTextColor(a1_), QColor(0, 128, 0));
  EXPECT_EQ(tree_->ItemFont(a1_).weight(), QFont::Black);
  QFont serif("Serif");
  tree_->SetItemFont(a2_, serif);
  QFont got;
  EXPECT_TRUE(tree_->GetItemFont(a2_, &got));
  EXPECT_EQ(got.family(), QStringLiteral("Serif"));
  EXPECT_EQ(tree_->GetItemColor(a2_), -1);  // a font alone keeps no colour
  EXPECT_FALSE(tree_->GetItemFont(b_, &got));
  EXPECT_NE(tree_->ItemTextColor(b_), QColor(255, 0, 0));
}

// A panel with a map: one control grows, one moves down, one moves right and down.
class Resizable : public CDialogResize {
 public:
  Resizable() : CDialogResize(nullptr) {
    resize(400, 300);
    for (int id : {1, 2, 3, 4}) {
      auto* button = new QPushButton(this);
      SetControl(id, button);
    }
    GetDlgItem(1)->setGeometry(10, 10, 200, 150);
    GetDlgItem(2)->setGeometry(10, 260, 60, 24);
    GetDlgItem(3)->setGeometry(320, 260, 60, 24);
    GetDlgItem(4)->setGeometry(100, 100, 10, 10);
    // Must follow the geometry calls: the 400 x 300 panel and these rectangles are the start that
    // later sizes are measured from.
    InitResize();
  }

 protected:
  const ResizeMapEntry* GetResizeMap() const override {
    // The entry with id -1 ends the map. Flags combine, so control 3 moves on both axes.
    static const ResizeMapEntry map[] = {{1, AR_SIZE_X | AR_SIZE_Y}, {2, AR_MOVE_Y}, {3, AR_MOVE_X | AR_MOVE_Y},
                                         {9, AR_SIZE_X}, {-1, 0}};
    return map;
  }
};

TEST(DialogResizeTest, MappedControlsGrowOrMoveWithThePanel) {
  Resizable panel;
  EXPECT_EQ(panel.Layout().size(), 3u);  // 9 does not exist; 4 is not mapped
  // 100 wider and 60 taller than the start: control 1 grows from 200 x 150 to 300 x 210, and
  // control 3 moves from (320, 260) to (420, 320).
  panel.UpdateLayout(500, 360);
  EXPECT_EQ(panel.GetDlgItem(1)->geometry(), QRect(10, 10, 300, 210));
  EXPECT_EQ(panel.GetDlgItem(2)->geometry(), QRect(10, 320, 60, 24));
  EXPECT_EQ(panel.GetDlgItem(3)->geometry(), QRect(420, 320, 60, 24));
  EXPECT_EQ(panel.GetDlgItem(4)->geometry(), QRect(100, 100, 10, 10));
  // 100 narrower and 50 lower than the start: control 1 shrinks to 200 - 100 by 150 - 50, and
  // control 3 moves to (320 - 100, 260 - 50).
  panel.UpdateLayout(300, 250);
  EXPECT_EQ(panel.GetDlgItem(1)->geometry(), QRect(10, 10, 100, 100));
  EXPECT_EQ(panel.GetDlgItem(3)->geometry(), QRect(220, 210, 60, 24));
}

}  // namespace
}  // namespace tavix::atlaseditor::test
