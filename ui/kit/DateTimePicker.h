#pragma once
// A date-time picker limited to a range, optionally with a "no date" state: such a
// picker keeps a value one day below its range as the no-date marker and shows a dash
// for it.
#include <QDateTime>
#include <QDateTimeEdit>

namespace tavix::ui {

class DateTimePicker : public QDateTimeEdit {
 public:
  explicit DateTimePicker(bool showNone = false, QWidget* parent = nullptr);
  ~DateTimePicker() override;

  bool ShowsNone() const { return showNone_; }

  // False (and nothing changes) when min is after max or either is invalid. A current
  // date outside the new range is moved into it; the no-date state is kept.
  bool SetRange(const QDateTime& min, const QDateTime& max);
  QDateTime RangeMin() const { return min_; }
  QDateTime RangeMax() const { return max_; }

  bool HasDate() const;
  // Only for pickers with the no-date state; false for others.
  bool SetNoDate();
  // False (and nothing changes) for an invalid date or one outside the range.
  bool SetDate(const QDateTime& value);
  // The date held, or an invalid QDateTime in the no-date state.
  QDateTime GetDate() const;

 private:
  void ApplyRange();
  QDateTime NoDateMarker() const { return min_.addDays(-1); }

  bool showNone_;
  QDateTime min_;
  QDateTime max_;
};

}  // namespace tavix::ui
