#pragma once
// The log query's spreadsheet export: the result list, header row first, becomes sheet
// "Log" of an .xlsx file that the operator names through the save chooser; the file is
// written atomically, every cell as text, and opened with the desktop's viewer.
#include <string>

class QWidget;

namespace tavix {

namespace ui {
class ReportListView;
}

// 0 when written (and handed to the viewer); -1 when there is nothing to export (no rows
// or no columns: no chooser is shown) or the chooser was cancelled; -2 when the file could
// not be written, which a message box through the modal seam tells the operator. A name
// without an extension gets ".xlsx". Columns after the 255th are not exported.
int ExportLogToExcel(QWidget* owner, ui::ReportListView* list);

}  // namespace tavix
