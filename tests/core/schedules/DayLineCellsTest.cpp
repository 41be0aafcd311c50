/*
 * Pins down the per-minute cells behind a day line and the checks on a day's record periods.
 * CDayLineCells keeps a colour for each minute of a row; SetRange paints minutes, Runs joins equal
 * neighbours into pairs with both ends included, and RunLeft and RunRight turn a run into pixel
 * edges. The period tests fill a few slots of a day, then look for begin times after end times and
 * clamp fields that are out of range. Each test builds its own line or periods, so their order
 * does not matter.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/schedules/DayTimeLine.h"
#include "core/schedules/PeriodCheck.h"

namespace tavix {
namespace day_line_cells_test {
namespace {

constexpr COLORREF kGreen = RGB(0, 200, 0);
constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr COLORREF kWhite = CDayLineCells::kBackground;

TEST(DayLineCells, FreshLineIsOneWhiteRun) {
  CDayLineCells line;
  EXPECT_EQ(line.RowCount(), 1);
  EXPECT_EQ(line.Runs(0), (std::vector<DayLineRun>{{0, 1439, kWhite}}));
  EXPECT_TRUE(line.Runs(1).empty());
}

// The order of the two ends decides what is painted: from below to leaves the end out, from above
// to takes in both, and equal ends give one cell. So 480, 540 stops at 539, while 540, 480
// includes 540. The call answers 1 when it paints and 0 when it refuses, and a refusal leaves the
// cells as they were.
TEST(DayLineCells, SetRangeColoursOrRefuses) {
  struct Case {
    const char* what;
    int rows, from, to;
    COLORREF color;
    int row, result;
    std::vector<DayLineRun> row0;
  };
  const std::vector<DayLineRun> blank = {{0, 1439, kWhite}};
  // clang-format off
  const std::vector<Case> cases = {
      {"08:00 up to 09:00 excluded", 1, 480, 540, kGreen, 0, 1,
       {{0, 479, kWhite}, {480, 539, kGreen}, {540, 1439, kWhite}}},
      {"reversed: both ends included", 1, 540, 480, kGreen, 0, 1,
       {{0, 479, kWhite}, {480, 540, kGreen}, {541, 1439, kWhite}}},
      {"end 1440 excluded is the last cell", 1, 1380, 1440, kGreen, 0, 1, {{0, 1379, kWhite}, {1380, 1439, kGreen}}},
      {"from equal to to colours one cell", 1, 600, 600, kGreen, 0, 1,
       {{0, 599, kWhite}, {600, 600, kGreen}, {601, 1439, kWhite}}},
      {"last minute alone", 1, 1439, 1439, kGreen, 0, 1, {{0, 1438, kWhite}, {1439, 1439, kGreen}}},
      {"from 1440 reversed reaches past the row", 2, 1440, 1000, kGreen, 0, 0, blank},
      {"from 1440 to 1440", 1, 1440, 1440, kGreen, 0, 0, blank},
      {"minute 1441", 1, 0, 1441, kGreen, 0, 0, blank},
      {"negative minute", 1, -1, 10, kGreen, 0, 0, blank},
      {"background colour", 1, 0, 10, kWhite, 0, 0, blank},
      {"row 1 of one", 1, 0, 10, kGreen, 1, 0, blank},
      {"row -2", 1, 0, 10, kGreen, -2, 0, blank},
      {"no cells", 0, 0, 10, kGreen, -1, 0, {}},
      {"every row", 2, 0, 10, kGreen, -1, 1, {{0, 9, kGreen}, {10, 1439, kWhite}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDayLineCells line;
    ASSERT_EQ(line.SetRowCount(c.rows), 1);
    // 1440 is accepted only as an excluded end. As the start, or reversed with 1000, it would
    // itself be a cell to paint, and the last cell is 1439.
    EXPECT_EQ(line.SetRange(c.from, c.to, c.color, c.row), c.result);
    EXPECT_EQ(line.Runs(0), c.row0);
    if (c.rows == 2) {
      // The second row is untouched unless every row was asked for.
      EXPECT_EQ(line.Runs(1), c.row == -1 ? c.row0 : blank);
    }
  }
}

TEST(DayLineCells, RunsFollowEveryColourChangeAndMapToPixels) {
  CDayLineCells line;
  // With the end excluded, 0 to 1 is cell 0 alone, and the next two ranges start exactly where the
  // one before stopped.
  ASSERT_EQ(line.SetRange(0, 1, kRed, 0), 1);
  ASSERT_EQ(line.SetRange(1, 3, kGreen, 0), 1);
  ASSERT_EQ(line.SetRange(3, 720, kRed, 0), 1);
  ASSERT_EQ(line.SetRange(1439, 1439, kGreen, 0), 1);
  const std::vector<DayLineRun> runs = line.Runs(0);
  ASSERT_EQ(runs, (std::vector<DayLineRun>{
                      {0, 0, kRed}, {1, 2, kGreen}, {3, 719, kRed}, {720, 1438, kWhite}, {1439, 1439, kGreen}}));
  // The runs tile the row without gaps.
  int next = 0;
  for (const DayLineRun& run : runs) {
    EXPECT_EQ(run.from, next);
    next = run.to + 1;
  }
  EXPECT_EQ(next, kDayMinutes);
  EXPECT_EQ(line.Cell(0, 2), kGreen);
  // Minute 1440 is past the row and reads as background.
  EXPECT_EQ(line.Cell(0, 1440), kWhite);
  // 480..539 on a line 1440 pixels wide spans x 480 to 540; on 720 pixels 240 to 270.
  const DayLineRun morning{480, 539, kGreen};
  EXPECT_EQ(CDayLineCells::RunLeft(morning, 1440), 480);
  // The right edge comes from the minute after the run, because to is inclusive: 540 * 720 / 1440
  // = 270. Neighbouring runs therefore share an edge.
  EXPECT_EQ(CDayLineCells::RunRight(morning, 1440), 540);
  EXPECT_EQ(CDayLineCells::RunLeft(morning, 720), 240);
  EXPECT_EQ(CDayLineCells::RunRight(morning, 720), 270);
  EXPECT_EQ(CDayLineCells::RunRight(runs.back(), 333), 333);
}

TEST(DayLineCells, ClearRowsAndRowCount) {
  CDayLineCells line;
  ASSERT_EQ(line.SetRowCount(3), 1);
  ASSERT_EQ(line.SetRange(0, 100, kGreen, -1), 1);
  // Three rows are numbered 0 to 2, so 3 is refused; -1 stands for every row, but -2 is just a bad
  // index.
  EXPECT_EQ(line.ClearRows(3), 0);
  EXPECT_EQ(line.ClearRows(-2), 0);
  EXPECT_EQ(line.ClearRows(1), 1);
  EXPECT_EQ(line.Cell(0, 50), kGreen);
  EXPECT_EQ(line.Cell(1, 50), kWhite);
  EXPECT_EQ(line.Cell(2, 50), kGreen);
  EXPECT_EQ(line.ClearRows(-1), 1);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(line.Runs(r).size(), 1u);
  // A negative count is refused and keeps the three rows. Zero is accepted, after which even -1
  // finds nothing to clear and answers 0.
  EXPECT_EQ(line.SetRowCount(-1), 0);
  EXPECT_EQ(line.RowCount(), 3);
  ASSERT_EQ(line.SetRowCount(0), 1);
  EXPECT_EQ(line.ClearRows(-1), 0);
}

// Slots that are not listed stay 00:00-00:00, which the check accepts as empty. An index given
// twice keeps the later period.
RecordDayPeriods Periods(std::initializer_list<std::pair<int, RecordPeriod>> set) {
  RecordDayPeriods periods{};
  for (const auto& [index, period] : set) periods[static_cast<size_t>(index)] = period;
  return periods;
}

// Indices are zero-based but the message counts from 1, so index 4 reads Period05. Only begin
// after end is wrong, which also rules out a period across midnight: 22:00 to 00:00 compares as
// 1320 against 0.
TEST(PeriodCheck, FindsEveryWrongPeriodAndNamesTheHighest) {
  struct Case {
    const char* what;
    RecordDayPeriods periods;
    std::vector<int> wrong;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"all empty", {}, {}, ""},
      {"begin equal to end", Periods({{0, {9, 0, 9, 0}}}), {}, ""},
      {"full day", Periods({{5, {0, 0, 23, 59}}}), {}, ""},
      {"one minute late", Periods({{1, {9, 1, 9, 0}}}), {1}, "Period02   error!Begin time is over end time!"},
      {"rows 3 and 5",
       Periods({{2, {10, 0, 9, 0}}, {4, {10, 0, 9, 0}}}),
       {2, 4},
       "Period05   error!Begin time is over end time!"},
      {"ends at 00:00", Periods({{0, {22, 0, 0, 0}}}), {0}, "Period01   error!Begin time is over end time!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WrongPeriods(c.periods), c.wrong);
    EXPECT_EQ(HighestWrongPeriod(c.periods), c.wrong.empty() ? -1 : c.wrong.back());
    EXPECT_EQ(PeriodErrorMessage(c.periods), c.message);
  }
}

TEST(PeriodCheck, FieldsClampToTheLastHourAndMinute) {
  EXPECT_EQ(ClampHour(25), 23);
  EXPECT_EQ(ClampHour(23), 23);
  EXPECT_EQ(ClampHour(7), 7);
  EXPECT_EQ(ClampMinute(60), 59);
  EXPECT_EQ(ClampMinute(99), 59);
  EXPECT_EQ(ClampMinute(5), 5);
  // Each field is cut on its own with no carry into the hour: 24:60 becomes 23:59, not 01:00 of
  // the next day.
  RecordDayPeriods periods = Periods({{0, {24, 60, 99, 200}}, {1, {8, 5, 9, 30}}});
  ClampPeriods(periods);
  EXPECT_EQ(periods[0], (RecordPeriod{23, 59, 23, 59}));
  EXPECT_EQ(periods[1], (RecordPeriod{8, 5, 9, 30}));
  EXPECT_EQ(PeriodRowText(4), "05");
  EXPECT_EQ(PeriodRowText(0), "01");
}

}  // namespace
}  // namespace day_line_cells_test
}  // namespace tavix
