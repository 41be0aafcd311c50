// The list with disabled rows: flags follow inserted and removed rows, a disabled row takes
// no presses or double clicks and is drawn grey.
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>

#include "controls/atlaseditor/dialogs/CListCtrlEx.h"
#include "tests/controls/atlaseditor/dialogs/DialogsFixture.h"

namespace tavix::atlaseditor::test {
namespace {

class ListCtrlExTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list.InsertColumn(0, "Picture Name", ui::ReportListView::kFormatLeft, 160);
    list.InsertColumn(1, "Picture Title", ui::ReportListView::kFormatLeft, 160);
    for (const char* name : {"Floor 1", "Floor 2", "Floor 3"}) {
      const int row = list.InsertItem(list.GetItemCount(), name);
      list.SetItemText(row, 1, std::string(name) + " plan");
    }
    list.resize(340, 140);
    list.show();
    QApplication::processEvents();
  }

  QPoint RowPoint(int row) const { return list.visualItemRect(list.topLevelItem(row)).center(); }

  void Send(QEvent::Type type, int row, Qt::MouseButton button) {
    const QPoint at = RowPoint(row);
    QMouseEvent event(type, QPointF(at), QPointF(list.viewport()->mapToGlobal(at)), button, button, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &event);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(list.viewport()->mapToGlobal(at)), button,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &release);
  }

  CListCtrlEx list;
};

TEST_F(ListCtrlExTest, FlagsFollowTheRows) {
  EXPECT_EQ(list.FlagCount(), 3u);
  list.SetItemEnabled(1, false);
  EXPECT_TRUE(list.IsItemEnabled(0));
  EXPECT_FALSE(list.IsItemEnabled(1));
  // A row inserted before the disabled one starts enabled and moves the flag down.
  list.InsertItem(0, "Basement");
  EXPECT_EQ(list.FlagCount(), 4u);
  EXPECT_TRUE(list.IsItemEnabled(0));
  EXPECT_FALSE(list.IsItemEnabled(2));
  // Removing rows takes their flags with them.
  list.DeleteItem(0);
  list.DeleteItem(0);
  EXPECT_EQ(list.FlagCount(), 2u);
  EXPECT_FALSE(list.IsItemEnabled(0));
  EXPECT_EQ(list.GetItemText(0, 0), "Floor 2");
  EXPECT_FALSE(list.IsItemEnabled(7));  // no such row
  list.SetItemEnabled(7, false);        // changes nothing
  list.DeleteAllItems();
  EXPECT_EQ(list.FlagCount(), 0u);
}

TEST_F(ListCtrlExTest, DisabledRowsTakeNoClicksOfAnyButton) {
  list.SetItemEnabled(1, false);
  int doubles = 0;
  QObject::connect(&list, &QTreeWidget::itemDoubleClicked, [&doubles] { ++doubles; });
  for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    Send(QEvent::MouseButtonPress, 1, button);
    EXPECT_EQ(list.GetFirstSelectedItem(), -1);
  }
  Send(QEvent::MouseButtonDblClick, 1, Qt::LeftButton);
  EXPECT_EQ(doubles, 0);
  EXPECT_EQ(list.GetFirstSelectedItem(), -1);
  // An enabled row is selected as usual; enabling the row again lets it be clicked.
  Send(QEvent::MouseButtonPress, 2, Qt::LeftButton);
  EXPECT_EQ(list.GetFirstSelectedItem(), 2);
  list.SetItemEnabled(1, true);
  Send(QEvent::MouseButtonPress, 1, Qt::LeftButton);
  EXPECT_EQ(list.GetFirstSelectedItem(), 1);
}

// The darkest pixel of a row's text: the grey text of a disabled row is lighter.
int DarkestInRow(const QImage& image, const QRect& row) {
  int darkest = 255;
  for (int y = row.top(); y <= row.bottom(); ++y) {
    for (int x = row.left(); x <= row.right(); ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
  }
  return darkest;
}

TEST_F(ListCtrlExTest, DisabledRowsAreDrawnGrey) {
  list.SetItemEnabled(1, false);
  QApplication::processEvents();
  const QImage shot = list.viewport()->grab().toImage();
  const int enabled = DarkestInRow(shot, list.visualItemRect(list.topLevelItem(0)));
  const int disabled = DarkestInRow(shot, list.visualItemRect(list.topLevelItem(1)));
  EXPECT_LT(enabled, 80);
  EXPECT_GT(disabled, enabled + 40);
  SaveShot(list, "atlaseditor_list_disabled_row");
}

}  // namespace
}  // namespace tavix::atlaseditor::test
