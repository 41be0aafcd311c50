/*
 * Wraps a spreadsheet writer whose presence marks the export as open. SaveAs and SetVisible both
 * end in ShowIfVisible, so the viewer starts once a file is saved and visibility is on, whichever
 * comes last.
 */
#include "ui/base/CExcelExport.h"

#include "platform/Log.h"
#include "platform/ShellOpen.h"
#include "platform/SpreadsheetWriter.h"

namespace tavix {

CExcelExport::CExcelExport() = default;

CExcelExport::~CExcelExport() { Release(); }

int CExcelExport::Open(const std::string& templatePath, const std::string& sheetName, int visible) {
  if (writer_) return -1;
  // The writer stays local until the sheet name is accepted, so a refused name leaves the export
  // closed.
  auto writer = std::make_unique<platform::SpreadsheetWriter>();
  if (!sheetName.empty() && writer->SetSheetName(sheetName) != 0) {
    TAVIX_LOG_WARN("spreadsheet export: not a sheet name: " + sheetName);
    return -1;
  }
  if (!templatePath.empty()) TAVIX_LOG_INFO("spreadsheet export: template not used: " + templatePath);
  writer_ = std::move(writer);
  visible_ = visible != 0;
  savedPath_.clear();
  shownPath_.clear();
  return 0;
}

int CExcelExport::SetCell(int row, int column, const std::string& text) {
  if (!writer_ || row < 1 || column < 1 || column > kMaxColumn) return -1;
  return writer_->SetCell(row, column, text);
}

int CExcelExport::SaveAs(const std::string& path) {
  if (!writer_ || writer_->Save(path) != 0) return -1;
  savedPath_ = path;
  ShowIfVisible();  // a missing viewer is logged; the file is written all the same
  return 0;
}

int CExcelExport::SetVisible(int visible) {
  if (!writer_) return -1;
  visible_ = visible != 0;
  return ShowIfVisible();
}

int CExcelExport::ShowIfVisible() {
  // Nothing to show counts as success. Saving again to the path last shown does not reopen it,
  // whereas a failed launch leaves shownPath_ unchanged and can be retried.
  if (!visible_ || savedPath_.empty() || shownPath_ == savedPath_) return 0;
  if (!platform::ShellOpen(savedPath_)) {
    TAVIX_LOG_WARN("spreadsheet export: no viewer for " + savedPath_);
    return -1;
  }
  shownPath_ = savedPath_;
  return 0;
}

// savedPath_ survives until the next successful Open, so SavedPath() still answers after release.
int CExcelExport::Release() {
  writer_.reset();
  visible_ = false;
  return 0;
}

}  // namespace tavix
