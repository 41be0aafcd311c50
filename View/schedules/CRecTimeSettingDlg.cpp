/*
 * Edits the week of one record plan: the template selected in the tree is assigned to one day or
 * to the whole week, and two combos choose the device and channel. SetPlan, and
 * SetExistingChannels for a new plan, come before DoModal, which reads the devices, fills the
 * controls from setting_ and applies the preset. Clicks arrive through OnCommand; assignments go
 * into setting_ and are echoed in the day fields. OnOk has setting_ collect the result, which is
 * copied through target_ before the dialog ends.
 */
#include "View/schedules/CRecTimeSettingDlg.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QTreeWidget>
#include <array>

#include "View/schedules/CTimeTemplateEditDlg.h"
#include "View/schedules/PlanDevices.h"
#include "config/CClientConfig.h"
#include "platform/MessageBox.h"
#include "ui/ControlUtils.h"
#include "ui/WindowUtils.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/ParseText.h"
#include "ui/kit/ModalService.h"

namespace tavix {
namespace {

using SettingDlg = CRecTimeSettingDlg;
using ui::CtrlKind;
using ui::CtrlStyle;

// The index is the day number, 0 for Sunday to 6 for Saturday. The same number is added to
// kFirstDayEdit and kFirstAssign, so the order here must match those control ids.
constexpr std::array<const char*, 7> kDayLabels = {"Sun.:", "Mon.:", "Tues.:", "Wed.:", "Thurs.:", "Fri.:", "Sat.:"};
constexpr int kDayTop = 50;
constexpr int kDayStep = 15;
constexpr int kIdRole = Qt::UserRole;

ui::DialogTemplate ChannelTimeTemplate() {
  ui::DialogTemplate t;
  t.caption = "Channel Record Plan";
  t.cx = 300;
  t.cy = 200;
  auto& c = t.controls;
  c.push_back({0, CtrlKind::Static, "Device:", 10, 12, 36, 8, 0});
  c.push_back({SettingDlg::kDevice, CtrlKind::ComboDropList, "", 48, 10, 110, 100, CtrlStyle::NoTranslate});
  c.push_back({0, CtrlKind::Static, "Channel:", 10, 30, 36, 8, 0});
  c.push_back({SettingDlg::kChannel, CtrlKind::ComboDropList, "", 48, 28, 110, 100, CtrlStyle::NoTranslate});
  for (int d = 0; d < 7; ++d) {
    const int y = kDayTop + d * kDayStep;
    c.push_back({0, CtrlKind::Static, kDayLabels[static_cast<size_t>(d)], 10, y + 2, 36, 8, 0});
    c.push_back({SettingDlg::kFirstDayEdit + d, CtrlKind::Edit, "", 48, y, 84, 12, CtrlStyle::ReadOnly});
    // Starts disabled, because nothing is selected in the tree yet; EnableAssign switches the
    // eight assign buttons together.
    c.push_back({SettingDlg::kFirstAssign + d, CtrlKind::PushButton, "<-", 136, y, 24, 12, CtrlStyle::Disabled});
  }
  c.push_back({SettingDlg::kAssignAll, CtrlKind::PushButton, "<-All", 112, kDayTop + 7 * kDayStep + 2, 48, 14,
               CtrlStyle::Disabled});
  c.push_back({0, CtrlKind::GroupBox, "Time Template", 168, 4, 124, 156, 0});
  c.push_back({SettingDlg::kTree, CtrlKind::Tree, "", 174, 16, 112, 138, 0});
  c.push_back({SettingDlg::kEditTemplates, CtrlKind::PushButton, "Time Template  Edit", 168, 164, 124, 14, 0});
  c.push_back({SettingDlg::kOk, CtrlKind::DefPushButton, "OK", 184, 182, 52, 14, 0});
  c.push_back({SettingDlg::kCancel, CtrlKind::PushButton, "Cancel", 240, 182, 52, 14, 0});
  return t;
}

}  // namespace

CRecTimeSettingDlg::CRecTimeSettingDlg(CRecordScheme& store, IDeviceDirectory& devices, CClientConfig& config,
                                       QWidget* parent)
    : ui::CTemplateDialog(ChannelTimeTemplate(), parent),
      store_(store),
      devices_(devices),
      templates_(std::make_unique<CTimeTemplateEditDlg>(store, config, this)) {
  setObjectName(QStringLiteral("CRecTimeSettingDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  const COLORREF focus = ParseColor(config.Ctrl_FocusColor);
  const COLORREF normal = ParseColor(config.Ctrl_NormalColor);
  const COLORREF readOnly = ParseColor(config.Ctrl_ReadOnlyColor);
  for (int d = 0; d < 7; ++d) SetCtrlColor(this, kFirstDayEdit + d, focus, normal, readOnly);
  if (QTreeWidget* tree = Tree()) {
    tree->setRootIsDecorated(false);
    QObject::connect(tree, &QTreeWidget::itemSelectionChanged, this,
                     [this, tree] { EnableAssign(!tree->selectedItems().isEmpty()); });
    // A click beside the items selects nothing.
    tree->viewport()->installEventFilter(this);
  }
}

CRecTimeSettingDlg::~CRecTimeSettingDlg() = default;

QTreeWidget* CRecTimeSettingDlg::Tree() const { return Item<QTreeWidget>(kTree); }

// The pointer is kept in target_ and written by OnOk, so the caller's record must live until
// DoModal has returned. A null plan leaves the earlier setting and target in place.
void CRecTimeSettingDlg::SetPlan(RecordTaskInfo* plan, bool adding) {
  if (plan == nullptr) return;
  setting_.SetPlan(plan, adding);
  target_ = plan;
}

void CRecTimeSettingDlg::SetExistingChannels(const std::vector<RecordTaskInfo>& plans) {
  setting_.SetExistingChannels(plans);
}

// The order matters: deviceList_ must be read first, because the device combo, the channel offers
// and the preset all work from it. Both combos are enabled again since an earlier run may have
// locked them.
int CRecTimeSettingDlg::DoModal() {
  setWindowTitle(QString::fromStdString(setting_.Caption()));
  deviceList_ = PlanDevicesOf(devices_);
  FillDevices();
  ShowDayTemplates();
  FillTree();
  EnableItem(kDevice, true);
  EnableItem(kChannel, true);
  const CChannelPlanSetting::Preset preset = setting_.PresetFor(deviceList_);
  auto* deviceCombo = Item<QComboBox>(kDevice);
  auto* channelCombo = Item<QComboBox>(kChannel);
  if (deviceCombo && preset.deviceLocked) {
    deviceCombo->setCurrentIndex(deviceCombo->findData(preset.deviceId));
    EnableItem(kDevice, false);
    // The channel list has to be filled for the preset device before findData can find the preset
    // channel. If the device is not offered, findData gives -1, FillChannels returns early and the
    // channel list stays empty.
    FillChannels();
    if (channelCombo && preset.channel) {
      channelCombo->setCurrentIndex(channelCombo->findData(*preset.channel));
      EnableItem(kChannel, !preset.channelLocked);
    }
  }
  const int result = ui::RunModalDialog(this);
  return result == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CRecTimeSettingDlg::FillDevices() {
  auto* combo = Item<QComboBox>(kDevice);
  auto* channels = Item<QComboBox>(kChannel);
  if (!combo || !channels) return;
  combo->clear();
  channels->clear();
  for (const PlanDevice& device : setting_.OfferedDevices(deviceList_)) {
    combo->addItem(QString::fromStdString(device.title), device.id);
  }
  // Qt selects the first entry added to an empty combo; -1 undoes that, so no device counts as
  // chosen until the user or the preset picks one.
  combo->setCurrentIndex(-1);
  FitComboDropWidth(combo);
}

void CRecTimeSettingDlg::FillChannels() {
  const std::optional<int32_t> deviceId = ChosenData(kDevice);
  auto* combo = Item<QComboBox>(kChannel);
  if (!deviceId || !combo) return;
  combo->clear();
  if (const PlanDevice* device = FindPlanDevice(deviceList_, *deviceId)) {
    for (const CChannelPlanSetting::ChannelOffer& offer : setting_.OfferedChannels(*device)) {
      combo->addItem(QString::fromStdString(offer.name), offer.index);
    }
  }
  // A new plan makes the user choose the channel; an existing plan starts on the first entry, or
  // on none when the list is empty.
  combo->setCurrentIndex(setting_.Adding() || combo->count() == 0 ? -1 : 0);
  FitComboDropWidth(combo);
}

void CRecTimeSettingDlg::FillTree() {
  QTreeWidget* tree = Tree();
  if (!tree) return;
  tree->clear();
  for (const CChannelPlanSetting::TemplateChoice& choice : CChannelPlanSetting::TemplateChoices(store_)) {
    auto* item = new QTreeWidgetItem(tree, QStringList(QString::fromStdString(choice.text)));
    item->setData(0, kIdRole, choice.id);
  }
  // The rebuilt tree starts without a selection, and the assign buttons are disabled to match.
  tree->setCurrentItem(nullptr);
  tree->clearSelection();
  EnableAssign(false);
}

void CRecTimeSettingDlg::ShowDayTemplates() {
  for (int d = 0; d < 7; ++d) SetItemText(kFirstDayEdit + d, setting_.DayTemplateText(store_, d));
}

void CRecTimeSettingDlg::EnableAssign(bool enable) {
  for (int d = 0; d < 7; ++d) EnableItem(kFirstAssign + d, enable);
  EnableItem(kAssignAll, enable);
}

// Day 0 to 6 sets one day and -1 the whole week. The template id stored in the item goes to
// setting_, while the day fields show the item's text; the caller's record is not touched here.
void CRecTimeSettingDlg::Assign(int day) {
  QTreeWidget* tree = Tree();
  const QList<QTreeWidgetItem*> selected = tree ? tree->selectedItems() : QList<QTreeWidgetItem*>();
  if (selected.isEmpty()) return;
  const QTreeWidgetItem* item = selected.front();
  setting_.Assign(day, item->data(0, kIdRole).toInt());
  const std::string text = item->text(0).toStdString();
  if (day == -1) {
    for (int d = 0; d < 7; ++d) SetItemText(kFirstDayEdit + d, text);
  } else {
    SetItemText(kFirstDayEdit + day, text);
  }
}

// The editor works on the same store, so after its OK both the template choices and the texts of
// the days may be out of date.
void CRecTimeSettingDlg::OnEditTemplates() {
  if (templates_->DoModal() != platform::IDOK) return;
  FillTree();
  ShowDayTemplates();
}

// An empty result means nothing is chosen, which keeps that case apart from a valid id or channel
// index of 0.
std::optional<int32_t> CRecTimeSettingDlg::ChosenData(int comboId) const {
  const auto* combo = Item<QComboBox>(comboId);
  if (!combo || combo->currentIndex() < 0) return std::nullopt;
  return combo->currentData().toInt();
}

void CRecTimeSettingDlg::Message(const std::string& text) {
  ShowMessageBox(this, text, platform::MB_ICONINFORMATION, Tr("Tavix"));
}

// The result is collected into a local plan, so a refused choice shows its message and leaves both
// the dialog open and the caller's record unchanged.
void CRecTimeSettingDlg::OnOk() {
  RecordTaskInfo plan;
  const CChannelPlanSetting::Result result = setting_.Collect(store_, ChosenData(kDevice), ChosenData(kChannel), plan);
  if (result != CChannelPlanSetting::Result::Ok) return Message(CChannelPlanSetting::Message(result));
  if (target_ != nullptr) *target_ = plan;
  done(QDialog::Accepted);
}

void CRecTimeSettingDlg::OnCancelButton() {
  if (templates_->isVisible()) templates_->OnCancelButton();
  done(QDialog::Rejected);
}

void CRecTimeSettingDlg::OnCommand(int id, int code) {
  if (id == kDevice && code == kSelChange) return FillChannels();
  if (code != kClicked) return;
  // The ids from kFirstAssign on are consecutive by day: 1814 gives 1814 - 1811 = 3, Wednesday.
  if (id >= kFirstAssign && id < kFirstAssign + 7) return Assign(id - kFirstAssign);
  switch (id) {
    case kAssignAll: Assign(-1); break;
    case kEditTemplates: OnEditTemplates(); break;
    case kOk: OnOk(); break;
    case kCancel: OnCancelButton(); break;
    default: break;
  }
}

// Watches the tree's viewport, where Qt delivers the mouse presses. A press on an item is left to
// the tree; one on the empty area drops the selection first. In both cases the event is still
// passed on.
bool CRecTimeSettingDlg::eventFilter(QObject* watched, QEvent* event) {
  QTreeWidget* tree = Tree();
  if (tree && watched == tree->viewport() && event->type() == QEvent::MouseButtonPress) {
    const auto* press = static_cast<QMouseEvent*>(event);
    if (tree->itemAt(press->position().toPoint()) == nullptr) {
      tree->setCurrentItem(nullptr);
      tree->clearSelection();
      EnableAssign(false);
    }
  }
  return ui::CTemplateDialog::eventFilter(watched, event);
}

}  // namespace tavix
