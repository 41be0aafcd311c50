/*
 * Edits a private copy of the alarm output rules through a check tree of devices and a list with
 * one row per rule. LoadConfig fills copy_ and then the controls, OnAdd turns the checked leaves
 * into rules and rows, OnDelete drops the selected ones, and SaveConfig gathers the text controls
 * before it writes. A rule's key links the two views: it is a row's item data, and its digits lead
 * back to the tree item. checks_ holds the check state that the tree mirrors, and filling_
 * silences the tree's signals during changes made by code.
 */
#include "View/alarms/CAlarmOutputDlg.h"

#include <QTreeWidget>
#include <algorithm>

#include "View/alarms/IAlarmConfigHost.h"
#include "config/CClientConfig.h"
#include "core/IAlarmConfigCore.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

using O = CAlarmOutputDlg;
using ui::CtrlKind;
using ui::CtrlStyle;

constexpr int kOutputDataRole = Qt::UserRole;

// Item data: kind in the top four bits (0 root, 1 device, 2 channel, 3 input), a number
// in the low 28.
constexpr uint32_t ItemData(uint32_t kind, uint32_t number) { return (kind << 28) | (number & 0x0FFFFFFFu); }
constexpr uint32_t KindOf(uint32_t value) { return value >> 28; }
constexpr uint32_t NumberOf(uint32_t value) { return value & 0x0FFFFFFFu; }

ui::DialogTemplate OutputTemplate() {
  ui::DialogTemplate t;
  t.cx = 480;
  t.cy = 290;
  auto& c = t.controls;
  c.push_back({O::kTree, CtrlKind::Tree, "", 6, 4, 150, 282, CtrlStyle::CheckBoxes});
  c.push_back({1958, CtrlKind::Static, "Additional Information:", 164, 8, 90, 9, 0});
  c.push_back({O::kPlusInfo, CtrlKind::Edit, "", 256, 6, 160, 12, 0});
  c.push_back({O::kAdd, CtrlKind::PushButton, "Add", 422, 5, 50, 14, 0});
  c.push_back({0, CtrlKind::GroupBox, "Existed Action", 162, 24, 310, 150, 0});
  c.push_back({O::kList, CtrlKind::ReportList, "", 168, 36, 298, 116, 0});
  c.push_back({O::kDelete, CtrlKind::PushButton, "Delete", 416, 156, 50, 14, 0});
  c.push_back({0, CtrlKind::GroupBox, "Alarm Information Output Configuration", 162, 178, 310, 108, 0});
  c.push_back({0, CtrlKind::Static, "Rule for alarm information output:", 170, 192, 200, 9, 0});
  c.push_back({O::kRuleText, CtrlKind::Edit, "", 170, 204, 270, 12, CtrlStyle::ReadOnly});
  c.push_back({O::kEditRule, CtrlKind::PushButton, "...", 444, 203, 22, 14, 0});
  c.push_back({O::kOtherEnable, CtrlKind::CheckBox, "Enable other alarm type information output", 170, 224, 250, 10, 0});
  c.push_back({0, CtrlKind::Static, "Additional information for other alarm type information:", 170, 240, 290, 9, 0});
  c.push_back({O::kOtherInfo, CtrlKind::Edit, "", 170, 252, 296, 12, 0});
  return t;
}

}  // namespace

// Builds the columns and connects the tree but shows no rules; LoadConfig has to run before the
// page has content. A null host leaves the rule edit button without effect.
CAlarmOutputDlg::CAlarmOutputDlg(IAlarmConfigCore& core, CClientConfig& config, QWidget* parent, IAlarmConfigHost* host)
    : ui::CTemplatePage(OutputTemplate(), parent), core_(core), config_(config), host_(host) {
  setObjectName(QStringLiteral("CAlarmOutputDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  if (ui::ReportListView* list = List()) {
    list->InsertColumn(0, Tr("No."), ui::ReportListView::kFormatLeft, 50);
    list->InsertColumn(1, Tr("Device Name"), ui::ReportListView::kFormatLeft, 100);
    list->InsertColumn(2, Tr("Channel Name"), ui::ReportListView::kFormatLeft, 100);
    list->InsertColumn(3, Tr("Additional Information"), ui::ReportListView::kFormatLeft, 200);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  }
  if (auto* tree = Item<QTreeWidget>(kTree)) {
    QObject::connect(tree, &QTreeWidget::itemChanged, this, [this, tree](QTreeWidgetItem* item, int) {
      // setCheckState in code raises the same signal as a click, so without this test SyncChecks
      // would start new toggles.
      if (filling_ > 0) return;
      const uint32_t itemData = item->data(0, kOutputDataRole).toUInt();
      const uint32_t kind = KindOf(itemData);
      if (kind == 0) {
        ToggleCheck(-1, -1);
      } else if (kind == 1) {
        ToggleCheck(tree->indexOfTopLevelItem(item->parent()) >= 0 ? item->parent()->indexOfChild(item) : -1, -1);
      } else {
        QTreeWidgetItem* device = item->parent();
        // Leaf positions run through the channels first and then the inputs: on a device with 4
        // channels, input 1 is leaf 5.
        ToggleCheck(device->parent()->indexOfChild(device), device->indexOfChild(item));
      }
      tree->setCurrentItem(item);
    });
    QObject::connect(tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
      if (filling_ == 0) SelectRowOfItem(item);
    });
  }
}

CAlarmOutputDlg::~CAlarmOutputDlg() = default;

ui::ReportListView* CAlarmOutputDlg::List() const { return Item<ui::ReportListView>(kList); }

// Rules enter and leave copy_ at once in OnAdd and OnDelete, so just these three controls have to
// be collected before a save.
void CAlarmOutputDlg::TakeControls() {
  copy_.SetRuleText(GetItemText(kRuleText));
  copy_.SetOtherPlusInfo(GetItemText(kOtherInfo));
  copy_.SetOtherEnable(IsDlgButtonChecked(kOtherEnable) ? 1 : 0);
}

int CAlarmOutputDlg::SaveConfig(const std::string& path) {
  TakeControls();
  if (!path.empty()) return copy_.Save(path);
  CAlarmInfoOutput& rules = core_.AlarmInfoOutputRules();
  // The core's rules take the edits before the save, so they keep them in memory even when Save
  // reports a failure.
  rules.CopyFrom(copy_);
  return rules.Save();
}

int CAlarmOutputDlg::LoadConfig(int import, const std::string& path) {
  (void)import;
  int result = 0;
  if (path.empty()) {
    copy_.CopyFrom(core_.AlarmInfoOutputRules());
  } else {
    CAlarmInfoOutput loaded;
    result = loaded.Load(path);
    // A failed import leaves copy_ unchanged, yet Fill still runs and puts the copy's values back
    // over texts that were typed but not yet taken.
    if (result == 0) copy_.CopyFrom(loaded);
  }
  Fill();
  return result;
}

void CAlarmOutputDlg::Fill() {
  // A counter rather than a flag, because RebuildTree raises and lowers it again inside this
  // block.
  ++filling_;
  SetItemText(kRuleText, copy_.GetRuleText());
  SetItemText(kOtherInfo, copy_.GetOtherPlusInfo());
  CheckDlgButton(kOtherEnable, copy_.GetOtherEnable() ? 1 : 0);
  RebuildTree();
  EnableItem(kDelete, false);
  EnableItem(kAdd, false);
  ui::ReportListView* list = List();
  list->DeleteAllItems();
  copy_.ForEachRule(
      [this](const AlarmInfoOutputRule& rule, uintptr_t) {
        UpdateRow(rule);
        return 0;
      },
      0);
  list->clearSelection();
  --filling_;
  if (list->GetItemCount() > 0) {
    const int last = list->GetItemCount() - 1;
    list->SetItemSelected(last, true);
    list->setCurrentItem(list->topLevelItem(last));
    EnableItem(kDelete, true);
    ShowRuleInTree(static_cast<int32_t>(list->GetItemData(last)));
  }
  list->setFocus();
  EnableItem(kOtherInfo, IsDlgButtonChecked(kOtherEnable) != 0);
}

// Builds the tree and the matching model of checks_ in one pass: device d and leaf l must mean the
// same in both, because SyncChecks and ToggleCheck address checks_ by tree position.
void CAlarmOutputDlg::RebuildTree() {
  auto* tree = Item<QTreeWidget>(kTree);
  if (!tree) return;
  ++filling_;
  tree->clear();
  auto* root = new QTreeWidgetItem(tree, QStringList(QString::fromStdString(Tr("All Devices"))));
  root->setData(0, kOutputDataRole, ItemData(0, 0));
  root->setCheckState(0, Qt::Unchecked);
  std::vector<DeviceInfo> devices;
  core_.ListDevices(devices);
  std::vector<CheckTreeDevice> model;
  for (const DeviceInfo& d : devices) {
    auto* device = new QTreeWidgetItem(root, QStringList(QString::fromUtf8(d.title)));
    device->setData(0, kOutputDataRole, ItemData(1, static_cast<uint32_t>(d.id)));
    device->setCheckState(0, Qt::Unchecked);
    // Keeps the loops between zero and the maximum: a count of -1 becomes 0, one above the maximum
    // is cut to it. The model below gets these clamped counts too, so it has as many leaves as the
    // tree.
    const int channels = std::clamp(d.channelCount, 0, kMaxDeviceChannels);
    const int inputs = std::clamp(d.alarmInCount, 0, kMaxAlarmInputs);
    for (int c = 0; c < channels; ++c) {
      auto* item = new QTreeWidgetItem(device, QStringList(QString::fromUtf8(d.channels[c].name)));
      item->setData(0, kOutputDataRole, ItemData(2, static_cast<uint32_t>(c)));
      item->setCheckState(0, Qt::Unchecked);
    }
    for (int a = 0; a < inputs; ++a) {
      auto* item = new QTreeWidgetItem(device, QStringList(QString::fromUtf8(d.alarmIns[a].name)));
      item->setData(0, kOutputDataRole, ItemData(3, static_cast<uint32_t>(a)));
      item->setCheckState(0, Qt::Unchecked);
    }
    model.push_back({d.id, channels, inputs});
  }
  checks_.Reset(std::move(model));
  root->setExpanded(true);
  --filling_;
}

// checks_ works out the new state, then SyncChecks writes it over the mark that the click itself
// set on the item.
void CAlarmOutputDlg::ToggleCheck(int device, int leaf) {
  if (device < 0) {
    checks_.ToggleRoot();
  } else if (leaf < 0) {
    checks_.ToggleDevice(static_cast<size_t>(device));
  } else {
    checks_.ToggleLeaf(static_cast<size_t>(device), leaf);
  }
  SyncChecks();
  EnableItem(kAdd, checks_.CheckedCount() > 0);
}

void CAlarmOutputDlg::SyncChecks() {
  auto* tree = Item<QTreeWidget>(kTree);
  if (!tree || tree->topLevelItemCount() == 0) return;
  ++filling_;
  auto state = [](bool on) { return on ? Qt::Checked : Qt::Unchecked; };
  QTreeWidgetItem* root = tree->topLevelItem(0);
  root->setCheckState(0, state(checks_.RootChecked()));
  for (int d = 0; d < root->childCount(); ++d) {
    QTreeWidgetItem* device = root->child(d);
    device->setCheckState(0, state(checks_.DeviceChecked(static_cast<size_t>(d))));
    for (int l = 0; l < device->childCount(); ++l) {
      device->child(l)->setCheckState(0, state(checks_.LeafChecked(static_cast<size_t>(d), l)));
    }
  }
  --filling_;
}

// Finds the row by the rule's key, or appends one, and returns its index. Names are written on
// insertion alone; a rule already listed gets just its new extra text, not a second row.
int CAlarmOutputDlg::UpdateRow(const AlarmInfoOutputRule& rule) {
  ui::ReportListView* list = List();
  int row = -1;
  for (int r = 0; r < list->GetItemCount(); ++r) {
    if (list->GetItemData(r) == rule.key) row = r;
  }
  if (row < 0) {
    row = list->GetItemCount();
    list->InsertItem(row, std::to_string(row + 1));
    const DeviceInfo d = core_.GetDevice(rule.deviceId);
    list->SetItemText(row, 1, d.title);
    // The index is tested against both the device's count and the array limit; a rule whose
    // channel or input is gone gets an empty name column.
    if (rule.channelType == 0 && rule.channelIndex >= 0 && rule.channelIndex < std::min(d.channelCount, kMaxDeviceChannels)) {
      list->SetItemText(row, 2, d.channels[rule.channelIndex].name);
    } else if (rule.channelType == 1 && rule.channelIndex >= 0 &&
               rule.channelIndex < std::min(d.alarmInCount, kMaxAlarmInputs)) {
      list->SetItemText(row, 2, d.alarmIns[rule.channelIndex].name);
    }
  }
  list->SetItemText(row, 3, rule.plusInfo);
  list->SetItemData(row, rule.key);
  return row;
}

void CAlarmOutputDlg::OnAdd() {
  TakeControls();
  ui::ReportListView* list = List();
  list->clearSelection();
  const std::string plus = GetItemText(kPlusInfo);
  int last = -1;
  for (const CheckedSource& source : checks_.Checked()) {
    AlarmInfoOutputRule rule;
    rule.plusInfo = plus;
    // UpdateRow needs the rule's key and device id, which are not set here, so it must run after
    // AddRule.
    copy_.AddRule(source.deviceId, source.type, source.index, rule);
    last = UpdateRow(rule);
  }
  checks_.ClearAll();
  SyncChecks();
  EnableItem(kAdd, false);
  if (last >= 0) {
    list->SetItemSelected(last, true);
    list->scrollToItem(list->topLevelItem(last));
    EnableItem(kDelete, true);
    ShowRuleInTree(static_cast<int32_t>(list->GetItemData(last)));
  }
}

void CAlarmOutputDlg::OnDelete() {
  ui::ReportListView* list = List();
  std::vector<int> rows = list->GetSelectedRows();
  if (rows.empty()) return;
  std::sort(rows.begin(), rows.end());
  // From the highest row down, because a deletion shifts the rows below it and would make the
  // remaining indexes wrong.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    copy_.RemoveRule(static_cast<int32_t>(list->GetItemData(*it)));
    list->DeleteItem(*it);
  }
  for (int r = 0; r < list->GetItemCount(); ++r) list->SetItemText(r, 0, std::to_string(r + 1));
  const int count = list->GetItemCount();
  EnableItem(kDelete, count > 0);
  if (count == 0) return;
  // Selects the row that followed the last deleted one, or the new last row. Deleting rows 2 and 3
  // of six gives 3 - 2 + 1 = 2; deleting 4 and 5 gives 4, cut to 3.
  const int at = std::min(rows.back() - static_cast<int>(rows.size()) + 1, count - 1);
  list->clearSelection();
  list->SetItemSelected(at, true);
  ShowRuleInTree(static_cast<int32_t>(list->GetItemData(at)));
}

// Splits the key to find the leaf: key 121003 is device 12, remainder 1003 and so an input, index
// 3, while 120003 is channel 3 of the same device. If no leaf matches, the tree stays as it is.
void CAlarmOutputDlg::ShowRuleInTree(int32_t key) {
  auto* tree = Item<QTreeWidget>(kTree);
  if (!tree || tree->topLevelItemCount() == 0) return;
  const int32_t deviceId = key / 10000;
  const uint32_t kind = (key % 10000) >= 1000 ? 3 : 2;
  const uint32_t index = static_cast<uint32_t>(key % 1000);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  for (int d = 0; d < root->childCount(); ++d) {
    QTreeWidgetItem* device = root->child(d);
    if (device->data(0, kOutputDataRole).toUInt() != ItemData(1, static_cast<uint32_t>(deviceId))) continue;
    for (int l = 0; l < device->childCount(); ++l) {
      QTreeWidgetItem* leaf = device->child(l);
      if (leaf->data(0, kOutputDataRole).toUInt() != ItemData(kind, index)) continue;
      root->setExpanded(true);
      device->setExpanded(true);
      // Without the guard the new current item would run SelectRowOfItem, which clears the list
      // selection that led here.
      ++filling_;
      tree->setCurrentItem(leaf);
      --filling_;
      tree->scrollToItem(leaf);
      return;
    }
  }
}

// The reverse of ShowRuleInTree. Root and device items have no grandparent and are turned away; a
// leaf without a rule leaves the row selection alone.
void CAlarmOutputDlg::SelectRowOfItem(QTreeWidgetItem* item) {
  if (!item || !item->parent() || !item->parent()->parent()) return;
  const uint32_t itemData = item->data(0, kOutputDataRole).toUInt();
  const int32_t deviceId = static_cast<int32_t>(NumberOf(item->parent()->data(0, kOutputDataRole).toUInt()));
  const int32_t key = AlarmInfoOutputRule::MakeKey(deviceId, KindOf(itemData) == 3 ? 1 : 0, static_cast<int32_t>(NumberOf(itemData)));
  ui::ReportListView* list = List();
  for (int r = 0; r < list->GetItemCount(); ++r) {
    if (list->GetItemData(r) != key) continue;
    list->clearSelection();
    list->SetItemSelected(r, true);
    EnableItem(kDelete, true);
    return;
  }
}

// The edited text goes into the control alone; TakeControls carries it to copy_ at the next add,
// save or click on the switch.
void CAlarmOutputDlg::OnEditRule() {
  std::string rule = GetItemText(kRuleText);
  std::array<int, 11> enables{};
  enables.fill(1);
  enables[8] = 0;  // no record type in an alarm text
  if (host_ && host_->EditNameRule(rule, enables)) SetItemText(kRuleText, rule);
}

void CAlarmOutputDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  switch (id) {
    case kAdd: OnAdd(); break;
    case kDelete: OnDelete(); break;
    case kEditRule: OnEditRule(); break;
    case kOtherEnable:
      TakeControls();
      EnableItem(kOtherInfo, IsDlgButtonChecked(kOtherEnable) != 0);
      break;
    default: break;
  }
}

}  // namespace tavix
