#pragma once
// "Modify User" (dialog 244): a user's name, group, rights, memo and reusable flag, sent
// with the entry as it was.
#include "controls/paramdesk/PageContext.h"
#include "controls/paramdesk/model/AccountRecords.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix::paramdesk {

class CModifyUserDlg final : public ui::CTemplateDialog {
 public:
  enum Id : int { kName = 435, kReusable = 464, kGroup = 597, kMemo = 440, kAll = 290, kRights = 595, kSave = 1, kCancel = 2 };
  static constexpr int kDialogId = 244;

  CModifyUserDlg(QWidget* parent, PageContext context);
  void SetLimits(int name, int password);
  void SetUser(uint32_t id) { userId_ = id; }
  void Prepare();
  void OnSave();
  void OnGroupChange();

 private:
  void OnCommand(int id, int code) override;

  PageContext context_;
  uint32_t userId_ = 0xFFFFFFFF;
  UserEntry user_{};
};

}  // namespace tavix::paramdesk
