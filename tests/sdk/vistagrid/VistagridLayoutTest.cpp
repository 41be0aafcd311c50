// Split layouts: every layout of the table tiles its area, and the control shows the
// layout that a split count asks for, clamped to its windows.
#include <gtest/gtest.h>

#include <QRegion>

#include "sdk/vistagrid/CVistagrid.h"
#include "sdk/vistagrid/VistagridLayout.h"

namespace tavix::vistagrid::test {
namespace {

// The rectangles lie inside `area`, do not overlap and cover it whole.
void ExpectTiles(const std::vector<QRect>& rects, const QRect& area, const std::string& what) {
  // Rectangles that stay inside the area and do not overlap can only add up to its pixel count if
  // no gap is left. For 1024 x 753 that is 771072.
  long long sum = 0;
  QRegion covered;
  for (size_t i = 0; i < rects.size(); ++i) {
    EXPECT_TRUE(area.contains(rects[i])) << what << " window " << i;
    EXPECT_FALSE(rects[i].isEmpty()) << what << " window " << i;
    sum += static_cast<long long>(rects[i].width()) * rects[i].height();
    // Starting after i compares each pair once and no rectangle with itself.
    for (size_t j = i + 1; j < rects.size(); ++j) {
      EXPECT_FALSE(rects[i].intersects(rects[j])) << what << " windows " << i << " and " << j;
    }
    covered += rects[i];
  }
  EXPECT_EQ(sum, static_cast<long long>(area.width()) * area.height()) << what;
  EXPECT_EQ(covered, QRegion(area)) << what;
}

TEST(VistagridLayoutTest, EveryLayoutHasItsWindowsAndTilesOddSizes) {
  const std::vector<int> expected = {1, 4, 6, 7, 8, 9, 13, 16, 20, 25, 36, 49, 64, 81, 100, 121};
  ASSERT_EQ(VistagridLayout::Counts(), expected);
  for (int count : expected) {
    // 1024 and 753 leave remainders in many layouts, the second area does not begin at (0, 0), and
    // the third gives 121 windows just 11 x 11 pixels each.
    for (const QRect area : {QRect(0, 0, 1024, 753), QRect(5, 7, 333, 251), QRect(0, 0, 121, 121)}) {
      const std::vector<QRect> rects = VistagridLayout::Rects(count, area);
      ASSERT_EQ(static_cast<int>(rects.size()), count) << count;
      ExpectTiles(rects, area, "layout " + std::to_string(count));
    }
  }
  EXPECT_TRUE(VistagridLayout::Cells(5).empty());
  EXPECT_TRUE(VistagridLayout::Cells(144).empty());
}

TEST(VistagridLayoutTest, IrregularLayoutsPutTheirLargeWindowsInPlace) {
  const QRect area(0, 0, 400, 400);
  // 6: window 0 covers two thirds both ways; 8: window 0 three quarters; 13: window 5 the centre.
  EXPECT_EQ(VistagridLayout::Rects(6, area)[0], QRect(0, 0, 266, 266));
  // Edges round down: two thirds of 400 is 266.67 and ends at 266, while three quarters is exactly
  // 300.
  EXPECT_EQ(VistagridLayout::Rects(8, area)[0], QRect(0, 0, 300, 300));
  EXPECT_EQ(VistagridLayout::Rects(13, area)[5], QRect(100, 100, 200, 200));
  // Three windows take a quarter of the area each, and the remaining four share the lower right
  // quarter as 100 x 100 cells.
  const std::vector<QRect> seven = VistagridLayout::Rects(7, area);
  EXPECT_EQ(seven[0], QRect(0, 0, 200, 200));
  EXPECT_EQ(seven[1], QRect(200, 0, 200, 200));
  EXPECT_EQ(seven[2], QRect(0, 200, 200, 200));
  EXPECT_EQ(seven[3], QRect(200, 200, 100, 100));
}

struct SplitCase {
  int maxWindows;
  int count;
  int shown;     // windows shown afterwards
  int accepted;  // the method's result
};

TEST(VistagridLayoutTest, SplitCountShowsTheLayoutClampedToTheWindows) {
  // A count is first cut to the windows available, then to the largest layout that fits: 16 with
  // 10 windows becomes 10 and shows 9, and 5 shows 4. Counts below 1 are refused with 0.
  const SplitCase cases[] = {
      {121, 1, 1, 1},   {121, 4, 4, 1},     {121, 6, 6, 1},     {121, 7, 7, 1},   {121, 8, 8, 1},
      {121, 9, 9, 1},   {121, 13, 13, 1},   {121, 16, 16, 1},   {121, 20, 20, 1}, {121, 25, 25, 1},
      {121, 36, 36, 1}, {121, 49, 49, 1},   {121, 64, 64, 1},   {121, 81, 81, 1}, {121, 100, 100, 1},
      {121, 121, 121, 1}, {121, 144, 121, 1}, {121, 5, 4, 1},   {16, 25, 16, 1},  {10, 16, 9, 1},
      {121, 0, 9, 0},   {121, -4, 9, 0},
  };
  for (const SplitCase& c : cases) {
    CVistagrid grid;
    grid.resize(1024, 753);
    grid.SetMaxWindowCount(static_cast<int16_t>(c.maxWindows));
    // A known split to start from: a refused count must leave these 9 windows in place.
    grid.SetSplitCount(9);
    EXPECT_EQ(grid.SetSplitCount(c.count), c.accepted) << c.count;
    int32_t full = -1;
    int16_t shown = -1;
    grid.GetScreenInfo(&full, &shown);
    EXPECT_EQ(shown, c.shown) << c.count << " of " << c.maxWindows;
    EXPECT_EQ(full, 0);
    std::vector<QRect> rects;
    for (int i = 0; i < grid.WindowCount(); ++i) {
      if (i < c.shown) {
        rects.push_back(grid.WindowRect(i));
        // isHidden and not isVisible, because the grid itself is never shown and its children are
        // therefore not visible in any case.
        EXPECT_FALSE(grid.Window(i)->isHidden()) << c.count << " window " << i;
        EXPECT_TRUE(grid.WindowRect(i).contains(grid.Window(i)->geometry())) << i;
      } else {
        // A window outside the split must not keep the rectangle of an earlier layout.
        EXPECT_TRUE(grid.WindowRect(i).isNull()) << c.count << " window " << i;
        EXPECT_TRUE(grid.Window(i)->isHidden()) << c.count << " window " << i;
      }
    }
    ExpectTiles(rects, grid.rect(), "split " + std::to_string(c.count));
  }
}

TEST(VistagridLayoutTest, FullScreenShowsTheSelectedWindowAlone) {
  CVistagrid grid;
  grid.resize(640, 480);
  grid.SetSplitCount(9);
  ASSERT_EQ(grid.SelectWindow(4), 1);
  grid.SetFullScreen(1);
  int32_t full = 0;
  int16_t shown = 0;
  grid.GetScreenInfo(&full, &shown);
  EXPECT_EQ(full, 1);
  EXPECT_EQ(shown, 9) << "the split stays";
  EXPECT_EQ(grid.WindowRect(4), grid.rect());
  // Covers all windows, including those beyond the split of 9.
  for (int i = 0; i < grid.WindowCount(); ++i) EXPECT_EQ(grid.Window(i)->isHidden(), i != 4) << i;
  grid.SetAllWindowsFlag(0);
  // Ending full screen puts the window back into its cell of the unchanged split.
  EXPECT_EQ(grid.WindowRect(4), VistagridLayout::Rects(9, grid.rect())[4]);
}

TEST(VistagridLayoutTest, FewerWindowsDropTheSelectionAndTheSplitBeyondThem) {
  CVistagrid grid;
  grid.resize(640, 480);
  grid.SetMaxWindowCount(121);
  grid.SetSplitCount(36);
  grid.SelectWindow(30);
  // Cuts the windows from 121 to 16. The split of 36 shrinks to 16 with them, and window 30 no
  // longer exists, so nothing is selected.
  grid.SetShortOption(16);
  EXPECT_EQ(grid.WindowCount(), 16);
  EXPECT_EQ(grid.WindowsShown(), 16);
  EXPECT_EQ(grid.GetSelectedWindow(), -1);
  EXPECT_EQ(grid.SelectWindow(16), 0);
  // -1 is what an empty selection reads as, but it is not accepted as a window to select.
  EXPECT_EQ(grid.SelectWindow(-1), 0);
}

}  // namespace
}  // namespace tavix::vistagrid::test
