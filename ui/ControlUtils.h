#pragma once
// Conveniences for date pickers, combo boxes, list boxes, report lists and menus.
#include <cstdint>
#include <string>

class QComboBox;
class QListWidget;

namespace tavix {

namespace ui {
class DateTimePicker;
class MenuModel;
class ReportListView;
}  // namespace ui

// Limits the picker to the supported range, 2000-01-01 00:00:00 to 2037-12-31 23:59:59
// local time (DateRange.h): the name is kept, the old 2020 limit refused today's dates.
// 0; -1 for a null picker.
int SetDateRange2000To2020(ui::DateTimePicker* picker);
// 1 when the picker holds a date that IsDateInRange accepts; else 0 (also for no date).
int IsDateTimeCtrlValid(ui::DateTimePicker* picker);

// The selected item's text; "" when nothing is selected.
std::string GetComboText(QComboBox* combo);
// Selects the first item whose text equals the text (case-sensitive) and returns its
// index; -1 and no change when none does.
int SelectComboText(QComboBox* combo, const std::string& text);
// Makes the drop-down list at least as wide as the widest item text, measured with the
// parent's font. Nothing without a parent. 0; -1 for a null combo.
int FitComboDropWidth(QComboBox* combo);
// Makes the list's horizontal scroll extent the widest item text, measured with the
// parent's font. Nothing without a parent. Returns the extent (0 without a parent); -1 for
// a null list.
int FitListBoxExtent(QListWidget* list);

// 1 when a row holds the text in the column (case-sensitive); with a non-empty current
// text, a cell equal to it does not count. Else 0.
int ListCtrlHasText(ui::ReportListView* list, int column, const std::string& text, const std::string& currentText);
// Exchanges the texts of two rows in one column. 0; -1 for a bad list, row or column.
int SwapListRowTexts(ui::ReportListView* list, int column, int row1, int row2);

// Appends a separator unless the menu is empty or already ends with one. 0.
int EnsureMenuSeparator(ui::MenuModel& menu);
// Appends a text item with the command id and the enable flags (MF_ENABLED, MF_GRAYED,
// MF_DISABLED). 0.
int AppendMenuItem(ui::MenuModel& menu, const std::string& text, uint32_t id, uint32_t enableFlags);

}  // namespace tavix
