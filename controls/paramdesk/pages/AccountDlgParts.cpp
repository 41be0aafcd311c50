/*
 * Supplies the steps the account dialogs share: filling lists from the store, reading the controls
 * into an entry, and sending that entry. Rights travel as ids: FillRights puts them on tree items,
 * CheckRights ticks them, CheckedRights collects them, and PutUserFields packs them into the entry
 * whose bytes Send hands to a task batch. The tree has to be filled before rights are ticked,
 * since ticking creates no items. Code that changes ticks blocks the tree's signals, so that the
 * handler from WatchAggregates answers the operator's clicks alone. CUserDlg ties these steps to
 * its controls' notifications.
 */
#include "controls/paramdesk/pages/AccountDlgParts.h"

#include <QLineEdit>
#include <algorithm>
#include <cstring>
#include <memory>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/AccountPageModel.h"
#include "controls/paramdesk/model/CAccountStore.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "platform/MessageBox.h"
#include "ui/base/TextConvert.h"
#include "ui/kit/CDialogControls.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/ModalService.h"

namespace tavix::paramdesk::accountdlg {

namespace {
constexpr int32_t kPageAccounts = 64;
// Base of three data roles on column 0: the right's id here, its stored name at + 1 and its memo
// at + 2. FillRights writes them; WatchAggregates, CheckRights and CheckedRights read them, so the
// offsets must change together.
constexpr int kData = Qt::UserRole;
}  // namespace

void FillGroups(QComboBox* combo, CAccountStore& store) {
  if (!combo) return;
  combo->clear();
  GroupEntry g{};
  for (int i = 0; i < store.GetGroupCount(); ++i) {
    // An unreadable group is skipped, so a combo index can differ from the store index; identify a
    // group by the item's data.
    if (!store.GetGroup(i, g)) continue;
    combo->addItem(QString::fromStdString(account::FieldText(g.name, sizeof g.name)), static_cast<qlonglong>(g.id));
  }
}

void FillRights(QTreeWidget* tree, CAccountStore& store, const std::vector<uint32_t>& ids, const PageContext& c) {
  if (!tree) return;
  // Setting data and check states emits itemChanged, which would run the aggregate handler on a
  // half-filled tree.
  const QSignalBlocker quiet(tree);
  tree->clear();
  RightEntry r{};
  for (uint32_t id : ids) {
    if (!store.FindRightById(id, r)) continue;
    auto* item = new QTreeWidgetItem(tree, QStringList{QString::fromStdString(c.T("r_" + account::FieldText(r.name, sizeof r.name)))});
    item->setData(0, kData, static_cast<qlonglong>(id));
    item->setData(0, kData + 1, QString::fromStdString(account::FieldText(r.name, sizeof r.name)));
    item->setData(0, kData + 2, QString::fromStdString(account::FieldText(r.memo, sizeof r.memo)));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Qt draws a check box once an item has a check state, so even an unticked item needs this
    // call.
    item->setCheckState(0, Qt::Unchecked);
  }
}

std::vector<uint32_t> AllRightIds(CAccountStore& store) {
  std::vector<uint32_t> ids;
  RightEntry r{};
  for (int i = 0; i < store.GetRightCount(); ++i) {
    if (store.GetRight(i, r)) ids.push_back(r.id);
  }
  return ids;
}

std::vector<uint32_t> GroupRightIds(const GroupEntry& group) {
  // The stored count is capped before it becomes an end pointer, so an oversized count does not
  // carry the copy past kMaxRights ids.
  const uint32_t n = std::min<uint32_t>(group.rightCount, AccountRecord::kMaxRights);
  return {group.rightIds, group.rightIds + n};
}

std::vector<uint32_t> UserRightIds(const UserEntry& user) {
  const uint32_t n = std::min<uint32_t>(user.rightCount, AccountRecord::kMaxRights);
  return {user.rightIds, user.rightIds + n};
}

// Call this once for a tree: a second call would connect a second handler. With the tree as
// context object, the connection ends when the tree is destroyed.
void WatchAggregates(QTreeWidget* tree, bool addUser) {
  if (!tree) return;
  QObject::connect(tree, &QTreeWidget::itemChanged, tree, [tree, addUser](QTreeWidgetItem* changed, int) {
    std::vector<account::Right> rights;
    size_t clicked = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = tree->topLevelItem(i);
      // The size before the push is the index this item is about to get, so clicked points at the
      // changed right within the list.
      if (item == changed) clicked = rights.size();
      rights.push_back({item->data(0, kData + 1).toString().toStdString(), item->data(0, kData + 2).toString().toStdString(),
                        item->checkState(0) == Qt::Checked});
    }
    const std::vector<bool> states = account::AfterClick(rights, clicked, addUser);
    // Writing the states back would emit itemChanged again and re-enter this handler for the items
    // it alters.
    const QSignalBlocker quiet(tree);
    for (int i = 0; i < tree->topLevelItemCount() && static_cast<size_t>(i) < states.size(); ++i)
      tree->topLevelItem(i)->setCheckState(0, states[i] ? Qt::Checked : Qt::Unchecked);
  });
}

// Adds ticks and clears none, so untick the tree first when the ids should replace a selection.
// Ids without an item are ignored. With signals blocked, aggregate rights are not brought into
// step here.
void CheckRights(QTreeWidget* tree, const std::vector<uint32_t>& ids) {
  const QSignalBlocker quiet(tree);
  for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = tree->topLevelItem(i);
    const uint32_t id = static_cast<uint32_t>(item->data(0, kData).toLongLong());
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) item->setCheckState(0, Qt::Checked);
  }
}

void CheckAll(QTreeWidget* tree, bool checked) {
  const QSignalBlocker quiet(tree);
  for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
    tree->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

std::vector<uint32_t> CheckedRights(QTreeWidget* tree) {
  std::vector<uint32_t> ids;
  for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = tree->topLevelItem(i);
    if (item->checkState(0) == Qt::Checked) ids.push_back(static_cast<uint32_t>(item->data(0, kData).toLongLong()));
  }
  return ids;
}

int32_t Send(QWidget* owner, const PageContext& c, std::span<const uint8_t> entries, int32_t operation, bool* reread) {
  *reread = false;
  // Without the device calls, the task list or the runner nothing is sent, and the caller sees the
  // same 0 as for a refusal.
  if (!c.calls || !c.tasks || !c.runTasks) return 0;
  int32_t result = 0;
  {
    CParamTaskDlg batch(owner, *c.calls, *c.tasks);
    batch.AddTask(CParamTaskDlg::kSave, kPageAccounts, &result,
                  std::span<uint8_t>(const_cast<uint8_t*>(entries.data()), entries.size()), operation);
    // The batch holds the address of result, which is read just below, so the runner must have
    // finished the task when it returns. The block then destroys the batch before the store is
    // refreshed.
    c.runTasks(batch);
  }
  // A return of 1 with *reread false means the operation went through but the held account record
  // could not be refreshed and may be out of date.
  if (result == 0) return 0;
  *reread = !c.accounts || c.accounts->Refresh();
  return 1;
}

std::string EditText(QWidget* dialog, int id) {
  auto* edit = qobject_cast<QLineEdit*>(ui::CDialogControls::FindControl(dialog, id));
  return edit ? helpers::GetEditTextLimited(edit) : std::string();
}

void PutField(char* field, size_t width, const std::string& text) {
  std::memset(field, 0, width);
  // Text of width bytes or more can fill the field with no NUL, so readers must pass the width, as
  // FieldText does. If the cut falls inside a character it moves back: with width 4 and two
  // letters followed by a three-byte character, n goes from 4 to 2.
  size_t n = std::min(text.size(), width);
  // Never end inside a character.
  while (n > 0 && n < text.size() && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(field, text.data(), n);
}

void PutUserFields(const ui::CDialogControls& dialog, const UserFieldIds& ids, const std::string& name,
                   const std::vector<uint32_t>& rights, UserEntry& entry) {
  // The group and the reusable box; a group list without a choice keeps the entry's.
  ui::FieldBindings<UserEntry> fields;
  fields.ComboData(ids.group, &UserEntry::groupId).Check(ids.reusable, &UserEntry::userFlags);
  fields.Read(dialog, entry);
  PutField(entry.name, sizeof entry.name, name);
  PutField(entry.memo, sizeof entry.memo, EditText(dialog.Host(), ids.memo));
  // Rights beyond kMaxRights are dropped, and the copy below uses this capped count. Ids already
  // in the entry past the count stay there, so the count has to be respected when reading.
  entry.rightCount = static_cast<uint32_t>(std::min<size_t>(rights.size(), AccountRecord::kMaxRights));
  std::copy_n(rights.begin(), entry.rightCount, entry.rightIds);
}

void Filter(QWidget* dialog, int id, const char* refused) {
  auto* edit = qobject_cast<QLineEdit*>(ui::CDialogControls::FindControl(dialog, id));
  if (!edit) return;
  QString text = edit->text();
  for (const char* ch = refused; *ch; ++ch) text.remove(QChar(*ch));
  // Setting the text raises another change notification. Writing only when something was removed
  // ends that loop on the second pass and leaves the cursor alone during normal typing.
  if (text != edit->text()) edit->setText(text);
}

void ByteBudgets::Apply(QWidget* dialog, int id) {
  const auto budget = budgets_.find(id);
  if (busy_ || budget == budgets_.end()) return;
  auto* edit = qobject_cast<QLineEdit*>(ui::CDialogControls::FindControl(dialog, id));
  if (!edit) return;
  const std::string text = edit->text().toStdString();
  const std::string kept = Utf8TruncateBytes(text, budget->second);
  if (kept == text) return;
  // setText notifies the dialog, which calls Apply again; the flag makes that inner call return at
  // once. For a budget of 31, eleven three-byte characters (33 bytes) are cut to ten (30 bytes).
  busy_ = true;
  edit->setText(QString::fromStdString(kept));
  busy_ = false;
}

bool ReusableSupported(CAccountStore& store) {
  auto record = std::make_unique<AccountRecord>();
  // A record that cannot be copied counts as no support; otherwise bit 0 of accountCaps decides.
  return store.CopyRecord(*record) && (record->accountCaps & 1u) != 0;
}

void ShowError(QWidget* owner, const PageContext& c, const std::string& text) {
  ui::ModalMessageBox(owner, c.T(text), c.T("Error!"), platform::MB_OK | platform::MB_ICONINFORMATION);
}

CUserDlg::CUserDlg(const ui::DialogTemplate& dialogTemplate, QWidget* parent, PageContext context, bool addUser,
                   std::vector<int> filtered)
    : ui::CTemplateDialog(dialogTemplate, parent), context_(std::move(context)), filtered_(std::move(filtered)) {
  if (auto* tree = Item<QTreeWidget>(kRights)) {
    tree->setHeaderHidden(true);
    WatchAggregates(tree, addUser);
  }
  LimitText(kMemo, static_cast<int>(kMemoBytes));
  budgets_.Set(kMemo, kMemoBytes);
  // A starting limit; derived dialogs can change it through SetNameLimit.
  SetNameLimit(6);
}

void CUserDlg::SetNameLimit(int bytes) {
  // A negative limit cast to size_t would become a huge budget, so it is raised to 0 first.
  bytes = std::max(bytes, 0);
  LimitText(kName, bytes);
  budgets_.Set(kName, static_cast<size_t>(bytes));
}

void CUserDlg::OnCommand(int id, int code) {
  if (code == kEditChange) {
    // Refused characters go before the byte budget is applied, so they do not push permitted ones
    // off the end.
    if (std::find(filtered_.begin(), filtered_.end(), id) != filtered_.end())
      Filter(this, id, id == kMemo ? "&" : kFiltered);
    budgets_.Apply(this, id);
    return;
  }
  if (code == kSelChange && id == kGroup) {
    OnGroupChange();
    return;
  }
  if (code != kClicked) return;
  // The box has already toggled when its click arrives, so its new state is the one given to the
  // whole tree.
  if (id == kAll) CheckAll(Item<QTreeWidget>(kRights), IsDlgButtonChecked(kAll) == 1);
  if (id == kSave) OnSave();
  if (id == kCancel) reject();
}

}  // namespace tavix::paramdesk::accountdlg
