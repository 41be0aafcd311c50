/*
 * Implements the range and the no-date state on top of QDateTimeEdit's own minimum and maximum.
 */
#include "ui/kit/DateTimePicker.h"

namespace tavix::ui {
namespace {

// The widest range QDateTimeEdit handles comfortably; SetRange narrows it.
QDateTime DefaultMin() { return QDateTime(QDate(1753, 1, 1), QTime(0, 0, 0)); }
QDateTime DefaultMax() { return QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)); }

}  // namespace

DateTimePicker::DateTimePicker(bool showNone, QWidget* parent)
    : QDateTimeEdit(parent), showNone_(showNone), min_(DefaultMin()), max_(DefaultMax()) {
  setCalendarPopup(true);
  setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  // Qt shows this text while the value equals the minimum, which ApplyRange sets to the no-date
  // marker.
  if (showNone_) setSpecialValueText(QStringLiteral("--"));
  ApplyRange();
  const QDateTime now = QDateTime::currentDateTime();
  setDateTime(now < min_ ? min_ : (now > max_ ? max_ : now));
}

DateTimePicker::~DateTimePicker() = default;

bool DateTimePicker::SetRange(const QDateTime& min, const QDateTime& max) {
  if (!min.isValid() || !max.isValid() || max < min) return false;
  // Must be read before min_ changes, because HasDate compares the current value with min_.
  const bool hadDate = HasDate();
  min_ = min;
  max_ = max;
  ApplyRange();
  // The marker moves with the range: with a new minimum of 10 May it becomes 9 May.
  if (!hadDate) setDateTime(NoDateMarker());
  return true;
}

void DateTimePicker::ApplyRange() {
  setDateTimeRange(showNone_ ? NoDateMarker() : min_, max_);
}

bool DateTimePicker::HasDate() const { return !showNone_ || dateTime() >= min_; }

bool DateTimePicker::SetNoDate() {
  if (!showNone_) return false;
  setDateTime(NoDateMarker());
  return true;
}

bool DateTimePicker::SetDate(const QDateTime& value) {
  // Keeps the marker from being set as a date, as it lies below min_.
  if (!value.isValid() || value < min_ || value > max_) return false;
  setDateTime(value);
  return true;
}

QDateTime DateTimePicker::GetDate() const { return HasDate() ? dateTime() : QDateTime(); }

}  // namespace tavix::ui
