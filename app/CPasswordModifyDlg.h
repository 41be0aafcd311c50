#pragma once
// The password change dialog: the old password, the new one and its confirmation. OK
// checks the typed texts (the new one at most 32 characters and not empty, the old one
// right for the logged-in operator, the confirmation equal) and keeps the dialog open
// with a message otherwise. The caller changes the password through the user store
// (ChangeOperatorPassword does the whole change).
#include <functional>
#include <string>

#include "app/ShellPanels.h"
#include "platform/MessageBox.h"
#include "ui/CPasswordModifyDlgSkin.h"
#include "ui/CSkinDialog.h"

namespace tavix {

class CClientConfig;
class CUserStore;

class CPasswordModifyDlg : public CSkinDialog, public IPasswordModify {
 public:
  static constexpr int kTemplateId = 193;
  static constexpr int kMaxPasswordLength = 32;

  // users: the store whose logged-in operator's password the old text must match (null:
  // the old text is not checked here, only by the store's change).
  CPasswordModifyDlg(CClientConfig& config, CUserStore* users, QWidget* parent = nullptr);
  ~CPasswordModifyDlg() override;

  // Empties the boxes, centres the dialog and runs it through the modal seam.
  int Run(QWidget* owner) override;
  std::string GetOldPassword() override { return oldPassword_; }
  std::string GetNewPassword() override { return newPassword_; }
  void SetNotice(const std::string& text) override;
  const CStaticEx& Notice() const { return notice_; }

  // OK and Enter: the checks; ends with IDOK when they pass.
  void OnChangePassword();

  CPasswordModifyDlgSkin& SkinSet() { return skin_; }

 protected:
  void OnOK() override { OnChangePassword(); }
  void OnCancel() override { EndDialog(platform::IDCANCEL); }
  void OnCommand(int id, int code) override;

 private:
  CUserStore* users_;
  CPasswordModifyDlgSkin skin_;
  CStaticEx notice_;
  std::string oldPassword_;
  std::string newPassword_;
};

// The whole change as the password commands perform it: runs the dialog; after OK with a
// new password that differs from the old one asks the store to change it, then writes one
// operation-log row (type 0, sub type 4) that says whether it succeeded, and shows the
// notice. 0 changed, 1 nothing to do (cancelled or the same password), -1 refused.
struct PasswordChangeSinks {
  std::function<void(int logType, int subType, const std::string& info)> log;
  std::function<void(const std::string& title, const std::string& text)> notice;
};
int ChangeOperatorPassword(IPasswordModify& dialog, QWidget* owner, CUserStore& users,
                           const PasswordChangeSinks& sinks);

}  // namespace tavix
