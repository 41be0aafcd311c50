#pragma once
// The password confirmation of a log off or of the program's end: the logged-in
// operator's id (fixed) and a password box that always starts empty. OK ends the dialog
// with IDOK only after the right password, and Enter does what OK does; Cancel ends it with
// IDCANCEL.
#include <string>

#include "ui/CExitSoftDlgSkin.h"
#include "ui/CSkinDialog.h"

namespace tavix {

class CClientConfig;
class CLoginThrottle;
class CUserStore;

class CExitSoftDlg : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 273;

  // The throttle is the shell's one for the operator's password, so that opening the
  // dialog again starts no fresh row of attempts.
  CExitSoftDlg(CClientConfig& config, CUserStore& users, CLoginThrottle& throttle, QWidget* parent = nullptr);
  ~CExitSoftDlg() override;

  // The title ("Logoff", "Exit": translated by the caller), set before Run.
  void SetTitle(const std::string& title) { title_ = title; }
  // Fills the dialog and runs it through the modal seam: IDOK or IDCANCEL.
  int Run();

  // OK: the password check.
  void OnConfirm();

  CExitSoftDlgSkin& SkinSet() { return skin_; }

 protected:
  void OnOK() override { OnConfirm(); }
  void OnCommand(int id, int code) override;

 private:
  void Prepare();

  CClientConfig& config_;
  CUserStore& users_;
  CLoginThrottle& throttle_;
  CExitSoftDlgSkin skin_;
  std::string title_;
};

}  // namespace tavix
