#pragma once
// The six periods of a day as 24 two-digit fields (begin hour, begin minute, end hour, end
// minute each), shared by the time template editor and the alarm record plan dialog: made
// in a dialog at dialog-unit places, clamped to 23 and 59 as typed, loaded and read back.
#include <array>
#include <functional>

#include "core/schedules/RecordPlanRecords.h"
#include "ui/kit/DialogTemplate.h"
#include "ui/kit/TemplateRows.h"

class QWidget;

namespace tavix {

class CClientConfig;
class CCtrlColorChange;
class CSupperEdit;

class PeriodFields {
 public:
  using Ids = std::array<std::array<int, 4>, kRecordDayPeriods>;

  // Makes the fields as children of the dialog where the period rows place them (their
  // fieldX, top, step and field size), tagged with the ids, in the configured colours, in
  // tab order after previous (when given). edited runs after the operator typed into a
  // field (the field already clamped), not while Load fills them.
  void Create(QWidget* dialog, CCtrlColorChange& colours, const ui::DluBase& base, const ui::PeriodRows& layout,
              const Ids& ids, const CClientConfig& config, QWidget* previous, std::function<void()> edited);
  void Load(const RecordDayPeriods& periods);
  // The values shown, each clamped (no number reads as 0).
  RecordDayPeriods Entered() const;
  void SetEnabled(bool enabled);
  CSupperEdit* Field(int period, int field) const;

 private:
  void OnEdited(int period, int field);

  std::array<std::array<CSupperEdit*, 4>, kRecordDayPeriods> fields_{};
  std::function<void()> edited_;
  int filling_ = 0;
};

}  // namespace tavix
