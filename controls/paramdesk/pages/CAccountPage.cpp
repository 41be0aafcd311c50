/*
 * Shows the device's account groups with their users as a two-level tree and runs the dialogs that
 * add, change or delete them. The account store is the source of truth: FillTree rebuilds the tree
 * from it, and nodes keep just an id for later lookups. Which buttons are enabled is decided by
 * the account rules from Facts, after a rebuild or a selection, and Apply puts the answer on the
 * page. Load must come first, since FillTree also fetches the length limits that the dialogs are
 * given.
 */
#include "controls/paramdesk/pages/CAccountPage.h"

#include <QTreeWidget>
#include <memory>

#include "controls/paramdesk/model/CAccountStore.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/pages/AccountDlgParts.h"
#include "controls/paramdesk/pages/CAddUserDlg.h"
#include "controls/paramdesk/pages/CGroupDlg.h"
#include "controls/paramdesk/pages/CModifyPasswordDlg.h"
#include "controls/paramdesk/pages/CModifyUserDlg.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

namespace {

// The item data role that holds a group's or user's id; the visible text is not used as a key.
constexpr int kData = Qt::UserRole;
// The order is shared with kButtonRows and with the on flags that Apply reads, so a button moved
// here has to move in all three.
constexpr int kButtonIds[account::kButtons] = {
    CAccountPage::kAddUser,  CAccountPage::kModifyUser,  CAccountPage::kDeleteUser, CAccountPage::kModifyPassword,
    CAccountPage::kAddGroup, CAccountPage::kModifyGroup, CAccountPage::kDeleteGroup};

// The buttons' texts and tops, in the order of their ids.
constexpr struct {
  // Tops go in steps of 20 within the user and group buttons, with 30 between the two sets (74 to
  // 104).
  const char* text;
  int y;
} kButtonRows[account::kButtons] = {{"Add User", 14},       {"Modify User", 34},   {"Delete User", 54},
                                    {"Modify Password", 74}, {"Add Group", 104},    {"Modify Group", 124},
                                    {"Delete Group", 144}};

ui::DialogTemplate AccountTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using P = CAccountPage;
  // The lambda holds the context by reference, which is fine because the builder does not outlive
  // this function.
  const ui::FormBuilder f([&](const std::string& s) { return c.T(s); });
  ui::DialogTemplate t;
  t.caption = c.T("ACCOUNT.");
  t.cx = 330;
  t.cy = 250;
  t.controls = {
      f.Label(P::kTitle, "ACCOUNT.", {7, 2, 100}, ui::CtrlStyle::Hidden),
      f.Control(K::GroupBox, P::kBox, c.T("ACCOUNT"), {4, 2, 232, 226}),
      f.Control(K::Tree, P::kTree, "", {12, 14, 216, 206}),
  };
  for (int i = 0; i < account::kButtons; ++i) {
    const auto& row = kButtonRows[i];
    t.controls.push_back(f.Control(K::PushButton, kButtonIds[i], c.T(row.text), {244, row.y, 80, 14}));
  }
  t.controls.push_back(f.Control(K::PushButton, P::kRefresh, c.T("Refresh"), {244, 206, 80, 14}));
  t.controls.push_back(f.Control(K::Static, P::kHint, "", {7, 232, 316, 12}));
  return t;
}

}  // namespace

CAccountPage::CAccountPage(QWidget* parent, PageContext context)
    : CParamPage(AccountTemplate(context), kDialogId, parent, context) {
  if (QTreeWidget* tree = Tree()) {
    tree->setHeaderHidden(true);
    // Selection arrives through this Qt signal and not through OnCommand, which handles clicks
    // alone.
    QObject::connect(tree, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelChanged(); });
  }
}

QTreeWidget* CAccountPage::Tree() const { return Item<QTreeWidget>(kTree); }

void CAccountPage::Load() {
  CCfgManager* m = Context().manager;
  const int type = m ? m->GetDeviceType() : -1;
  // A type that does not fit a byte, or a missing manager, becomes 255: both -1 and 300 end there,
  // where a plain cast would turn 300 into 44.
  deviceType_ = type >= 0 && type <= 255 ? static_cast<uint8_t>(type) : 255;
  FillTree();
  CAccountStore* store = Context().accounts;
  auto record = std::make_unique<AccountRecord>();
  // The copy itself is thrown away; the call tests whether the store has a record. This has to
  // follow FillTree, whose Apply would otherwise set the buttons again.
  if (!store || !store->CopyRecord(*record)) {
    for (int id : kButtonIds) EnableItem(id, false);
  }
  ShowLoaded();
}

// Built anew on each call, so the rules see the store's present counts and rights. Without a store
// the device type alone is filled in.
account::Facts CAccountPage::Facts() {
  account::Facts f;
  CAccountStore* store = Context().accounts;
  CCfgManager* m = Context().manager;
  f.deviceType = deviceType_;
  if (!store) return f;
  f.accountRight = store->HasRight("Account");
  f.groupCount = store->GetGroupCount();
  f.userCount = store->GetUserCount();
  // Cut to 16 characters, so a longer login name is compared by its first 16.
  f.loginName = store->LoginName().substr(0, 16);
  // Off unless the host switches it on, and off without a manager.
  f.deleteMyself = m && m->GetSwitchDefaultOff("CfgFunction", "FUNC_User_Del_Myself") != 0;
  return f;
}

void CAccountPage::FillTree() {
  QTreeWidget* tree = Tree();
  CAccountStore* store = Context().accounts;
  if (!tree) return;
  {
    // Clearing would otherwise fire the selection signal and run OnSelChanged in the middle of the
    // rebuild. The inner block ends the silence before new items are added.
    const QSignalBlocker quiet(tree);
    tree->clear();
  }
  if (store) {
    store->GetLengthLimits(nameLength_, passwordLength_);
    // A negative count is raised to 0 first; cast straight to size_t it would ask for an enormous
    // vector.
    std::vector<GroupEntry> groups(static_cast<size_t>(std::max(store->GetGroupCount(), 0)));
    for (size_t i = 0; i < groups.size(); ++i) store->GetGroup(static_cast<int>(i), groups[i]);
    std::vector<UserEntry> users(static_cast<size_t>(std::max(store->GetUserCount(), 0)));
    for (size_t i = 0; i < users.size(); ++i) store->GetUser(static_cast<int>(i), users[i]);
    CCfgManager* m = Context().manager;
    const bool showOp = m && m->GetSwitchDefaultOff("CfgFunction", "FUNC_USER_SHOW_OP_ACCOUNT") != 0;
    // Returns the groups with their users nested, already with display texts, so the loop just
    // mirrors that shape in the tree.
    for (const account::Item& g : account::TreeItems(groups, users, showOp, Context().T("Reuseable"))) {
      auto* group = new QTreeWidgetItem(tree, QStringList{QString::fromStdString(g.text)});
      group->setData(0, kData, static_cast<qlonglong>(g.id));
      for (const account::Item& u : g.users) {
        auto* user = new QTreeWidgetItem(group, QStringList{QString::fromStdString(u.text)});
        user->setData(0, kData, static_cast<qlonglong>(u.id));
      }
      group->setExpanded(true);
    }
  }
  // The rebuilt tree has no selection, so the buttons go back to their starting state. This also
  // runs without a store, when the tree is empty.
  Apply(account::FreshTree(Facts()));
}

void CAccountPage::Apply(const account::Buttons& buttons) {
  for (int i = 0; i < account::kButtons; ++i) EnableItem(kButtonIds[i], buttons.on[i]);
  // An empty hint clears the line directly and is not sent through translation.
  SetItemText(kHint, buttons.hint.empty() ? "" : Context().T(buttons.hint));
}

void CAccountPage::OnSelChanged() {
  QTreeWidget* tree = Tree();
  QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
  // The current item can outlive its selection in Qt, so both are checked. When nothing is
  // selected the buttons stay as they were.
  if (!item || !item->isSelected()) return;
  // The tree has two levels, so having a parent is what marks a user.
  const bool user = item->parent() != nullptr;
  const std::string name = account::NameOfItem(item->text(0).toStdString());
  Apply(account::Selection(Facts(), user ? account::Selected::User : account::Selected::Group, name,
                           item->childCount() > 0));
}

// Serves both delete buttons. The sequence is confirm, look up the full entry by id, send it, then
// rebuild the tree if the send reports a reread.
void CAccountPage::Delete(bool group) {
  QTreeWidget* tree = Tree();
  QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
  CAccountStore* store = Context().accounts;
  // The button and the selection must agree: deleting a group with a user selected, or the
  // reverse, does nothing.
  if (!item || !store || (group != (item->parent() == nullptr))) return;
  const PageContext& c = Context();
  const std::string name = account::NameOfItem(item->text(0).toStdString());
  if (ui::ModalMessageBox(this, c.T("Sure to Delete ") + "\"" + name + "\"!", c.T("Warning!"),
                          platform::MB_OKCANCEL | platform::MB_ICONINFORMATION) != platform::IDOK) {
    return;
  }
  const uint32_t id = static_cast<uint32_t>(item->data(0, kData).toLongLong());
  bool reread = false;
  int32_t sent = 0;
  if (group) {
    GroupEntry entry{};
    // The whole entry is sent, so it is fetched from the store by id. If it is no longer there,
    // the method ends without sending.
    if (!store->FindGroupById(id, entry)) return;
    sent = accountdlg::Send(this, c, accountdlg::EntryBytes(entry), OpDeleteGroup, &reread);
  } else {
    UserEntry entry{};
    if (!store->FindUserById(id, entry)) return;
    sent = accountdlg::Send(this, c, accountdlg::EntryBytes(entry), OpDeleteUser, &reread);
  }
  // Zero means the delete did not go through; the tree is left as it is, so the entry stays
  // visible.
  if (sent == 0) {
    ui::ModalMessageBox(this,
                        c.T(group ? "Delete unsuccessful,it may be reserved group!"
                                  : "Delete unsuccessful,it may be reserved user!"),
                        c.T("Error!"), platform::MB_OK | platform::MB_ICONINFORMATION);
    return;
  }
  if (reread) FillTree();
}

// Each dialog is given its limits and, where it edits something, its id before Prepare, and is run
// after it. Cases that break reach the common ending; those that return have finished their own
// work.
void CAccountPage::OnButton(int id) {
  const PageContext& c = Context();
  CAccountStore* store = c.accounts;
  QTreeWidget* tree = Tree();
  QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
  int result = 0;
  switch (id) {
    case kAddUser: {
      // Refused before the dialog opens, so the operator does not fill in a user that cannot be
      // added.
      if (store && store->GetUserCount() >= account::kMaxUsers) {
        ui::ModalMessageBox(this, c.T("The total user number has been more than 200, cannot add anymore!"),
                            c.T("Warning!"), platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
      }
      CAddUserDlg dialog(this, c);
      dialog.SetLimits(nameLength_, passwordLength_);
      dialog.Prepare();
      result = ui::RunModalDialog(&dialog);
      break;
    }
    case kModifyUser: {
      // A selected group has no parent and is turned away here, so the id passed on belongs to a
      // user.
      if (!item || !item->parent()) return;
      CModifyUserDlg dialog(this, c);
      dialog.SetLimits(nameLength_, passwordLength_);
      dialog.SetUser(static_cast<uint32_t>(item->data(0, kData).toLongLong()));
      dialog.Prepare();
      result = ui::RunModalDialog(&dialog);
      break;
    }
    case kModifyPassword: {
      if (!item || !item->parent()) return;
      CModifyPasswordDlg dialog(this, c);
      dialog.SetLimits(nameLength_, passwordLength_);
      dialog.SetUser(static_cast<uint32_t>(item->data(0, kData).toLongLong()));
      dialog.Prepare();
      result = ui::RunModalDialog(&dialog);
      break;
    }
    case kAddGroup:
    // One dialog serves both tasks; without SetGroup it is left to add a new group.
    case kModifyGroup: {
      CGroupDlg dialog(this, c);
      dialog.SetLimits(nameLength_, passwordLength_);
      if (id == kModifyGroup) {
        if (!item) return;
        // With a user selected, the group it belongs to is the one modified.
        QTreeWidgetItem* group = item->parent() ? item->parent() : item;
        dialog.SetGroup(static_cast<uint32_t>(group->data(0, kData).toLongLong()));
        // True when a group without users is itself selected. A selected user proves that its
        // group is not empty, so the flag is then false.
        dialog.SetEmptyFlag(!item->parent() && item->childCount() == 0);
      }
      dialog.Prepare();
      result = ui::RunModalDialog(&dialog);
      break;
    }
    // Returns instead of breaking, because Delete rebuilds the tree itself and no restart notice
    // follows.
    case kDeleteUser: Delete(false); return;
    case kDeleteGroup: Delete(true); return;
    case kRefresh:
      // If the refresh fails, or there is no store, the old tree stays in place and the operator
      // is told.
      if (store && store->Refresh()) {
        FillTree();
      } else {
        ShowOperationFailed();
      }
      return;
    default:
      return;
  }
  // A cancelled dialog leaves the tree and its selection alone; an accepted one rebuilds it, so
  // the selection is lost.
  if (result == QDialog::Accepted) {
    FillTree();
    ShowRestartNotice();
  }
}

void CAccountPage::OnCommand(int id, int code) {
  if (code == kClicked) OnButton(id);
}

}  // namespace tavix::paramdesk
