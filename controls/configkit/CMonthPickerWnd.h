#pragma once
// The calendar's pop-up month picker: a year with arrows and twelve month cells. A month
// click tells the view (year, month) and hides the picker; a right click only hides it.
#include <QDate>
#include <QWidget>
#include <functional>

#include "controls/configkit/CalendarParts.h"

namespace tavix::configkit {

class CMonthPickerWnd : public QWidget {
 public:
  using Chosen = std::function<void(int year, int month)>;

  CMonthPickerWnd(QWidget* parent, const QDate& today);
  ~CMonthPickerWnd() override;

  void SetChosen(Chosen chosen) { chosen_ = std::move(chosen); }
  // Shows the picker for the date: its year laid out, its label set.
  void Show(int year, int month, int day);
  int Year() const { return year_; }
  const CMonthPicker& Picker() const { return picker_; }
  const CCalendarArrows& Arrows() const { return arrows_; }
  int Hovered() const { return hovered_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void SetYear(int year);

  int year_, month_, day_;
  CCalendarLabel label_;
  CCalendarArrows arrows_;
  CMonthPicker picker_;
  int hovered_ = -1;
  Chosen chosen_;
};

}  // namespace tavix::configkit
