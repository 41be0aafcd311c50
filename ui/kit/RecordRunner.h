#pragma once
// Runs a PageSpec's bindings against one record's bytes on a template page: load (the size
// checked) and show, validate, store over the loaded record (bytes no binding covers keep
// what the device gave), changed. The generic record page is one of these on its own
// page; pages of a control's own base hold one the same way.
#include <cstdint>
#include <span>

#include "ui/kit/CTemplatePage.h"
#include "ui/kit/PageSpec.h"

namespace tavix::ui {

class RecordRunner {
 public:
  enum class Result {
    Done,
    WrongSize,  // the record or buffer is not the page's record size: refused, nothing changed
    Invalid,    // a control holds a value its field refuses: nothing stored
  };

  // The page's controls must exist: lists of item data are filled, time pickers get their
  // format, a zero record is shown.
  RecordRunner(PageSpec spec, CTemplatePage& page);

  const PageSpec& Spec() const { return spec_; }

  // Takes the record, shows its fields and clears the page's changed flag. A record of
  // another size is refused: the page keeps its record, what it shows and its flag.
  Result Load(std::span<const uint8_t> record);
  // Shows the loaded record's fields again (after what they depend on moved).
  void Show();
  const RecordBytes& Loaded() const { return loaded_; }

  // Reads every control: the first refused value names its field, its message goes through
  // the modal seam and its control gets the focus. No problem: an empty error.
  FieldError Validate();
  // Writes the loaded record with every field's value into the buffer, only when the buffer
  // has the record's size and every value is valid (Validate's message then); otherwise the
  // buffer is untouched. The loaded record stays as it was.
  Result Store(std::span<uint8_t> buffer);
  // True when Store would not give back the loaded bytes. No message.
  bool RecordChanged() const;

  // The loaded record with every control's value written in; the first refused value
  // leaves `record` as it was.
  FieldError Collect(RecordBytes& record) const;

 private:
  void Report(const FieldError& error);
  void FillItemData();

  PageSpec spec_;
  CTemplatePage& page_;
  RecordBytes loaded_;
};

}  // namespace tavix::ui
