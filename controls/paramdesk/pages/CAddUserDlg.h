#pragma once
// "Add User" (dialog 277): a new user's name, password, group, rights, memo and reusable
// flag, sent as one account operation.
#include "controls/paramdesk/PageContext.h"
#include "controls/paramdesk/pages/AccountDlgParts.h"

namespace tavix::paramdesk {

class CAddUserDlg final : public accountdlg::CUserDlg {
 public:
  enum Id : int { kPassword = 436, kConfirm = 437 };
  static constexpr int kDialogId = 277;

  CAddUserDlg(QWidget* parent, PageContext context);
  void SetLimits(int name, int password);
  // Fills the dialog from the store (as when it is shown).
  void Prepare();
  void OnSave() override;
  void OnGroupChange() override;

 private:
  int nameLength_ = 6;
  int passwordLength_ = 6;
};

}  // namespace tavix::paramdesk
