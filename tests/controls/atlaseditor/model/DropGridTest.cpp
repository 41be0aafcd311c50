// Positions of the items of one drop.
#include <gtest/gtest.h>

#include <vector>

#include "controls/atlaseditor/model/DropGrid.h"

namespace tavix::atlaseditor {
namespace {

// Items run to the right 50 apart, the first 20 left of and 30 above the drop point, so (300, 200)
// gives (280, 170). At width 400 the third item goes back to x 280, 50 lower. A drop at y 810 over
// a height of 800 starts at (80, 50) instead.
TEST(DropGridTest, RowsWrapAtTheRightEdgeAndRestartPastTheBottom) {
  struct Case {
    const char* what;
    int x, y, w, h;
    size_t count;
    std::vector<DropPoint> points;
  } cases[] = {
      {"a row of three", 300, 200, 1000, 800, 3, {{280, 170}, {330, 170}, {380, 170}}},
      {"nothing dropped", 300, 200, 1000, 800, 0, {}},
      {"wraps at the right edge", 300, 200, 400, 800, 3, {{280, 170}, {330, 170}, {280, 220}}},
      {"restarts past the bottom", 300, 810, 1000, 800, 2, {{80, 50}, {130, 50}}},
      {"a drop near the top left", 10, 5, 1000, 800, 1, {{-10, -25}}},
  };
  for (const Case& c : cases) EXPECT_EQ(DropPositions(c.x, c.y, c.w, c.h, c.count), c.points) << c.what;
}

}  // namespace
}  // namespace tavix::atlaseditor
