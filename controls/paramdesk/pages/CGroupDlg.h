/*
 * Declares the dialog that adds or changes one account group. The caller sets the id and the empty
 * flag, then calls Prepare; the Save button leads to OnSave.
 */
#pragma once
// "Add Group" or "Modify Group" (dialog 243): a group's name, memo and rights, sent as
// one account operation.
#include "controls/paramdesk/PageContext.h"
#include "controls/paramdesk/model/AccountRecords.h"
#include "controls/paramdesk/pages/AccountDlgParts.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix::paramdesk {

class CGroupDlg final : public ui::CTemplateDialog {
 public:
  enum Id : int { kName = 599, kMemo = 600, kAll = 290, kRights = 595, kSave = 1, kCancel = 2 };
  static constexpr int kDialogId = 243;
  // Stands for a group that has no stored entry yet: Prepare loads nothing for it and OnSave picks
  // a fresh id.
  static constexpr uint32_t kNewGroup = 0xFFFFFFFF;
  static constexpr int kMemoBytes = 32;

  CGroupDlg(QWidget* parent, PageContext context);
  void SetLimits(int name, int password);
  void SetGroup(uint32_t id) { groupId_ = id; }
  void SetEmptyFlag(bool empty) { empty_ = empty; }
  void Prepare();
  void OnSave();

 private:
  void OnCommand(int id, int code) override;

  PageContext context_;
  uint32_t groupId_ = kNewGroup;
  bool empty_ = false;
  GroupEntry group_{};
  accountdlg::ByteBudgets budgets_;
};

}  // namespace tavix::paramdesk
