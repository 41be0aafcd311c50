#pragma once
// "Add User" (dialog 277): a new user's name, password, group, rights, memo and reusable
// flag, sent as one account operation.
#include "controls/paramdesk/PageContext.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix::paramdesk {

class CAddUserDlg final : public ui::CTemplateDialog {
 public:
  enum Id : int {
    kName = 435, kReusable = 464, kPassword = 436, kConfirm = 437, kGroup = 597, kMemo = 440, kAll = 290,
    kRights = 595, kSave = 1, kCancel = 2,
  };
  static constexpr int kDialogId = 277;

  CAddUserDlg(QWidget* parent, PageContext context);
  void SetLimits(int name, int password);
  // Fills the dialog from the store (as when it is shown).
  void Prepare();
  void OnSave();
  void OnGroupChange();

 private:
  void OnCommand(int id, int code) override;

  PageContext context_;
  int nameLength_ = 6;
  int passwordLength_ = 6;
};

}  // namespace tavix::paramdesk
