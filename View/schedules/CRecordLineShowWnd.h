#pragma once
// A day time-line: rows of 1440 minutes drawn as coloured bars, one rectangle per run of
// equal colour, with a label and a tick every two hours. It draws only; it takes no input.
#include <QFont>
#include <QWidget>
#include <string>

#include "core/schedules/DayTimeLine.h"

namespace tavix {

class CRecordLineShowWnd : public QWidget {
 public:
  explicit CRecordLineShowWnd(QWidget* parent = nullptr);

  // Replaces the cells by count rows of background. 1; 0 for a negative count.
  int SetRowCount(int count);
  // See CDayLineCells::SetRange; the caller repaints.
  int SetRange(int from, int to, COLORREF color, int row);
  // One row, or every row for -1, back to background, and repaints. 1; 0 when refused.
  int ClearRows(int row);
  void SetLabel(const std::string& text, COLORREF color);
  void SetSeparators(bool on) { separators_ = on; }

  const CDayLineCells& Cells() const { return cells_; }
  CDayLineCells& MutableCells() { return cells_; }
  const std::string& Label() const { return label_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CDayLineCells cells_;
  std::string label_;
  COLORREF labelColor_ = RGB(0, 0, 0);
  bool separators_ = false;
  QFont font_;
};

}  // namespace tavix
