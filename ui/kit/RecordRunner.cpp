/*
 * Keeps one record's bytes and carries them between a page's controls and the caller's buffers.
 * Load replaces the kept bytes and shows them; Collect lets the field bindings write the control
 * values into a copy of them. Validate, Store and RecordChanged all go through Collect, so they
 * agree on which values are refused. After construction only Load changes the kept bytes, so a
 * Store does not move what RecordChanged compares with.
 */
#include "ui/kit/RecordRunner.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <algorithm>
#include <string>

#include "platform/Log.h"
#include "platform/MessageBox.h"

namespace tavix::ui {

RecordRunner::RecordRunner(PageSpec spec, CTemplatePage& page)
    : spec_(std::move(spec)), page_(page), loaded_(spec_.recordSize, 0) {
  // Must run before Show below, because it leaves each list it fills with nothing selected.
  FillItemData();
  // Time fields show the time of day on their pickers.
  for (const auto& binding : spec_.fields.Bindings()) {
    if (binding.params.kind != FieldKind::Time) continue;
    if (auto* picker = page_.Item<QDateTimeEdit>(binding.params.id)) picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  }
  spec_.fields.Show(page_, loaded_);
}

void RecordRunner::FillItemData() {
  for (const ItemDataList& list : spec_.itemData) {
    auto* combo = page_.Item<QComboBox>(list.id);
    if (!combo) {
      TAVIX_LOG_WARN("page " + spec_.name + ": no list " + std::to_string(list.id) + " for its entries");
      continue;
    }
    combo->clear();
    for (const auto& [text, value] : list.entries) combo->addItem(QString::fromStdString(text), qlonglong{value});
    // Qt selects the first entry added to an empty combo box; this takes that selection back.
    combo->setCurrentIndex(-1);
  }
}

RecordRunner::Result RecordRunner::Load(std::span<const uint8_t> record) {
  if (record.size() != spec_.recordSize) {
    TAVIX_LOG_WARN("page " + spec_.name + ": a record of " + std::to_string(record.size()) + " bytes refused, " +
                   std::to_string(spec_.recordSize) + " expected");
    return Result::WrongSize;
  }
  loaded_.assign(record.begin(), record.end());
  spec_.fields.Show(page_, loaded_);
  // Cleared after Show, so a change flagged while the fields are being filled is dropped too.
  page_.SetChanged(false);
  return Result::Done;
}

void RecordRunner::Show() { spec_.fields.Show(page_, loaded_); }

FieldError RecordRunner::Collect(RecordBytes& record) const {
  // Fields before a refused one may already be written, so reading goes into a copy.
  RecordBytes taken = loaded_;
  FieldError error = spec_.fields.Read(page_, taken);
  if (!error) record = std::move(taken);
  return error;
}

FieldError RecordRunner::Validate() {
  RecordBytes record;
  FieldError error = Collect(record);
  if (error) Report(error);
  return error;
}

void RecordRunner::Report(const FieldError& error) {
  page_.ShowMessage(FieldErrorText(error), platform::MB_OK | platform::MB_ICONEXCLAMATION);
  if (QWidget* control = page_.GetDlgItem(error.id)) control->setFocus();
}

RecordRunner::Result RecordRunner::Store(std::span<uint8_t> buffer) {
  if (buffer.size() != spec_.recordSize) {
    TAVIX_LOG_WARN("page " + spec_.name + ": a buffer of " + std::to_string(buffer.size()) + " bytes refused, " +
                   std::to_string(spec_.recordSize) + " expected");
    return Result::WrongSize;
  }
  RecordBytes record;
  if (const FieldError error = Collect(record)) {
    Report(error);
    return Result::Invalid;
  }
  std::copy(record.begin(), record.end(), buffer.begin());
  return Result::Done;
}

bool RecordRunner::RecordChanged() const {
  RecordBytes record;
  // A refused value counts as a change, so bad input is not mistaken for an untouched page.
  if (Collect(record)) return true;
  return record != loaded_;
}

}  // namespace tavix::ui
