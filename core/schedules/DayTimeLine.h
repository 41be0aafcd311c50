#pragma once
// The minute cells of a day time-line: rows of 1440 colours, minute 0 = 00:00 to
// 1439 = 23:59, and the runs of equal colour that a window paints as one rectangle each.
#include <cstdint>
#include <vector>

#include "ui/base/ParseText.h"

namespace tavix {

inline constexpr int kDayMinutes = 1440;
// The colour of a planned minute on the record plan's day lines.
inline constexpr COLORREF kPlanLineColor = RGB(46, 138, 87);

// A run of consecutive minutes of one colour, from and to both included.
struct DayLineRun {
  int from = 0;
  int to = 0;
  COLORREF color = 0;
  bool operator==(const DayLineRun&) const = default;
};

class CDayLineCells {
 public:
  static constexpr COLORREF kBackground = RGB(255, 255, 255);

  // One row, all background.
  CDayLineCells();

  // Replaces the cells by count rows of background. 1; 0 for a negative count.
  int SetRowCount(int count);
  int RowCount() const { return rows_; }
  // Colours minutes of one row, or of every row for -1. from below to: from up to to, to
  // excluded (to may be 1440). Otherwise to up to from, both included, so from must be
  // 1439 or less. 1; 0, nothing changed, for a minute outside that, a bad row, the
  // background colour or no cells.
  int SetRange(int from, int to, COLORREF color, int row);
  // One row, or every row for -1, back to background. 1; 0 for a bad row or no cells.
  int ClearRows(int row);
  // The colour of a minute; the background for a cell that does not exist.
  COLORREF Cell(int row, int minute) const;
  // The runs of one row from minute 0, background runs included; empty for a bad row.
  std::vector<DayLineRun> Runs(int row) const;

  // Left and right edge of a run on a line width pixels wide.
  static int RunLeft(const DayLineRun& run, int width) { return width * run.from / kDayMinutes; }
  static int RunRight(const DayLineRun& run, int width) { return width * (run.to + 1) / kDayMinutes; }

 private:
  bool RowOk(int row) const { return row >= -1 && row < rows_; }

  int rows_ = 0;
  std::vector<COLORREF> cells_;  // rows_ x kDayMinutes
};

}  // namespace tavix
