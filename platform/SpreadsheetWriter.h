#pragma once
// Writes one sheet of texts as an .xlsx workbook (libxlsxwriter). Every cell is a text:
// an inline string with the text number format, never a formula or a number, so a text
// such as "=1+1" stays a text. The file is written atomically (AtomicFile.h): readers see
// the old file or the new one. Failures are results, never exceptions.
#include <cstddef>
#include <map>
#include <string>
#include <utility>

#include "platform/Export.h"

namespace tavix::platform {

class TAVIX_PLATFORM_API SpreadsheetWriter {
 public:
  // Bounds of the file format; rows and columns count from 1.
  static constexpr int kMaxRows = 1048576;
  static constexpr int kMaxColumns = 16384;
  // Characters a cell holds; longer texts are cut (logged), never inside a character.
  static constexpr size_t kMaxCellChars = 32767;

  SpreadsheetWriter();
  ~SpreadsheetWriter();
  SpreadsheetWriter(const SpreadsheetWriter&) = delete;
  SpreadsheetWriter& operator=(const SpreadsheetWriter&) = delete;

  // 1 to 31 characters, none of []:*?/\ and no apostrophe at either end.
  static bool IsValidSheetName(const std::string& name);

  // 0, or -1 for an invalid name (the name stays as it was). The default is "Sheet1".
  int SetSheetName(const std::string& name);
  const std::string& SheetName() const { return sheetName_; }

  // 0, or -1 outside the bounds. A later text replaces an earlier one.
  int SetCell(int row, int column, const std::string& text);
  size_t CellCount() const { return cells_.size(); }
  void Clear() { cells_.clear(); }

  // Writes the workbook to the path. 0, or -1 when it cannot be built or written (the
  // file at the path is then left as it was); the reason is logged.
  int Save(const std::string& path) const;

 private:
  std::string sheetName_ = "Sheet1";
  std::map<std::pair<int, int>, std::string> cells_;  // (row, column) -> text, in row order
};

}  // namespace tavix::platform
