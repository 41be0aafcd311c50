#pragma once
// "Modify Password" (dialog 278): a user's new password, sent with the old one for the
// device to check.
#include "controls/paramdesk/PageContext.h"
#include "controls/paramdesk/model/AccountRecords.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix::paramdesk {

class CModifyPasswordDlg final : public ui::CTemplateDialog {
 public:
  enum Id : int { kName = 435, kOld = 438, kPassword = 436, kConfirm = 437, kGroup = 597, kSave = 1, kCancel = 2 };
  static constexpr int kDialogId = 278;

  CModifyPasswordDlg(QWidget* parent, PageContext context);
  void SetLimits(int name, int password);
  void SetUser(uint32_t id) { userId_ = id; }
  void Prepare();
  void OnSave();

 private:
  void OnCommand(int id, int code) override;

  PageContext context_;
  uint32_t userId_ = 0xFFFFFFFF;
  UserEntry user_{};
};

}  // namespace tavix::paramdesk
