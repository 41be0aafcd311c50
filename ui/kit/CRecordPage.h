#pragma once
// The generic record page: a PageSpec's template as a child page, its bindings run against
// one record's bytes (RecordRunner). Load shows a record, Validate checks what the controls
// hold, Store writes the fields into a buffer over the loaded record (bytes no binding
// covers keep what the device gave), RecordChanged says whether a store would give back
// other bytes.
#include <cstdint>
#include <span>

#include "ui/kit/CTemplatePage.h"
#include "ui/kit/PageSpec.h"
#include "ui/kit/RecordRunner.h"

namespace tavix::ui {

class CRecordPage : public CTemplatePage {
 public:
  using Result = RecordRunner::Result;

  explicit CRecordPage(PageSpec spec, QWidget* parent = nullptr);
  ~CRecordPage() override;

  const PageSpec& Spec() const { return runner_.Spec(); }

  // Takes the record, shows its fields and clears the page's changed flag. A record of
  // another size is refused: the page keeps its record, what it shows and its flag.
  Result Load(std::span<const uint8_t> record) { return runner_.Load(record); }
  // The record last loaded (zero bytes until the first load).
  const RecordBytes& Loaded() const { return runner_.Loaded(); }

  // Reads every control: the first refused value names its field, its message goes through
  // the modal seam and its control gets the focus. No problem: an empty error.
  FieldError Validate() { return runner_.Validate(); }
  // Writes the loaded record with every field's value into the buffer, only when the buffer
  // has the record's size and every value is valid (Validate's message then); otherwise the
  // buffer is untouched. The loaded record stays as it was: a save may still fail, so the
  // owner loads what it saved.
  Result Store(std::span<uint8_t> buffer) { return runner_.Store(buffer); }

  // True when Store would not give back the loaded bytes: a field's value differs from the
  // loaded record, or a control holds a value that would be refused. No message. (The
  // page's Changed flag says only that the operator touched a control since the load.)
  bool RecordChanged() const { return runner_.RecordChanged(); }

 private:
  RecordRunner runner_;
};

}  // namespace tavix::ui
