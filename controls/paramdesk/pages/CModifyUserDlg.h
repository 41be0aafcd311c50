#pragma once
// "Modify User" (dialog 244): a user's name, group, rights, memo and reusable flag, sent
// with the entry as it was.
#include "controls/paramdesk/PageContext.h"
#include "controls/paramdesk/model/AccountRecords.h"
#include "controls/paramdesk/pages/AccountDlgParts.h"

namespace tavix::paramdesk {

class CModifyUserDlg final : public accountdlg::CUserDlg {
 public:
  static constexpr int kDialogId = 244;

  CModifyUserDlg(QWidget* parent, PageContext context);
  void SetLimits(int name, int password);
  void SetUser(uint32_t id) { userId_ = id; }
  void Prepare();
  void OnSave() override;
  void OnGroupChange() override;

 private:
  uint32_t userId_ = 0xFFFFFFFF;
  UserEntry user_{};
};

}  // namespace tavix::paramdesk
