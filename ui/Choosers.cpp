/*
 * Wraps the modal choosers so that callers receive plain strings, with an empty result standing
 * for no usable choice. Only the folder chooser reports an error itself.
 */
#include "ui/Choosers.h"

#include "platform/MessageBox.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/Product.h"
#include "ui/kit/ModalService.h"

namespace tavix {

std::string ShowFileDialog(QWidget* parent, int open, uint32_t flags, const std::string& filter) {
  const ui::FileChoice choice = ui::ModalChooseFile(parent, open != 0, flags, filter);
  return choice.accepted ? choice.path : std::string();
}

std::vector<std::string> ShowFilesDialog(QWidget* parent, uint32_t flags, const std::string& filter) {
  const ui::FileChoice choice = ui::ModalChooseFile(parent, true, flags | ui::OFN_ALLOWMULTISELECT, filter);
  if (!choice.accepted) return {};
  // A result with an empty paths list still yields its single path, so an accepted choice gives at
  // least one entry.
  return choice.paths.empty() ? std::vector<std::string>{choice.path} : choice.paths;
}

std::string BrowseForFolder(QWidget* owner, const std::string& title, const std::string& errorText) {
  const ui::FolderChoice choice = ui::ModalChooseFolder(owner, title);
  if (choice.result == ui::FolderResult::Cancelled) return {};
  // Whatever is neither cancelled nor a non-empty path falls through to the error box.
  if (choice.result == ui::FolderResult::Chosen && !choice.path.empty()) return choice.path;
  ui::ModalMessageBox(owner, errorText, CInitLanguage::GetInstance()->GetString(kProductName),
                      platform::MB_OK | platform::MB_ICONERROR);
  return {};
}

}  // namespace tavix
