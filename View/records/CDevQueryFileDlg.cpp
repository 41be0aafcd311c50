/*
 * Creates the record page's controls and keeps its device, channel, query mode, record type and
 * date settings consistent with one another. User input arrives in OnCommand, which hands it to a
 * handler; the mode handlers read the check boxes into allChannel_, multiChannel_ and associate_,
 * adjust these flags, enable or disable the controls that depend on them, and write the flags back
 * to the boxes. The multi-channel list keeps an integer key per entry, and playing, downloading
 * and converting take their channels from these keys. BuildControls has to run before any handler,
 * because it fetches the control pointers they use. Filling the device list or switching a channel
 * mode also clears the results, since the row actions interpret a row by the current mode.
 */
#include "View/records/CDevQueryFileDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>

#include <algorithm>

#include "config/CClientConfig.h"
#include "core/IRecordsCore.h"
#include "platform/AppMessages.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "ui/ControlUtils.h"
#include "ui/ResizeLayout.h"
#include "ui/WindowUtils.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/DateTimePicker.h"
#include "ui/kit/ReportListView.h"

namespace tavix {

namespace {

// The item data role that holds an entry's key. The bracketed text of an entry is for display
// only; ChannelEntries reads the key.
constexpr int kItemKey = Qt::UserRole;

// The dialog resource: 170 x 332 dialog units.
ui::DialogTemplate PageTemplate() {
  using D = CDevQueryFileDlg;
  using ui::CtrlKind;
  using ui::CtrlStyle;
  // Labels and group boxes share kStaticId, so a control that code must look up needs an id of its
  // own. GroupStart stands on the first radio button of each set, "By File" and "Record".
  ui::DialogTemplate t;
  t.cx = 170;
  t.cy = 332;
  t.controls = {
      {D::kStaticId, CtrlKind::Static, "Device:", 6, 6, 40, 8, 0},
      {D::kDevice, CtrlKind::ComboDropList, "", 48, 4, 116, 120, 0},
      {D::kStaticId, CtrlKind::Static, "Channel:", 6, 21, 40, 8, 0},
      {D::kChannel, CtrlKind::ComboDropList, "", 48, 19, 116, 120, 0},
      {D::kStaticId, CtrlKind::GroupBox, "MultiChannel", 5, 33, 160, 62, 0},
      {D::kAllChannel, CtrlKind::CheckBox, "All Channel", 10, 43, 62, 10, 0},
      {D::kMultiChannel, CtrlKind::CheckBox, "MultiChannel", 10, 54, 62, 10, 0},
      {D::kAssociate, CtrlKind::CheckBox, "Associate", 10, 65, 62, 10, 0},
      {D::kAdd, CtrlKind::PushButton, "Add", 10, 77, 30, 13, 0},
      {D::kDelete, CtrlKind::PushButton, "Delete", 42, 77, 30, 13, 0},
      {D::kMultiList, CtrlKind::ListBox, "", 75, 42, 86, 48, 0},
      {D::kStaticId, CtrlKind::Static, "Date:", 6, 102, 40, 8, 0},
      {D::kDate, CtrlKind::DateTimePicker, "", 48, 100, 116, 12, 0},
      {D::kStaticId, CtrlKind::Static, "Time:", 6, 117, 40, 8, 0},
      {D::kTimeFrom, CtrlKind::DateTimePicker, "", 48, 115, 54, 12, 0},
      {D::kStaticId, CtrlKind::Static, "-", 104, 117, 6, 8, CtrlStyle::NoTranslate},
      {D::kTimeTo, CtrlKind::DateTimePicker, "", 110, 115, 54, 12, 0},
      {D::kStaticId, CtrlKind::GroupBox, "Query Mode", 5, 130, 160, 23, 0},
      {D::kByFile, CtrlKind::RadioButton, "By File", 12, 140, 66, 10, CtrlStyle::GroupStart},
      {D::kByTime, CtrlKind::RadioButton, "By Time", 86, 140, 66, 10, 0},
      {D::kStaticId, CtrlKind::GroupBox, "File Type", 5, 156, 160, 52, 0},
      {D::kTypeRecord, CtrlKind::RadioButton, "Record", 12, 166, 66, 10, CtrlStyle::GroupStart},
      {D::kTypeAlarm, CtrlKind::RadioButton, "Alarm", 86, 166, 66, 10, 0},
      {D::kTypeMotion, CtrlKind::RadioButton, "Motion", 12, 178, 66, 10, 0},
      {D::kTypeCard, CtrlKind::RadioButton, "Card", 86, 178, 66, 10, 0},
      {D::kStaticId, CtrlKind::Static, "Card Type:", 12, 193, 44, 8, 0},
      {D::kCardType, CtrlKind::ComboDropList, "", 58, 191, 52, 60, 0},
      {D::kConfig, CtrlKind::PushButton, "Config", 114, 190, 46, 13, 0},
      {D::kQuery, CtrlKind::PushButton, "Query", 60, 212, 50, 14, 0},
      {D::kResultGroup, CtrlKind::GroupBox, "Result", 5, 229, 160, 81, 0},
      {D::kResults, CtrlKind::ReportList, "", 10, 239, 150, 66, CtrlStyle::CheckBoxes},
      {D::kToAvi, CtrlKind::PushButton, "To AVI", 8, 314, 48, 14, 0},
      {D::kDownload, CtrlKind::PushButton, "DownLoad", 61, 314, 48, 14, 0},
      {D::kPlay, CtrlKind::PushButton, "Play", 114, 314, 48, 14, 0},
  };
  return t;
}

}  // namespace

CDevQueryFileDlg::CDevQueryFileDlg(IRecordsCore& core, CClientConfig& config, IRecordPagesHost& host,
                                   IRecordManage& container, QWidget* parent)
    : ui::CTemplateDialog(PageTemplate(), parent), core_(core), config_(config), host_(host), container_(container) {
  setObjectName(QStringLiteral("CDevQueryFileDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  // The base class is a dialog; the plain widget flag lets the page sit inside its parent instead
  // of opening as a window.
  setWindowFlags(Qt::Widget);
  BuildControls();
}

CDevQueryFileDlg::~CDevQueryFileDlg() = default;

// The order of the steps matters. The control pointers come first because ResetDevices already
// uses the combo boxes, the lists and the date pickers, and the default radio buttons are checked
// before the mode handlers run.
void CDevQueryFileDlg::BuildControls() {
  devices_ = Item<QComboBox>(kDevice);
  channels_ = Item<QComboBox>(kChannel);
  multiList_ = Item<QListWidget>(kMultiList);
  cardType_ = Item<QComboBox>(kCardType);
  date_ = Item<ui::DateTimePicker>(kDate);
  timeFrom_ = Item<ui::DateTimePicker>(kTimeFrom);
  timeTo_ = Item<ui::DateTimePicker>(kTimeTo);
  list_ = Item<ui::ReportListView>(kResults);
  // In a Qt dialog Enter presses an auto-default button. With both properties off, Enter in a
  // picker or a list can't start a query or a download.
  for (QPushButton* button : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  // Only the time is shown and edited, but each picker still holds a full date and time;
  // SetWholeDay sets its date part.
  for (ui::DateTimePicker* picker : {timeFrom_, timeTo_}) {
    picker->setCalendarPopup(false);
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  }
  date_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));

  // 1. The lists.
  ResetDevices();
  // 2. The result list: five centred columns.
  list_->setRootIsDecorated(false);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setAlternatingRowColors(false);
  // The widths of the resource, widened where the list's font needs more for a time.
  const QFontMetrics metrics(list_->font());
  // Room for a full time plus 16 pixels, but at least 120: a text 130 pixels wide gives 146, one
  // of 95 pixels gives 111 and so 120.
  const int timeWidth = std::max(120, metrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 16);
  list_->InsertColumn(0, Tr("No."), ui::ReportListView::kFormatCenter, 50);
  list_->InsertColumn(1, Tr("StartTime"), ui::ReportListView::kFormatCenter, timeWidth);
  list_->InsertColumn(2, Tr("EndTime"), ui::ReportListView::kFormatCenter, timeWidth);
  list_->InsertColumn(3, Tr("Length") + "(KB)", ui::ReportListView::kFormatCenter, 80);
  list_->InsertColumn(4, Tr("RecordType"), ui::ReportListView::kFormatCenter, 170);
  // Double clicks are shortcuts: on the header they toggle all check marks, on a row they play it,
  // and on a multi-channel entry they remove it.
  QObject::connect(list_->header(), &QHeaderView::sectionDoubleClicked, this, [this](int) { CheckAll(); });
  QObject::connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { PlayRow(); });
  QObject::connect(multiList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { DeleteChannel(); });

  // 8. The supported date range; 3. yesterday, the whole day, "Record".
  SetDateRange2000To2020(date_);
  // Needs the date range set just before, because it falls back on the upper limit of that range
  // when yesterday is refused.
  ResetDate();
  CheckDlgButton(kTypeRecord, 1);
  recordType_ = 0;

  // 4. Without the all-channel setting its box is hidden and the other two move up.
  if (config_.Tavix_PlayBackAllChannel != 1) {
    // The all-channel position is saved first, then "Associate" takes the place of "MultiChannel"
    // before that box moves up. From the template rows 43, 54 and 65, "MultiChannel" ends at 43
    // and "Associate" at 54. Moving "MultiChannel" first would put both at 43.
    QWidget* all = GetDlgItem(kAllChannel);
    QWidget* multi = GetDlgItem(kMultiChannel);
    QWidget* associate = GetDlgItem(kAssociate);
    const QPoint allAt = all->pos();
    associate->move(multi->pos());
    multi->move(allAt);
    all->hide();
  }

  // 5. Layout: the result list grows with the page, its buttons move with the bottom.
  layout_.baseWidth = width();
  layout_.baseHeight = height();
  AddResizeItemById(this, kResultGroup, 1, 1, 1, 1, 0, 0, layout_.items);
  AddResizeItemById(this, kResults, 1, 1, 1, 1, 0, 0, layout_.items);
  for (int id : {kDownload, kPlay, kToAvi}) AddResizeItemById(this, id, 0, 1, 0, 0, 0, 0, layout_.items);

  // 6. By file, single channel.
  CheckDlgButton(kByFile, 1);
  SetQueryMode(kByFile);
  OnMultiChannelBox();

  // 7. The card search.
  EnableItem(kConfig, false);
  EnableItem(kCardType, false);
  // The dialog has two owners, this pointer and the Qt parent. The member is destroyed before the
  // widget base deletes its children, and a deleted child leaves its parent's list, so it is
  // deleted once. The callback captures the page, which outlives the dialog for the same reason.
  cardDlg_ = std::make_unique<CCardConfigDlg>(
      [this](int device, std::vector<std::string>& types, std::vector<std::string>& conditions) {
        return core_.GetCardTradeLists(device, types, conditions);
      },
      this);
  cardType_->clear();
  cardType_->addItem(QString::fromStdString(Tr("Card")));
  cardType_->addItem(QString::fromStdString(Tr("Field")));
  cardType_->setCurrentIndex(0);
  FitComboDropWidth(cardType_);
}

// ---- device lists ----

void CDevQueryFileDlg::FillDeviceList(int lockedDevice, int* lockedIndex) {
  // Channels and results belong to the previous device selection, so they go along with the old
  // list. Each new item carries the device id as its data, which SelectedDevice returns.
  // lockedIndex is written only on a match, so a caller that starts it at -1 can tell that the
  // device is absent.
  devices_->clear();
  channels_->clear();
  ClearResults();
  std::vector<DeviceSummary> devices;
  core_.ListDeviceSummaries(devices);
  for (const DeviceSummary& device : devices) {
    // The count before the insertion is the index the new item will get: with two devices in the
    // box, the next one is 2.
    if (device.id == lockedDevice && lockedIndex) *lockedIndex = devices_->count();
    devices_->addItem(QString::fromUtf8(device.title), device.id);
  }
  // A combo box selects the first item added to it when empty. Taking the selection back makes the
  // user choose a device, and SelectedDevice returns 0 until then.
  devices_->setCurrentIndex(-1);
}

// Releases what LockToDevice disabled, but leaves the channel mode flags as they are: the
// multi-channel box stays disabled while all-channel mode is on.
void CDevQueryFileDlg::ResetDevices() {
  FillDeviceList(0, nullptr);
  EnableItem(kDevice, true);
  EnableItem(kChannel, true);
  EnableItem(kMultiChannel, !allChannel_);
  FitComboDropWidth(devices_);
  multiList_->clear();
  FitListBoxExtent(multiList_);
  SetWholeDay();
}

// Selects a given device and disables the device box. OnDeviceChanged must fill the channel box
// before the channel can be looked up in it. A channel of -1 leaves the choice of channel open; a
// device that isn't in the list leaves nothing selected and locks nothing.
void CDevQueryFileDlg::LockToDevice(int deviceId, int channel) {
  int index = -1;
  FillDeviceList(deviceId, &index);
  if (index >= 0) {
    devices_->setCurrentIndex(index);
    OnDeviceChanged();
    EnableItem(kDevice, false);
    if (channel != -1) {
      channels_->setCurrentIndex(channels_->findData(channel));
      EnableItem(kChannel, false);
    }
    EnableItem(kMultiChannel, false);
    const std::vector<int> entries = ChannelEntries();
    for (int key : entries) {
      if (key / 10000 == deviceId) {
        multiList_->clear();
        break;
      }
    }
    FitListBoxExtent(multiList_);
  }
  FitComboDropWidth(devices_);
  SetWholeDay();
}

int CDevQueryFileDlg::SelectedDevice() const {
  return devices_->currentIndex() < 0 ? 0 : devices_->currentData().toInt();
}

// Channels count from 0, so "nothing selected" has to be -1 here, whereas SelectedDevice can use
// 0, an id that the page treats as no device.
int CDevQueryFileDlg::SelectedChannel() const {
  return channels_->currentIndex() < 0 ? -1 : channels_->currentData().toInt();
}

// Rebuilds the channel box for the selected device and selects its first channel. A missing or
// logged-out device leaves the box empty and brings up a message. In all-channel mode the
// multi-channel list is refilled in both cases, so it can't keep channels of the previous device.
void CDevQueryFileDlg::OnDeviceChanged() {
  channels_->clear();
  const DeviceInfo device = core_.GetDevice(SelectedDevice());
  if (device.id != 0 && device.loggedIn == 1) {
    for (int i = 0; i < device.channelCount && i < kMaxDeviceChannels; ++i) {
      std::string text = device.channels[i].name;
      // The label counts from 1 and the stored data from 0: an unnamed channel at i = 4 reads
      // "channel 5" and keeps 4.
      if (text.empty()) text = Tr("channel") + " " + std::to_string(i + 1);
      channels_->addItem(QString::fromUtf8(text.c_str()), i);
    }
    channels_->setCurrentIndex(channels_->count() > 0 ? 0 : -1);
  } else {
    InfoBox("Device isn't login");
  }
  if (allChannel_) FillAllChannels();
  FitComboDropWidth(channels_);
}

// Replaces the list with the channels of the selected device, at most kMaxAllChannels of them. The
// list stays empty when the device is missing or logged out.
void CDevQueryFileDlg::FillAllChannels() {
  multiList_->clear();
  const DeviceInfo device = core_.GetDevice(SelectedDevice());
  if (device.id != 0 && device.loggedIn == 1) {
    for (int i = 0; i < device.channelCount && i < kMaxAllChannels && i < kMaxDeviceChannels; ++i) {
      const std::string name = device.channels[i].name;
      const std::string text = "[" + std::string(device.title) + "][" +
                               (name.empty() ? Tr("channel") + " " + std::to_string(i + 1) : name) + "]";
      auto* item = new QListWidgetItem(QString::fromUtf8(text.c_str()));
      // Device and channel share one integer: device 3, channel 5 gives 30005, and later 30005 /
      // 10000 = 3 and 30005 % 10000 = 5. This works as long as channel numbers stay below 10000.
      item->setData(kItemKey, device.id * 10000 + i);
      multiList_->insertItem(i, item);
    }
    if (multiList_->count() > 0) multiList_->setCurrentRow(0);
  }
  FitListBoxExtent(multiList_);
}

// Row order carries meaning: playback gives entry i to window i and takes the label for its error
// text from row i.
std::vector<int> CDevQueryFileDlg::ChannelEntries() const {
  std::vector<int> keys;
  for (int i = 0; i < multiList_->count(); ++i) keys.push_back(multiList_->item(i)->data(kItemKey).toInt());
  return keys;
}

void CDevQueryFileDlg::AddChannel() {
  if (devices_->currentIndex() < 0) {
    InfoBox("Not select Device");
    return;
  }
  if (channels_->currentIndex() < 0) {
    InfoBox("Not select Channel");
    return;
  }
  const int device = SelectedDevice();
  const int key = device * 10000 + SelectedChannel();
  const std::vector<int> entries = ChannelEntries();
  // Duplicates are dropped silently and before the limits are tested, so adding a listed channel
  // again to a full list shows no message.
  for (int entry : entries) {
    if (entry == key) return;
  }
  // In all-channel mode the list holds a single device, so comparing with the first entry is
  // enough: with 30000 in front, a channel of device 4 is refused because 30000 / 10000 is 3.
  // Multi-channel mode may mix devices but stops at kMaxMultiChannels.
  if (allChannel_ && !entries.empty()) {
    if (entries.front() / 10000 != device || entries.size() >= kMaxAllChannels) {
      InfoBox("Add channel fail!");
      return;
    }
  } else if (!allChannel_ && entries.size() >= kMaxMultiChannels) {
    InfoBox("Add channel fail!");
    return;
  }
  const std::string text = "[" + devices_->currentText().toStdString() + "][" + channels_->currentText().toStdString() + "]";
  auto* item = new QListWidgetItem(QString::fromStdString(text));
  item->setData(kItemKey, key);
  multiList_->addItem(item);
  multiList_->setCurrentItem(item);
  FitListBoxExtent(multiList_);
}

// An item can be current without being selected, so both are required. takeItem hands the item
// over to the caller, which must delete it.
void CDevQueryFileDlg::DeleteChannel() {
  const int row = multiList_->currentRow();
  if (row >= 0 && multiList_->currentItem() && multiList_->currentItem()->isSelected()) delete multiList_->takeItem(row);
}

// ---- modes ----

void CDevQueryFileDlg::ReadCheckBoxes() {
  allChannel_ = IsDlgButtonChecked(kAllChannel) == 1;
  multiChannel_ = IsDlgButtonChecked(kMultiChannel) == 1;
  associate_ = IsDlgButtonChecked(kAssociate) == 1;
}

// Handlers change the flags after reading them, for example to switch "Associate" on, so the boxes
// have to be brought back in line at the end.
void CDevQueryFileDlg::WriteCheckBoxes() {
  CheckDlgButton(kAllChannel, allChannel_ ? 1 : 0);
  CheckDlgButton(kMultiChannel, multiChannel_ ? 1 : 0);
  CheckDlgButton(kAssociate, associate_ ? 1 : 0);
}

// Checks "By Time" and locks the query mode to it.
void CDevQueryFileDlg::OnMultiChannelBox() {
  // The clicked box has already changed, so its state is read first and the other flags are
  // derived from it. Several channels can only be queried by time, which is why "By File" is
  // disabled. Switching off releases "By File" again but leaves the chosen query mode alone.
  ReadCheckBoxes();
  if (multiChannel_) {
    CheckDlgButton(kByTime, 1);
    CheckDlgButton(kByFile, 0);
    EnableItem(kByFile, false);
    SetQueryMode(kByTime);
    for (int id : {kAdd, kDelete, kMultiList}) EnableItem(id, true);
    EnableItem(kAllChannel, false);
    EnableItem(kAssociate, true);
    allChannel_ = false;
    associate_ = true;
  } else {
    EnableItem(kByFile, true);
    for (int id : {kAdd, kDelete, kMultiList, kAssociate}) EnableItem(id, false);
    EnableItem(kAllChannel, true);
    associate_ = false;
  }
  // Cleared in both directions: row actions look at the current flags and list entries, so rows
  // found in the other mode would be applied to different channels.
  multiList_->clear();
  ClearResults();
  WriteCheckBoxes();
}

// Works like OnMultiChannelBox, but the list is filled at once with the channels of the selected
// device, and the channel box is disabled because it no longer decides anything. Switching off
// empties the list, stops the playback windows and then changes their layout.
void CDevQueryFileDlg::OnAllChannelBox() {
  ReadCheckBoxes();
  if (allChannel_) {
    CheckDlgButton(kByTime, 1);
    CheckDlgButton(kByFile, 0);
    EnableItem(kByFile, false);
    SetQueryMode(kByTime);
    for (int id : {kAdd, kDelete, kMultiList}) EnableItem(id, true);
    EnableItem(kChannel, false);
    EnableItem(kAssociate, true);
    associate_ = true;
    // The two modes exclude each other; WriteCheckBoxes below unchecks the other box.
    multiChannel_ = false;
    FillAllChannels();
  } else {
    EnableItem(kByFile, true);
    for (int id : {kAdd, kDelete, kMultiList, kAssociate}) EnableItem(id, false);
    EnableItem(kChannel, true);
    associate_ = false;
    multiList_->clear();
    StopAllPlaybackWindows();
    container_.SetWindowLayout(1, -1);
  }
  ClearResults();
  WriteCheckBoxes();
}

// Nothing else has to change here: PlayChannelsByTime looks at the flag when it starts the
// windows.
void CDevQueryFileDlg::OnAssociateBox() { ReadCheckBoxes(); }

void CDevQueryFileDlg::StopAllPlaybackWindows() {
  for (int i = 0; i < kPlaybackWindowCount; ++i) {
    core_.StopPlaybackWindow(i);
    platform::PostToMainWindow(platform::WM_VIDEO_STATE, i, 257);
  }
}

// Record types apply only to the search by file, so the by-time mode disables them together with
// the card controls and widens the span to the whole day. Back in by-file mode, the card controls
// return only if "Card" is still checked. The mode radio buttons aren't set here; callers that
// force a mode check them first.
void CDevQueryFileDlg::SetQueryMode(int id) {
  const bool byFile = id == kByFile;
  for (int radio : {kTypeRecord, kTypeAlarm, kTypeMotion, kTypeCard}) EnableItem(radio, byFile);
  if (byFile) {
    if (IsDlgButtonChecked(kTypeCard) == 1) {
      EnableItem(kConfig, true);
      EnableItem(kCardType, true);
    }
  } else {
    EnableItem(kConfig, false);
    EnableItem(kCardType, false);
    SetWholeDay();
  }
}

// Turns the radio button into the type for the query: 0 record, 1 alarm, 2 motion, and for "Card"
// either kRecordCard or kRecordField, depending on the box beside it. That box holds translated
// text, so the comparison must use the translated word as well.
void CDevQueryFileDlg::OnRecordTypeRadio(int id) {
  if (id == kTypeCard) {
    recordType_ = cardType_->currentText().toStdString() == Tr("Field") ? kRecordField : kRecordCard;
    EnableItem(kConfig, true);
    EnableItem(kCardType, true);
    return;
  }
  recordType_ = id == kTypeAlarm ? 1 : id == kTypeMotion ? 2 : 0;
  EnableItem(kConfig, false);
  EnableItem(kCardType, false);
}

void CDevQueryFileDlg::OnCardTypeChanged() {
  const std::string face = cardType_->currentText().toStdString();
  cardDlg_->SetMode(face, SelectedDevice(), lastQueriedDevice_);
  recordType_ = face == Tr("Field") ? kRecordField : kRecordCard;
}

void CDevQueryFileDlg::OnCardConfig() {
  // Must be paired with the call at the end; a return added in between would leave popups
  // disallowed.
  platform::SetPopupsAllowed(false);
  cardDlg_->SetMode(cardType_->currentText().toStdString(), SelectedDevice(), lastQueriedDevice_);
  cardDlg_->show();
  cardDlg_->raise();
  platform::SetPopupsAllowed(true);
}

void CDevQueryFileDlg::CheckAll() {
  // The state is remembered, not read from the rows: the first double click checks all rows, the
  // next unchecks them, whatever was checked by hand in between. Updates are off so that the list
  // isn't repainted for each row.
  checkAll_ = !checkAll_;
  list_->setUpdatesEnabled(false);
  for (int row = 0; row < list_->GetItemCount(); ++row) list_->SetCheck(row, checkAll_);
  list_->setUpdatesEnabled(true);
}

// ---- dates ----

void CDevQueryFileDlg::SetWholeDay() {
  // Takes the day from the date picker, or today when that holds no valid date, and spans it from
  // 00:00:00 to 23:59:59.
  const QDate day = date_->GetDate().isValid() ? date_->GetDate().date() : QDate::currentDate();
  timeFrom_->setDateTime(QDateTime(day, QTime(0, 0, 0)));
  timeTo_->setDateTime(QDateTime(day, QTime(23, 59, 59)));
}

void CDevQueryFileDlg::ResetDate() {
  const QDateTime yesterday = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(platform::WallTime())).addDays(-1);
  // SetDate reports a refused date; the latest supported day is used then. SetWholeDay must
  // follow, because it reads the date set here.
  if (!date_->SetDate(yesterday)) date_->SetDate(date_->RangeMax());
  SetWholeDay();
}

// ---- events ----

void CDevQueryFileDlg::showEvent(QShowEvent* event) {
  ui::CTemplateDialog::showEvent(event);
  // Works once per request: SetResetOnShow arms it and the next show uses it up. On other shows
  // the rows and the date stay as the user left them.
  if (!resetOnShow_) return;
  ClearResults();
  ResetDate();
  resetOnShow_ = false;
}

void CDevQueryFileDlg::resizeEvent(QResizeEvent* event) {
  ui::CTemplateDialog::resizeEvent(event);
  // Resize events can arrive while the page is still being built, before there is a base size to
  // compare with.
  if (layout_.baseWidth > 0) {
    ApplyResizeLayout(this, layout_.baseWidth, layout_.baseHeight, width(), height(), layout_.items);
  }
}

void CDevQueryFileDlg::OnCommand(int id, int code) {
  // The two combo boxes act on a selection change, the rest on a click. A change in the channel
  // box needs no handler, since SelectedChannel reads it on demand.
  if (code == kSelChange) {
    if (id == kDevice) OnDeviceChanged();
    if (id == kCardType) OnCardTypeChanged();
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kAdd: AddChannel(); break;
    case kDelete: DeleteChannel(); break;
    case kMultiChannel: OnMultiChannelBox(); break;
    case kAllChannel: OnAllChannelBox(); break;
    case kAssociate: OnAssociateBox(); break;
    case kByFile:
    case kByTime: SetQueryMode(id); break;
    case kTypeRecord:
    case kTypeAlarm:
    case kTypeMotion:
    case kTypeCard: OnRecordTypeRadio(id); break;
    case kConfig: OnCardConfig(); break;
    case kQuery: QueryRecords(); break;
    case kPlay: PlaySelected(); break;
    case kDownload: DownloadSelected(); break;
    case kToAvi: ConvertSelected(); break;
    default: break;
  }
}

// ---- boxes ----

void CDevQueryFileDlg::Box(const std::string& english, uint32_t icon) {
  // Expects the English text and translates it here, so callers must not pass text that is already
  // translated.
  ShowMessageBox(this, Tr(english), platform::MB_OK | icon, Tr("Tavix"));
}

void CDevQueryFileDlg::InfoBox(const std::string& english) { Box(english, platform::MB_ICONINFORMATION); }

}  // namespace tavix
