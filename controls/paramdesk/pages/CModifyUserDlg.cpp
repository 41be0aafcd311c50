#include "controls/paramdesk/pages/CModifyUserDlg.h"

#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>
#include <memory>

#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/AccountPageModel.h"
#include "controls/paramdesk/model/CAccountStore.h"
#include "controls/paramdesk/pages/AccountDlgParts.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate ModifyUserTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using D = CModifyUserDlg;
  ui::DialogTemplate t;
  t.caption = c.T("Modify User");
  t.cx = 300;
  t.cy = 232;
  t.controls = {
      {2001, K::Static, c.T("User ID"), 8, 10, 50, 10}, {D::kName, K::Edit, "", 62, 8, 90, 13},
      {D::kReusable, K::CheckBox, c.T("Reuseable"), 162, 9, 100, 12},
      {2004, K::Static, c.T("Group"), 8, 28, 50, 10},   {D::kGroup, K::ComboDropList, "", 62, 26, 90, 100},
      {2005, K::Static, c.T("Memo"), 162, 28, 40, 10},  {D::kMemo, K::Edit, "", 204, 26, 88, 13},
      {D::kAll, K::CheckBox, c.T("All"), 8, 46, 60, 12},
      {D::kRights, K::Tree, "", 8, 60, 284, 144},
      {D::kSave, K::PushButton, c.T("Save"), 182, 210, 50, 14}, {D::kCancel, K::PushButton, c.T("Cancel"), 242, 210, 50, 14},
  };
  return t;
}

}  // namespace

CModifyUserDlg::CModifyUserDlg(QWidget* parent, PageContext context)
    : CUserDlg(ModifyUserTemplate(context), parent, context, false, {kName, kMemo}) {}

void CModifyUserDlg::SetLimits(int name, int) { SetNameLimit(name); }

void CModifyUserDlg::Prepare() {
  CAccountStore* store = context_.accounts;
  if (!store) return;
  accountdlg::FillGroups(Item<QComboBox>(kGroup), *store);
  user_ = UserEntry{};
  if (!store->FindUserById(userId_, user_)) return;
  const bool reusable = accountdlg::ReusableSupported(*store);
  EnableItem(kReusable, reusable);
  CheckDlgButton(kReusable, reusable && (user_.userFlags & 1u) ? 1 : 0);
  SetItemText(kName, account::FieldText(user_.name, sizeof user_.name));
  SetItemText(kMemo, account::FieldText(user_.memo, sizeof user_.memo));
  helpers::SelectComboByData(Item<QComboBox>(kGroup), user_.groupId);
  GroupEntry group{};
  std::vector<uint32_t> ids;
  if (store->FindGroupById(user_.groupId, group)) ids = accountdlg::GroupRightIds(group);
  auto* tree = Item<QTreeWidget>(kRights);
  accountdlg::FillRights(tree, *store, ids, context_);
  if (account::FieldText(user_.name, sizeof user_.name) == "default") {
    for (int i = tree->topLevelItemCount(); i-- > 0;) {
      if (tree->topLevelItem(i)->data(0, Qt::UserRole + 1).toString() == "CtrPanel") delete tree->takeTopLevelItem(i);
    }
  }
  accountdlg::CheckRights(tree, accountdlg::UserRightIds(user_));
}

void CModifyUserDlg::OnGroupChange() {
  CAccountStore* store = context_.accounts;
  auto* combo = Item<QComboBox>(kGroup);
  if (!store || !combo) return;
  GroupEntry group{};
  std::vector<uint32_t> ids;
  if (combo->currentIndex() >= 0 && store->FindGroupById(static_cast<uint32_t>(combo->currentData().toLongLong()), group))
    ids = accountdlg::GroupRightIds(group);
  accountdlg::FillRights(Item<QTreeWidget>(kRights), *store, ids, context_);
  accountdlg::CheckRights(Item<QTreeWidget>(kRights), ids);
}

void CModifyUserDlg::OnSave() {
  CAccountStore* store = context_.accounts;
  if (!store) return;
  const std::string name = accountdlg::EditText(this, kName);
  const auto rights = accountdlg::CheckedRights(Item<QTreeWidget>(kRights));
  bool taken = false;
  UserEntry u{};
  for (int i = 0; i < store->GetUserCount(); ++i) {
    if (store->GetUser(i, u) && u.id != userId_ && account::FieldText(u.name, sizeof u.name) == name) taken = true;
  }
  std::string refused;
  if (name.empty()) refused = "The username is requisite!";
  else if (taken) refused = "User name exists!";
  else refused = account::CheckUser(name, false, "", "", false, rights.size());
  if (!refused.empty()) {
    accountdlg::ShowError(this, context_, refused);
    return;
  }
  UserEntry current{};
  store->FindUserById(userId_, current);
  UserEntry entry{};
  entry.id = current.id;
  std::memcpy(entry.password, current.password, sizeof entry.password);
  accountdlg::PutUserFields(*this, {kGroup, kMemo, kReusable}, name, rights, entry);
  UserEntry both[2] = {entry, current};
  bool reread = false;
  if (accountdlg::Send(this, context_, accountdlg::EntryBytes(both), OpModifyUser, &reread) == 0) {
    accountdlg::ShowError(this, context_, "Operation failed!");
    return;
  }
  if (reread) accept();
}

}  // namespace tavix::paramdesk
