/*
 * Asks for a target path, copies a report list cell by cell into a new workbook and saves it
 * there. The list is checked before the chooser opens, and the path is settled before the
 * spreadsheet object exists. A failed save is remembered in the result and told to the operator
 * only after that object and the wait cursor are gone.
 */
#include "ui/LogExcelExport.h"

#include <QApplication>
#include <QCursor>
#include <filesystem>

#include "platform/MessageBox.h"
#include "ui/base/CExcelExport.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/IModalService.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/ReportListView.h"

namespace tavix {

namespace {

// The wait cursor while the file is made.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// The search goes on behind the inserted text, so a replacement that itself contains the searched
// text is not replaced again. The searched text must not be empty, or the loop would not end.
std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

}  // namespace

int ExportLogToExcel(QWidget* owner, ui::ReportListView* list) {
  if (!list) return -1;
  const int rows = list->GetItemCount();
  const int columns = list->GetColumnCount();
  if (rows == 0 || columns == 0) return -1;

  const CInitLanguage* language = CInitLanguage::GetInstance();
  const std::string filter = language->GetString("Excel File") + " (*.xlsx)|*.xlsx||";
  const ui::FileChoice choice =
      ui::ModalChooseFile(owner, false, ui::OFN_OVERWRITEPROMPT | ui::OFN_HIDEREADONLY | ui::OFN_PATHMUSTEXIST, filter);
  if (!choice.accepted || choice.path.empty()) return -1;
  std::string path = choice.path;
  // "report" becomes "report.xlsx", while "report.csv" keeps its name.
  if (std::filesystem::path(path).extension().empty()) path += ".xlsx";

  int result = 0;
  {
    WaitCursor wait;
    CExcelExport excel;
    if (excel.Open("", "Log", 0) != 0) return -2;
    for (int c = 0; c < columns; ++c) excel.SetCell(1, c + 1, list->GetColumnText(c));
    for (int r = 0; r < rows; ++r) {
      // Sheet rows and columns count from 1 and row 1 holds the headings, so list row 0, column 0
      // lands in row 2, column 1.
      for (int c = 0; c < columns; ++c) excel.SetCell(r + 2, c + 1, list->GetItemText(r, c));
    }
    if (excel.SaveAs(path) == 0) {
      excel.SetVisible(1);
    } else {
      result = -2;
    }
    excel.Release();
  }
  if (result != 0) {
    ui::ModalMessageBox(owner,
                        ReplaceAll(language->GetString("Export to file [FilePath] failed!"), "[FilePath]", path),
                        language->GetString("System Prompt"), platform::MB_OK | platform::MB_ICONEXCLAMATION);
  }
  return result;
}

}  // namespace tavix
