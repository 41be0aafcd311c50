#pragma once
// The drawing parts of the calendar: the month grid of 6 x 7 day cells, the labels (year,
// year-month header, weekday row), the arrows and the month picker's 12 cells. Each keeps
// its rectangles in the coordinates of the window it is drawn in.
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class QPainter;

namespace tavix::configkit {

// A rectangle given as left, top, right, bottom (right and bottom exclusive).
inline QRect Ltrb(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

// Gregorian days of a month; 0 for a month outside 1..12.
int DaysOfMonth(int year, int month);
// 0 Sunday .. 6 Saturday of the first day of the month.
int FirstWeekday(int year, int month);

class CMonthGrid {
 public:
  enum State { kShown = 0, kMarked = 1, kNotADay = 3 };
  struct Cell {
    QRect rect;
    int state = kNotADay;
    int year = 0, month = 0, day = 0;
  };
  static constexpr int kCells = 42;

  CMonthGrid();
  void SetPosition(int x, int y);
  void Layout(int year, int month, uint32_t mask);
  uint32_t GetMask() const;
  // The first cell that is a day of the month and holds the point; -1 for none.
  int HitTest(QPoint p) const;
  void Toggle(int index);
  const Cell& CellAt(int index) const { return cells_[index]; }
  const QRect& Rect() const { return rect_; }
  void Paint(QPainter& painter) const;

 private:
  std::array<Cell, kCells> cells_{};
  QRect rect_;
  QFont font_;
};

class CCalendarLabel {
 public:
  enum Kind { kYear = 1, kHeader = 2, kWeekdays = 3 };
  CCalendarLabel();
  void SetKind(int kind);
  void SetPosition(int x, int y);
  // kYear: "%d" of a; kHeader: "%d-%d" of a and b; other kinds unchanged.
  void SetNumbers(int a, int b);
  const QString& Text() const { return text_; }
  const QRect& Rect() const { return rect_; }
  void Paint(QPainter& painter) const;

 private:
  int kind_ = kYear;
  QRect rect_;
  QString text_;
  QFont font_;
  uint32_t back_ = 0, fore_ = 0;
};

class CCalendarArrows {
 public:
  enum Type { kLeft = 0, kRight = 1, kMiddle = 2 };
  struct Item {
    QRect rect;
    int type = kLeft;
  };
  void SetKind(int kind);
  void Layout(int x, int y);
  // The type of the first item that holds the point; -1 for none.
  int HitTest(QPoint p) const;
  const std::vector<Item>& Items() const { return items_; }
  void Paint(QPainter& painter) const;

 private:
  int kind_ = 1;
  uint32_t colour_ = 0;
  std::vector<Item> items_;
};

class CMonthPicker {
 public:
  struct Cell {
    QRect rect;
    int state = 0;  // 0 normal, 2 under the mouse
    int year = 0, month = 0;
  };
  CMonthPicker();
  void SetArea(int left, int top, int right, int bottom);
  void Layout(int year);
  // The cell holding the point; -1 for none.
  int HitTest(int x, int y) const;
  Cell& CellAt(int index) { return cells_[index]; }
  const Cell& CellAt(int index) const { return cells_[index]; }
  void Paint(QPainter& painter) const;

 private:
  std::array<Cell, 12> cells_{};
  QRect area_;
  QFont font_;
};

}  // namespace tavix::configkit
