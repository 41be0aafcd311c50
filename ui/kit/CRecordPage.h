#pragma once
// The generic record page: a PageSpec's template as a child page, its bindings run against
// one record's bytes. Load shows a record, Validate checks what the controls hold, Store
// writes the fields into a buffer over the loaded record (bytes no binding covers keep what
// the device gave), RecordChanged says whether a store would give back other bytes.
#include <cstdint>
#include <span>

#include "ui/kit/CTemplatePage.h"
#include "ui/kit/PageSpec.h"

namespace tavix::ui {

class CRecordPage : public CTemplatePage {
 public:
  enum class Result {
    Done,
    WrongSize,  // the record or buffer is not the page's record size: refused, nothing changed
    Invalid,    // a control holds a value its field refuses: nothing stored
  };

  explicit CRecordPage(PageSpec spec, QWidget* parent = nullptr);
  ~CRecordPage() override;

  const PageSpec& Spec() const { return spec_; }

  // Takes the record, shows its fields and clears the page's changed flag. A record of
  // another size is refused: the page keeps its record, what it shows and its flag.
  Result Load(std::span<const uint8_t> record);
  // The record last loaded (zero bytes until the first load).
  const RecordBytes& Loaded() const { return loaded_; }

  // Reads every control: the first refused value names its field, its message goes through
  // the modal seam and its control gets the focus. No problem: an empty error.
  FieldError Validate();
  // Writes the loaded record with every field's value into the buffer, only when the buffer
  // has the record's size and every value is valid (Validate's message then); otherwise the
  // buffer is untouched. The loaded record stays as it was: a save may still fail, so the
  // owner loads what it saved.
  Result Store(std::span<uint8_t> buffer);

  // True when Store would not give back the loaded bytes: a field's value differs from the
  // loaded record, or a control holds a value that would be refused. No message. (The
  // page's Changed flag says only that the operator touched a control since the load.)
  bool RecordChanged() const;

 private:
  // The loaded record with every control's value written in; the first refused value
  // leaves `record` as it was.
  FieldError Collect(RecordBytes& record) const;
  // The refusal's message through the modal seam; the focus to its control.
  void Report(const FieldError& error);
  void FillItemData();

  PageSpec spec_;
  RecordBytes loaded_;
};

}  // namespace tavix::ui
