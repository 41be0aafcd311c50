/*
 * Runs a page that searches the recording index for alarm-linked files and acts on the results.
 * Device combos fill channel combos, whose item data packs device, channel kind and index into one
 * integer; the selected alarm channel in turn decides which alarm kind boxes may be ticked.
 * OnQuery gathers boxes, pickers and combos into one query and writes each result into a list row,
 * with device, channel and file type in hidden columns. Later actions read their input back from
 * those rows rather than from the query, so column contents and action code must change together.
 * OnCommand routes control notifications to these steps.
 */
#include "View/records/CQueryLinkageRecordDlg.h"
#include "ui/NoticeTiming.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTreeWidget>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <utility>

#include "core/records/RecordFileRules.h"
#include "config/CClientConfig.h"
#include "config/RecordListFilter.h"
#include "config/RecordTimeQuery.h"
#include "core/BackupFileItem.h"
#include "core/IRecordsCore.h"
#include "core/records/CDownloadQueue.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "platform/ShellOpen.h"
#include "ui/Choosers.h"
#include "ui/ControlUtils.h"
#include "ui/ResizeLayout.h"
#include "ui/WindowUtils.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/FileUtils.h"
#include "ui/kit/DateTimePicker.h"
#include "ui/kit/ReportListView.h"

namespace tavix {

namespace fs = std::filesystem;

namespace {

using Page = CQueryLinkageRecordDlg;

// The ids here are the keys by which the constructor, OnCommand and the check box helpers find
// their controls. The kinds must also match the types fetched with Item<>: kList has to stay a
// ReportList because it is used as a ui::ReportListView.
ui::DialogTemplate LinkageTemplate() {
  using ui::CtrlKind;
  using ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "Linkage Record";
  t.cx = 192;
  t.cy = 290;
  t.controls = {
      {Page::kGroupLinkage, CtrlKind::GroupBox, "Linkage Record", 3, 2, 186, 76, 0},
      {Page::kAlarmCheck, CtrlKind::CheckBox, "Alarm Device", 9, 12, 120, 10, 0},
      {Page::kAlarmDevice, CtrlKind::ComboDropList, "", 9, 24, 86, 100, 0},
      {Page::kAlarmChannel, CtrlKind::ComboDropList, "", 98, 24, 86, 100, 0},
      {Page::kLinkageCheck, CtrlKind::CheckBox, "Linkage Device", 9, 42, 120, 10, 0},
      {Page::kLinkageDevice, CtrlKind::ComboDropList, "", 9, 54, 86, 100, 0},
      {Page::kLinkageChannel, CtrlKind::ComboDropList, "", 98, 54, 86, 100, 0},
      {Page::kGroupType, CtrlKind::GroupBox, "Type", 3, 80, 186, 36, 0},
      {Page::kOuterAlarm, CtrlKind::CheckBox, "Outer Alarm", 9, 90, 86, 10, 0},
      {Page::kMotion, CtrlKind::CheckBox, "Motion Detect", 98, 90, 86, 10, 0},
      {Page::kVideoLost, CtrlKind::CheckBox, "Video Lost", 9, 102, 86, 10, 0},
      {Page::kVideoCover, CtrlKind::CheckBox, "Video Cover", 98, 102, 86, 10, 0},
      {Page::kGroupParameter, CtrlKind::GroupBox, "Parameter", 3, 118, 186, 46, 0},
      {Page::kStartLabel, CtrlKind::Static, "StartTime:", 9, 131, 42, 8, 0},
      {Page::kStartDate, CtrlKind::DateTimePicker, "", 52, 129, 66, 13, 0},
      {Page::kStartTime, CtrlKind::DateTimePicker, "", 121, 129, 63, 13, 0},
      {Page::kEndLabel, CtrlKind::Static, "EndTime:", 9, 148, 42, 8, 0},
      {Page::kEndDate, CtrlKind::DateTimePicker, "", 52, 146, 66, 13, 0},
      {Page::kEndTime, CtrlKind::DateTimePicker, "", 121, 146, 63, 13, 0},
      {Page::kQuery, CtrlKind::PushButton, "Query", 139, 167, 50, 14, 0},
      {Page::kGroupResult, CtrlKind::GroupBox, "Result(Select All/None:Double Click 'No.' Head )", 3, 183, 186, 86, 0},
      {Page::kList, CtrlKind::ReportList, "", 8, 194, 176, 70, CtrlStyle::CheckBoxes},
      {Page::kDelete, CtrlKind::PushButton, "Delete", 3, 273, 45, 14, 0},
      {Page::kToAvi, CtrlKind::PushButton, "To AVI", 50, 273, 45, 14, 0},
      {Page::kBackup, CtrlKind::PushButton, "Backup", 97, 273, 45, 14, 0},
      {Page::kPlay, CtrlKind::PushButton, "Play", 144, 273, 45, 14, 0},
  };
  return t;
}

// Names and titles arrive in fixed-size char arrays. strnlen stops at the array's size, so a name
// that fills its array without a terminator is still read within bounds.
std::string Text(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// Gives -1 when nothing is selected or the index is out of range. Callers rely on that: device ids
// are accepted only above 0, and channel keys only from 10000 or from the device's own key range.
int32_t ItemData(const QComboBox* combo, int index) {
  return index < 0 || index >= combo->count() ? -1 : combo->itemData(index).toInt();
}
int32_t SelectedData(const QComboBox* combo) { return ItemData(combo, combo->currentIndex()); }

// QComboBox reports a change only when the index really differs. Going through -1 first forces a
// change even if the wanted entry is already current.
void Reselect(QComboBox* combo, int index) {
  combo->setCurrentIndex(-1);
  combo->setCurrentIndex(index);
}

// Takes the day from one picker and the time of day from the other, dropping milliseconds. A date
// picker at 2024-03-05 14:22:10 and a time picker at 08:07:09 give "2024-03-05 08:07:09".
std::string DateTimeText(const QDateTime& date, const QDateTime& time) {
  return QDateTime(date.date(), QTime(time.time().hour(), time.time().minute(), time.time().second()))
      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
      .toStdString();
}

}  // namespace

CQueryLinkageRecordDlg::CQueryLinkageRecordDlg(IRecordsCore& core, CClientConfig& config, IRecordPagesHost& host,
                                               IRecordManage& manage, QWidget* parent)
    : ui::CTemplateDialog(LinkageTemplate(), parent), core_(core), config_(config), host_(host), manage_(manage) {
  setObjectName(QStringLiteral("CQueryLinkageRecordDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  setWindowFlags(Qt::Widget);
  alarmDevices_ = Item<QComboBox>(kAlarmDevice);
  alarmChannels_ = Item<QComboBox>(kAlarmChannel);
  linkageDevices_ = Item<QComboBox>(kLinkageDevice);
  linkageChannels_ = Item<QComboBox>(kLinkageChannel);
  startDate_ = Item<ui::DateTimePicker>(kStartDate);
  endDate_ = Item<ui::DateTimePicker>(kEndDate);
  startTime_ = Item<ui::DateTimePicker>(kStartTime);
  endTime_ = Item<ui::DateTimePicker>(kEndTime);
  for (ui::DateTimePicker* picker : {startTime_, endTime_}) {
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    picker->setCalendarPopup(false);
  }
  list_ = Item<ui::ReportListView>(kList);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);

  // The combo pointers must be set and the list must exist by now, because filling the devices
  // also empties the result list.
  ResetDevices();
  SetDateRange2000To2020(startDate_);
  SetDateRange2000To2020(endDate_);
  ResetTimes();

  struct Heading {
    std::string text;
    int width;
  };
  const Heading headings[kColumnCount] = {
      {Tr("No."), 50},         {Tr("StartTime"), 120},    {Tr("EndTime"), 120},
      {Tr("Length") + "(KB)", 60}, {Tr("FilePath"), 120}, {Tr("RecordType"), 170},
      {Tr("Alarm Device"), 170},   {Tr("Linkage Device"), 170}, {"", 0},
      {"", 0},                     {"", 0}};
  for (int c = 0; c < kColumnCount; ++c) {
    list_->InsertColumn(c, headings[c].text, ui::ReportListView::kFormatCenter, headings[c].width);
  }
  // The last three columns carry the device id, channel and file type as plain numbers for
  // ValuesOf. They are hidden because the visible columns already show the names made from them.
  for (int c = kColDeviceId; c < kColumnCount; ++c) list_->setColumnHidden(c, true);
  QObject::connect(list_->header(), &QHeaderView::sectionDoubleClicked, this, [this](int) { OnHeaderDblClick(); });
  QObject::connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { OnRowDoubleClick(); });

  // resizeEvent lays the items out against this size, so it has to be the size at which the
  // template placed the controls.
  layout_.baseWidth = width();
  layout_.baseHeight = height();
  AddResizeItemById(this, kGroupResult, 1, 1, 1, 1, 0, 0, layout_.items);
  AddResizeItemById(this, kList, 1, 1, 1, 1, 0, 0, layout_.items);
  for (int id : {kDelete, kBackup, kPlay, kToAvi}) AddResizeItemById(this, id, 0, 1, 0, 0, 0, 0, layout_.items);
}

// The viewer exists only after ShowPicture has needed it, hence the null checks. It is hidden
// before it is released, so no picture window stays on screen after the page.
CQueryLinkageRecordDlg::~CQueryLinkageRecordDlg() {
  if (preview_ && preview_->Window()) preview_->Window()->hide();
  preview_.reset();
}

// ---- device and channel lists ----

void CQueryLinkageRecordDlg::FillDevices() {
  devices_.clear();
  list_->DeleteAllItems();
  for (QComboBox* combo : {alarmDevices_, alarmChannels_, linkageDevices_, linkageChannels_}) combo->clear();
  core_.ListDeviceSummaries(devices_);
  for (const DeviceSummary& device : devices_) {
    const QString title = QString::fromStdString(Text(device.title, sizeof device.title));
    alarmDevices_->addItem(title, device.id);
    linkageDevices_->addItem(title, device.id);
  }
}

// The two Apply calls at the end have the last word on what is enabled: with a box unticked, its
// device and channel combos are disabled again although they were enabled just above. They also
// run when there are no devices, so the controls match the boxes in that case too.
void CQueryLinkageRecordDlg::ResetDevices() {
  FillDevices();
  if (!devices_.empty()) {
    alarmDevices_->setCurrentIndex(0);
    FillAlarmChannels();
    EnableItem(kAlarmDevice, true);
    EnableItem(kAlarmChannel, true);
    FitComboDropWidth(alarmDevices_);
    linkageDevices_->setCurrentIndex(0);
    FillLinkageChannels();
    EnableItem(kLinkageDevice, true);
    EnableItem(kLinkageChannel, true);
    FitComboDropWidth(linkageDevices_);
  }
  ApplyAlarmCheck();
  ApplyLinkageCheck();
}

void CQueryLinkageRecordDlg::LockToDevice(int deviceId, int channel) {
  FillDevices();
  if (!devices_.empty()) {
    struct Pair {
      QComboBox* devices;
      QComboBox* channels;
      int deviceCtrl;
      int channelCtrl;
      bool alarm;
    };
    const Pair pairs[2] = {{alarmDevices_, alarmChannels_, kAlarmDevice, kAlarmChannel, true},
                           {linkageDevices_, linkageChannels_, kLinkageDevice, kLinkageChannel, false}};
    for (const Pair& pair : pairs) {
      // findData returns -1 for a device that is not listed. The pair then shows the first device
      // and the loop moves on without disabling its combos or applying the channel.
      const int index = pair.devices->findData(deviceId);
      pair.devices->setCurrentIndex(index >= 0 ? index : 0);
      if (pair.alarm) {
        FillAlarmChannels();
      } else {
        FillLinkageChannels();
      }
      if (index < 0) continue;
      EnableItem(pair.deviceCtrl, false);
      // A channel of -1 means the caller fixes only the device, so the channel combo is left as it
      // was filled.
      if (channel != -1) {
        // Video channels are added first, starting at index 0, so a video channel's number is also
        // its combo index. A number past the end of the list clears the selection instead of
        // picking another channel.
        pair.channels->setCurrentIndex(channel < pair.channels->count() ? channel : -1);
        if (pair.alarm) ApplyChannelKind();
        EnableItem(pair.channelCtrl, false);
      }
    }
    FitComboDropWidth(linkageDevices_);
  }
  ApplyAlarmCheck();
  ApplyLinkageCheck();
}

void CQueryLinkageRecordDlg::FillAlarmChannels() {
  alarmChannels_->clear();
  const int32_t id = SelectedData(alarmDevices_);
  if (id > 0) {
    const DeviceInfo device = core_.GetDevice(id);
    // The count comes with the device data while the channel table has a fixed size; clamping
    // keeps the loop inside the table for negative or oversized counts. The alarm input count
    // below is treated the same way.
    const int videos = std::clamp(device.channelCount, 0, kMaxDeviceChannels);
    for (int i = 0; i < videos; ++i) {
      alarmChannels_->addItem(QString::fromStdString(Text(device.channels[i].name, sizeof device.channels[i].name)),
                              MakeChannelKey(device.id, kChannelVideo, i));
    }
    if (videos > 0) alarmChannels_->setCurrentIndex(0);
    const int inputs = std::clamp(device.alarmInCount, 0, kMaxAlarmInputs);
    // Alarm inputs follow the video channels in the same combo. With 4 channels and 2 inputs,
    // entries 0 to 3 are video and 4 to 5 are inputs, so the kind must be read from the key and
    // not from the position.
    for (int i = 0; i < inputs; ++i) {
      alarmChannels_->addItem(QString::fromStdString(Text(device.alarmIns[i].name, sizeof device.alarmIns[i].name)),
                              MakeChannelKey(device.id, kChannelAlarmIn, i));
    }
  }
  FitComboDropWidth(alarmChannels_);
  // The selection has just been replaced, so the alarm kind boxes are brought in line with the new
  // channel here.
  ApplyChannelKind();
}

// Unlike the alarm side, only video channels are offered. This matches LinkageDeviceText, which
// looks a linkage channel up in the video table alone.
void CQueryLinkageRecordDlg::FillLinkageChannels() {
  linkageChannels_->clear();
  const int32_t id = SelectedData(linkageDevices_);
  if (id > 0) {
    const DeviceInfo device = core_.GetDevice(id);
    const int videos = std::clamp(device.channelCount, 0, kMaxDeviceChannels);
    for (int i = 0; i < videos; ++i) {
      linkageChannels_->addItem(QString::fromStdString(Text(device.channels[i].name, sizeof device.channels[i].name)),
                                MakeChannelKey(device.id, kChannelVideo, i));
    }
    if (videos > 0) linkageChannels_->setCurrentIndex(0);
  }
  FitComboDropWidth(linkageChannels_);
}

// A video channel can raise motion, video lost and cover alarms; an alarm input raises only the
// outer alarm. Boxes that do not fit are unticked as well as disabled, because OnQuery looks only
// at the tick and would otherwise still search for a greyed-out kind.
void CQueryLinkageRecordDlg::ApplyChannelKind() {
  const int32_t key = SelectedData(alarmChannels_);
  // The thousands digit of the key is the channel kind. For key 122005, 122005 % 10000 is 2005,
  // and 2005 / 1000 gives kind 2. With no channel selected the key is -1 and the kind is taken as
  // 0.
  const int kind = key >= 10000 ? (key % 10000) / 1000 : 0;
  if (kind == kChannelVideo) {
    CheckDlgButton(kOuterAlarm, 0);
    EnableItem(kOuterAlarm, false);
    for (int id : {kMotion, kVideoLost, kVideoCover}) EnableItem(id, true);
  } else if (kind == kChannelAlarmIn) {
    EnableItem(kOuterAlarm, true);
    for (int id : {kMotion, kVideoLost, kVideoCover}) {
      CheckDlgButton(id, 0);
      EnableItem(id, false);
    }
  }
}

void CQueryLinkageRecordDlg::ApplyAlarmCheck() {
  // Ticking the box starts over at the first device and its first channel, dropping any earlier
  // choice in these combos.
  if (IsDlgButtonChecked(kAlarmCheck) == 1) {
    EnableItem(kAlarmDevice, true);
    EnableItem(kAlarmChannel, true);
    if (alarmDevices_->count() > 0) {
      Reselect(alarmDevices_, 0);
      FillAlarmChannels();
      if (alarmChannels_->count() > 0) {
        Reselect(alarmChannels_, 0);
        ApplyChannelKind();
      }
    }
  } else {
    EnableItem(kAlarmDevice, false);
    EnableItem(kAlarmChannel, false);
    // Without an alarm channel nothing limits the kinds, so all four boxes become available again.
    // Their ticks are kept.
    for (int id : {kOuterAlarm, kMotion, kVideoLost, kVideoCover}) EnableItem(id, true);
  }
}

void CQueryLinkageRecordDlg::ApplyLinkageCheck() {
  const bool on = IsDlgButtonChecked(kLinkageCheck) == 1;
  EnableItem(kLinkageDevice, on);
  EnableItem(kLinkageChannel, on);
  if (on && linkageDevices_->count() > 0) {
    Reselect(linkageDevices_, 0);
    FillLinkageChannels();
    if (linkageChannels_->count() > 0) Reselect(linkageChannels_, 0);
  }
}

// ---- query ----

void CQueryLinkageRecordDlg::ResetTimes() {
  const QDateTime now = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(platform::WallTime()));
  endDate_->SetDate(now);
  startTime_->setDateTime(now);
  endTime_->setDateTime(now);
  startDate_->SetDate(now.addDays(-1));
}

void CQueryLinkageRecordDlg::InfoBox(const std::string& english) {
  ShowMessageBox(this, Tr(english), platform::MB_OK | platform::MB_ICONINFORMATION, Tr("Tavix"));
}

void CQueryLinkageRecordDlg::PairFilter(int checkId, QComboBox* devices, QComboBox* channels, int32_t& device,
                                        int32_t& channel) const {
  device = -1;
  channel = -1;
  if (IsDlgButtonChecked(checkId) != 1 || devices->currentIndex() < 0) return;
  const int32_t id = SelectedData(devices);
  if (id <= 0) return;
  device = id;
  const int32_t key = SelectedData(channels);
  // Removes the device part and then the kind digit. For device 12 and key 122005, 122005 - 120000
  // is 2005, and 2005 % 1000 gives channel 5. With no channel selected the key is -1, the test
  // fails and the filter covers the whole device.
  if (key >= id * 10000) channel = (key - id * 10000) % 1000;
}

std::string CQueryLinkageRecordDlg::AlarmKindText(int32_t type) {
  switch (type) {
    case kTypeMotion: return Tr("Motion Detect");
    case kTypeVideoLost: return Tr("Video Lost");
    case kTypeVideoCover: return Tr("Video Cover");
    // Any type other than the three video kinds is shown as an outer alarm, not just
    // kTypeOuterAlarm itself.
    default: return Tr("Outer Alarm");
  }
}

// The record type decides which name table the source index belongs to: index 2 with type 101 is
// the third video channel, while index 2 with type 103 is the third alarm input. An index past its
// table is shown as a number. When the lookup returns a device with id 0, title and name stay
// empty and the text is "[]".
std::string CQueryLinkageRecordDlg::AlarmDeviceText(const RecordFileRow& row) {
  const DeviceInfo device = core_.GetDevice(row.srcDeviceId);
  const std::string title = device.id == 0 ? std::string() : Text(device.title, sizeof device.title);
  if (row.srcChannelIndex < 0) return title + "[]";
  const int i = row.srcChannelIndex;
  std::string name;
  const bool video = row.type == kTypeMotion || row.type == kTypeVideoLost || row.type == kTypeVideoCover;
  if (device.id != 0) {
    if (video && i < std::clamp(device.channelCount, 0, kMaxDeviceChannels)) {
      name = Text(device.channels[i].name, sizeof device.channels[i].name);
    } else if (!video && i < std::clamp(device.alarmInCount, 0, kMaxAlarmInputs)) {
      name = Text(device.alarmIns[i].name, sizeof device.alarmIns[i].name);
    } else {
      name = std::to_string(i);  // not in the device's tables
    }
  }
  return title + "[" + name + "]";
}

// Builds the same "title[channel]" form as AlarmDeviceText, but for the device that made the
// recording, so the index always refers to the video channel table.
std::string CQueryLinkageRecordDlg::LinkageDeviceText(const RecordFileRow& row) {
  const DeviceInfo device = core_.GetDevice(row.deviceId);
  const std::string title = device.id == 0 ? std::string() : Text(device.title, sizeof device.title);
  if (row.channelIndex < 0) return title + "[]";
  const int i = row.channelIndex;
  std::string name;
  if (device.id != 0) {
    name = i < std::clamp(device.channelCount, 0, kMaxDeviceChannels)
               ? Text(device.channels[i].name, sizeof device.channels[i].name)
               : std::to_string(i);
  }
  return title + "[" + name + "]";
}

void CQueryLinkageRecordDlg::OnQuery() {
  // Old results go first, so a rejected date or an empty search leaves an empty list and no rows
  // of an earlier query that could still be played or deleted.
  list_->DeleteAllItems();
  if (IsDateTimeCtrlValid(startDate_) != 1 || IsDateTimeCtrlValid(endDate_) != 1) {
    InfoBox("No record");
    return;
  }
  RecordTimeQuery query;
  query.filterOn = 1;
  query.startTime = DateTimeText(startDate_->GetDate(), startTime_->dateTime());
  query.endTime = DateTimeText(endDate_->GetDate(), endTime_->dateTime());
  // The list starts with -1 and gains one type per ticked box. With only Motion Detect and Video
  // Lost ticked it becomes {-1, 100, 101}.
  query.includedTypes = {-1};
  const std::pair<int, int32_t> kinds[] = {
      {kOuterAlarm, kTypeOuterAlarm}, {kMotion, kTypeMotion}, {kVideoLost, kTypeVideoLost}, {kVideoCover, kTypeVideoCover}};
  for (const auto& [box, type] : kinds) {
    if (IsDlgButtonChecked(box) == 1) query.includedTypes.push_back(type);
  }
  query.excludedTypes = {0, 1, 2, 3};
  PairFilter(kAlarmCheck, alarmDevices_, alarmChannels_, query.srcDeviceId, query.srcChannelIndex);
  PairFilter(kLinkageCheck, linkageDevices_, linkageChannels_, query.deviceId, query.channelIndex);
  // The query object carries the answer too: the call fills query.results, which is read below.
  core_.QueryRecordListByTime(query);
  if (query.results.empty()) {
    InfoBox("No record");
    return;
  }
  for (const RecordFileRow& r : query.results) {
    // The row number shown is the position plus one, so the first row inserted into the empty list
    // is "1". OnDelete restores this numbering after removing rows.
    const int row = list_->InsertItem(list_->GetItemCount(), std::to_string(list_->GetItemCount() + 1));
    list_->SetItemData(row, r.id);
    list_->SetItemText(row, kColStart, r.startTime);
    list_->SetItemText(row, kColEnd, r.endTime);
    list_->SetItemText(row, kColLength, std::to_string(r.fileLengthKb));
    list_->SetItemText(row, kColPath, r.filePath);
    list_->SetItemText(row, kColType, AlarmKindText(r.type));
    list_->SetItemText(row, kColAlarmDevice, AlarmDeviceText(r));
    list_->SetItemText(row, kColLinkageDevice, LinkageDeviceText(r));
    list_->SetItemText(row, kColDeviceId, std::to_string(r.deviceId));
    list_->SetItemText(row, kColChannel, std::to_string(r.channelIndex));
    list_->SetItemText(row, kColFileType, std::to_string(r.fileType));
  }
  list_->WidenColumnsToTexts();
}

// ---- actions ----

CQueryLinkageRecordDlg::RowValues CQueryLinkageRecordDlg::ValuesOf(int row) const {
  RowValues v;
  v.path = list_->GetItemText(row, kColPath);
  v.deviceId = std::atoi(list_->GetItemText(row, kColDeviceId).c_str());
  v.channel = std::atoi(list_->GetItemText(row, kColChannel).c_str());
  v.fileType = std::atoi(list_->GetItemText(row, kColFileType).c_str());
  return v;
}

void CQueryLinkageRecordDlg::OnHeaderDblClick() {
  selectAll_ = !selectAll_;
  for (int row = 0; row < list_->GetItemCount(); ++row) list_->SetCheck(row, selectAll_);
}

// Groups are kept in the order their channel first appears. Rows for (device 3, channel 0), (3,
// 1), (3, 0) become two groups: two files for channel 0, sent together, and one for channel 1,
// sent through the single-file call.
void CQueryLinkageRecordDlg::PlayRows(const std::vector<RowValues>& rows) {
  // Record files play channel by channel, each group in the selected window.
  std::vector<std::pair<std::pair<int32_t, int32_t>, std::vector<std::string>>> groups;
  std::string picture;
  for (const RowValues& v : rows) {
    if (v.fileType == 1) {
      // Only the first picture is kept, since there is one viewer. Rows whose type is neither 0
      // nor 1 are skipped.
      if (picture.empty()) picture = v.path;
      continue;
    }
    if (v.fileType != 0) continue;
    const std::pair<int32_t, int32_t> key{v.deviceId, v.channel};
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; });
    if (it == groups.end()) {
      groups.push_back({key, {}});
      it = groups.end() - 1;
    }
    it->second.push_back(v.path);
  }
  for (const auto& [key, paths] : groups) {
    const int result = paths.size() == 1 ? host_.PlayLocalFile(-1, key.first, key.second, paths[0])
                                         : host_.PlayLocalFiles(-1, key.first, key.second, paths);
    // Either failure ends the whole run: later groups are not started and a picture among the rows
    // is not shown. Groups already started are left playing.
    if (result == -101) {
      InfoBox("Not Select Window");
      return;
    }
    if (result == -1) {
      InfoBox("Open File Fail");
      return;
    }
    // Moves on after each successful start, so the next group does not go to the window that was
    // just used.
    host_.SelectNextPlaybackWindow();
  }
  if (!picture.empty()) ShowPicture(picture);
}

// ShowPicture asks this before handing a path to the system, and OnDelete before removing a file.
// The folders are read from the configuration on each call, so a changed setting counts from the
// next action.
bool CQueryLinkageRecordDlg::IsManagedFile(const std::string& path) const {
  return recordfiles::IsRegularFileBelow(
      path, recordfiles::AllowedFolders(config_.RecordDefalutDir, config_.CapturePicDefalutDir));
}

void CQueryLinkageRecordDlg::ShowPicture(const std::string& path) {
  // The system's own viewer is used only when the setting asks for it, the extension is an image's
  // and the file lies in a configured folder. If one of these fails, the picture goes to the
  // built-in viewer instead.
  if (config_.PreviewPictureMode != 0 && recordfiles::HasImageExtension(path) && IsManagedFile(path)) {
    platform::ShellOpen(path);
    return;
  }
  // The viewer is created on first use and then reused for later pictures. If the host supplies
  // none, nothing is shown.
  if (!preview_) preview_ = host_.MakePreviewPicture(this);
  if (!preview_) return;
  preview_->LoadPicture(path);
  if (QWidget* window = preview_->Window()) {
    CenterWindowOnMonitor(this, window);
    // show() does nothing for a window that is already visible; hiding it first makes it appear
    // anew at the centred position.
    window->hide();
    window->show();
  }
}

void CQueryLinkageRecordDlg::ClosePreview() {
  if (preview_ && preview_->Window() && preview_->Window()->isVisible()) preview_->Window()->hide();
}

void CQueryLinkageRecordDlg::OnPlay() {
  std::vector<RowValues> rows;
  for (int row = 0; row < list_->GetItemCount(); ++row) {
    if (!list_->GetCheck(row)) continue;
    rows.push_back(ValuesOf(row));
    // The tick is cleared as the row is collected, so the next press of Play starts from a fresh
    // choice even if playback then fails.
    list_->SetCheck(row, false);
  }
  if (rows.empty()) {
    InfoBox("Please select record to play!");
    return;
  }
  PlayRows(rows);
}

void CQueryLinkageRecordDlg::OnRowDoubleClick() {
  const std::vector<int> selected = list_->GetSelectedRows();
  if (selected.empty()) return;
  PlayRows({ValuesOf(selected.front())});
}

void CQueryLinkageRecordDlg::OnToAvi() {
  std::vector<int> checked;
  for (int row = 0; row < list_->GetItemCount(); ++row) {
    if (list_->GetCheck(row)) checked.push_back(row);
  }
  if (checked.empty()) {
    InfoBox("Please select record to convert!");
    return;
  }
  std::string folder =
      BrowseForFolder(this, Tr("Select Destination Directory:"), Tr("Select Destination Directory Faild!"));
  if (folder.empty()) return;
  // The output path is joined as plain text, so the folder must end in a separator. The source's
  // folder is dropped and its extension replaced: folder "/out" and source "/rec/ch1/a.dat" give
  // "/out/a.avi".
  if (folder.back() != '/' && folder.back() != '\\') folder += '/';
  int pictures = 0;
  for (int row : checked) {
    const RowValues v = ValuesOf(row);
    list_->SetCheck(row, false);
    // Pictures cannot become conversion jobs. They are counted so that one notice after the loop
    // covers them all.
    if (v.fileType == 1) {
      ++pictures;
      continue;
    }
    DownloadJob job;
    job.type = DownloadJob::kTypeLocalFile;
    job.sourcePath = v.path;
    job.outputPath = folder + fs::path(v.path).filename().replace_extension(".avi").string();
    core_.AddDownloadJob(job);
  }
  if (pictures > 0) {
    host_.PopupNotice(Tr("Prompt:"), Tr("Pictures are not converted to AVI"), 0, kNoticeAppearMs, kNoticeStayMs, kNoticeDisappearMs, kNoticeSpare);
  }
  manage_.RefreshConversionList();
  manage_.SelectPage(4);
}

void CQueryLinkageRecordDlg::OnBackup() {
  std::vector<int> checked;
  for (int row = 0; row < list_->GetItemCount(); ++row) {
    if (list_->GetCheck(row)) checked.push_back(row);
  }
  if (checked.empty()) {
    InfoBox("Please select backup record!");
    return;
  }
  const std::string folder = BrowseForFolder(this, Tr("Select Backup Directory:"), Tr("Select Backup Directory Faild!"));
  if (folder.empty()) return;
  // All files are queued before the backup is started once for the whole batch. Pictures are
  // included, as the file type is not checked here.
  for (int row : checked) {
    core_.AddBackupFile(BackupFileItem{list_->GetItemText(row, kColPath), folder, ""});
    list_->SetCheck(row, false);
  }
  host_.StartFileBackup();
}

void CQueryLinkageRecordDlg::OnDelete() {
  std::vector<int> checked;
  for (int row = 0; row < list_->GetItemCount(); ++row) {
    if (list_->GetCheck(row)) checked.push_back(row);
  }
  if (checked.empty()) {
    InfoBox("Please select item to delete!");
    return;
  }
  if (ShowMessageBox(this, Tr("You sure to delete those selected?"), platform::MB_OKCANCEL | platform::MB_ICONQUESTION,
                     Tr("Tavix")) != platform::IDOK) {
    return;
  }
  std::vector<int> deleted;
  for (int row : checked) {
    const RowValues v = ValuesOf(row);
    if (v.deviceId <= 0) continue;
    // A file that is being played, waits in a download job or belongs to a backup is passed over
    // without a message. Its row stays in the list, still ticked.
    if (core_.IsPlaybackFileOpen(v.path) == 1 || core_.HasDownloadJobForFile(v.path) != 0 ||
        core_.IsBackupFile(v.path) == 1) {
      continue;
    }
    std::error_code ec;
    // symlink_status looks at the link itself, so a link with a missing target counts as existing
    // and still has to pass the folder check. For a file that is already gone both file steps are
    // skipped, and its leftover index entry can still be removed.
    const bool exists = fs::exists(fs::symlink_status(v.path, ec));
    if (exists && !IsManagedFile(v.path)) {
      TAVIX_LOG_WARN("kept a file outside the recording and picture folders: " + v.path);
      continue;
    }
    // The file goes before its index entry. When removal fails, the entry and the row are kept, so
    // the record can still be found and deleted later.
    if (exists && DeleteFileIfExists(v.path) == -2) {
      host_.PopupNotice(Tr("Delete Record:"), Tr("Record File") + " " + v.path + " " + Tr("Delete Faild!"), 0, 10, 1000,
                        10, 10);
      continue;
    }
    RecordListFilter filter;
    // Setting both ends of each range to the row's own text pins the filter to those exact times.
    // Together with device, channel and path it narrows the deletion to this record. The row
    // leaves the list only if the call returns 0.
    filter.startFrom = filter.startTo = list_->GetItemText(row, kColStart);
    filter.endFrom = filter.endTo = list_->GetItemText(row, kColEnd);
    filter.deviceId = v.deviceId;
    filter.channelIndex = v.channel;
    filter.filePath = v.path;
    if (core_.DeleteRecordListRows(filter) == 0) deleted.push_back(row);
  }
  // Row numbers were collected in ascending order, so rows are removed from the bottom up. With
  // rows 2 and 5, removing 2 first would shift the old row 6 into place 5 and the wrong row would
  // go.
  for (auto it = deleted.rbegin(); it != deleted.rend(); ++it) list_->DeleteItem(*it);
  for (int row = 0; row < list_->GetItemCount(); ++row) list_->SetItemText(row, kColNo, std::to_string(row + 1));
  list_->viewport()->update();
}

// ---- events ----

void CQueryLinkageRecordDlg::OnCommand(int id, int code) {
  if (code == kSelChange) {
    // A new device means a new channel list, and a new alarm channel means other alarm kinds. The
    // linkage channel needs no reaction, because PairFilter reads it when the query runs.
    if (id == kAlarmDevice) {
      FillAlarmChannels();
    } else if (id == kAlarmChannel) {
      ApplyChannelKind();
    } else if (id == kLinkageDevice) {
      FillLinkageChannels();
    }
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kAlarmCheck: ApplyAlarmCheck(); break;
    case kLinkageCheck: ApplyLinkageCheck(); break;
    case kQuery: OnQuery(); break;
    case kPlay: OnPlay(); break;
    case kToAvi: OnToAvi(); break;
    case kBackup: OnBackup(); break;
    case kDelete: OnDelete(); break;
    default: break;
  }
}

void CQueryLinkageRecordDlg::showEvent(QShowEvent* event) {
  ui::CTemplateDialog::showEvent(event);
  // SetResetOnShow only sets a flag; the clearing waits until the page is next shown. The flag is
  // dropped afterwards, so showing the page again keeps its results and times.
  if (!resetOnShow_) return;
  list_->DeleteAllItems();
  ResetTimes();
  resetOnShow_ = false;
}

void CQueryLinkageRecordDlg::resizeEvent(QResizeEvent* event) {
  ui::CTemplateDialog::resizeEvent(event);
  // The layout is worked out from the base size each time and not from the previous size, so
  // repeated resizing does not add up rounding errors.
  ApplyResizeLayout(this, layout_.baseWidth, layout_.baseHeight, width(), height(), layout_.items);
}

}  // namespace tavix
