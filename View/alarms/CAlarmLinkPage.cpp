/*
 * Edits the actions linked to an alarm: the user picks a source in the device tree and a type, and
 * the policies stored for that pair fill a list where they are added, changed or removed.
 * Selecting a source sets alarmKey_ and entry_, the type sets type_ and typeConfig_, and the
 * button and flag handlers work on these. Both pointers lead into store_, so they are dropped when
 * the store is replaced. rows_ mirrors the list line by line. A source's store key is the device
 * id times 10000 plus its channel index, or plus 1000 and its input index.
 */
#include "View/alarms/CAlarmLinkPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVariant>
#include <cstdio>

#include "core/alarms/AlarmConfigRules.h"
#include "config/CClientConfig.h"
#include "core/IAlarmConfigCore.h"
#include "platform/MessageBox.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/ParseText.h"
#include "ui/kit/ReportListView.h"
#include "ui/kit/TemplateRows.h"

namespace tavix {
namespace {

using L = CAlarmLinkPage;
using ui::CtrlKind;
using ui::CtrlStyle;

// Holds each tree item's number: device id * 10000 on a device, the index on a channel, 1000 +
// index on an alarm input. Adding parent and child gives the store key.
constexpr int kDataRole = Qt::UserRole;
// Type codes in the order of the type list's entries: motion, video lost, video cover. Changing
// one order without the other would show and edit the wrong type.
constexpr std::array<int, 3> kChannelTypes = {3, 1, 4};

// The order is fixed by FillRowTexts, which addresses the columns by number.
constexpr std::array<ui::ReportListView::Column, 7> kColumns = {{{"Serial", 44},
                                             {"LinkageAction", 96},
                                             {"CameraID", 84},
                                             {"CameraName", 104},
                                             {"Wnd", 44},
                                             {"PresetPoint", 84},
                                             {"Staytime", 70}}};

// The sound box and the two action buttons are created hidden, yet the code still reads and sets
// them, so they can't simply be left out.
ui::DialogTemplate LinkTemplate() {
  ui::DialogTemplate t;
  t.cx = 480;
  t.cy = 290;
  auto& c = t.controls;
  c.push_back({0, CtrlKind::GroupBox, "Alarm Device", 6, 2, 114, 284, 0});
  c.push_back({L::kTree, CtrlKind::Tree, "", 12, 14, 102, 266, 0});
  c.push_back({0, CtrlKind::Static, "Type:", 128, 8, 30, 9, 0});
  c.push_back({L::kType, CtrlKind::ComboDropList, "", 184, 6, 110, 80, CtrlStyle::NoTranslate});
  c.push_back({L::kResume, CtrlKind::CheckBox, "Resume last video if exist stay time", 128, 24, 164, 10, 0});
  c.push_back({L::kShowInfo, CtrlKind::CheckBox, "Show alarm information in video window", 298, 24, 176, 10, 0});
  c.push_back({L::kSoundOff, CtrlKind::CheckBox, "Disable sound", 128, 36, 90, 10, CtrlStyle::Hidden});
  c.push_back({0, CtrlKind::Static, "Channel:", 128, 44, 54, 9, 0});
  c.push_back({L::kCamera, CtrlKind::ComboDropList, "", 184, 42, 150, 120, CtrlStyle::NoTranslate});
  c.push_back({0, CtrlKind::Static, "Window:", 342, 44, 38, 9, 0});
  c.push_back({L::kWindow, CtrlKind::ComboDropList, "", 382, 42, 60, 120, CtrlStyle::NoTranslate});
  c.push_back({L::kMonitor, CtrlKind::RadioButton, "Monitor", 128, 58, 50, 10, CtrlStyle::Hidden | CtrlStyle::GroupStart});
  c.push_back({L::kRecord, CtrlKind::RadioButton, "Record", 184, 58, 50, 10, CtrlStyle::Hidden});
  ui::AddRow(t, {128, 54, 184, 40, 9, 12, 2, CtrlStyle::Number}, 60, {0, "PresetPoint:", L::kPreset});
  ui::AddRow(t, {240, 58, 300, 50, 9, 12, 2, CtrlStyle::Number}, 60, {0, "StayTime(s):", L::kStay, 0, "20"});
  ui::AddButtons(t, {.x = 128, .y = 80},
                 {{L::kAdd, "Add"}, {L::kModify, "Modify", CtrlStyle::Disabled}, {L::kDelete, "Delete"},
                  {L::kCancel, "Cancel"}});
  c.push_back({0, CtrlKind::GroupBox, "Existed Action", 124, 100, 352, 186, 0});
  c.push_back({L::kList, CtrlKind::ReportList, "", 128, 112, 344, 168, 0});
  return t;
}

// Has the plain signature whose address OnAdd and OnModify pass to CheckLinkEditors; the text that
// comes back is shown without another translation.
std::string TrText(const std::string& english) { return Tr(english); }

}  // namespace

CAlarmLinkPage::CAlarmLinkPage(IAlarmConfigCore& core, CClientConfig& config, QWidget* parent)
    : ui::CTemplatePage(LinkTemplate(), parent), core_(core), config_(config) {
  setObjectName(QStringLiteral("CAlarmLinkPage"));
  setProperty("tavixTemplateId", kTemplateId);
  icons_.Load(config_.ProgramDir);
  if (ui::ReportListView* list = List()) {
    list->SetColumns(kColumns, Tr);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click loads the row as a pattern for a new policy, a double click loads it for
    // modification.
    QObject::connect(list, &QTreeWidget::itemClicked, this,
                     [this, list](QTreeWidgetItem* item) { LoadRow(list->indexOfTopLevelItem(item), false); });
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, this,
                     [this, list](QTreeWidgetItem* item) { LoadRow(list->indexOfTopLevelItem(item), true); });
  }
  if (auto* tree = Item<QTreeWidget>(kTree)) {
    tree->setIconSize(QSize(16, 16));
    QObject::connect(tree, &QTreeWidget::currentItemChanged, this, [this] {
      // While filling_ is above zero the tree is being changed by code, and the half-built
      // selection must not be loaded.
      if (filling_ == 0) OnSourceSelected();
    });
  }
  if (auto* types = Item<QComboBox>(kType)) {
    for (const char* name : {"Motion Detect", "Video Lost", "Video Cover"}) types->addItem(QString::fromStdString(Tr(name)));
    // Qt emits activated only for a choice by the user. Code that sets the index has to call
    // OnTypeChanged itself, as is done below and in OnSourceSelected.
    QObject::connect(types, qOverload<int>(&QComboBox::activated), this, [this](int) { OnTypeChanged(); });
  }
  if (auto* windows = Item<QComboBox>(kWindow)) {
    const int count = LinkWindowCount(config_.Tavix_WndType, core_.WindowCount());
    // The entries read from 1, while a policy stores the zero-based list index: entry "3" is
    // stored as 2.
    for (int i = 1; i <= count; ++i) windows->addItem(QString::number(i));
    windows->setCurrentIndex(0);
  }
  SetCurSel(kType, 0);
  OnTypeChanged();
  const COLORREF focus = ParseColor(config_.Ctrl_FocusColor);
  const COLORREF normal = ParseColor(config_.Ctrl_NormalColor);
  const COLORREF readOnly = ParseColor(config_.Ctrl_ReadOnlyColor);
  for (int id : {kPreset, kStay}) colours_.SetCtrlColor(this, static_cast<uint32_t>(id), focus, normal, readOnly);
  CheckDlgButton(kMonitor, 1);
  LimitText(kPreset, 3);
  LimitText(kStay, 5);
}

CAlarmLinkPage::~CAlarmLinkPage() = default;

ui::ReportListView* CAlarmLinkPage::List() const { return Item<ui::ReportListView>(kList); }

void CAlarmLinkPage::Message(const std::string& text) const { ShowMessage(text, platform::MB_ICONINFORMATION); }

// Spontaneous show events come from the window system, such as restoring a minimized window, and
// don't rebuild the tree. A show from within the program does, which brings in the current device
// list.
void CAlarmLinkPage::showEvent(QShowEvent* event) {
  ui::CTemplatePage::showEvent(event);
  if (!event->spontaneous()) RefreshTree();
}

// Replaces the store on request, then goes back to the first device, which empties the policy side
// until a channel or input is picked.
void CAlarmLinkPage::Reload(int fromCore) {
  if (fromCore == 1) {
    CAlarmGlobalConfig global;
    CAlarmEnableConfig enable;
    core_.CopyAlarmStores(global, enable, store_);
    // Both pointers lead into the store that was just overwritten and must not be used again.
    entry_ = nullptr;
    typeConfig_ = nullptr;
  }
  if (auto* tree = Item<QTreeWidget>(kTree); tree && tree->topLevelItemCount() > 0) {
    // Clearing the current item first makes the next call a real change even if the first device
    // was already current.
    tree->setCurrentItem(nullptr);
    tree->setCurrentItem(tree->topLevelItem(0));
    OnSourceSelected();
  }
  // The resume and information boxes can be changed only while alarm video has no exclusive
  // window.
  const bool own = config_.Tavix_ExclusiveWndForAlarmVideo == 0;
  EnableItem(kResume, own);
  EnableItem(kShowInfo, own);
  ShowFlags();
}

// The order matters: rebuilding gives the items plain icons, and the second pass then marks the
// sources that have policies.
void CAlarmLinkPage::RefreshTree() {
  RebuildTree();
  RefreshTreeIcons();
}

// Fills the tree and the camera list from the same device walk. Device 12 gets 120000, its channel
// 3 gets 3 and its input 2 gets 1002, so that the sums 120003 and 121002 are the store keys. A
// device type excluded by the settings adds nothing to either list; one that isn't shown still
// gets its tree items but offers no cameras.
void CAlarmLinkPage::RebuildTree() {
  auto* tree = Item<QTreeWidget>(kTree);
  auto* cameras = Item<QComboBox>(kCamera);
  if (!tree || !cameras) return;
  // A counter rather than a flag, so nested fills would not lift the block too early.
  ++filling_;
  tree->clear();
  cameras->clear();
  std::vector<DeviceInfo> devices;
  core_.ListDevices(devices);
  for (const DeviceInfo& d : devices) {
    if (config_.SpecialSettings.IsDonotAlarmCfgDevType(d.type)) continue;
    auto* device = new QTreeWidgetItem(tree, QStringList(QString::fromUtf8(d.title)));
    device->setData(0, kDataRole, d.id * 10000);
    icons_.Set(device, AlarmTreeIcons::kDevice);
    const bool shown = core_.IsDeviceTypeShown(d.type) != 0;
    for (int c = 0; c < d.channelCount && c < kMaxDeviceChannels; ++c) {
      auto* channel = new QTreeWidgetItem(device, QStringList(QString::fromUtf8(d.channels[c].name)));
      channel->setData(0, kDataRole, c);
      icons_.Set(channel, AlarmTreeIcons::kChannel);
      if (shown) {
        const std::string text = std::string(d.title) + "_" + d.channels[c].name;
        // The channel's own key is preferred; if it is zero, the number is composed from device
        // and index as for a source.
        cameras->addItem(QString::fromStdString(text), QVariant(d.channels[c].key ? d.channels[c].key : d.id * 10000 + c));
      }
    }
    for (int a = 0; a < d.alarmInCount && a < kMaxAlarmInputs; ++a) {
      auto* input = new QTreeWidgetItem(device, QStringList(QString::fromUtf8(d.alarmIns[a].name)));
      input->setData(0, kDataRole, 1000 + a);
      icons_.Set(input, AlarmTreeIcons::kInput);
    }
  }
  // No camera is preselected, so OnAdd asks for one instead of taking the first.
  cameras->setCurrentIndex(-1);
  --filling_;
}

// Builds the same key as the tree numbers, by text: device 12, kind 1, index 5 gives "12" "1"
// "005", equal to 12 * 10000 + 1005. This holds for indexes below 1000. A type config with no
// policies counts as none, since changing a flag alone can create one.
bool CAlarmLinkPage::HasPolicies(int deviceId, int index, int kind, int type) const {
  char key[48];
  std::snprintf(key, sizeof key, "%d%d%03d", deviceId, kind, index);
  auto it = store_.Devices().find(key);
  if (it == store_.Devices().end()) return false;
  // The cast picks the const lookup on the device entry.
  const AlarmLinkTypeConfig* config = static_cast<const AlarmLinkDevice&>(*it->second).GetTypeConfig(type);
  return config && !config->Policies().empty();
}

// Looks every source up again, so it can follow any change of the store. An input is checked for
// type 2 only, a channel for its three types, and one policy in any of them is enough for the
// marked icon.
void CAlarmLinkPage::RefreshTreeIcons() {
  auto* tree = Item<QTreeWidget>(kTree);
  if (!tree) return;
  for (int d = 0; d < tree->topLevelItemCount(); ++d) {
    QTreeWidgetItem* device = tree->topLevelItem(d);
    const int id = device->data(0, kDataRole).toInt() / 10000;
    for (int c = 0; c < device->childCount(); ++c) {
      QTreeWidgetItem* child = device->child(c);
      const int childData = child->data(0, kDataRole).toInt();
      int image = 0;
      if (childData >= 1000) {
        image = HasPolicies(id, childData - 1000, 1, 2) ? AlarmTreeIcons::kInputWith : AlarmTreeIcons::kInput;
      } else {
        const bool any = HasPolicies(id, childData, 0, 3) || HasPolicies(id, childData, 0, 1) || HasPolicies(id, childData, 0, 4);
        image = any ? AlarmTreeIcons::kChannelWith : AlarmTreeIcons::kChannelWithout;
      }
      icons_.Set(child, image);
    }
  }
}

// Finds the source by its tree numbers, with kind 0 for a channel and 1 for an input: input 5 is
// the child numbered 1 * 1000 + 5. The result is -1 if the tree doesn't hold the source.
int CAlarmLinkPage::LeafImage(int deviceId, int index, int kind) const {
  const auto* tree = Item<QTreeWidget>(kTree);
  if (!tree) return -1;
  for (int d = 0; d < tree->topLevelItemCount(); ++d) {
    const QTreeWidgetItem* device = tree->topLevelItem(d);
    if (device->data(0, kDataRole).toInt() != deviceId * 10000) continue;
    for (int c = 0; c < device->childCount(); ++c) {
      if (device->child(c)->data(0, kDataRole).toInt() == kind * 1000 + index) return AlarmTreeIcons::ImageOf(device->child(c));
    }
  }
  return -1;
}

// Selects a source from code. A source that isn't in the tree leaves the current selection alone.
void CAlarmLinkPage::SelectSource(int deviceId, int index, int kind) {
  auto* tree = Item<QTreeWidget>(kTree);
  if (!tree) return;
  for (int d = 0; d < tree->topLevelItemCount(); ++d) {
    QTreeWidgetItem* device = tree->topLevelItem(d);
    if (device->data(0, kDataRole).toInt() != deviceId * 10000) continue;
    for (int c = 0; c < device->childCount(); ++c) {
      QTreeWidgetItem* child = device->child(c);
      if (child->data(0, kDataRole).toInt() != kind * 1000 + index) continue;
      device->setExpanded(true);
      // With the signal blocked, the explicit call below loads the source exactly once, even if
      // the child was already current.
      ++filling_;
      tree->setCurrentItem(child);
      --filling_;
      OnSourceSelected();
      return;
    }
  }
}

// Empties the editors, list and flags before loading, so nothing of the previous source remains. A
// device item has no policies of its own: the key becomes 0, which OnAdd and OnFlagChanged take as
// no source.
void CAlarmLinkPage::OnSourceSelected() {
  auto* tree = Item<QTreeWidget>(kTree);
  QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
  if (!item) return;
  ResetEditors();
  List()->DeleteAllItems();
  rows_.clear();
  auto* types = Item<QComboBox>(kType);
  const int itemData = item->data(0, kDataRole).toInt();
  if (!item->parent()) {
    typeConfig_ = nullptr;
    resume_ = soundOff_ = showInfo_ = 0;
    types->clear();
    alarmKey_ = 0;
    ShowFlags();
    return;
  }
  const int parent = item->parent()->data(0, kDataRole).toInt();
  // For input 2 of device 12 this is 1002 + 120000 = 121002.
  alarmKey_ = itemData + parent;
  // Null if nothing is stored for this source yet; EnsureTypeConfig creates the entry once there
  // is something to keep.
  entry_ = store_.FindDevice(std::to_string(alarmKey_));
  typeConfig_ = nullptr;
  resume_ = soundOff_ = showInfo_ = 0;
  types->clear();
  if (itemData < 1000) {
    types->setEnabled(true);
    for (const char* name : {"Motion Detect", "Video Lost", "Video Cover"}) types->addItem(QString::fromStdString(Tr(name)));
    // Opens on the first type that has policies, or on motion if none has. With policies only for
    // video cover the index becomes 2.
    int index = 0;
    for (size_t i = 0; i < kChannelTypes.size(); ++i) {
      if (HasPolicies(parent / 10000, itemData, 0, kChannelTypes[i])) {
        index = static_cast<int>(i);
        break;
      }
    }
    types->setCurrentIndex(index);
    OnTypeChanged();
  } else {
    types->addItem(QString::fromStdString(Tr("Outer Alarm")));
    types->setCurrentIndex(0);
    // An input has just one type, so there is nothing to choose; selecting a channel enables the
    // list again.
    types->setEnabled(false);
    type_ = 2;
    if (entry_) ShowTypeConfig(entry_->GetTypeConfig(2));
    ShowFlags();
  }
}

// Shows the policies of the current source for the chosen type. The list and rows_ are emptied
// first because ShowTypeConfig only appends. An empty type list, as on a device item, ends it at
// once.
void CAlarmLinkPage::OnTypeChanged() {
  const int index = GetCurSel(kType);
  if (index < 0) return;
  List()->DeleteAllItems();
  rows_.clear();
  type_ = index >= 0 && index < 3 ? kChannelTypes[static_cast<size_t>(index)] : 1;
  // The list index says nothing about an input, so the key decides: 121002 % 10000 = 1002 is in
  // the input range.
  if (alarmKey_ % 10000 >= 1000) type_ = 2;
  typeConfig_ = nullptr;
  resume_ = soundOff_ = showInfo_ = 0;
  if (entry_) ShowTypeConfig(entry_->GetTypeConfig(type_));
  ShowFlags();
}

// Takes over a config, or null for a type with nothing stored. It sets only the flag members; the
// caller runs ShowFlags afterwards to bring them into the boxes.
void CAlarmLinkPage::ShowTypeConfig(AlarmLinkTypeConfig* config) {
  typeConfig_ = config;
  if (!config) {
    resume_ = soundOff_ = showInfo_ = 0;
    return;
  }
  for (const AlarmLinkEntry& policy : config->Policies()) FillRow(policy);
  soundOff_ = config->notice;
  showInfo_ = config->view;
  resume_ = config->resumeTask;
}

void CAlarmLinkPage::ShowFlags() {
  CheckDlgButton(kResume, resume_ ? 1 : 0);
  CheckDlgButton(kSoundOff, soundOff_ ? 1 : 0);
  CheckDlgButton(kShowInfo, showInfo_ ? 1 : 0);
}

// Writes a row's texts from the policy and the camera's device. Camera number 120003 splits into
// device 12 and channel 3. The window is stored from zero and shown from one, and a preset of 255
// means none and stays blank.
void CAlarmLinkPage::FillRowTexts(int row, const AlarmLinkEntry& entry) {
  ui::ReportListView* list = List();
  const int key = std::atoi(entry.cameraId.c_str());
  const DeviceInfo device = core_.GetDevice(key / 10000);
  // The row may be an old one that OnModify rewrites, so texts that no longer apply, such as the
  // window of a record policy, have to go first.
  for (int c = 1; c < 7; ++c) list->SetItemText(row, c, "");
  if (device.id == 0) return;  // the camera's device is gone: only the number
  const int channel = key % 10000;
  const bool record = entry.policyAction == 1;
  list->SetItemText(row, 1, Tr(record ? "Record" : "Monitor"));
  list->SetItemText(row, 2, entry.cameraId);
  if (channel >= 0 && channel < device.channelCount && channel < kMaxDeviceChannels) list->SetItemText(row, 3, device.channels[channel].name);
  if (!record) list->SetItemText(row, 4, std::to_string(entry.second + 1));
  list->SetItemText(row, 5, entry.first == 255 ? std::string() : std::to_string(entry.first));
  list->SetItemText(row, 6, std::to_string(entry.stay));
}

// Appends to the list and to rows_ together; the row index is the only link between the two.
void CAlarmLinkPage::FillRow(const AlarmLinkEntry& entry) {
  ui::ReportListView* list = List();
  const int row = list->GetItemCount();
  list->InsertItem(row, std::to_string(row + 1));
  rows_.push_back(entry);
  FillRowTexts(row, entry);
}

// Copies a policy into the editors. With modify set, Add and the camera are locked and Modify
// opens; otherwise the values serve as a start for a new policy. ResetEditors undoes either state.
void CAlarmLinkPage::LoadRow(int row, bool modify) {
  if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return;
  const AlarmLinkEntry& entry = rows_[static_cast<size_t>(row)];
  // A camera no longer offered gives index -1 and leaves the list without a selection.
  if (auto* cameras = Item<QComboBox>(kCamera)) cameras->setCurrentIndex(cameras->findData(std::atoi(entry.cameraId.c_str())));
  const bool record = entry.policyAction == 1;
  SetCurSel(kWindow, record ? 0 : entry.second);
  SetItemText(kPreset, entry.first == 255 ? std::string() : std::to_string(entry.first));
  SetItemText(kStay, std::to_string(entry.stay));
  SetAction(record ? 1 : 0);
  EnableItem(kAdd, !modify);
  EnableItem(kModify, modify);
  EnableItem(kCamera, !modify);
  List()->SetItemSelected(row, true);
}

// Keeps action_ and the two buttons in step; any value but 1 counts as 0. A record policy has no
// window of its own, so the choice goes back to the first.
void CAlarmLinkPage::SetAction(int action) {
  action_ = action == 1 ? 1 : 0;
  CheckDlgButton(kMonitor, action_ == 0);
  CheckDlgButton(kRecord, action_ == 1);
  if (action_ == 1) {
    SetCurSel(kWindow, 0);
  } else {
    EnableItem(kWindow, true);
  }
}

// Returns the editors to the state for adding. The type and the flags belong to the source and
// stay.
void CAlarmLinkPage::ResetEditors() {
  SetItemText(kPreset, "");
  SetItemText(kStay, "20");
  SetCurSel(kWindow, 0);
  SetCurSel(kCamera, -1);
  EnableItem(kAdd, true);
  EnableItem(kModify, false);
  EnableItem(kCamera, true);
  SetAction(0);  // a new policy is a show policy again
}

// Creates the source's entry and its type config on first need, so merely looking at a source
// stores nothing. typeConfig_ is fetched anew for the current type_. False means that no source is
// selected or the store gave no entry.
bool CAlarmLinkPage::EnsureTypeConfig() {
  if (alarmKey_ == 0) return false;
  if (!entry_) entry_ = store_.FindDevice(std::to_string(alarmKey_));
  if (!entry_) entry_ = store_.AddDevice(std::to_string(alarmKey_));
  if (!entry_) return false;
  typeConfig_ = entry_->GetTypeConfig(type_);
  if (!typeConfig_) typeConfig_ = entry_->AddTypeConfig(type_);
  return typeConfig_ != nullptr;
}

namespace {

// Collects the raw editor values without judging them; a missing camera becomes -1. The action
// comes from the caller's state, not from the buttons.
LinkEditorValues ReadEditors(const CAlarmLinkPage& page, int action) {
  LinkEditorValues v;
  v.stayText = page.GetItemText(CAlarmLinkPage::kStay);
  v.presetText = page.GetItemText(CAlarmLinkPage::kPreset);
  v.action = action;
  v.windowIndex = page.GetCurSel(CAlarmLinkPage::kWindow);
  const auto* cameras = page.Item<QComboBox>(CAlarmLinkPage::kCamera);
  v.cameraKey = cameras && cameras->currentIndex() >= 0 ? cameras->currentData().toInt() : -1;
  return v;
}

}  // namespace

void CAlarmLinkPage::OnAdd() {
  if (alarmKey_ == 0) return Message(Tr("Please select an alarm channel!"));
  if (GetCurSel(kType) < 0) return;
  if (!EnsureTypeConfig()) return Message(Tr("Please select an alarm channel!"));
  const LinkEditorValues values = ReadEditors(*this, action_);
  if (values.cameraKey < 0) return Message(Tr("Please select a camera!"));
  const PresetBounds bounds{config_.SpecialSettings.PresetMinValue, config_.SpecialSettings.PresetMaxValue};
  // No existing row is being edited here, hence -1 where OnModify passes its row.
  const std::string failure = CheckLinkEditors(rows_, -1, values, bounds, &TrText);
  if (!failure.empty()) return Message(failure);
  const AlarmLinkEntry entry = PolicyFromEditors(std::to_string(values.cameraKey), values);
  // The list is extended only after the store has accepted the policy, so the two stay alike.
  if (typeConfig_->AddPolicy(entry) != 0) return;
  FillRow(entry);
  ResetEditors();
  RefreshTreeIcons();
}

// Replaces the marked policy in place. The icons need no refresh, because the number of policies
// doesn't change.
void CAlarmLinkPage::OnModify() {
  const int row = List()->GetSelectionMark();
  if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return Message(Tr("please select an item firstly!"));
  LinkEditorValues values = ReadEditors(*this, action_);
  const AlarmLinkEntry old = rows_[static_cast<size_t>(row)];
  // The camera of a policy is fixed, so it comes from the row; the camera list may have no
  // selection if that camera isn't offered.
  values.cameraKey = std::atoi(old.cameraId.c_str());
  const PresetBounds bounds{config_.SpecialSettings.PresetMinValue, config_.SpecialSettings.PresetMaxValue};
  const std::string failure = CheckLinkEditors(rows_, row, values, bounds, &TrText);
  if (!failure.empty()) return Message(failure);
  const AlarmLinkEntry entry = PolicyFromEditors(old.cameraId, values);
  // The old camera, window and action together tell the store which policy to replace.
  if (!typeConfig_ || typeConfig_->ReplaceRowPolicy(old.cameraId, old.second, old.policyAction, entry) != 0) return;
  rows_[static_cast<size_t>(row)] = entry;
  FillRowTexts(row, entry);
  ResetEditors();
}

// Removes the marked policy from the store, the list and rows_ after a question. The editors are
// reset even if the answer is no.
void CAlarmLinkPage::OnDelete() {
  ui::ReportListView* list = List();
  const int row = list->GetSelectionMark();
  if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return Message(Tr("please select an item firstly!"));
  if (ShowMessage(Tr("Are you sure to delete this item?"), platform::MB_YESNO | platform::MB_ICONQUESTION) ==
      platform::IDYES) {
    // A copy, so the values stay valid when the row is erased below.
    const AlarmLinkEntry old = rows_[static_cast<size_t>(row)];
    if (typeConfig_) typeConfig_->RemoveRowPolicy(old.cameraId, old.second, old.policyAction);
    list->DeleteItem(row);
    rows_.erase(rows_.begin() + row);
    // Only the rows after the gap need new numbers: deleting the second of four turns serials 3
    // and 4 into 2 and 3.
    for (int r = row; r < list->GetItemCount(); ++r) list->SetItemText(r, 0, std::to_string(r + 1));
  }
  ResetEditors();
  // Deleting the last policy of a source takes away its marked icon.
  RefreshTreeIcons();
}

// The flags belong to the source and type as a whole, not to a policy, and go into the store at
// once. The member copy is kept equal so that ShowFlags shows the same state.
void CAlarmLinkPage::OnFlagChanged(int box) {
  const auto* tree = Item<QTreeWidget>(kTree);
  if (!tree || !tree->currentItem() || alarmKey_ == 0) return;
  if (!EnsureTypeConfig()) return;
  const uint8_t value = IsDlgButtonChecked(box) ? 1 : 0;
  if (box == kResume) {
    resume_ = value;
    typeConfig_->resumeTask = value;
  } else if (box == kSoundOff) {
    soundOff_ = value;
    typeConfig_->notice = value;
  } else if (box == kShowInfo) {
    showInfo_ = value;
    typeConfig_->view = value;
  }
}

// Handles button clicks only; the tree, the policy list and the type list report through the
// connections made in the constructor.
void CAlarmLinkPage::OnCommand(int id, int code) {
  if (code != kClicked) return;
  switch (id) {
    case kAdd: OnAdd(); break;
    case kModify: OnModify(); break;
    case kDelete: OnDelete(); break;
    case kCancel: ResetEditors(); break;
    case kResume:
    case kSoundOff:
    case kShowInfo: OnFlagChanged(id); break;
    case kMonitor: SetAction(0); break;
    case kRecord: SetAction(1); break;
    default: break;
  }
}

}  // namespace tavix
