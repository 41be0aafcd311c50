/*
 * Collects a new user's data and sends it as one account entry. Prepare fills the group list from
 * the account store and then runs OnGroupChange, which rebuilds the rights tree for the selected
 * group. OnSave reads the controls back, checks them against the stored users and closes the
 * dialog only once the send has succeeded. The store comes from the page context, and without it
 * these three steps do nothing.
 */
#include "controls/paramdesk/pages/CAddUserDlg.h"

#include <QLineEdit>
#include <QTreeWidget>
#include <memory>

#include "controls/paramdesk/model/AccountPageModel.h"
#include "controls/paramdesk/model/CAccountStore.h"
#include "controls/paramdesk/pages/AccountDlgParts.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate AddUserTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using D = CAddUserDlg;
  ui::DialogTemplate t;
  t.caption = c.T("Add User");
  t.cx = 300;
  t.cy = 250;
  t.controls = {
      {2001, K::Static, c.T("User ID"), 8, 10, 50, 10},       {D::kName, K::Edit, "", 62, 8, 90, 13},
      {D::kReusable, K::CheckBox, c.T("Reuseable"), 162, 9, 100, 12},
      {2002, K::Static, c.T("Password"), 8, 28, 50, 10},      {D::kPassword, K::Edit, "", 62, 26, 90, 13, ui::CtrlStyle::Password},
      {2003, K::Static, c.T("Confirm"), 162, 28, 40, 10},     {D::kConfirm, K::Edit, "", 204, 26, 88, 13, ui::CtrlStyle::Password},
      {2004, K::Static, c.T("Group"), 8, 46, 50, 10},         {D::kGroup, K::ComboDropList, "", 62, 44, 90, 100},
      {2005, K::Static, c.T("Memo"), 162, 46, 40, 10},        {D::kMemo, K::Edit, "", 204, 44, 88, 13},
      {D::kAll, K::CheckBox, c.T("All"), 8, 64, 60, 12},
      {D::kRights, K::Tree, "", 8, 78, 284, 144},
      {D::kSave, K::PushButton, c.T("Save"), 182, 228, 50, 14}, {D::kCancel, K::PushButton, c.T("Cancel"), 242, 228, 50, 14},
  };
  return t;
}

}  // namespace

CAddUserDlg::CAddUserDlg(QWidget* parent, PageContext context)
    : CUserDlg(AddUserTemplate(context), parent, context, true, {kName, kPassword, kConfirm, kMemo}) {}

// Both password boxes get the same limit, so a password that fits the first can also be typed in
// full as its confirmation.
void CAddUserDlg::SetLimits(int name, int password) {
  nameLength_ = name;
  passwordLength_ = password;
  SetNameLimit(nameLength_);
  LimitText(kPassword, passwordLength_);
  LimitText(kConfirm, passwordLength_);
}

void CAddUserDlg::Prepare() {
  CAccountStore* store = context_.accounts;
  if (!store) return;
  accountdlg::FillGroups(Item<QComboBox>(kGroup), *store);
  const bool reusable = accountdlg::ReusableSupported(*store);
  CheckDlgButton(kReusable, reusable ? 1 : 0);
  EnableItem(kReusable, reusable);
  // The group must be selected before OnGroupChange runs, because the rights tree is built from
  // the combo's current item.
  SetCurSel(kGroup, 0);
  CheckDlgButton(kAll, 1);
  OnGroupChange();
}

void CAddUserDlg::OnGroupChange() {
  CAccountStore* store = context_.accounts;
  auto* tree = Item<QTreeWidget>(kRights);
  if (!store || !tree) return;
  auto* combo = Item<QComboBox>(kGroup);
  GroupEntry group{};
  // The combo item carries the group's id, not its position. With no selection or an unknown id,
  // found is false and the tree is filled from an empty list of rights.
  const bool found = combo && combo->currentIndex() >= 0 &&
                     store->FindGroupById(static_cast<uint32_t>(combo->currentData().toLongLong()), group);
  accountdlg::FillRights(tree, *store, found ? accountdlg::GroupRightIds(group) : std::vector<uint32_t>{}, context_);
  // Every right of the group but "Account", which the operator grants on purpose.
  const QSignalBlocker quiet(tree);
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = tree->topLevelItem(i);
    if (item->data(0, Qt::UserRole + 1).toString() != "Account") item->setCheckState(0, Qt::Checked);
  }
}

void CAddUserDlg::OnSave() {
  CAccountStore* store = context_.accounts;
  if (!store) return;
  const std::string password = accountdlg::EditText(this, kPassword);
  const std::string confirm = accountdlg::EditText(this, kConfirm);
  const std::string name = accountdlg::EditText(this, kName);
  const auto rights = accountdlg::CheckedRights(Item<QTreeWidget>(kRights));
  std::vector<UserEntry> users;
  bool taken = false;
  UserEntry u{};
  for (int i = 0; i < store->GetUserCount(); ++i) {
    // An entry that can't be read is skipped, so it takes part neither in the name check nor in
    // the choice of the new id.
    if (!store->GetUser(i, u)) continue;
    users.push_back(u);
    taken = taken || account::FieldText(u.name, sizeof u.name) == name;
  }
  // The check runs before an entry is built. An empty result means accepted; otherwise the text is
  // shown and the dialog stays open with the input intact.
  const std::string refused = account::CheckUser(name, true, password, confirm, taken, rights.size());
  if (!refused.empty()) {
    accountdlg::ShowError(this, context_, refused);
    return;
  }
  UserEntry entry{};
  entry.id = account::NextUserId(users);
  accountdlg::PutField(entry.password, sizeof entry.password, password);
  accountdlg::PutUserFields(*this, {kGroup, kMemo, kReusable}, name, rights, entry);
  bool reread = false;
  // A result of 0 is a failure: the dialog stays open, so the operator can try again without
  // retyping.
  if (accountdlg::Send(this, context_, accountdlg::EntryBytes(entry), OpAddUser, &reread) == 0) {
    accountdlg::ShowError(this, context_, "Operation failed!");
    return;
  }
  accept();
}

}  // namespace tavix::paramdesk
