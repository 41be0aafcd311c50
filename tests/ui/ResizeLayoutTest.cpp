// Dialog layout lists: recording children and moving them for new client sizes.
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/CWndResizeInfo.h"
#include "ui/ResizeLayout.h"
#include "ui/kit/CDialogControls.h"

namespace tavix {
namespace {

using ui::CDialogControls;

struct AnchorCase {
  const char* name;
  // Parameter order of AddResizeItemById.
  int topFixed, bottomFollows, leftFixed, rightFollows, vProp, hProp;
  // The layout works from the change between the two sizes: from 400 by 300 to 500 by 360 the
  // growth is 100 across and 60 down.
  int baseW, baseH, newW, newH;
  CRect expected;  // from the recorded rectangle 100, 50, 140, 70
};

// The child's geometry in the fixture written as edges: 100 + 40 = 140 and 50 + 20 = 70. The
// expected rectangles below depend on it, so both must change together.
const CRect kRecorded{100, 50, 140, 70};

// Stretching moves the right and bottom edges by the growth: 140 + 100 = 240 and 70 + 60 = 130.
// Centring moves the whole rectangle by half of it, cut toward zero: a change of -5 gives -2, so
// 100 becomes 98, and growth of 3 and 1 gives 1 and 0. A fixed flag of 2 or 7 still holds its
// edge, but a follows flag of 2 does not act like 1.
const std::vector<AnchorCase>& AnchorCases() {
  // Proportional items scale their top-left corner and keep their size: 100 * 300 / 400 = 75 and
  // 50 * 200 / 300 = 33, fractions dropped. A base of zero or less cannot be divided by, so the
  // item stays. Centring needs no division: from base 0, 100 + 640 / 2 = 420. In the clamp case
  // the growth exceeds the int range and the edges stop at 2147483647.
  static const std::vector<AnchorCase> cases = {
      {"stretch both ways", 1, 1, 1, 1, 0, 0, 400, 300, 500, 360, {100, 50, 240, 130}},
      {"pinned top-left", 1, 0, 1, 0, 0, 0, 400, 300, 500, 360, {100, 50, 140, 70}},
      {"follows bottom-right", 0, 1, 0, 1, 0, 0, 400, 300, 500, 360, {200, 110, 240, 130}},
      {"centred", 0, 0, 0, 0, 0, 0, 400, 300, 500, 360, {150, 80, 190, 100}},
      {"centred, shrunk by 5", 0, 0, 0, 0, 0, 0, 400, 300, 395, 295, {98, 48, 138, 68}},
      {"centred, odd growth", 0, 0, 0, 0, 0, 0, 400, 300, 403, 301, {101, 50, 141, 70}},
      {"proportional", 0, 0, 0, 0, 1, 1, 400, 300, 800, 450, {200, 75, 240, 95}},
      {"proportional truncates", 0, 0, 0, 0, 1, 1, 400, 300, 401, 301, {100, 50, 140, 70}},
      {"proportional shrink", 0, 0, 0, 0, 1, 1, 400, 300, 300, 200, {75, 33, 115, 53}},
      {"fixed wins over proportional", 1, 0, 1, 0, 1, 1, 400, 300, 800, 600, {100, 50, 140, 70}},
      {"follows wins over proportional", 0, 1, 0, 1, 1, 1, 400, 300, 800, 600, {500, 350, 540, 370}},
      {"fixed top, other values than 1", 2, 2, 7, 2, 2, 2, 400, 300, 500, 360, {100, 50, 140, 70}},
      {"stretch width only", 1, 0, 1, 1, 0, 0, 400, 300, 500, 360, {100, 50, 240, 70}},
      {"zero base width, proportional", 1, 0, 0, 0, 0, 1, 0, 300, 500, 360, {100, 50, 140, 70}},
      {"zero base height, proportional", 0, 0, 1, 0, 1, 0, 400, 0, 500, 360, {100, 50, 140, 70}},
      {"zero base, both proportional", 0, 0, 0, 0, 1, 1, 0, 0, 640, 480, {100, 50, 140, 70}},
      {"negative base, proportional", 0, 0, 0, 0, 1, 1, -10, -10, 640, 480, {100, 50, 140, 70}},
      {"zero base, centred", 0, 0, 0, 0, 0, 0, 0, 0, 640, 480, {420, 290, 460, 310}},
      {"huge sizes clamp", 0, 1, 0, 1, 0, 0, -2147483647, -2147483647, 2147483647, 2147483647,
       {2147483647, 2147483647, 2147483647, 2147483647}},
  };
  return cases;
}

class ResizeLayoutTest : public ::testing::Test {
 protected:
  ResizeLayoutTest() : child(new QWidget(&dialog)) {
    dialog.resize(400, 300);
    child->setGeometry(100, 50, 40, 20);
    CDialogControls::TagControl(child, 1001);
  }
  // Declared before child, because child is created with it as parent; the dialog also deletes it.
  QWidget dialog;
  QWidget* child;
};

TEST_F(ResizeLayoutTest, AnchorCases) {
  for (const AnchorCase& c : AnchorCases()) {
    ResizeItemList list;
    ASSERT_EQ(AddResizeItemById(&dialog, 1001, c.topFixed, c.bottomFollows, c.leftFixed, c.rightFollows, c.vProp,
                                c.hProp, list),
              0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].rect, kRecorded) << c.name;
    // This calculates a rectangle without moving the widget, so the next case records the same
    // geometry again.
    const CRect r = ResizeItemRect(list[0], c.baseW, c.baseH, c.newW, c.newH);
    EXPECT_EQ(r, c.expected) << c.name << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

TEST_F(ResizeLayoutTest, ApplyMovesTheWindowsFromTheRecordedRectangles) {
  ResizeItemList list;
  auto* second = new QWidget(&dialog);
  second->setGeometry(10, 260, 30, 20);
  ASSERT_EQ(AddResizeItemById(&dialog, 1001, 1, 1, 1, 1, 0, 0, list), 0);
  ASSERT_EQ(AddResizeItemByWnd(&dialog, second, 0, 1, 1, 0, 0, 0, list), 0);
  // The second pass starts from widgets already moved. Positions come from the recorded
  // rectangles, so the width is again 40 + 100 = 140 and does not grow to 240.
  for (int pass = 0; pass < 2; ++pass) {  // twice: the same result
    EXPECT_EQ(ApplyResizeLayout(&dialog, 400, 300, 500, 360, list), 0);
    EXPECT_EQ(child->geometry(), QRect(100, 50, 140, 80)) << pass;
    EXPECT_EQ(second->geometry(), QRect(10, 320, 30, 20)) << pass;
  }
  // Applying the base size itself gives zero growth and brings the recorded geometry back.
  ApplyResizeLayout(&dialog, 400, 300, 400, 300, list);
  EXPECT_EQ(child->geometry(), QRect(100, 50, 40, 20));
  EXPECT_EQ(second->geometry(), QRect(10, 260, 30, 20));
}

TEST_F(ResizeLayoutTest, ZeroBaseSizeLeavesAProportionalItemInPlace) {
  ResizeItemList list;
  ASSERT_EQ(AddResizeItemById(&dialog, 1001, 0, 0, 0, 0, 1, 1, list), 0);
  ApplyResizeLayout(&dialog, 0, 0, 800, 600, list);
  EXPECT_EQ(child->geometry(), QRect(100, 50, 40, 20));
}

TEST_F(ResizeLayoutTest, MissingOrDeletedWindowsAreRefused) {
  ResizeItemList list;
  EXPECT_EQ(AddResizeItemById(&dialog, 4242, 1, 1, 1, 1, 0, 0, list), -1);
  // The QPointer turns null when the widget is deleted, so the calls below receive a null window.
  QPointer<QWidget> gone = new QWidget(&dialog);
  delete gone.data();
  EXPECT_EQ(AddResizeItemByWnd(&dialog, gone, 1, 1, 1, 1, 0, 0, list), -1);
  EXPECT_EQ(AddResizeItemFromValues(&dialog, gone, LayoutValues{}, list), -1);
  EXPECT_TRUE(list.empty());
  // A window deleted after it was recorded is skipped.
  auto* later = new QWidget(&dialog);
  ASSERT_EQ(AddResizeItemByWnd(&dialog, later, 0, 0, 0, 0, 0, 0, list), 0);
  // The list entry outlives its widget; applying it still returns 0.
  delete later;
  EXPECT_EQ(ApplyResizeLayout(&dialog, 400, 300, 500, 360, list), 0);
}

TEST_F(ResizeLayoutTest, SkinTextMeansTheSameAsTheParameterList) {
  // A skin text A..F means the parameter list A, B, C, D, E, F of AddResizeItemById.
  const std::vector<std::string> texts = {"1,0,1,1,0,0", "0,1,0,1,0,0", "0,0,1,0,1,0", "0,0,0,0,1,1"};
  for (const std::string& text : texts) {
    const LayoutValues parsed = ParseLayoutValues(text);
    ResizeItemList fromText, fromParameters;
    ASSERT_EQ(AddResizeItemFromValues(&dialog, child, parsed, fromText), 0);
    int v[6] = {};
    sscanf(text.c_str(), "%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    ASSERT_EQ(AddResizeItemById(&dialog, 1001, v[0], v[1], v[2], v[3], v[4], v[5], fromParameters), 0);
    // The two routes are compared by the rectangle they lead to, not field by field.
    EXPECT_EQ(ResizeItemRect(fromText[0], 400, 300, 640, 480), ResizeItemRect(fromParameters[0], 400, 300, 640, 480))
        << text;
  }
}

TEST_F(ResizeLayoutTest, RecordsInTheDialogsClientCoordinates) {
  auto* panel = new QWidget(&dialog);
  panel->setGeometry(20, 30, 200, 100);
  auto* inner = new QWidget(panel);
  inner->setGeometry(5, 6, 10, 12);
  ResizeItemList list;
  ASSERT_EQ(AddResizeItemByWnd(&dialog, inner, 1, 0, 1, 0, 0, 0, list), 0);
  // The panel's offset is added to the inner position: 20 + 5 = 25 and 30 + 6 = 36, then the size
  // 10 by 12 gives 35 and 48.
  EXPECT_EQ(list[0].rect, (CRect{25, 36, 35, 48}));
}

}  // namespace
}  // namespace tavix
