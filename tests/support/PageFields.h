#pragma once
// A page's fields as an operator sees and sets them, one text per control: edits and
// address boxes their text, lists the chosen entry's text, pickers their shown text, check
// boxes and radio buttons "[x]" or "[ ]".
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/kit/CDialogControls.h"
#include "ui/kit/PageSpec.h"

namespace tavix::test {

inline constexpr const char* kChecked = "[x]";
inline constexpr const char* kUnchecked = "[ ]";

// One operator edit: the control and the text it is given; `shows` is what a page shows
// for the field once the record is stored and loaded again (the edit's text when unset).
struct FieldEdit {
  FieldEdit(int control, std::string text, std::optional<std::string> shown = std::nullopt)
      : id(control), value(std::move(text)), shows(std::move(shown)) {}
  int id = 0;
  std::string value;
  std::optional<std::string> shows;
  std::string Shows() const { return shows.value_or(value); }
};

// What the control shows; "<missing>" when the page has no such control.
std::string ShownText(const ui::CDialogControls& page, int id);
// Gives the control the text as an operator would, with the signals the operator's change
// sends: clicks a button to check or uncheck it (a checked radio stays), picks the list
// entry with that text, types the text into an edit, sets a picker to the text in its format.
// False when the page has no such control or the text fits none of its entries.
bool SetShownText(ui::CDialogControls& page, int id, const std::string& text);
// Every edit applied in order; false at the first that fails.
bool ApplyEdits(ui::CDialogControls& page, const std::vector<FieldEdit>& edits);

// Record images written by hand: a record with bytes replaced at offsets, and a text field's
// bytes (the text NUL-padded to the field's size).
ui::RecordBytes Patched(ui::RecordBytes record, const std::vector<std::pair<size_t, ui::RecordBytes>>& patches);
ui::RecordBytes TextField(const std::string& text, size_t size);

}  // namespace tavix::test
