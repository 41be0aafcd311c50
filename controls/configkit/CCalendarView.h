#pragma once
// The calendar: a year-month header with arrows, the weekday row and the month grid, over
// twelve month masks (bit d - 1 for day d). The masks belong to the month, not the year.
// A click on a day toggles it; the arrows step the month; the header's middle opens the
// month picker.
#include <QDate>
#include <QWidget>
#include <array>
#include <cstdint>
#include <map>

#include "controls/configkit/CalendarParts.h"

namespace tavix::configkit {

class CMonthPickerWnd;

class CCalendarView : public QWidget {
 public:
  static constexpr int kWidth = 174;
  static constexpr int kHeight = 173;

  CCalendarView(QWidget* parent, const QDate& today);
  ~CCalendarView() override;

  // Mask i under month i + 1; a month already held keeps its mask.
  void SetMonthMasks(const std::array<uint32_t, 12>& masks);
  // Stores the shown month first, then writes every mask held.
  void GetMonthMasks(std::array<uint32_t, 12>* masks);
  void StoreShownMonth();
  // Stores the shown month, then shows the given one with its mask.
  void ShowMonth(int year, int month);

  int Year() const { return year_; }
  int Month() const { return month_; }
  const CMonthGrid& Grid() const { return grid_; }
  const CCalendarLabel& Header() const { return header_; }
  const CCalendarArrows& Arrows() const { return arrows_; }
  CMonthPickerWnd* Picker() const { return picker_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  uint32_t MaskOf(int month) const;

  int year_, month_, day_;
  std::map<int, uint32_t> masks_;
  CCalendarLabel header_;
  CCalendarLabel weekdays_;
  CCalendarArrows arrows_;
  CMonthGrid grid_;
  CMonthPickerWnd* picker_ = nullptr;
};

}  // namespace tavix::configkit
