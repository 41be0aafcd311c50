#pragma once
// The spreadsheet export: a table of texts becomes one sheet of a new workbook, written as
// an .xlsx file (every cell a text, never a formula) and handed to the desktop's viewer.
//   Open -> SetCell ... -> SaveAs (writes the file) -> SetVisible(1) (opens it) -> Release.
// Failures are results (-1); nothing throws.
#include <memory>
#include <string>

namespace tavix {

namespace platform {
class SpreadsheetWriter;
}

class CExcelExport {
 public:
  static constexpr int kMaxColumn = 255;

  CExcelExport();
  ~CExcelExport();
  CExcelExport(const CExcelExport&) = delete;
  CExcelExport& operator=(const CExcelExport&) = delete;

  // Starts a new, empty workbook whose first sheet gets the sheet name when it is not
  // empty. The template path is not read (a workbook is always new). -1 when already open
  // or when the sheet name is not a valid sheet name.
  int Open(const std::string& templatePath, const std::string& sheetName, int visible);
  bool IsOpen() const { return writer_ != nullptr; }

  // Writes the text into the cell (row >= 1, 1 <= column <= 255). -1 when not open or
  // outside the bounds.
  int SetCell(int row, int column, const std::string& text);

  // Writes the workbook to the path, atomically, and opens it when visible. -1 when not
  // open or when the file cannot be written (a file already at the path is then kept as
  // it was).
  int SaveAs(const std::string& path);
  // The path of the last successful SaveAs; "" before.
  const std::string& SavedPath() const { return savedPath_; }

  // Shows (1) or hides (0) the workbook: once it is saved and visible, it is opened with
  // the desktop's viewer (once per file). -1 when not open, or when it cannot be opened.
  int SetVisible(int visible);

  // Drops the workbook; the saved file stays. 0.
  int Release();

 private:
  int ShowIfVisible();

  std::unique_ptr<platform::SpreadsheetWriter> writer_;  // null while closed
  bool visible_ = false;
  std::string savedPath_;
  std::string shownPath_;  // the saved file last handed to the viewer
};

}  // namespace tavix
