/*
 * Edits one group of the account store, either a new one or the one whose id was set. Prepare
 * fills the rights tree and the fields and keeps the stored entry in group_. OnSave checks the
 * input against the store's groups, builds the new entry on top of group_ and sends it as one
 * operation. The id and the empty flag have to be set before Prepare, which reads both.
 */
#include "controls/paramdesk/pages/CGroupDlg.h"

#include <QTreeWidget>
#include <algorithm>

#include "controls/paramdesk/model/AccountPageModel.h"
#include "controls/paramdesk/model/CAccountStore.h"
#include "controls/paramdesk/pages/AccountDlgParts.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate GroupTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using D = CGroupDlg;
  ui::DialogTemplate t;
  t.caption = c.T("Add Group");
  t.cx = 300;
  t.cy = 230;
  t.controls = {
      {2001, K::Static, c.T("Name"), 8, 10, 40, 10},  {D::kName, K::Edit, "", 52, 8, 90, 13},
      {2002, K::Static, c.T("Memo"), 152, 10, 40, 10}, {D::kMemo, K::Edit, "", 196, 8, 96, 13},
      {D::kAll, K::CheckBox, c.T("All"), 8, 28, 60, 12},
      {D::kRights, K::Tree, "", 8, 42, 284, 160},
      {D::kSave, K::PushButton, c.T("Save"), 182, 208, 50, 14}, {D::kCancel, K::PushButton, c.T("Cancel"), 242, 208, 50, 14},
  };
  return t;
}

}  // namespace

CGroupDlg::CGroupDlg(QWidget* parent, PageContext context)
    : ui::CTemplateDialog(GroupTemplate(context), parent), context_(std::move(context)) {
  if (auto* tree = Item<QTreeWidget>(kRights)) {
    tree->setHeaderHidden(true);
    accountdlg::WatchAggregates(tree, false);
  }
  LimitText(kMemo, kMemoBytes);
  budgets_.Set(kMemo, kMemoBytes);
  SetLimits(6, 6);
}

void CGroupDlg::SetLimits(int name, int) {
  // A negative limit becomes 0 here, because the cast to size_t below would turn -1 into a huge
  // budget.
  name = std::max(name, 0);
  LimitText(kName, name);
  budgets_.Set(kName, static_cast<size_t>(name));
}

void CGroupDlg::Prepare() {
  const bool modify = groupId_ != kNewGroup || empty_;
  setWindowTitle(QString::fromStdString(context_.T(modify ? "Modify Group" : "Add Group")));
  // OnSave reads this flag as well: with it set, a successful add closes the dialog even when no
  // reread was reported.
  if (!modify) empty_ = true;
  CAccountStore* store = context_.accounts;
  if (!store) return;
  accountdlg::FillRights(Item<QTreeWidget>(kRights), *store, accountdlg::AllRightIds(*store), context_);
  // A new group starts from this cleared entry. The tree is filled before the early return below,
  // so the rights are offered in that case too.
  group_ = GroupEntry{};
  if (groupId_ == kNewGroup || !store->FindGroupById(groupId_, group_)) return;
  SetItemText(kName, account::FieldText(group_.name, sizeof group_.name));
  SetItemText(kMemo, account::FieldText(group_.memo, sizeof group_.memo));
  accountdlg::CheckRights(Item<QTreeWidget>(kRights), accountdlg::GroupRightIds(group_));
}

void CGroupDlg::OnSave() {
  CAccountStore* store = context_.accounts;
  if (!store) return;
  const std::string name = accountdlg::EditText(this, kName);
  const std::string memo = accountdlg::EditText(this, kMemo);
  const auto rights = accountdlg::CheckedRights(Item<QTreeWidget>(kRights));
  std::vector<GroupEntry> groups;
  bool taken = false;
  GroupEntry g{};
  for (int i = 0; i < store->GetGroupCount(); ++i) {
    if (!store->GetGroup(i, g)) continue;
    groups.push_back(g);
    // The group's own id is left out of the comparison, so saving with the name unchanged does not
    // count as a duplicate.
    taken = taken || (g.id != groupId_ && account::FieldText(g.name, sizeof g.name) == name);
  }
  const std::string refused = account::CheckGroup(name, memo, taken, rights.size());
  if (!refused.empty()) {
    accountdlg::ShowError(this, context_, refused);
    return;
  }
  GroupEntry entry = group_;
  accountdlg::PutField(entry.name, sizeof entry.name, name);
  accountdlg::PutField(entry.memo, sizeof entry.memo, memo);
  // The count is capped at kMaxRights and copy_n below uses the capped value, so checked rights
  // beyond it are dropped.
  entry.rightCount = static_cast<uint32_t>(std::min<size_t>(rights.size(), AccountRecord::kMaxRights));
  // The entry began as a copy of group_, so old ids must go first: a group cut from five rights to
  // three would otherwise keep two stale ids behind the count.
  std::fill(std::begin(entry.rightIds), std::end(entry.rightIds), 0u);
  std::copy_n(rights.begin(), entry.rightCount, entry.rightIds);
  bool reread = false;
  if (groupId_ == kNewGroup) {
    entry.id = account::NextGroupId(groups);
    if (accountdlg::Send(this, context_, accountdlg::EntryBytes(entry), OpAddGroup, &reread) == 0) {
      accountdlg::ShowError(this, context_, "Operation failed!");
      return;
    }
  } else {
    // A modify request carries two entries, the edited one first and the one Prepare loaded
    // second.
    GroupEntry both[2] = {entry, group_};
    if (accountdlg::Send(this, context_, accountdlg::EntryBytes(both), OpModifyGroup, &reread) == 0) {
      accountdlg::ShowError(this, context_, "Can't modify the right which is used by some user!");
      return;
    }
  }
  if (!reread && !empty_) return;
  accept();
}

void CGroupDlg::OnCommand(int id, int code) {
  if (code == kEditChange) {
    budgets_.Apply(this, id);
    return;
  }
  if (code != kClicked) return;
  if (id == kAll) accountdlg::CheckAll(Item<QTreeWidget>(kRights), IsDlgButtonChecked(kAll) == 1);
  if (id == kSave) OnSave();
  if (id == kCancel) reject();
}

}  // namespace tavix::paramdesk
