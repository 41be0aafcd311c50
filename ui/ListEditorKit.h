#pragma once
// The parts the per-operator list editors share: the form's filtering edits made from a
// table, the ticked record list with its header in the skin's colours, the row selection
// and tick count, and the hint line over the controls.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ui/kit/DialogTemplate.h"

class QWidget;

namespace tavix {

class CClientConfig;
class CCtrlColorChange;
class CPromptText;
class CSkinDialog;

namespace ui {
class ReportListView;
}

namespace listeditor {

// A column of the form's fields in a template: rows `step` apart from y; each a label
// (10 high, at row + 2) at x, and its box `boxOffset` to the right of it.
struct FieldColumn {
  int x, y, labelWidth, boxOffset, boxWidth, step;
};
struct Field {
  int labelId;
  const char* label;
  int boxId;
  uint32_t style = 0;
  const char* text = "";
  ui::CtrlKind kind = ui::CtrlKind::Edit;
  int boxHeight = 12;   // a drop-down list's with its list
  int labelWidth = 0;   // 0: the column's
};
// Adds each field's label and box, one row each.
void AddFields(ui::DialogTemplate& dialogTemplate, const FieldColumn& column, std::initializer_list<Field> fields);

// One filtering edit: allowed and refused characters (null for any), byte limit, paste,
// password echo.
struct EditRule {
  int id;
  const char* allowed;
  const char* refused;
  int limit;
  bool paste;
  bool password;
};

constexpr const char* kAddressChars = "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_+./-";
constexpr const char* kUserChars = "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_+";
constexpr const char* kDigits = "1234567890";

// Replaces each rule's template edit by a filtering edit in its place, keeping its text,
// coloured with the configured focus, normal and read-only colours.
void PlaceEdits(CSkinDialog& dialog, std::span<const EditRule> rules, CCtrlColorChange& colours,
                const CClientConfig& config);

// Single row selection, header in the dialog's control colours, clickable sections.
void PrepareList(ui::ReportListView& list, const CSkinDialog& dialog);

// Makes a line edit read-only or editable; any other control is left alone.
void SetReadOnly(QWidget* widget, bool readOnly);

int RowCount(const ui::ReportListView* list);
// The row's stored id, 0 for no list.
int RowId(const ui::ReportListView* list, int row);
// The first selected row, -1 for none or no list.
int SelectedRow(const ui::ReportListView* list);
// Selects only `row` (none when out of range), makes it current and scrolls to it.
void SelectOnly(ui::ReportListView* list, int row);
int TickedRows(const ui::ReportListView* list);

// The hint line `hintId` shows each control's hint; the dialog filters the controls'
// events to show them.
void InstallHints(CSkinDialog& dialog, CPromptText& prompt, int hintId,
                  std::span<const std::pair<int, const char*>> hints);

// The refusals of a text longer than its field, `what` translated: "<what> <bytes> (Wide
// Char:<bytes / 2>)!" for a text that may hold wide characters, "<what> <bytes> !" else.
std::string TooLongWide(const char* what, int bytes);
std::string TooLong(const char* what, int bytes);

// The texts of a form and their byte limits.
struct FormTexts {
  std::string title, desc, user, password, confirm;
};
struct FormLimits {
  int title, desc, user, password;
};
// The text rules of the device and decoder forms, in their order: a title, no text over
// its limit, the two passwords the same. Empty when they hold, else the refusal.
std::string CheckTexts(const FormTexts& form, const FormLimits& limits);

// The editor's entry `index` (one an operator), null when out of range.
template <class Entry>
const Entry* EntryAt(const std::vector<Entry>& entries, int index) {
  return index >= 0 && index < static_cast<int>(entries.size()) ? &entries[static_cast<size_t>(index)] : nullptr;
}

}  // namespace listeditor
}  // namespace tavix
