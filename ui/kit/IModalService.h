#pragma once
// The modal seam: every message box, file chooser, folder chooser and modal run of our own
// dialogs goes through one service, so that tests can answer them from a script.
#include <cstdint>
#include <string>
#include <vector>

class QDialog;
class QPoint;
class QWidget;

namespace tavix::ui {

class MenuModel;

// File dialog flags, with the classic numbers callers pass.
constexpr uint32_t OFN_READONLY = 0x00000001;
constexpr uint32_t OFN_OVERWRITEPROMPT = 0x00000002;
constexpr uint32_t OFN_HIDEREADONLY = 0x00000004;
constexpr uint32_t OFN_NOCHANGEDIR = 0x00000008;
constexpr uint32_t OFN_ALLOWMULTISELECT = 0x00000200;
constexpr uint32_t OFN_PATHMUSTEXIST = 0x00000800;
constexpr uint32_t OFN_FILEMUSTEXIST = 0x00001000;
constexpr uint32_t OFN_EXPLORER = 0x00080000;

struct FileChoice {
  bool accepted = false;  // false: cancelled
  std::string path;       // the (first) chosen file
  std::vector<std::string> paths;  // every chosen file in order (OFN_ALLOWMULTISELECT)
};

enum class FolderResult { Chosen, Cancelled, NoFileSystemPath };

struct FolderChoice {
  FolderResult result = FolderResult::Cancelled;
  std::string path;  // set when chosen
};

class IModalService {
 public:
  virtual ~IModalService() = default;
  // Returns the button chosen (IDOK, IDCANCEL, IDYES, ... of platform/MessageBox.h).
  virtual int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, uint32_t type) = 0;
  // filter: the classic form "Text files (*.txt)|*.txt|All (*.*)|*.*||"; initialPath: the
  // file name the chooser opens with, in its folder when it names one (empty: none).
  virtual FileChoice ChooseFile(QWidget* parent, bool open, uint32_t flags, const std::string& filter,
                                const std::string& initialPath) = 0;
  virtual FolderChoice ChooseFolder(QWidget* owner, const std::string& title) = 0;
  // Runs the dialog modally; returns its result (QDialog::Accepted, Rejected or a done() code).
  virtual int RunModal(QDialog* dialog) = 0;
  // Tracks the popup menu at the screen point; the chosen command id, 0 when dismissed.
  virtual uint32_t TrackMenu(const MenuModel& menu, const QPoint& screenPos, QWidget* owner) = 0;
};

}  // namespace tavix::ui
