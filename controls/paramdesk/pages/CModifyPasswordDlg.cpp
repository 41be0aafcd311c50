#include "controls/paramdesk/pages/CModifyPasswordDlg.h"

#include <QLineEdit>

#include "controls/paramdesk/model/AccountPageModel.h"
#include "controls/paramdesk/model/CAccountStore.h"
#include "controls/paramdesk/pages/AccountDlgParts.h"
#include "controls/paramdesk/PageHelpers.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate PasswordTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using D = CModifyPasswordDlg;
  ui::DialogTemplate t;
  t.caption = c.T("Modify Password");
  t.cx = 200;
  t.cy = 120;
  t.controls = {
      {2001, K::Static, c.T("User ID"), 8, 10, 60, 10},      {D::kName, K::Edit, "", 72, 8, 120, 13, ui::CtrlStyle::ReadOnly},
      {2002, K::Static, c.T("Group"), 8, 28, 60, 10},        {D::kGroup, K::ComboDropList, "", 72, 26, 120, 100},
      {2003, K::Static, c.T("Old Password"), 8, 46, 60, 10}, {D::kOld, K::Edit, "", 72, 44, 120, 13, ui::CtrlStyle::Password},
      {2004, K::Static, c.T("New Password"), 8, 64, 60, 10}, {D::kPassword, K::Edit, "", 72, 62, 120, 13, ui::CtrlStyle::Password},
      {2005, K::Static, c.T("Confirm"), 8, 82, 60, 10},      {D::kConfirm, K::Edit, "", 72, 80, 120, 13, ui::CtrlStyle::Password},
      {D::kSave, K::PushButton, c.T("Save"), 82, 100, 50, 14}, {D::kCancel, K::PushButton, c.T("Cancel"), 142, 100, 50, 14},
  };
  return t;
}

}  // namespace

CModifyPasswordDlg::CModifyPasswordDlg(QWidget* parent, PageContext context)
    : ui::CTemplateDialog(PasswordTemplate(context), parent), context_(std::move(context)) {
  EnableItem(kGroup, false);
}

void CModifyPasswordDlg::SetLimits(int name, int password) {
  LimitText(kName, name);
  for (int id : {kOld, kPassword, kConfirm}) LimitText(id, password);
}

void CModifyPasswordDlg::Prepare() {
  CAccountStore* store = context_.accounts;
  if (!store) return;
  accountdlg::FillGroups(Item<QComboBox>(kGroup), *store);
  user_ = UserEntry{};
  if (!store->FindUserById(userId_, user_)) return;
  SetItemText(kName, account::FieldText(user_.name, sizeof user_.name));
  helpers::SelectComboByData(Item<QComboBox>(kGroup), user_.groupId);
}

void CModifyPasswordDlg::OnSave() {
  const std::string old = accountdlg::EditText(this, kOld);
  const std::string password = accountdlg::EditText(this, kPassword);
  if (password != accountdlg::EditText(this, kConfirm)) {
    accountdlg::ShowError(this, context_, "Password is not matched!");
    return;
  }
  UserEntry entries[2] = {user_, user_};
  accountdlg::PutField(entries[0].password, sizeof entries[0].password, password);
  accountdlg::PutField(entries[1].password, sizeof entries[1].password, old);
  bool reread = false;
  if (accountdlg::Send(this, context_, accountdlg::EntryBytes(entries), OpModifyPassword, &reread) == 0) {
    accountdlg::ShowError(this, context_, "Operation failed!");
    return;
  }
  if (reread) accept();
}

void CModifyPasswordDlg::OnCommand(int id, int code) {
  if (code == kEditChange && (id == kOld || id == kPassword || id == kConfirm)) {
    accountdlg::Filter(this, id, accountdlg::kFiltered);
    return;
  }
  if (code != kClicked) return;
  if (id == kSave) OnSave();
  if (id == kCancel) reject();
}

}  // namespace tavix::paramdesk
