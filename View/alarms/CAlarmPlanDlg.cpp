/*
 * Edits the weekly record plan of one alarm source and alarm type at a time: seven days of periods
 * and the linked cameras. Edits pass through three stages: from the controls to plan_, with
 * StoreDay taking the shown day, from there to working_ through SetPlan, and to the core in
 * OnSave; closing without saving leaves the core's plans alone. LoadPlans should come before
 * ReloadDevices, since the tree icons are drawn from working_. Picking another channel, input or
 * type first stores a plan that has list rows, and returns to the old choice if its periods are
 * refused.
 */
#include "View/alarms/CAlarmPlanDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>

#include "core/alarms/AlarmPlanRules.h"
#include "core/alarms/AlarmPlanTexts.h"
#include "config/CClientConfig.h"
#include "config/OperatorRights.h"
#include "core/IAlarmPopupCore.h"
#include "core/schedules/PeriodCheck.h"
#include "View/alarms/AlarmTreeIcons.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Folders.h"
#include "ui/ControlUtils.h"
#include "ui/CSupperEdit.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ReportListView.h"
#include "ui/kit/TemplateRows.h"

namespace tavix {
namespace {

using PlanDlg = CAlarmPlanDlg;
using ui::CtrlKind;
using ui::CtrlStyle;
namespace ap = alarm_plan;
namespace t = alarm_plan_texts;

// Device items hold id * kDeviceData, leaves their channel index or kInputData plus their input
// index, and template items their id. Readers divide or subtract to get the number back.
constexpr int kPlanDataRole = Qt::UserRole;

constexpr int kImageDevice = AlarmTreeIcons::kDevice, kImageChannel = AlarmTreeIcons::kChannel,
              kImageInput = AlarmTreeIcons::kInput, kImageChannelNoPlan = AlarmTreeIcons::kChannelWithout,
              kImageChannelPlan = AlarmTreeIcons::kChannelWith, kImageInputPlan = AlarmTreeIcons::kInputWith;

// Index 0 is Sunday, and the same index is the day number in the button ids, in day_ and in the
// plan.
constexpr std::array<const char*, 7> kDayTexts = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};

// Period rows of the time setting group.
constexpr ui::PeriodRows kPeriodRows{.labelX = 140,
                                     .labelCx = 12,
                                     .top = 58,
                                     .step = 15,
                                     .fieldX = {154, 178, 208, 232},
                                     .fieldCx = 18,
                                     .fieldCy = 12,
                                     .headingY = 48,
                                     .headingCx = 44,
                                     .dashDx = 5,
                                     .dashCx = 4};

// The column positions matter: ValidateEditors reads the camera key from column 3 and
// LoadSelectedRow the preset from column 4.
constexpr std::array<ui::ReportListView::Column, 6> kPlanColumns = {{{"Serial", 40},
                                             {"Device Name", 120},
                                             {"CameraName", 120},
                                             {"CameraId", 120},
                                             {"PresetPoint", 75},
                                             {"Staytime", 75}}};

ui::DialogTemplate PlanTemplate() {
  ui::DialogTemplate t;
  t.caption = "Alarm Record Plan Config";
  t.cx = 440;
  t.cy = 290;
  auto& c = t.controls;
  c.push_back({0, CtrlKind::GroupBox, "Alarm Device", 6, 20, 120, 242, 0});
  c.push_back({PlanDlg::kSourceTree, CtrlKind::Tree, "", 12, 32, 108, 208, 0});
  c.push_back({0, CtrlKind::Static, "Type:", 12, 248, 24, 8, 0});
  c.push_back({PlanDlg::kTypeList, CtrlKind::ComboDropList, "", 36, 246, 84, 80, CtrlStyle::NoTranslate});
  ui::AddButtons(t, {.x = 12, .y = 270, .cx = 52}, {{PlanDlg::kOk, "OK"}, {PlanDlg::kCancel, "Cancel"}});

  c.push_back({0, CtrlKind::GroupBox, "Time Setting", 132, 20, 302, 146, 0});
  std::vector<ui::Button> days;
  // The ids run on from kFirstDay, so OnDayButton gets the day by subtraction; kFirstDay + 3 is
  // Wednesday.
  for (int d = 0; d < 7; ++d) days.emplace_back(PlanDlg::kFirstDay + d, kDayTexts[static_cast<size_t>(d)]);
  ui::AddButtons(t, {.x = 138, .y = 30, .cx = 40, .cy = 13, .pitch = 42}, days);
  ui::AddPeriodRows(t, kPeriodRows);
  c.push_back({PlanDlg::kApplyTemplate, CtrlKind::PushButton, "<-", 258, 78, 28, 14, 0});
  c.push_back({PlanDlg::kApplyTemplateToWeek, CtrlKind::PushButton, "<-All", 258, 96, 28, 14, 0});
  c.push_back({PlanDlg::kTemplateTree, CtrlKind::Tree, "", 292, 48, 136, 96, 0});
  c.push_back({PlanDlg::kEditTemplates, CtrlKind::PushButton, "Time Template  Edit", 292, 148, 136, 13, 0});

  c.push_back({0, CtrlKind::GroupBox, "LinkageAction", 132, 170, 302, 114, 0});
  c.push_back({0, CtrlKind::Static, "Device:", 138, 184, 30, 8, 0});
  c.push_back({PlanDlg::kLinkDevice, CtrlKind::ComboDropList, "", 170, 182, 100, 120, CtrlStyle::NoTranslate});
  c.push_back({0, CtrlKind::Static, "Channel:", 276, 184, 32, 8, 0});
  c.push_back({PlanDlg::kLinkCamera, CtrlKind::ComboDropList, "", 310, 182, 118, 120, CtrlStyle::NoTranslate});
  ui::AddRow(t, {138, 46, 186, 36, 8, 12, 2, CtrlStyle::Number}, 198, {0, "PresetPoint:", PlanDlg::kPreset});
  ui::AddRow(t, {230, 48, 280, 36, 8, 12, 2, CtrlStyle::Number}, 198, {0, "StayTime(s):", PlanDlg::kStay, 0, "20"});
  ui::AddButtons(t, {.x = 138, .y = 214, .cx = 46, .cy = 13, .pitch = 50},
                 {{PlanDlg::kAdd, "Add"}, {PlanDlg::kModify, "Modify", CtrlStyle::Disabled}, {PlanDlg::kDelete, "Delete"},
                  {PlanDlg::kResetEditors, "Cancel"}});
  c.push_back({PlanDlg::kList, CtrlKind::ReportList, "", 138, 231, 290, 48, 0});
  return t;
}

// No item reads as 0, which matches no template, as FillTemplateTree leaves out ids of 0 and
// below.
long long DataOf(const QTreeWidgetItem* item) { return item ? item->data(0, kPlanDataRole).toLongLong() : 0; }

// The length is bounded by the field size, so a character field filled to its end without a
// terminator is not read past.
std::string Text(const char* chars, size_t size) { return std::string(chars, strnlen(chars, size)); }

// A channel without its own key gets one from device id and index. The camera list and the plan
// rows both use this function, so the keys that ValidateEditors collects are comparable.
int CameraKeyOf(const DeviceInfo& device, int channel) {
  const int32_t key = device.channels[channel].key;
  return key != 0 ? key : device.id * ap::kDeviceData + channel;
}

}  // namespace

// Sets up controls and signals, then leaves the dialog hidden with its editors off. The plans and
// devices come later through LoadPlans and ReloadDevices.
CAlarmPlanDlg::CAlarmPlanDlg(IAlarmPopupCore& core, CClientConfig& config, QWidget* parent,
                             const TimeTemplateEditMaker& templates)
    : CSkinDialog(PlanTemplate(), parent),
      core_(core),
      config_(config),
      templates_(templates ? templates(this) : nullptr) {
  setObjectName(QStringLiteral("CAlarmPlanDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  const std::string title = Tr("Alarm Record Plan Config");
  setWindowTitle(QString::fromStdString(title));
  // Gives working_ the channel and input counts of a device; a device that the core returns with
  // id 0 counts as unknown.
  working_.SetDeviceLookup([this](int deviceId, PlanDeviceInfo& out) {
    const DeviceInfo device = core_.GetDevice(deviceId);
    if (device.id == 0) return false;
    out.channelCount = device.channelCount;
    out.alarmInCount = device.alarmInCount;
    return true;
  });

  const ui::DluBase base = ui::DluBaseOf(font());
  const COLORREF focus = ParseColor(config.Ctrl_FocusColor);
  const COLORREF normal = ParseColor(config.Ctrl_NormalColor);
  const COLORREF readOnly = ParseColor(config.Ctrl_ReadOnlyColor);
  periods_.Create(this, *this, base, kPeriodRows, kPeriodIds, config, nullptr, {});
  SetCtrlColor(this, kPreset, focus, normal, readOnly);
  SetCtrlColor(this, kStay, focus, normal, readOnly);
  LimitText(kPreset, 3);
  LimitText(kStay, 5);
  for (int d = 0; d < 7; ++d) {
    if (auto* button = Item<QAbstractButton>(kFirstDay + d)) button->setCheckable(true);
  }

  if (ui::ReportListView* list = List()) {
    list->SetColumns(kPlanColumns, Tr);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setStyleSheet(
        QStringLiteral("QTreeView::item { border-right: 1px solid #c8c8c8; border-bottom: 1px solid #c8c8c8; }"));
    QObject::connect(list, &QTreeWidget::itemClicked, this,
                     [this, list](QTreeWidgetItem* item) { OnRowClicked(list->indexOfTopLevelItem(item), false); });
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, this,
                     [this, list](QTreeWidgetItem* item) { OnRowClicked(list->indexOfTopLevelItem(item), true); });
  }
  LoadImages();
  if (QTreeWidget* tree = SourceTree()) {
    tree->setHeaderHidden(true);
    tree->setIconSize(QSize(16, 16));
    QObject::connect(tree, &QTreeWidget::currentItemChanged, this, [this] {
      if (filling_ == 0) OnSourceSelected();
    });
  }
  if (QTreeWidget* tree = TemplateTree()) {
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false);
    QObject::connect(tree, &QTreeWidget::currentItemChanged, this, [this] {
      if (filling_ == 0) UpdateTemplateButtons();
    });
  }
  if (auto* types = Item<QComboBox>(kTypeList)) {
    // activated comes from the user's choice, not from setCurrentIndex, so code that changes a
    // combo box has to call the handler itself where it is needed. It also comes when the same
    // entry is picked again.
    QObject::connect(types, &QComboBox::activated, this, [this] {
      if (filling_ == 0) OnTypeChanged();
    });
  }
  if (auto* devices = Item<QComboBox>(kLinkDevice)) {
    QObject::connect(devices, &QComboBox::activated, this, [this] {
      if (filling_ == 0) OnDeviceChanged();
    });
  }
  if (auto* cameras = Item<QComboBox>(kLinkCamera)) {
    QObject::connect(cameras, &QComboBox::activated, this, [this] {
      if (filling_ == 0) OnChannelChanged();
    });
  }

  BindSkinCentred(skin_, config_.AlarmRecCfg.MainSettings);
  skin_.title.SetText(title);
  SetDraggable(true);
  SetDragMargins(30, 10, 10, 10);
  // Day -1 blanks and disables the periods and day buttons; they stay so until a source and type
  // are chosen.
  ShowDay(-1, plan_);
  ClearLinkEditors();
  EnableItem(kTypeList, false);
  for (int id : {kAdd, kDelete, kResetEditors, kLinkDevice, kApplyTemplate, kApplyTemplateToWeek}) EnableItem(id, false);
  hide();
}

CAlarmPlanDlg::~CAlarmPlanDlg() = default;

QTreeWidget* CAlarmPlanDlg::SourceTree() const { return Item<QTreeWidget>(kSourceTree); }
QTreeWidget* CAlarmPlanDlg::TemplateTree() const { return Item<QTreeWidget>(kTemplateTree); }
ui::ReportListView* CAlarmPlanDlg::List() const { return Item<ui::ReportListView>(kList); }

CSupperEdit* CAlarmPlanDlg::PeriodEdit(int period, int field) const { return periods_.Field(period, field); }

int CAlarmPlanDlg::ImageOf(const QTreeWidgetItem* item) { return AlarmTreeIcons::ImageOf(item); }

void CAlarmPlanDlg::LoadImages() { icons_.Load(config_.ProgramDir); }

void CAlarmPlanDlg::SetImage(QTreeWidgetItem* item, int image) { icons_.Set(item, image); }

int CAlarmPlanDlg::Message(const std::string& text, uint32_t type) { return ShowMessage(text, type); }

bool CAlarmPlanDlg::TypeSelected() const { return GetCurSel(kTypeList) >= 0; }

// With 1 the working plans are replaced by the core's, dropping unsaved edits; other values keep
// them. The template list is read anew either way.
int CAlarmPlanDlg::LoadPlans(int fromCore) {
  plan_ = AlarmPlanItem{};
  if (fromCore == 1) working_.SetPlans(core_.AlarmRecordPlans().Plans());
  FillTemplateTree(true);
  return 1;
}

void CAlarmPlanDlg::FillTemplateTree(bool clearSelection) {
  QTreeWidget* tree = TemplateTree();
  if (!tree) return;
  // Read before clear, which destroys the items.
  const int selectedId = static_cast<int>(DataOf(tree->currentItem()));
  ++filling_;
  tree->clear();
  std::vector<RecordPlanTemplet> templates;
  core_.RecordSchedule().GetTemplates("", templates);
  for (const RecordPlanTemplet& templet : templates) {
    if (templet.name.empty() || templet.id <= 0) continue;
    std::string text = templet.name;
    if (templet.id == kEmptyTempletId) text = Tr(kEmptyTempletName);
    if (templet.id == kFullDayTempletId) text = Tr(kFullDayTempletName);
    auto* item = new QTreeWidgetItem(tree, QStringList(QString::fromStdString(text)));
    item->setData(0, kPlanDataRole, static_cast<qlonglong>(templet.id));
    if (!clearSelection && templet.id == selectedId) tree->setCurrentItem(item);
  }
  if (clearSelection) tree->setCurrentItem(nullptr);
  --filling_;
  // The signal was held back by filling_, so the buttons are brought up to date by hand.
  UpdateTemplateButtons();
}

void CAlarmPlanDlg::UpdateTemplateButtons() {
  const QTreeWidget* tree = TemplateTree();
  const bool on = tree && tree->currentItem() != nullptr && TypeSelected();
  EnableItem(kApplyTemplate, on);
  EnableItem(kApplyTemplateToWeek, on);
}

void CAlarmPlanDlg::FillDeviceTree() {
  QTreeWidget* tree = SourceTree();
  auto* devices = Item<QComboBox>(kLinkDevice);
  if (!tree || !devices) return;
  ++filling_;
  tree->clear();
  devices->clear();
  // clear has destroyed the item this points to, and OnSourceSelected would otherwise try to
  // return to it.
  lastSource_ = nullptr;
  std::vector<DeviceInfo> all;
  core_.ListDevices(all);
  for (const DeviceInfo& device : all) {
    const std::string title = Text(device.title, sizeof device.title);
    const std::string type = Text(device.type, sizeof device.type);
    // The two lists are filtered separately, so a device can be offered for linkage without
    // appearing as an alarm source, and the reverse.
    if (core_.IsDeviceTypeShown(type) != 0) devices->addItem(QString::fromStdString(title), device.id);
    if (config_.SpecialSettings.IsDonotAlarmCfgDevType(type) != 0) continue;
    auto* top = new QTreeWidgetItem(tree, QStringList(QString::fromStdString(title)));
    top->setData(0, kPlanDataRole, static_cast<qlonglong>(device.id) * ap::kDeviceData);
    SetImage(top, kImageDevice);
    // Bounds the loop by the array as well as by the reported count; a negative count gives no
    // channels.
    const int channels = std::clamp(device.channelCount, 0, static_cast<int>(std::size(device.channels)));
    for (int c = 0; c < channels; ++c) {
      const std::string name = Text(device.channels[c].name, sizeof device.channels[c].name);
      auto* child = new QTreeWidgetItem(top, QStringList(QString::fromStdString(name)));
      child->setData(0, kPlanDataRole, static_cast<qlonglong>(c));
      SetImage(child, kImageChannel);
    }
    const int inputs = std::clamp(device.alarmInCount, 0, static_cast<int>(std::size(device.alarmIns)));
    for (int i = 0; i < inputs; ++i) {
      const std::string name = Text(device.alarmIns[i].name, sizeof device.alarmIns[i].name);
      auto* child = new QTreeWidgetItem(top, QStringList(QString::fromStdString(name)));
      // The offset tells an input from a channel with the same index, as both are children of the
      // device.
      child->setData(0, kPlanDataRole, static_cast<qlonglong>(ap::kInputData + i));
      SetImage(child, kImageInput);
    }
  }
  tree->setCurrentItem(nullptr);
  // The first entry added to an empty combo box becomes current by itself, so the choice is taken
  // back.
  devices->setCurrentIndex(-1);
  FitComboDropWidth(devices);
  --filling_;
}

// Periods alone do not count: a plan needs at least one linked camera.
bool CAlarmPlanDlg::HasPlan(int deviceId, int channel, int alarmType) {
  AlarmPlanItem plan;
  return working_.GetPlan(deviceId, channel, alarmType, plan) == 0 && !plan.targets.empty();
}

// Looks up the leaves in working_, so it has to follow SetPlan to show a change made in plan_.
void CAlarmPlanDlg::RefreshTreeIcons() {
  QTreeWidget* tree = SourceTree();
  if (!tree) return;
  for (int d = 0; d < tree->topLevelItemCount(); ++d) {
    QTreeWidgetItem* device = tree->topLevelItem(d);
    const int deviceId = static_cast<int>(DataOf(device) / ap::kDeviceData);
    for (int c = 0; c < device->childCount(); ++c) {
      QTreeWidgetItem* child = device->child(c);
      const int itemData = static_cast<int>(DataOf(child));
      if (itemData >= ap::kInputData) {
        SetImage(child, HasPlan(deviceId, itemData - ap::kInputData, ap::kOuterAlarm) ? kImageInputPlan : kImageInput);
      } else {
        // A channel has one icon for its three alarm types, and one planned type is enough to mark
        // it.
        const bool planned = HasPlan(deviceId, itemData, ap::kMotion) || HasPlan(deviceId, itemData, ap::kVideoLost) ||
                             HasPlan(deviceId, itemData, ap::kVideoCover);
        SetImage(child, planned ? kImageChannelPlan : kImageChannelNoPlan);
      }
    }
  }
}

void CAlarmPlanDlg::ReloadDevices() {
  AlarmPlanItem all;
  all.deviceId = -1;
  // Pruning comes first so that the icons are drawn from what is left.
  working_.PruneRecords(all);
  FillDeviceTree();
  RefreshTreeIcons();
  OnSourceSelected();
  if (auto* types = Item<QComboBox>(kTypeList)) {
    ++filling_;
    types->setCurrentIndex(-1);
    --filling_;
  }
  EnableItem(kTypeList, false);
  OnTypeChanged();
}

void CAlarmPlanDlg::SelectSource(QTreeWidgetItem* item) {
  QTreeWidget* tree = SourceTree();
  if (!tree) return;
  ++filling_;
  tree->setCurrentItem(item);
  --filling_;
}

// Stores the old plan, works out the new source and fills the type list with the types it can
// have. Loading and showing the new plan is left to OnTypeChanged.
void CAlarmPlanDlg::OnSourceSelected() {
  QTreeWidget* tree = SourceTree();
  auto* types = Item<QComboBox>(kTypeList);
  if (!tree || !types) return;
  QTreeWidgetItem* item = tree->currentItem();
  ui::ReportListView* list = List();
  if (item) {
    const bool leaf = item->parent() != nullptr;
    // plan_ still belongs to lastSource_ here. If its shown day is refused, the tree goes back
    // there and the rest of the page stays untouched.
    if (leaf && lastSource_ && list && list->GetItemCount() > 0) {
      if (!StoreDay(day_, plan_)) {
        SelectSource(lastSource_);
        return;
      }
      working_.SetPlan(plan_);
    }
    plan_ = AlarmPlanItem{};
    // With no previous type and an empty list, OnTypeChanged does not try to store the plan that
    // was just blanked.
    previousType_ = -1;
    if (list) list->DeleteAllItems();
    ++filling_;
    types->clear();
    if (leaf) {
      const int deviceId = static_cast<int>(DataOf(item->parent()) / ap::kDeviceData);
      const int itemData = static_cast<int>(DataOf(item));
      // Drops the input offset: channel 2 and input 2 both give 2, and the alarm type keeps them
      // apart.
      const int index = itemData % ap::kInputData;
      plan_.deviceId = deviceId;
      plan_.channelIndex = index;
      alarmKey_ = ap::ChannelKeyOf(deviceId, itemData);
      if (itemData < ap::kInputData) {
        sourceKind_ = 3;
        types->setEnabled(true);
        types->addItem(QString::fromStdString(Tr(t::kMotionDetect)));
        types->addItem(QString::fromStdString(Tr(t::kVideoLost)));
        types->addItem(QString::fromStdString(Tr(t::kVideoCover)));
        // Opens on the first type that has a plan, or on the first entry when none has.
        int chosen = 0;
        for (int i = 0; i < 3; ++i) {
          if (HasPlan(deviceId, index, ap::ChannelTypeAt(i))) {
            chosen = i;
            break;
          }
        }
        alarmType_ = ap::ChannelTypeAt(chosen);
        types->setCurrentIndex(chosen);
      } else {
        sourceKind_ = 4;
        types->setEnabled(false);
        types->addItem(QString::fromStdString(Tr(t::kOuterAlarm)));
        alarmType_ = ap::kOuterAlarm;
        types->setCurrentIndex(0);
      }
    } else {
      sourceKind_ = -1;
      // A key of 0 stands for no source, which OnAdd tests.
      alarmKey_ = 0;
    }
    --filling_;
    lastSource_ = item;
  }
  types->setEnabled(types->count() > 1);
  OnTypeChanged();
}

// Stores the plan of the type being left, loads that of the new one and sets the editors to match.
// It also runs after a source change, where previousType_ is -1 and nothing is stored.
void CAlarmPlanDlg::OnTypeChanged() {
  auto* types = Item<QComboBox>(kTypeList);
  ui::ReportListView* list = List();
  QTreeWidget* tree = SourceTree();
  if (!types || !list || !tree) return;
  bool editing = false;
  const int selected = types->currentIndex();
  if (selected < 0) {
    day_ = -1;
    list->DeleteAllItems();
    ShowDay(-1, plan_);
  } else {
    if (previousType_ >= 0 && list->GetItemCount() > 0) {
      if (!StoreDay(day_, plan_)) {
        ++filling_;
        // The refused periods stay on screen for correction, so the combo box must show their type
        // again.
        types->setCurrentIndex(previousType_);
        --filling_;
        return;
      }
      working_.SetPlan(plan_);
    }
    previousType_ = selected;
    list->DeleteAllItems();
    QTreeWidgetItem* item = tree->currentItem();
    if (item && item->parent() != nullptr) {
      editing = true;
      // Starts blank except for source and type, so that no periods or cameras of the old plan
      // carry over.
      AlarmPlanItem next;
      next.deviceId = plan_.deviceId;
      next.channelIndex = plan_.channelIndex;
      const int itemData = static_cast<int>(DataOf(item));
      if (itemData < ap::kInputData) {
        alarmType_ = ap::ChannelTypeAt(selected);
        sourceKind_ = 3;
      } else {
        sourceKind_ = 4;
        alarmType_ = ap::kOuterAlarm;
      }
      next.alarmType = alarmType_;
      alarmKey_ = ap::ChannelKeyOf(static_cast<int>(DataOf(item->parent()) / ap::kDeviceData), itemData);
      plan_ = next;
      working_.GetPlan(plan_.deviceId, plan_.channelIndex, plan_.alarmType, plan_);
      const int day = std::max(day_, 0);
      // The day shown is kept, or Sunday if there was none. day_ is cleared first because
      // OnDayButton would otherwise store the periods still on screen, which belong to the old
      // plan, into the new one.
      day_ = -1;
      OnDayButton(kFirstDay + day);
      FillRecordList(plan_);
    }
  }
  editing_ = editing;
  if (!editing) ShowDay(-1, plan_);
  UpdateTemplateButtons();
  // ResetEditors switches Add and the device list on, so the lines that set them from editing have
  // to come after it.
  ResetEditors();
  for (int id : {kDelete, kAdd, kResetEditors}) EnableItem(id, editing);
  ClearLinkEditors();
  EnableItem(kLinkDevice, editing);
}

// Empties the linkage fields. With no device chosen, OnDeviceChanged clears the camera list and,
// through OnChannelChanged, closes preset and stay time.
void CAlarmPlanDlg::ClearLinkEditors() {
  if (auto* devices = Item<QComboBox>(kLinkDevice)) {
    ++filling_;
    devices->setCurrentIndex(-1);
    --filling_;
  }
  OnDeviceChanged();
  SetItemText(kPreset, "");
  SetItemText(kStay, std::to_string(kDefaultStay));
}

// A negative day shows blank, disabled fields and releases the day buttons; 7 and above is refused
// with 0. For a valid day the caller sets which button is pressed.
int CAlarmPlanDlg::ShowDay(int day, const AlarmPlanItem& plan) {
  if (day >= 7) return 0;
  const bool enable = day >= 0;
  RecordDayPeriods periods = enable ? ap::DayOf(plan, day) : RecordDayPeriods{};
  ClampPeriods(periods);
  ++filling_;
  periods_.Load(periods);
  periods_.SetEnabled(enable);
  for (int d = 0; d < 7; ++d) {
    if (!enable) CheckDlgButton(kFirstDay + d, 0);
    EnableItem(kFirstDay + d, enable);
  }
  --filling_;
  return 1;
}

RecordDayPeriods CAlarmPlanDlg::EnteredPeriods() const { return periods_.Entered(); }

bool CAlarmPlanDlg::ValidatePeriods() {
  const std::string message = ap::PeriodsMessage(EnteredPeriods());
  if (message.empty()) return true;
  Message(message, platform::MB_ICONINFORMATION);
  return false;
}

// Writes the shown periods into the given plan, not yet into working_. False means bad periods,
// already reported to the user, or no day from 0 to 6; callers then give up their step.
bool CAlarmPlanDlg::StoreDay(int day, AlarmPlanItem& plan) {
  if (!ValidatePeriods() || day < 0 || day > 6) return false;
  ap::SetDay(plan, day, EnteredPeriods());
  return true;
}

void CAlarmPlanDlg::OnDayButton(int id) {
  if (!TypeSelected() || id < kFirstDay || id > kFirstDay + 6) return;
  const int day = id - kFirstDay;
  // The day being left is stored first, and if that is refused day_ stays. A click on the day
  // already shown stores nothing and loads it again from plan_.
  if (day != day_ && day_ >= 0 && !StoreDay(day_, plan_)) {
    // The day shown stays pressed.
    for (int d = 0; d < 7; ++d) CheckDlgButton(kFirstDay + d, d == day_ ? 1 : 0);
    return;
  }
  day_ = day;
  // The click has already toggled its own button, so all seven are set, which also keeps a second
  // click on the same day from releasing it.
  for (int d = 0; d < 7; ++d) CheckDlgButton(kFirstDay + d, d == day ? 1 : 0);
  ShowDay(day_, plan_);
}

// Replaces the day in plan_ without checking what the fields held. ShowDay must follow, as the
// next StoreDay reads the fields and would otherwise write the old periods back.
void CAlarmPlanDlg::ApplyTemplate() {
  const QTreeWidget* tree = TemplateTree();
  if (!tree || !tree->currentItem() || !TypeSelected() || day_ < 0 || day_ > 6) return;
  const RecordPlanTemplet templet = core_.RecordSchedule().GetTemplateById(static_cast<int>(DataOf(tree->currentItem())));
  ap::SetDay(plan_, day_, templet.periods);
  ShowDay(day_, plan_);
}

void CAlarmPlanDlg::ApplyTemplateToWeek() {
  const QTreeWidget* tree = TemplateTree();
  if (!tree || !tree->currentItem() || !TypeSelected() || day_ < 0 || day_ > 6) return;
  const RecordPlanTemplet templet = core_.RecordSchedule().GetTemplateById(static_cast<int>(DataOf(tree->currentItem())));
  for (int d = 0; d < 7; ++d) ap::SetDay(plan_, d, templet.periods);
  ShowDay(day_, plan_);
}

// Without a template editor, or if it is cancelled, nothing is reloaded. Otherwise the selected
// template stays selected if it still exists.
void CAlarmPlanDlg::EditTemplates() {
  if (!templates_ || templates_->DoModal() != platform::IDOK) return;
  FillTemplateTree(false);
}

// Entries are added from channel 0 without gaps, so the position in the camera list is the channel
// index; BuildTarget and LoadSelectedRow depend on it.
void CAlarmPlanDlg::OnDeviceChanged() {
  auto* devices = Item<QComboBox>(kLinkDevice);
  auto* cameras = Item<QComboBox>(kLinkCamera);
  if (!devices || !cameras) return;
  ++filling_;
  cameras->clear();
  const int deviceId = devices->currentIndex() >= 0 ? devices->currentData().toInt() : 0;
  if (deviceId != 0) {
    const DeviceInfo device = core_.GetDevice(deviceId);
    const int channels = std::clamp(device.channelCount, 0, static_cast<int>(std::size(device.channels)));
    for (int c = 0; c < channels; ++c) {
      cameras->addItem(QString::fromStdString(Text(device.channels[c].name, sizeof device.channels[c].name)),
                       CameraKeyOf(device, c));
    }
  }
  cameras->setCurrentIndex(-1);
  FitComboDropWidth(cameras);
  cameras->setEnabled(cameras->count() > 0);
  --filling_;
  OnChannelChanged();
}

void CAlarmPlanDlg::OnChannelChanged() {
  const bool chosen = GetCurSel(kLinkCamera) >= 0;
  EnableItem(kPreset, chosen);
  EnableItem(kStay, chosen);
}

// Returns to adding: fields blank, Add on, Modify off, and the device list open again after a
// double click had locked it.
void CAlarmPlanDlg::ResetEditors() {
  SetItemText(kPreset, "");
  SetItemText(kStay, std::to_string(kDefaultStay));
  ++filling_;
  SetCurSel(kLinkDevice, -1);
  SetCurSel(kLinkCamera, -1);
  --filling_;
  EnableItem(kAdd, true);
  EnableItem(kModify, false);
  EnableItem(kLinkDevice, true);
  OnDeviceChanged();
}

bool CAlarmPlanDlg::LoadSelectedRow() {
  ui::ReportListView* list = List();
  const std::vector<int> rows = list ? list->GetSelectedRows() : std::vector<int>{};
  // Rows and plan_.targets share one order, so the row number is the target's index.
  if (rows.empty() || rows.front() >= static_cast<int>(plan_.targets.size())) return false;
  const int row = rows.front();
  const AlarmRecordTarget& target = plan_.targets[static_cast<size_t>(row)];
  auto* devices = Item<QComboBox>(kLinkDevice);
  auto* cameras = Item<QComboBox>(kLinkCamera);
  if (!devices || !cameras) return false;
  ++filling_;
  // findData gives -1 for a device not offered for linkage, which leaves both lists without a
  // choice.
  devices->setCurrentIndex(devices->findData(target.deviceId));
  --filling_;
  // Rebuilds the camera list for that device, so it has to run before the camera is chosen.
  OnDeviceChanged();
  ++filling_;
  cameras->setCurrentIndex(target.channelIndex >= 0 && target.channelIndex < cameras->count() ? target.channelIndex : -1);
  --filling_;
  SetItemText(kPreset, list->GetItemText(row, 4));
  SetItemText(kStay, std::to_string(target.stay));
  return true;
}

// A single click keeps the add mode with the row's values as a start. A double click goes to
// modify mode and locks device and camera, so that just preset and stay time can change.
void CAlarmPlanDlg::OnRowClicked(int row, bool doubleClick) {
  if (row < 0 || !TypeSelected() || !LoadSelectedRow()) return;
  EnableItem(kAdd, !doubleClick);
  EnableItem(kModify, doubleClick);
  EnableItem(kLinkDevice, !doubleClick);
  if (doubleClick) EnableItem(kLinkCamera, false);
  OnChannelChanged();
}

void CAlarmPlanDlg::FillRecordList(const AlarmPlanItem& plan) {
  ui::ReportListView* list = List();
  if (!list) return;
  list->DeleteAllItems();
  for (size_t i = 0; i < plan.targets.size(); ++i) {
    const AlarmRecordTarget& target = plan.targets[i];
    const DeviceInfo device = core_.GetDevice(target.deviceId);
    // A target whose device or channel is not known to the core keeps its row, with a blank camera
    // name and camera key 0.
    const bool known = device.id != 0 && target.channelIndex >= 0 && target.channelIndex < device.channelCount &&
                       target.channelIndex < static_cast<int>(std::size(device.channels));
    char serial[16];
    std::snprintf(serial, sizeof serial, "%04d", static_cast<int>(i) + 1);
    const int row = list->InsertItem(static_cast<int>(i), serial);
    list->SetItemText(row, 1, device.id != 0 ? Text(device.title, sizeof device.title) : "");
    list->SetItemText(row, 2, known ? Text(device.channels[target.channelIndex].name,
                                           sizeof device.channels[target.channelIndex].name)
                                    : "");
    list->SetItemText(row, 3, std::to_string(known ? CameraKeyOf(device, target.channelIndex) : 0));
    list->SetItemText(row, 4, target.preset == ap::kNoPreset ? "" : std::to_string(target.preset));
    list->SetItemText(row, 5, std::to_string(target.stay));
  }
}

// Hands CheckLinkage the fields, the preset range and the camera keys of the rows. OnModify passes
// its own row as skipRow, OnAdd -1; an empty message means the entries are accepted.
bool CAlarmPlanDlg::ValidateEditors(int skipRow) {
  std::vector<int> keys;
  const ui::ReportListView* list = List();
  for (int r = 0; list && r < list->GetItemCount(); ++r) keys.push_back(std::atoi(list->GetItemText(r, 3).c_str()));
  const auto* cameras = Item<QComboBox>(kLinkCamera);
  const int cameraKey = cameras && cameras->currentIndex() >= 0 ? cameras->currentData().toInt() : 0;
  const std::string message = ap::CheckLinkage(GetItemText(kStay), GetItemText(kPreset), config_.SpecialSettings.PresetMinValue,
                                               config_.SpecialSettings.PresetMaxValue, cameraKey, keys, skipRow);
  if (message.empty()) return true;
  Message(message, platform::MB_ICONINFORMATION);
  return false;
}

// Both lists need a choice, otherwise the result is false and out is untouched. An empty preset
// becomes kNoPreset. The numbers are not checked here; callers run ValidateEditors before they use
// the target.
bool CAlarmPlanDlg::BuildTarget(AlarmRecordTarget& out) const {
  const auto* devices = Item<QComboBox>(kLinkDevice);
  const auto* cameras = Item<QComboBox>(kLinkCamera);
  if (!devices || !cameras || devices->currentIndex() < 0 || cameras->currentIndex() < 0) return false;
  out.deviceId = devices->currentData().toInt();
  out.channelIndex = cameras->currentIndex();
  out.stay = std::atoi(GetItemText(kStay).c_str());
  const std::string preset = GetItemText(kPreset);
  out.preset = preset.empty() ? ap::kNoPreset : std::atoi(preset.c_str());
  return true;
}

void CAlarmPlanDlg::OnAdd() {
  if (alarmKey_ == 0) {
    Message(Tr(t::kSelectChannel), platform::MB_ICONINFORMATION);
    return;
  }
  if (!TypeSelected()) return;
  AlarmRecordTarget target;
  if (!BuildTarget(target)) {
    Message(Tr(t::kSelectCamera), platform::MB_ICONINFORMATION);
    return;
  }
  // Both checks come before the target is added, so a refusal leaves the list as it was. StoreDay
  // is needed because SetPlan below hands over the periods as well.
  if (!ValidateEditors(-1) || !StoreDay(day_, plan_)) return;
  plan_.targets.push_back(target);
  FillRecordList(plan_);
  working_.SetPlan(plan_);
  RefreshTreeIcons();
  ClearLinkEditors();
  EnableItem(kAdd, true);
  EnableItem(kModify, false);
}

void CAlarmPlanDlg::OnModify() {
  ui::ReportListView* list = List();
  const std::vector<int> rows = list ? list->GetSelectedRows() : std::vector<int>{};
  if (rows.empty() || rows.front() >= static_cast<int>(plan_.targets.size())) {
    Message(Tr(t::kSelectItem), platform::MB_ICONINFORMATION);
    return;
  }
  if (!TypeSelected()) return;
  AlarmRecordTarget target;
  if (!BuildTarget(target)) {
    Message(Tr(t::kSelectCamera), platform::MB_ICONINFORMATION);
    return;
  }
  const int row = rows.front();
  if (!ValidateEditors(row) || !StoreDay(day_, plan_)) return;
  // Replaced in place, so the order holds. The tree icons need no refresh, because the plan had a
  // camera before and still has one.
  plan_.targets[static_cast<size_t>(row)] = target;
  FillRecordList(plan_);
  working_.SetPlan(plan_);
  // ClearLinkEditors changes what is enabled, so the state is taken before it runs. An empty
  // camera list stays off whatever its former state.
  const bool deviceEnabled = GetDlgItem(kLinkDevice) && GetDlgItem(kLinkDevice)->isEnabled();
  const bool cameraEnabled = GetDlgItem(kLinkCamera) && GetDlgItem(kLinkCamera)->isEnabled();
  ClearLinkEditors();
  EnableItem(kLinkDevice, deviceEnabled);
  EnableItem(kLinkCamera, cameraEnabled && GetDlgItem(kLinkCamera) && Item<QComboBox>(kLinkCamera)->count() > 0);
  EnableItem(kAdd, true);
  EnableItem(kModify, false);
}

void CAlarmPlanDlg::OnDelete() {
  ui::ReportListView* list = List();
  const std::vector<int> rows = list ? list->GetSelectedRows() : std::vector<int>{};
  if (rows.empty() || rows.front() >= static_cast<int>(plan_.targets.size())) {
    Message(Tr(t::kSelectItem), platform::MB_ICONINFORMATION);
    return;
  }
  if (Message(Tr(t::kConfirmDelete), platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES) {
    // Removing the last camera also takes away the plan mark in the tree, hence the refresh.
    plan_.targets.erase(plan_.targets.begin() + rows.front());
    FillRecordList(plan_);
    working_.SetPlan(plan_);
    RefreshTreeIcons();
  }
  // Runs after a No as well, which ends a started modification.
  ClearLinkEditors();
  EnableItem(kAdd, true);
  EnableItem(kModify, false);
}

void CAlarmPlanDlg::OnSave() {
  const ui::ReportListView* list = List();
  if (list && list->GetItemCount() > 0) {
    // The periods on screen reach plan_ here; if they are refused, the dialog stays open.
    if (!StoreDay(day_, plan_)) return;
    working_.SetPlan(plan_);
  }
  // Tested after the edits are in working_, so a refusal keeps them and leaves the dialog open.
  if (!HasRight(RIGHT_ALARM_RECORD_CONFIG)) {
    Message(Tr(t::kNoRight), platform::MB_ICONINFORMATION);
    return;
  }
  const std::string what = Tr(t::kAlarmRecord);
  // The step that reaches the core. A result other than 0 is reported and the dialog stays open,
  // so the user can try again.
  if (ap::CommitPlans(core_.AlarmRecordPlans(), working_.Plans()) != 0) {
    Message(what + " " + Tr(t::kSaveFailed), platform::MB_ICONINFORMATION);
    return;
  }
  const int64_t now = platform::WallTime();
  core_.WriteAppLog(0, 2, "", what + " " + Tr(t::kSaveSucceed), 0, 0, 0, 0, now, now, now);
  EndDialog(QDialog::Accepted);
}

void CAlarmPlanDlg::OnClose() {
  // The template editor is cancelled first so that it does not outlast this dialog.
  if (templates_) templates_->CancelIfOpen();
  EndDialog(QDialog::Rejected);
}

void CAlarmPlanDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id >= kFirstDay && id <= kFirstDay + 6) return OnDayButton(id);
  switch (id) {
    case kApplyTemplate: ApplyTemplate(); break;
    case kApplyTemplateToWeek: ApplyTemplateToWeek(); break;
    case kEditTemplates: EditTemplates(); break;
    case kAdd: OnAdd(); break;
    case kModify: OnModify(); break;
    case kDelete: OnDelete(); break;
    case kResetEditors: ResetEditors(); break;
    case kOk: OnSave(); break;
    case kCancel:
    case kClose: OnClose(); break;
    default: break;
  }
}

}  // namespace tavix
