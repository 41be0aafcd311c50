#pragma once
// File and folder choosers through the modal seam.
#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace tavix {

// The open (open = 1) or save (open = 0) file chooser with the dialog flags (OFN_* of
// ui/kit/IModalService.h) and the classic filter, no preset name and no default
// extension. The chosen path, or "" when cancelled.
std::string ShowFileDialog(QWidget* parent, int open, uint32_t flags, const std::string& filter);
// The open file chooser with several files chosen at once: every chosen path in order,
// none when cancelled.
std::vector<std::string> ShowFilesDialog(QWidget* parent, uint32_t flags, const std::string& filter);

// The folder chooser (folders only). The chosen folder; "" when cancelled (silently) or
// when the choice has no file-system path or an empty one (then errorText is shown with
// the error icon).
std::string BrowseForFolder(QWidget* owner, const std::string& title, const std::string& errorText);

}  // namespace tavix
