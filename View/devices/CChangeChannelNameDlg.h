#pragma once
// The channel rename dialog: the old name read-only, the new name in a filtering edit. It
// only checks the new name (1 to 32 bytes); the caller sends and stores it. The device
// tree panel keeps one and runs it modally for a video channel or an alarm output.
#include <string>

#include "ui/CCtrlColorChange.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix {

class CClientConfig;
class CSupperEdit;

class CChangeChannelNameDlg : public ui::CTemplateDialog, public CCtrlColorChange {
 public:
  static constexpr int kTemplateId = 241;
  static constexpr int kOldName = 1855;
  static constexpr int kNewName = 1008;
  static constexpr int kOk = 1;
  static constexpr int kCancel = 2;
  static constexpr int kMaxNameBytes = 32;
  // Characters the new name refuses (the edit refuses '&' and '\' in any case).
  static constexpr const char* kRefusedChars = "\"'=&";

  explicit CChangeChannelNameDlg(CClientConfig& config, QWidget* parent = nullptr);
  ~CChangeChannelNameDlg() override;

  // Both are set before a run (the panel puts the item's text into both).
  void SetOldName(const std::string& name) { oldName_ = name; }
  void SetNewName(const std::string& name) { newName_ = name; }
  const std::string& OldName() const { return oldName_; }
  // The name read at OK.
  const std::string& NewName() const { return newName_; }

  // Puts the names into the fields and runs the dialog through the modal seam: IDOK after
  // an accepted name, IDCANCEL otherwise.
  int DoModal();
  // OK: ends with IDOK for a name of 1..32 bytes, else a message box and the dialog stays.
  void OnOk();

 protected:
  void OnCommand(int id, int code) override;
  void showEvent(QShowEvent* event) override;

 private:
  CSupperEdit* newEdit_ = nullptr;
  std::string oldName_;
  std::string newName_;
};

}  // namespace tavix
