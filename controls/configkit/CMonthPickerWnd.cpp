/*
 * Runs a fixed-size pop-up in which the user steps through years and clicks a month. Show and the
 * arrows both go through SetYear, which brings the cells, the label and the hover index to the
 * same year, and painting then draws what the three parts hold. The window hides itself instead of
 * closing, so the same object can be shown again.
 */
#include "controls/configkit/CMonthPickerWnd.h"

#include <QMouseEvent>
#include <QPainter>

#include "controls/configkit/KitColours.h"

namespace tavix::configkit {

namespace {

constexpr int kWidth = 87;
constexpr int kHeight = 130;
constexpr int kBorder = 1;

}  // namespace

CMonthPickerWnd::CMonthPickerWnd(QWidget* parent, const QDate& today)
    : QWidget(parent), year_(today.year()), month_(today.month()), day_(today.day()) {
  resize(kWidth, kHeight);
  setMouseTracking(true);
  const int inner = kBorder;
  label_.SetKind(CCalendarLabel::kYear);
  label_.SetPosition(inner, inner);
  picker_.SetArea(inner, inner, kWidth - inner, kHeight - inner);
  arrows_.SetKind(1);
  arrows_.Layout(inner, inner);
  SetYear(year_);
  hide();
}

CMonthPickerWnd::~CMonthPickerWnd() = default;

void CMonthPickerWnd::SetYear(int year) {
  year_ = year;
  picker_.Layout(year_);
  label_.SetNumbers(year_, 0);
  // The index belongs to the previous year's cells, so no cell counts as hovered until the next
  // mouse move.
  hovered_ = -1;
  update();
}

void CMonthPickerWnd::Show(int year, int month, int day) {
  month_ = month;
  day_ = day;
  SetYear(year);
  show();
  raise();
}

void CMonthPickerWnd::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) hide();
}

void CMonthPickerWnd::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  // The arrows are tested first and return, so a click on one never picks a month and the picker
  // stays open.
  switch (arrows_.HitTest(p)) {
    case CCalendarArrows::kLeft:
      day_ = 1;
      SetYear(year_ - 1);
      return;
    case CCalendarArrows::kRight:
      day_ = 1;
      SetYear(year_ + 1);
      return;
    default:
      break;
  }
  if (const int cell = picker_.HitTest(p.x(), p.y()); cell >= 0) {
    const CMonthPicker::Cell chosen = picker_.CellAt(cell);
    if (chosen_) chosen_(chosen.year, chosen.month);
    hide();
  }
}

void CMonthPickerWnd::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  // Resetting the old cell before marking the new one keeps a move within one cell at state 2, and
  // leaving the cells clears the last mark.
  if (hovered_ >= 0) picker_.CellAt(hovered_).state = 0;
  hovered_ = picker_.HitTest(p.x(), p.y());
  if (hovered_ >= 0) picker_.CellAt(hovered_).state = 2;
  update();
}

void CMonthPickerWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(RGB(234, 240, 247)));
  painter.setPen(ToQColor(RGB(127, 148, 183)));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  label_.Paint(painter);
  arrows_.Paint(painter);
  picker_.Paint(painter);
}

}  // namespace tavix::configkit
