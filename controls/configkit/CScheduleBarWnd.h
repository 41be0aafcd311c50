#pragma once
// A day of a schedule as horizontal bars: one row per schedule kind or week day, each of
// 720 two-minute cells holding the colour it is painted in (0xFFFFFF: empty). Rows are
// 0-based; row -1 means every row where allowed. Range operations leave the redraw to the
// caller; whole-row operations redraw.
#include <QFont>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/configkit/DayCells.h"

namespace tavix::configkit {

class CScheduleBarWnd : public QWidget {
 public:
  explicit CScheduleBarWnd(QWidget* parent = nullptr);
  ~CScheduleBarWnd() override;

  // Drops every cell and sets up n empty rows; false for n < 0.
  bool SetRowCount(int n);
  int GetRowCount() const { return rowCount_; }
  // Sets from..to-1 (from < to) or to..from of a row (-1: all rows). Refused for an end
  // above 720, a bad row or the empty value.
  bool FillRange(int from, int to, uint32_t value, int row);
  bool ClearRange(int from, int to, int row);
  bool FillRow(uint32_t value, int row);
  bool ClearRow(int row);
  // 0 for a row outside 0..rows-1.
  int CountValue(uint32_t value, int row) const;
  // False for a row outside 0..rows-1 or a cell outside 0..719.
  bool GetCell(int cell, int row, uint32_t* value) const;
  void SetCaption(const std::string& text, uint32_t colour);
  void SetDrawFlag(uint32_t flag) { separatorFlag_ = flag; }
  void Redraw();

  const std::string& Caption() const { return caption_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool SetRange(int from, int to, uint32_t value, int row);
  bool RowValid(int row, bool allowAll) const;

  int rowCount_ = 0;
  std::vector<uint32_t> cells_;
  std::string caption_;
  uint32_t captionColour_ = 0;
  uint32_t separatorFlag_ = 0;
  QFont captionFont_;
};

}  // namespace tavix::configkit
