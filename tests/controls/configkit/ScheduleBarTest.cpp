// The schedule bar and the day bar: the range rule, the refusals, and what is painted.
#include <gtest/gtest.h>

#include <vector>

#include "controls/configkit/CDayBarWnd.h"
#include "controls/configkit/CScheduleBarWnd.h"
#include "tests/controls/configkit/KitFixture.h"

namespace tavix::configkit {
namespace {

using test::Rgb;
using test::Shot;

constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kBlue = 0xFF0000;

// The cells of a row equal to the value, as first..last runs.
std::vector<std::pair<int, int>> Runs(const CScheduleBarWnd& bar, uint32_t value, int row) {
  std::vector<std::pair<int, int>> runs;
  for (int c = 0; c < kDayCells; ++c) {
    uint32_t cell = 0;
    if (!bar.GetCell(c, row, &cell) || cell != value) continue;
    if (!runs.empty() && runs.back().second == c - 1) {
      runs.back().second = c;
    } else {
      runs.push_back({c, c});
    }
  }
  return runs;
}

TEST(ScheduleBarTest, FillAndClearRangesFollowTheRangeRule) {
  struct Case {
    const char* what;
    int from, to, row;
    uint32_t value;
    bool clear;
    bool ok;
    std::vector<std::pair<int, int>> redRow0, redRow1;  // after a red fill of 0..720 of row 1 first
  };
  const std::vector<Case> cases = {
      {"whole row", 0, 720, 0, kRed, false, true, {{0, 719}}, {{0, 719}}},
      {"equal ends: one cell", 100, 100, 0, kRed, false, true, {{100, 100}}, {{0, 719}}},
      {"reversed: both ends", 120, 60, 0, kRed, false, true, {{60, 120}}, {{0, 719}}},
      {"reversed from 720 stops at 719", 720, 700, 0, kRed, false, true, {{700, 719}}, {{0, 719}}},
      {"every row", 10, 20, -1, kRed, false, true, {{10, 19}}, {{0, 719}}},
      {"empty value refused", 0, 720, 0, kEmptyCell, false, false, {}, {{0, 719}}},
      {"end above 720 refused", 0, 721, 0, kRed, false, false, {}, {{0, 719}}},
      {"negative end refused", -1, 10, 0, kRed, false, false, {}, {{0, 719}}},
      {"row -2 refused", 0, 10, -2, kRed, false, false, {}, {{0, 719}}},
      {"row past the end refused", 0, 10, 2, kRed, false, false, {}, {{0, 719}}},
      {"clear a range of row 1", 100, 200, 1, 0, true, true, {}, {{0, 99}, {200, 719}}},
      {"clear every row", 700, 720, -1, 0, true, true, {}, {{0, 699}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CScheduleBarWnd bar;
    ASSERT_TRUE(bar.SetRowCount(2));
    ASSERT_TRUE(bar.FillRange(0, 720, kRed, 1));
    const bool ok = c.clear ? bar.ClearRange(c.from, c.to, c.row) : bar.FillRange(c.from, c.to, c.value, c.row);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(Runs(bar, kRed, 0), c.redRow0);
    EXPECT_EQ(Runs(bar, kRed, 1), c.redRow1);
  }
}

TEST(ScheduleBarTest, RowsCountsAndCellsAreBoundsChecked) {
  CScheduleBarWnd bar;
  EXPECT_EQ(bar.GetRowCount(), 1);
  EXPECT_FALSE(bar.SetRowCount(-1));
  EXPECT_EQ(bar.GetRowCount(), 1);
  ASSERT_TRUE(bar.SetRowCount(3));
  EXPECT_TRUE(bar.FillRow(kBlue, -1));
  EXPECT_EQ(bar.CountValue(kBlue, 2), 720);
  EXPECT_TRUE(bar.ClearRow(1));
  EXPECT_EQ(bar.CountValue(kEmptyCell, 1), 720);
  EXPECT_FALSE(bar.FillRow(kBlue, 3));
  EXPECT_EQ(bar.CountValue(kBlue, -1), 0);
  EXPECT_EQ(bar.CountValue(kBlue, 3), 0);
  uint32_t cell = 7;
  EXPECT_FALSE(bar.GetCell(0, 3, &cell));
  EXPECT_FALSE(bar.GetCell(720, 0, &cell));
  EXPECT_EQ(cell, 7u);
  // A new row count drops every cell.
  ASSERT_TRUE(bar.SetRowCount(2));
  EXPECT_EQ(bar.CountValue(kEmptyCell, 0), 720);
  ASSERT_TRUE(bar.SetRowCount(0));
  EXPECT_FALSE(bar.FillRange(0, 10, kRed, -1));
}

TEST(ScheduleBarTest, PaintsRunsSeparatorsAndCaption) {
  CScheduleBarWnd bar;
  bar.resize(720, 140);
  ASSERT_TRUE(bar.SetRowCount(7));
  ASSERT_TRUE(bar.FillRange(0, 360, kRed, 0));
  ASSERT_TRUE(bar.FillRange(180, 540, kBlue, 3));
  bar.SetDrawFlag(1);
  bar.SetCaption("Mon", 0x000000);
  const QImage image = Shot(&bar, "schedule_bar");
  // Row 0 (y 0..19, above the caption): red over exactly the left half.
  EXPECT_EQ(Rgb(image, 0, 3), 0xFF0000u);
  EXPECT_EQ(Rgb(image, 359, 3), 0xFF0000u);
  EXPECT_EQ(Rgb(image, 360, 3), 0xFFFFFFu);
  EXPECT_EQ(Rgb(image, 719, 3), 0xFFFFFFu);
  // Row 3 (y 60..79): blue over cells 180..539.
  EXPECT_EQ(Rgb(image, 179, 70), 0xFFFFFFu);
  EXPECT_EQ(Rgb(image, 180, 70), 0x0000FFu);
  EXPECT_EQ(Rgb(image, 539, 70), 0x0000FFu);
  EXPECT_EQ(Rgb(image, 540, 70), 0xFFFFFFu);
  // The first boundary's marks green one pixel above it, the others red on theirs.
  EXPECT_EQ(Rgb(image, 1, 19), 0x2E8B57u);
  EXPECT_EQ(Rgb(image, 718, 19), 0x2E8B57u);
  for (int k = 2; k < 7; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Rgb(image, 0, k * 20), 0xB22222u);
    EXPECT_EQ(Rgb(image, 719, k * 20), 0xB22222u);
    EXPECT_EQ(Rgb(image, 3, k * 20), 0xFFFFFFu);
  }
  // Two-hour marks in the caption colour along the top, every 60 cells.
  EXPECT_EQ(Rgb(image, 420, 1), 0x000000u);
  EXPECT_EQ(Rgb(image, 425, 1), 0xFFFFFFu);
}

// The first row with ink of a bar of the height holding only its caption; -1 for none.
int FirstInkRow(int height) {
  CScheduleBarWnd bar;
  bar.resize(400, height);
  bar.SetCaption("Alarm", 0xFFFFFF);  // white marks: only the caption inks the white row
  const QImage image = bar.grab().toImage();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (Rgb(image, x, y) != 0xFFFFFFu) return y;
    }
  }
  return -1;
}

TEST(ScheduleBarTest, CaptionNeedsAWindowAbove15Pixels) {
  EXPECT_EQ(FirstInkRow(15), -1);
  const int low = FirstInkRow(18);  // the caption's cell at y 3
  const int high = FirstInkRow(24);  // at y 5
  EXPECT_GE(low, 3);
  EXPECT_LE(low, 3 + 6);
  EXPECT_EQ(high - low, 2);
}

TEST(DayBarTest, OneRowWithTheSameRangeRule) {
  CDayBarWnd bar;
  bar.resize(360, 30);
  bar.FillRange(120, 60, kRed);
  EXPECT_EQ(bar.CountValue(kRed), 61);
  bar.FillRange(0, 10, kEmptyCell);
  bar.FillRange(0, 721, kBlue);
  EXPECT_EQ(bar.CountValue(kEmptyCell), 720 - 61);
  bar.ClearRange(100, 70);
  EXPECT_EQ(bar.CountValue(kRed), 30);
  EXPECT_EQ(bar.GetCell(100), kEmptyCell);
  EXPECT_EQ(bar.GetCell(101), kRed);
  EXPECT_EQ(bar.GetCell(720), kEmptyCell);
  bar.FillAll(kEmptyCell);  // whole-bar fills take any value
  EXPECT_EQ(bar.CountValue(kRed), 0);
  bar.FillRange(360, 720, kBlue);
  bar.SetCaption("Day", 0x000000);
  const QImage image = Shot(&bar, "day_bar");
  EXPECT_EQ(Rgb(image, 179, 20), 0xFFFFFFu);
  EXPECT_EQ(Rgb(image, 180, 20), 0x0000FFu);
  EXPECT_EQ(Rgb(image, 30, 1), 0x000000u);  // the first two-hour mark
  bar.SetTickFlag(0);
  EXPECT_EQ(Rgb(bar.grab().toImage(), 30, 1), 0xFFFFFFu);
}

}  // namespace
}  // namespace tavix::configkit
