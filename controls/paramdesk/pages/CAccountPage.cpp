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

namespace tavix::paramdesk {

namespace {

constexpr int kData = Qt::UserRole;
constexpr int kButtonIds[account::kButtons] = {
    CAccountPage::kAddUser,  CAccountPage::kModifyUser,  CAccountPage::kDeleteUser, CAccountPage::kModifyPassword,
    CAccountPage::kAddGroup, CAccountPage::kModifyGroup, CAccountPage::kDeleteGroup};

ui::DialogTemplate AccountTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using P = CAccountPage;
  ui::DialogTemplate t;
  t.caption = c.T("ACCOUNT.");
  t.cx = 330;
  t.cy = 250;
  t.controls = {
      {P::kTitle, K::Static, c.T("ACCOUNT."), 7, 4, 100, 10, ui::CtrlStyle::Hidden},
      {P::kBox, K::GroupBox, c.T("ACCOUNT"), 4, 2, 232, 226},
      {P::kTree, K::Tree, "", 12, 14, 216, 206},
      {P::kAddUser, K::PushButton, c.T("Add User"), 244, 14, 80, 14},
      {P::kModifyUser, K::PushButton, c.T("Modify User"), 244, 34, 80, 14},
      {P::kDeleteUser, K::PushButton, c.T("Delete User"), 244, 54, 80, 14},
      {P::kModifyPassword, K::PushButton, c.T("Modify Password"), 244, 74, 80, 14},
      {P::kAddGroup, K::PushButton, c.T("Add Group"), 244, 104, 80, 14},
      {P::kModifyGroup, K::PushButton, c.T("Modify Group"), 244, 124, 80, 14},
      {P::kDeleteGroup, K::PushButton, c.T("Delete Group"), 244, 144, 80, 14},
      {P::kRefresh, K::PushButton, c.T("Refresh"), 244, 206, 80, 14},
      {P::kHint, K::Static, "", 7, 232, 316, 12},
  };
  return t;
}

}  // namespace

CAccountPage::CAccountPage(QWidget* parent, PageContext context)
    : CParamPage(AccountTemplate(context), kDialogId, parent, context) {
  if (QTreeWidget* tree = Tree()) {
    tree->setHeaderHidden(true);
    QObject::connect(tree, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelChanged(); });
  }
}

QTreeWidget* CAccountPage::Tree() const { return Item<QTreeWidget>(kTree); }

void CAccountPage::Load() {
  CCfgManager* m = Context().manager;
  const int type = m ? m->GetDeviceType() : -1;
  deviceType_ = type >= 0 && type <= 255 ? static_cast<uint8_t>(type) : 255;
  FillTree();
  CAccountStore* store = Context().accounts;
  auto record = std::make_unique<AccountRecord>();
  if (!store || !store->CopyRecord(*record)) {
    for (int id : kButtonIds) EnableItem(id, false);
  }
  ShowLoaded();
}

account::Facts CAccountPage::Facts() {
  account::Facts f;
  CAccountStore* store = Context().accounts;
  CCfgManager* m = Context().manager;
  f.deviceType = deviceType_;
  if (!store) return f;
  f.accountRight = store->HasRight("Account");
  f.groupCount = store->GetGroupCount();
  f.userCount = store->GetUserCount();
  f.loginName = store->LoginName().substr(0, 16);
  f.deleteMyself = m && m->GetSwitchDefaultOff("CfgFunction", "FUNC_User_Del_Myself") != 0;
  return f;
}

void CAccountPage::FillTree() {
  QTreeWidget* tree = Tree();
  CAccountStore* store = Context().accounts;
  if (!tree) return;
  {
    const QSignalBlocker quiet(tree);
    tree->clear();
  }
  if (store) {
    store->GetLengthLimits(nameLength_, passwordLength_);
    std::vector<GroupEntry> groups(static_cast<size_t>(std::max(store->GetGroupCount(), 0)));
    for (size_t i = 0; i < groups.size(); ++i) store->GetGroup(static_cast<int>(i), groups[i]);
    std::vector<UserEntry> users(static_cast<size_t>(std::max(store->GetUserCount(), 0)));
    for (size_t i = 0; i < users.size(); ++i) store->GetUser(static_cast<int>(i), users[i]);
    CCfgManager* m = Context().manager;
    const bool showOp = m && m->GetSwitchDefaultOff("CfgFunction", "FUNC_USER_SHOW_OP_ACCOUNT") != 0;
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
  Apply(account::FreshTree(Facts()));
}

void CAccountPage::Apply(const account::Buttons& buttons) {
  for (int i = 0; i < account::kButtons; ++i) EnableItem(kButtonIds[i], buttons.on[i]);
  SetItemText(kHint, buttons.hint.empty() ? "" : Context().T(buttons.hint));
}

void CAccountPage::OnSelChanged() {
  QTreeWidget* tree = Tree();
  QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
  if (!item || !item->isSelected()) return;
  const bool user = item->parent() != nullptr;
  const std::string name = account::NameOfItem(item->text(0).toStdString());
  Apply(account::Selection(Facts(), user ? account::Selected::User : account::Selected::Group, name,
                           item->childCount() > 0));
}

void CAccountPage::Delete(bool group) {
  QTreeWidget* tree = Tree();
  QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
  CAccountStore* store = Context().accounts;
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
    if (!store->FindGroupById(id, entry)) return;
    sent = accountdlg::Send(this, c, accountdlg::EntryBytes(entry), OpDeleteGroup, &reread);
  } else {
    UserEntry entry{};
    if (!store->FindUserById(id, entry)) return;
    sent = accountdlg::Send(this, c, accountdlg::EntryBytes(entry), OpDeleteUser, &reread);
  }
  if (sent == 0) {
    ui::ModalMessageBox(this,
                        c.T(group ? "Delete unsuccessful,it may be reserved group!"
                                  : "Delete unsuccessful,it may be reserved user!"),
                        c.T("Error!"), platform::MB_OK | platform::MB_ICONINFORMATION);
    return;
  }
  if (reread) FillTree();
}

void CAccountPage::OnButton(int id) {
  const PageContext& c = Context();
  CAccountStore* store = c.accounts;
  QTreeWidget* tree = Tree();
  QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
  int result = 0;
  switch (id) {
    case kAddUser: {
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
    case kModifyGroup: {
      CGroupDlg dialog(this, c);
      dialog.SetLimits(nameLength_, passwordLength_);
      if (id == kModifyGroup) {
        if (!item) return;
        QTreeWidgetItem* group = item->parent() ? item->parent() : item;
        dialog.SetGroup(static_cast<uint32_t>(group->data(0, kData).toLongLong()));
        dialog.SetEmptyFlag(!item->parent() && item->childCount() == 0);
      }
      dialog.Prepare();
      result = ui::RunModalDialog(&dialog);
      break;
    }
    case kDeleteUser: Delete(false); return;
    case kDeleteGroup: Delete(true); return;
    case kRefresh:
      if (store && store->Refresh()) {
        FillTree();
      } else {
        ShowOperationFailed();
      }
      return;
    default:
      return;
  }
  if (result == QDialog::Accepted) {
    FillTree();
    ShowRestartNotice();
  }
}

void CAccountPage::OnCommand(int id, int code) {
  if (code == kClicked) OnButton(id);
}

}  // namespace tavix::paramdesk
