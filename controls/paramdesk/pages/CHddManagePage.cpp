/*
 * Lets the user pick a disk or partition in a tree and apply one operation to it, such as
 * formatting or making it read-only. Load reads the disk record, resets the controls and builds
 * the tree. A selection then sets block_, entry_ and firstEntry_ and enables the options that
 * rights and switches allow. Clicking an option enables the Control button, whose handler turns
 * the selection into one save task per entry. The value -1 in operation_ or the selection fields
 * means nothing is chosen.
 */
#include "controls/paramdesk/pages/CHddManagePage.h"

#include <QRadioButton>
#include <QTreeWidget>
#include <vector>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/model/CAccountStore.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/model/HddPageModel.h"
#include "platform/MessageBox.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/ModalService.h"

namespace tavix::paramdesk {

namespace {

constexpr int kHddManagePageDisks = 7;
constexpr int kPageDiskControl = 48;
// The root item keeps the block number under this role, while disk and partition items keep their
// entry index.
constexpr int kItemData = Qt::UserRole;
// The position in this array is the operation number sent to the device, so the order must not
// change: kClear is 0, which is also the value that brings up the format question, and kSnapshot
// is 5.
constexpr int kOperations[] = {CHddManagePage::kClear,     CHddManagePage::kReadWrite, CHddManagePage::kReadOnly,
                               CHddManagePage::kRedundant, CHddManagePage::kRecovery,  CHddManagePage::kSnapshot};

ui::DialogTemplate ManageTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using P = CHddManagePage;
  ui::DialogTemplate t;
  t.caption = c.T("HDD MANAGEMENT");
  t.cx = 330;
  t.cy = 250;
  t.controls = {
      {P::kTitle, K::Static, c.T("HDD MANAGEMENT"), 7, 4, 100, 10, ui::CtrlStyle::Hidden},
      {P::kTree, K::Tree, "", 7, 16, 180, 206},
      {P::kClear, K::RadioButton, c.T("Clear Data"), 196, 20, 126, 12, ui::CtrlStyle::GroupStart},
      {P::kReadWrite, K::RadioButton, c.T("Set as read-write"), 196, 36, 126, 12},
      {P::kReadOnly, K::RadioButton, c.T("Set as read-only"), 196, 52, 126, 12},
      {P::kRedundant, K::RadioButton, c.T("Set as redundant"), 196, 68, 126, 12},
      {P::kRecovery, K::RadioButton, c.T("Error recovery"), 196, 84, 126, 12},
      {P::kSnapshot, K::RadioButton, c.T("Set as snapshot"), 196, 100, 126, 12},
      {P::kControl, K::PushButton, c.T("Control HDD"), 196, 122, 80, 14},
      {P::kNote, K::Static, "", 7, 228, 316, 18},
  };
  return t;
}

}  // namespace

CHddManagePage::CHddManagePage(QWidget* parent, PageContext context)
    : CParamPage(ManageTemplate(context), kDialogId, parent, context), record_(std::make_unique<HddPageRecord>()) {
  if (CCfgManager* m = Context().manager) {
    // The snapshot and redundant switches default to on, the recovery switch to off.
    snapshotSwitch_ = m->GetSwitch("CfgFunction", "FUNC_SnapShot_HD", 1) != 0;
    recoverySwitch_ = m->GetSwitchDefaultOff("CfgFunction", "FUNC_Disk_Err_Recovery") != 0;
    redundantSwitch_ = m->GetSwitchDefaultOn("CfgFunction", "FUNC_bRdHDD") != 0;
  }
  if (QTreeWidget* tree = Tree()) {
    tree->setHeaderHidden(true);
    QObject::connect(tree, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelChanged(); });
  }
  // Keeps the options disabled until Load has an answer.
  ResetControls(false);
}

CHddManagePage::~CHddManagePage() = default;

QTreeWidget* CHddManagePage::Tree() const { return Item<QTreeWidget>(kTree); }

bool CHddManagePage::HasRight(const std::string& right) const {
  return Context().accounts && Context().accounts->HasRight(right);
}

void CHddManagePage::Load() {
  const PageContext& c = Context();
  *record_ = HddPageRecord{};
  bool loaded = false;
  if (c.calls && c.tasks && c.runTasks) {
    int32_t got = 0;
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(CParamTaskDlg::kGet, kHddManagePageDisks, &got,
                  std::span<uint8_t>(reinterpret_cast<uint8_t*>(record_.get()), sizeof(HddPageRecord)), -1);
    c.runTasks(batch);
    loaded = got != 0;
  }
  ResetControls(loaded);
  if (loaded) BuildTree();
  ShowLoaded();
}

// Ties operation_ to the radio buttons: Show sets the buttons from the field and Read does the
// reverse. One static table serves all pages, since it holds a member pointer and the page is
// passed in with each call.
const ui::FieldBindings<CHddManagePage>& CHddManagePage::OperationBindings() {
  static const ui::FieldBindings<CHddManagePage> kBindings = ui::FieldBindings<CHddManagePage>().Radio(
      {std::begin(kOperations), std::end(kOperations)}, &CHddManagePage::operation_);
  return kBindings;
}

// Drops the selection and the chosen operation, then sets what is open before a tree item is
// picked. The tree needs a successful load, a disk record that can be managed and the MHardisk
// right.
void CHddManagePage::ResetControls(bool loaded) {
  operation_ = -1;
  OperationBindings().Show(*this, *this);
  clearRight_ = false;
  block_ = entry_ = firstEntry_ = -1;
  SetItemText(kNote, "");
  if (QTreeWidget* tree = Tree()) tree->clear();
  const bool rights = loaded && disk::ManagementPossible(*record_) && HasRight("MHardisk");
  // Asked only when the tree may be used at all; OnSelChanged reuses the result for the clear
  // option.
  if (rights) clearRight_ = HasRight("DataFormat");
  EnableItem(kTree, rights);
  EnableItem(kClear, loaded && clearRight_);
  EnableItem(kReadWrite, loaded);
  EnableItem(kReadOnly, loaded);
  for (int id : {kRedundant, kRecovery, kSnapshot, kControl}) EnableItem(id, false);
}

void CHddManagePage::BuildTree() {
  QTreeWidget* tree = Tree();
  if (!tree) return;
  const disk::Tree model = disk::BuildTree(record_->diskState, [this](const std::string& s) { return Context().T(s); });
  // A negative block means there is nothing to show, and the tree stays empty.
  if (model.block < 0) return;
  auto* root = new QTreeWidgetItem(tree, QStringList{QString::fromStdString(model.root)});
  root->setData(0, kItemData, model.block);
  for (const disk::Node& d : model.disks) {
    auto* diskItem = new QTreeWidgetItem(root, QStringList{QString::fromStdString(d.text)});
    diskItem->setData(0, kItemData, d.entry);
    for (const disk::Node& p : d.children) {
      auto* part = new QTreeWidgetItem(diskItem, QStringList{QString::fromStdString(p.text)});
      part->setData(0, kItemData, p.entry);
    }
  }
  root->setExpanded(true);
}

// Shows the redundant option only where it is offered. When it is not, the options below it close
// the gap.
void CHddManagePage::ApplyRedundant(bool enable) {
  const bool offered = disk::RedundantOffered(*record_, redundantSwitch_);
  ShowItem(kRedundant, offered);
  EnableItem(kRedundant, offered && enable);
  if (offered || gapClosed_) return;
  // The options below move up into the hidden option's place, once.
  QWidget* gap = GetDlgItem(kRedundant);
  QWidget* above = GetDlgItem(kReadOnly);
  if (!gap || !above) return;
  // This method runs on each show and on selections, so without the flag the options would climb
  // further each time.
  gapClosed_ = true;
  // In template units the pitch is 68 - 52 = 16, which takes recovery from 84 to 68 and snapshot
  // from 100 to 84.
  const int pitch = gap->y() - above->y();
  for (int id : {kRecovery, kSnapshot}) {
    if (QWidget* w = GetDlgItem(id)) w->move(w->x(), w->y() - pitch);
  }
}

void CHddManagePage::showEvent(QShowEvent* event) {
  CParamPage::showEvent(event);
  ApplyRedundant(false);
}

void CHddManagePage::OnSelChanged() {
  operation_ = -1;
  OperationBindings().Show(*this, *this);
  // Everything is switched off first, so each early return below leaves no operation open for the
  // new selection.
  for (int id : kOperations) EnableItem(id, false);
  EnableItem(kControl, false);
  block_ = entry_ = firstEntry_ = -1;
  QTreeWidget* tree = Tree();
  QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
  // The root has no parent and stands for the whole block, which cannot be operated on as such.
  if (!item || !item->isSelected() || !item->parent()) return;
  SetItemText(kNote, "");
  // Only the root carries the block number, so the walk goes up from a partition through its disk.
  QTreeWidgetItem* root = item;
  while (root->parent()) root = root->parent();
  const int block = root->data(0, kItemData).toInt();
  if (block != 0 && block != 1) return;
  if (!HasRight("MHardisk")) {
    SetItemText(kNote, Context().T("Please sure yourself have rights to operate this function!"));
    return;
  }
  EnableItem(kClear, clearRight_);
  EnableItem(kReadWrite, true);
  EnableItem(kReadOnly, true);
  ApplyRedundant(true);
  EnableItem(kRecovery, recoverySwitch_);
  EnableItem(kSnapshot, disk::SnapshotOffered(*record_, snapshotSwitch_));
  block_ = block;
  entry_ = item->data(0, kItemData).toInt();
  // Set only for an item with children, that is, a disk with partitions. OnControlHdd takes a
  // value of 0 or more as the sign to treat the whole disk.
  firstEntry_ = item->childCount() > 0 ? entry_ : -1;
}

// Sends the chosen operation for the selected disk or partition. The button stays disabled while
// this runs, and each way out sets it again.
void CHddManagePage::OnControlHdd() {
  EnableItem(kControl, false);
  operation_ = -1;
  OperationBindings().Read(*this, *this);
  const int operation = operation_;
  const PageContext& c = Context();
  if ((block_ != 0 && block_ != 1) || operation < 0) {
    // Without a usable selection nothing is sent; the button stays available if an option is
    // checked.
    EnableItem(kControl, operation >= 0);
    return;
  }
  // Only formatting asks first, and any answer but OK ends here before a task is made.
  if (operation == 0 && ui::ModalMessageBox(this, c.T("Sure to format this partition?"), c.T("Warning!"),
                                            platform::MB_OKCANCEL | platform::MB_ICONINFORMATION) != platform::IDOK) {
    EnableItem(kControl, true);
    return;
  }
  const bool wholeDisk = firstEntry_ >= 0;
  const auto entries = disk::OperationEntries(record_->diskState, block_, wholeDisk ? firstEntry_ : entry_, wholeDisk);
  // Both vectors get their full size up front because the tasks take the addresses of their
  // elements; growing them in the loop could move those elements.
  std::vector<DiskControlRecord> records(entries.size());
  std::vector<int32_t> results(entries.size(), 0);
  bool done = false;
  if (!entries.empty() && c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    for (size_t i = 0; i < entries.size(); ++i) {
      records[i].entryIndex = entries[i];
      records[i].operation = static_cast<uint32_t>(operation);
      batch.AddTask(CParamTaskDlg::kSave, kPageDiskControl, &results[i], &records[i], block_);
    }
    done = c.runTasks(batch) == platform::IDOK;
    // One zero result makes the whole operation count as failed, even if the other entries
    // succeeded. With no entries at all, done stays false and the failure is shown as well.
    for (int32_t r : results) done = done && r != 0;
  }
  // A failed format is reported as every other failed operation.
  if (!done) ShowOperationFailed();
  EnableItem(kControl, true);
  if (done) {
    ui::ModalMessageBox(this, c.T("Disk Operation is completed, the device is going to restart!"), c.T("Info"),
                        platform::MB_OK);
  }
}

void CHddManagePage::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == kControl) {
    OnControlHdd();
    return;
  }
  // Choosing an option is what enables the Control button, which each new selection disables
  // again.
  for (int op : kOperations) {
    if (id == op) EnableItem(kControl, true);
  }
}

}  // namespace tavix::paramdesk
