/*
 * Keeps a grid of number boxes, one row per period and four per row, in step with
 * RecordDayPeriods. Create has to run first: it fills fields_ and stores the callback that
 * OnEdited calls last. Load writes the boxes and Entered reads them, both in the column order from
 * hour, from minute, to hour, to minute. While the shared counter filling_ is above zero, OnEdited
 * returns at once.
 */
#include "ui/PeriodFields.h"

#include <QLineEdit>
#include <QWidget>

#include "config/CClientConfig.h"
#include "core/schedules/PeriodCheck.h"
#include "ui/CCtrlColorChange.h"
#include "ui/CSupperEdit.h"
#include "ui/base/ParseText.h"
#include "ui/kit/CDialogControls.h"

namespace tavix {

namespace {

// A null box, empty text, text that is no number and a negative number all read as 0, so callers
// need no error path.
int FieldValue(const CSupperEdit* edit) {
  bool ok = false;
  const int value = edit ? edit->text().toInt(&ok) : 0;
  return ok && value > 0 ? value : 0;
}

// Relies on the column order: even columns are hours, odd ones minutes.
int Clamped(int field, int value) { return field % 2 == 0 ? ClampHour(value) : ClampMinute(value); }

}  // namespace

void PeriodFields::Create(QWidget* dialog, CCtrlColorChange& colours, const ui::DluBase& base,
                          const ui::PeriodRows& layout, const Ids& ids, const CClientConfig& config, QWidget* previous,
                          std::function<void()> edited) {
  edited_ = std::move(edited);
  const COLORREF focus = ParseColor(config.Ctrl_FocusColor);
  const COLORREF normal = ParseColor(config.Ctrl_NormalColor);
  const COLORREF readOnly = ParseColor(config.Ctrl_ReadOnlyColor);
  for (int period = 0; period < kRecordDayPeriods; ++period) {
    for (int field = 0; field < 4; ++field) {
      auto* edit = new CSupperEdit(dialog);
      const int x = layout.fieldX[static_cast<size_t>(field)];
      // Rows are layout.step dialog units apart: with top 20 and step 14, period 2 starts at 48.
      edit->setGeometry(ui::DluToPixels(base, x, layout.top + period * layout.step, layout.fieldCx, layout.fieldCy));
      edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      const int id = ids[static_cast<size_t>(period)][static_cast<size_t>(field)];
      ui::CDialogControls::TagControl(edit, id);
      edit->SetAllowChars("0123456789");
      edit->SetMaxByteLength(2);
      edit->SetDefaultText("0");
      edit->SetAllowPaste(false);
      edit->setText(QStringLiteral("0"));
      // The dialog as context ends the connection with it, but the lambda keeps this, so the
      // PeriodFields object must stay in place while its boxes can be edited.
      QObject::connect(edit, &QLineEdit::textEdited, dialog, [this, period, field] { OnEdited(period, field); });
      colours.SetCtrlColor(dialog, static_cast<uint32_t>(id), focus, normal, readOnly);
      if (previous) QWidget::setTabOrder(previous, edit);
      previous = edit;
      fields_[static_cast<size_t>(period)][static_cast<size_t>(field)] = edit;
    }
  }
}

void PeriodFields::OnEdited(int period, int field) {
  if (filling_ > 0) return;
  CSupperEdit* edit = Field(period, field);
  const int value = FieldValue(edit);
  const int shown = Clamped(field, value);
  // An emptied box turns into 0 at once. Text such as 07 already has the value 7 and stays as
  // typed, which also spares the cursor, since setText moves it to the end.
  if (shown != value || edit->text().isEmpty()) {
    ++filling_;
    edit->setText(QString::number(shown));
    --filling_;
  }
  if (edited_) edited_();
}

void PeriodFields::Load(const RecordDayPeriods& periods) {
  ++filling_;
  for (size_t p = 0; p < periods.size(); ++p) {
    const RecordPeriod& r = periods[p];
    const std::array<int, 4> values = {r.fromHour, r.fromMinute, r.toHour, r.toMinute};
    for (size_t f = 0; f < 4; ++f) {
      // Values go in unclamped; Entered clamps them when it reads the boxes.
      if (fields_[p][f]) fields_[p][f]->setText(QString::number(values[f]));
    }
  }
  --filling_;
}

RecordDayPeriods PeriodFields::Entered() const {
  RecordDayPeriods periods{};
  for (size_t p = 0; p < periods.size(); ++p) {
    std::array<uint8_t, 4> v{};
    for (size_t f = 0; f < 4; ++f) v[f] = static_cast<uint8_t>(Clamped(static_cast<int>(f), FieldValue(fields_[p][f])));
    periods[p] = RecordPeriod{v[0], v[1], v[2], v[3]};
  }
  return periods;
}

void PeriodFields::SetEnabled(bool enabled) {
  for (auto& row : fields_) {
    for (CSupperEdit* edit : row) {
      if (edit) edit->setEnabled(enabled);
    }
  }
}

CSupperEdit* PeriodFields::Field(int period, int field) const {
  // Tested before the casts, because a negative int would become a huge size_t index.
  if (period < 0 || period >= kRecordDayPeriods || field < 0 || field > 3) return nullptr;
  return fields_[static_cast<size_t>(period)][static_cast<size_t>(field)];
}

}  // namespace tavix
