/*
 * Edits day masks one month at a time: the grid holds the bits of the month on display, and masks_
 * holds those of the months stored so far, keyed by month number alone. Clicks toggle bits in the
 * grid, which reach masks_ through StoreShownMonth. Arrows and the month picker both lead to
 * ShowMonth, which stores the old month before laying out the new one.
 */
#include "controls/configkit/CCalendarView.h"

#include <QMouseEvent>
#include <QPainter>

#include "controls/configkit/CMonthPickerWnd.h"
#include "controls/configkit/KitColours.h"

namespace tavix::configkit {

CCalendarView::CCalendarView(QWidget* parent, const QDate& today)
    : QWidget(parent), year_(today.year()), month_(today.month()), day_(today.day()) {
  resize(kWidth, kHeight);
  header_.SetKind(CCalendarLabel::kHeader);
  header_.SetPosition(0, 0);
  header_.SetNumbers(year_, month_);
  weekdays_.SetKind(CCalendarLabel::kWeekdays);
  weekdays_.SetPosition(0, 0);
  grid_.SetPosition(0, 0);
  grid_.Layout(year_, month_, MaskOf(month_));
  picker_ = new CMonthPickerWnd(this, today);
  picker_->move(35, 21);
  picker_->SetChosen([this](int year, int month) { ShowMonth(year, month); });
  arrows_.SetKind(2);
  arrows_.Layout(0, 0);
}

CCalendarView::~CCalendarView() = default;

uint32_t CCalendarView::MaskOf(int month) const {
  const auto it = masks_.find(month);
  return it == masks_.end() ? 0 : it->second;
}

void CCalendarView::SetMonthMasks(const std::array<uint32_t, 12>& masks) {
  // emplace leaves an existing key alone, so masks must be loaded before a month is stored, or
  // that month's incoming mask is ignored.
  for (int i = 0; i < 12; ++i) masks_.emplace(i + 1, masks[i]);
  grid_.Layout(year_, month_, MaskOf(month_));
  update();
}

void CCalendarView::StoreShownMonth() { masks_[month_] = grid_.GetMask(); }

void CCalendarView::GetMonthMasks(std::array<uint32_t, 12>* masks) {
  StoreShownMonth();
  // Months not held leave the caller's entry as it was; key 1 goes to index 0 and key 12 to index
  // 11.
  for (const auto& [month, mask] : masks_) (*masks)[month - 1] = mask;
}

void CCalendarView::ShowMonth(int year, int month) {
  // Must run while month_ still names the old month, or the old grid's bits would be filed under
  // the new one.
  StoreShownMonth();
  year_ = year;
  month_ = month;
  grid_.Layout(year_, month_, MaskOf(month_));
  header_.SetNumbers(year_, month_);
  update();
}

void CCalendarView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  picker_->hide();
  if (const int cell = grid_.HitTest(p); cell >= 0) {
    grid_.Toggle(cell);
    const CMonthGrid::Cell& hit = grid_.CellAt(cell);
    year_ = hit.year;
    month_ = hit.month;
    day_ = hit.day;
    update();
    return;
  }
  switch (arrows_.HitTest(p)) {
    case CCalendarArrows::kLeft:
      // From January 2024 this goes to December 2023, with the same mask December has in any other
      // year.
      month_ == 1 ? ShowMonth(year_ - 1, 12) : ShowMonth(year_, month_ - 1);
      break;
    case CCalendarArrows::kRight:
      month_ == 12 ? ShowMonth(year_ + 1, 1) : ShowMonth(year_, month_ + 1);
      break;
    case CCalendarArrows::kMiddle:
      picker_->Show(year_, month_, day_);
      break;
    default:
      break;
  }
}

void CCalendarView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(ToQColor(RGB(184, 202, 220)));
  painter.setBrush(ToQColor(RGB(239, 243, 249)));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  header_.Paint(painter);
  arrows_.Paint(painter);
  weekdays_.Paint(painter);
  grid_.Paint(painter);
}

}  // namespace tavix::configkit
