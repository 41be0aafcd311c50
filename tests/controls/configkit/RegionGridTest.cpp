// The region grid under scripted mouse input: drawing, resizing, moving, selecting and
// deleting rectangles, the cell masks, and what is painted.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "controls/configkit/CRegionGridWnd.h"
#include "tests/controls/configkit/KitFixture.h"

namespace tavix::configkit {
namespace {

using test::Drag;
using test::MoveTo;
using test::Press;
using test::Release;

// Holds just the four edges, so that lists compare and print without the colour a RegionRect also
// carries.
struct Box {
  int left, top, right, bottom;
  bool operator==(const Box&) const = default;
};

std::vector<Box> Boxes(const CRegionGridWnd& grid) {
  std::vector<Box> boxes;
  for (int i = 0; i < grid.GetCount(); ++i) {
    RegionRect r;
    // Reads the records as stored; GetRect would hold negative edges at 0 and could hide a
    // difference.
    grid.GetRectRecord(i, &r);
    boxes.push_back({r.left, r.top, r.right, r.bottom});
  }
  return boxes;
}

Box Selected(const CRegionGridWnd& grid) {
  const RegionRect& s = grid.Selection();
  return {s.left, s.top, s.right, s.bottom};
}

// A 400 x 300 window of 10-pixel cells.
struct Grid {
  Grid() {
    wnd.resize(400, 300);
    // Rows come before columns: 400 / 40 and 300 / 30 both give 10-pixel cells.
    wnd.SetGrid(30, 40, 400, 300);
  }
  CRegionGridWnd wnd;
};

TEST(RegionGridTest, ScriptedInputGivesTheRectangles) {
  struct Case {
    const char* what;
    std::vector<Box> start;  // added first, the last one selected
    int maxRects;
    std::function<void(QWidget*)> input;
    std::vector<Box> after;
    Box selection;
  };
  // A new rectangle grows outwards to whole cells: (12, 18) goes down to (10, 10), (151, 141) goes
  // up to (160, 150), and a point already on a line stays. A plain click gives 8 cells, or 80
  // pixels, so a start near the far corner is pulled back to 400 - 80 = 320 and 300 - 80 = 220.
  // Moves count whole cells and drop the rest: 25 pixels is 2 cells and 9 is none. The move
  // towards (900, -500) ends with right at 390 and top at 10, one cell short of the edges.
  const std::vector<Case> cases = {
      {"click on empty space: 8 x 8 cells at the cell's corner", {}, 10,
       [](QWidget* w) { Drag(w, {47, 33}, {47, 33}); }, {{40, 30, 120, 110}}, {40, 30, 120, 110}},
      {"drag down-right snaps outwards", {}, 10, [](QWidget* w) { Drag(w, {12, 18}, {151, 141}); },
       {{10, 10, 160, 150}}, {10, 10, 160, 150}},
      {"drag down-right to a cell corner", {}, 10, [](QWidget* w) { Drag(w, {12, 18}, {150, 140}); },
       {{10, 10, 150, 140}}, {10, 10, 150, 140}},
      {"the mirrored drag up-left gives the same", {}, 10, [](QWidget* w) { Drag(w, {150, 140}, {12, 18}); },
       {{10, 10, 150, 140}}, {10, 10, 150, 140}},
      {"and so does the drag up-right", {}, 10, [](QWidget* w) { Drag(w, {12, 140}, {150, 18}); },
       {{10, 10, 150, 140}}, {10, 10, 150, 140}},
      {"start near the right edge is held 8 cells inside", {}, 10, [](QWidget* w) { Drag(w, {395, 295}, {395, 295}); },
       {{320, 220, 400, 300}}, {320, 220, 400, 300}},
      {"end beyond the window stops at its edge", {}, 10, [](QWidget* w) { Drag(w, {0, 0}, {450, 350}); },
       {{0, 0, 400, 300}}, {0, 0, 400, 300}},
      {"full list: a click on empty space does nothing", {{0, 0, 80, 80}}, 1,
       [](QWidget* w) { Drag(w, {200, 200}, {300, 280}); }, {{0, 0, 80, 80}}, {0, 0, 80, 80}},
      {"full list: the bottom-right handle still resizes", {{0, 0, 80, 80}}, 1,
       [](QWidget* w) { Drag(w, {81, 79}, {200, 150}); }, {{0, 0, 200, 150}}, {0, 0, 200, 150}},
      {"top-left handle resizes against the bottom-right corner", {{100, 100, 200, 200}}, 10,
       [](QWidget* w) { Drag(w, {99, 101}, {52, 61}); }, {{50, 60, 200, 200}}, {50, 60, 200, 200}},
      {"move by less than a cell stays", {{100, 100, 200, 200}}, 10,
       [](QWidget* w) { Drag(w, {150, 150}, {159, 141}); }, {{100, 100, 200, 200}}, {100, 100, 200, 200}},
      {"move 2.5 cells right moves 2", {{100, 100, 200, 200}}, 10,
       [](QWidget* w) { Drag(w, {150, 150}, {175, 150}); }, {{120, 100, 220, 200}}, {120, 100, 220, 200}},
      {"move in steps keeps the remainder", {{100, 100, 200, 200}}, 10,
       [](QWidget* w) {
         // The steps are 5, 6 and 5 pixels, each less than a cell. Rounding each one alone would
         // not move the rectangle; carried over, they add up to 16, which is one cell.
         Press(w, {150, 150});
         MoveTo(w, {155, 150});
         MoveTo(w, {161, 150});
         MoveTo(w, {166, 150});
         Release(w, {166, 150});
       },
       {{110, 100, 210, 200}}, {110, 100, 210, 200}},
      {"a move cannot leave the window", {{100, 100, 200, 200}}, 10,
       [](QWidget* w) { Drag(w, {150, 150}, {900, -500}); }, {{290, 10, 390, 110}}, {290, 10, 390, 110}},
      {"right click inside the selection deletes it", {{0, 0, 80, 80}, {100, 100, 200, 200}}, 10,
       [](QWidget* w) { Press(w, {150, 150}, Qt::RightButton); }, {{0, 0, 80, 80}}, {0, 0, 0, 0}},
      {"right click inside another one selects it", {{0, 0, 80, 80}, {100, 100, 200, 200}}, 10,
       [](QWidget* w) { Press(w, {40, 40}, Qt::RightButton); }, {{0, 0, 80, 80}, {100, 100, 200, 200}},
       {0, 0, 80, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Grid grid;
    // The limit is set before the start rectangles, which must fit within it. In the full-list
    // cases one rectangle already reaches the limit of 1, so just resizing is left.
    grid.wnd.SetMaxRects(c.maxRects);
    for (const Box& b : c.start) ASSERT_TRUE(grid.wnd.AddRect(b.left, b.top, b.right, b.bottom));
    c.input(&grid.wnd);
    EXPECT_EQ(Boxes(grid.wnd), c.after);
    EXPECT_EQ(Selected(grid.wnd), c.selection);
  }
}

TEST(RegionGridTest, ClickInsideAnotherRectangleSelectsItAndTellsTheCallback) {
  Grid grid;
  ASSERT_TRUE(grid.wnd.AddRect(0, 0, 80, 80));
  ASSERT_TRUE(grid.wnd.AddRect(100, 100, 200, 200));
  std::vector<std::vector<int>> calls;
  // The callback is set after both AddRect calls, so the selections they make are not recorded.
  // The 77 is handed back as the last argument of each call.
  grid.wnd.SetSelectionCallback([&](int index, int value, uintptr_t user) {
    calls.push_back({index, value, static_cast<int>(user)});
  }, 77);
  Drag(&grid.wnd, {40, 40}, {40, 40});
  Drag(&grid.wnd, {40, 40}, {40, 40});  // already selected: not told again
  EXPECT_EQ(calls, (std::vector<std::vector<int>>{{0, 1, 77}}));
  EXPECT_EQ(Selected(grid.wnd), (Box{0, 0, 80, 80}));
}

TEST(RegionGridTest, ListOperationsAndReports) {
  Grid grid;
  RegionRect r;
  // On an empty list GetRectRecord still fills in an empty rectangle, while GetRect reports
  // failure.
  grid.wnd.GetRectRecord(0, &r);
  EXPECT_TRUE(r.IsEmpty());
  EXPECT_FALSE(grid.wnd.GetRect(0, &r));
  // Edges outside the window are accepted and stored as given; the two getters below differ in
  // whether they show them.
  ASSERT_TRUE(grid.wnd.AddRect(-5, -2, 60, 70));
  ASSERT_TRUE(grid.wnd.AddRect(100, 100, 180, 180));
  ASSERT_TRUE(grid.wnd.GetRect(0, &r));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 60);
  EXPECT_EQ(r.colour, CRegionGridWnd::kRectColour);
  grid.wnd.GetRectRecord(0, &r);
  EXPECT_EQ(r.left, -5);  // the record as stored
  grid.wnd.GetRectRecord(9, &r);
  EXPECT_EQ(r.left, 100);  // past the end: the last one
  EXPECT_FALSE(grid.wnd.GetRect(2, &r));
  EXPECT_FALSE(grid.wnd.GetRect(-1, &r));
  EXPECT_EQ(grid.wnd.DeleteSelected(), 1);
  // Deleting leaves nothing selected although one rectangle remains, so a second call finds
  // nothing to delete and gives -1.
  EXPECT_EQ(grid.wnd.DeleteSelected(), -1);
  // One rectangle is left, so a limit of 1 makes the list full and the next AddRect must fail.
  grid.wnd.SetMaxRects(1);
  EXPECT_FALSE(grid.wnd.AddRect(0, 0, 10, 10));
  // The timer is started so that the check below shows that ClearRects stops it.
  grid.wnd.StartRedrawTimer();
  grid.wnd.ClearRects();
  EXPECT_EQ(grid.wnd.GetCount(), 0);
  EXPECT_FALSE(grid.wnd.IsRedrawing());
  // A grid of 0 rows keeps the old one.
  grid.wnd.SetGrid(0, 8, 400, 300);
  // Had the 8 columns been taken, the width would be 400 / 8 = 50.
  EXPECT_EQ(grid.wnd.CellWidth(), 10);
}

TEST(RegionGridTest, CorneredHitsAndHandles) {
  Grid grid;
  ASSERT_TRUE(grid.wnd.AddRect(100, 100, 200, 200));
  EXPECT_EQ(grid.wnd.HitTest(100, 150), -1);  // edges are outside
  EXPECT_EQ(grid.wnd.HitTest(101, 199), 0);
  struct Case {
    int x, y, corner;
  };
  // Corners are numbered 1 top-left, 2 top-right, 3 bottom-left and 4 bottom-right, with 0 for
  // none. A handle reaches 2 pixels from its corner: x 98 still hits the one at 100 and x 97
  // misses.
  for (const Case& c : std::vector<Case>{{98, 98, 1}, {202, 102, 2}, {97, 200, 0}, {100, 202, 3}, {201, 199, 4}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(grid.wnd.HitCorner(c.x, c.y), c.corner);
  }
}

TEST(RegionGridTest, CellMasksBothWays) {
  CRegionGridWnd grid;
  grid.resize(80, 60);
  grid.SetGrid(3, 4, 80, 60);  // 20 x 20 cells
  ASSERT_TRUE(grid.AddRect(20, 0, 60, 40));  // cells (0,1) (0,2) (1,1) (1,2)
  // A cell counts when it is wholly covered. Cell (2,0) spans x 0 to 20 and the rectangle starts
  // at 5, so it is left out.
  ASSERT_TRUE(grid.AddRect(5, 40, 40, 60));  // covers cell (2,1) only
  // The mask runs row by row, so cell (2,1) is entry 2 * 4 + 1 = 9. There are two entries more
  // than the 12 cells, and the filling of 9s shows that those are set to 0 as well.
  std::vector<uint8_t> mask(14, 9);
  ASSERT_TRUE(grid.GetCellMask(mask.data(), static_cast<int>(mask.size())));
  EXPECT_EQ(mask, (std::vector<uint8_t>{0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0}));

  std::vector<uint8_t> twelve(12, 1);
  grid.SetMaxRects(10);
  // The mask replaces the old list with one rectangle for each set cell, stopping at the limit of
  // 10 and still returning true. The tenth is entry 9, cell (2,1); had the two old rectangles
  // stayed, it would be entry 7.
  ASSERT_TRUE(grid.SetCellMask(twelve.data(), 12));
  ASSERT_EQ(grid.GetCount(), 10);
  RegionRect last;
  grid.GetRectRecord(9, &last);
  EXPECT_EQ((Box{last.left, last.top, last.right, last.bottom}), (Box{20, 40, 40, 60}));
}

TEST(RegionGridTest, PaintsBackgroundRectanglesAndHandles) {
  Grid grid;
  ASSERT_TRUE(grid.wnd.AddRect(200, 150, 320, 250));
  // The rectangle added last is the selected one, and handles are expected on it alone. The sample
  // at (152, 122) lies 2 pixels outside its corner (150, 120), so a handle also covers ground
  // beyond the rectangle.
  ASSERT_TRUE(grid.wnd.AddRect(30, 40, 150, 120));  // selected
  const QImage image = test::Shot(&grid.wnd, "region_grid");
  EXPECT_EQ(test::Rgb(image, 5, 5), 0x6464FFu);      // background
  EXPECT_EQ(test::Rgb(image, 250, 200), 0x807FA2u);  // a rectangle
  EXPECT_EQ(test::Rgb(image, 90, 80), 0x807FA2u);    // the selection
  EXPECT_EQ(test::Rgb(image, 30, 40), 0xC8C800u);    // its corner handles
  EXPECT_EQ(test::Rgb(image, 152, 122), 0xC8C800u);
  EXPECT_EQ(test::Rgb(image, 200, 150), 0x807FA2u);  // the other has none
}

}  // namespace
}  // namespace tavix::configkit
