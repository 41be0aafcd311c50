/*
 * Queries the client's own recordings and pictures and plays, converts, backs up or deletes the
 * chosen rows. A query turns the device, channel, type and time controls into a RecordTimeQuery,
 * and each result becomes a list row. Hidden columns hold device, channel and file type as text,
 * and the actions read them back through RowValues. The actions work on a copy of the checked
 * rows, so row numbers must stay put until an action is done with them. Conversion and backup are
 * queued in the core, while playing goes through the host.
 */
#include "View/records/CLocalRecordQueryDlg.h"

#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QResizeEvent>
#include <QShowEvent>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "core/records/RecordFileRules.h"
#include "config/CClientConfig.h"
#include "core/BackupFileItem.h"
#include "core/IRecordsCore.h"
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

constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";

// The card number label and edit start hidden and disabled. The size 200 x 372 is repeated in the
// constructor's resize call, so both must change together.
ui::DialogTemplate LocalTemplate() {
  using ui::CtrlKind;
  using ui::CtrlStyle;
  using D = CLocalRecordQueryDlg;
  ui::DialogTemplate t;
  t.caption = "LocalRecord";
  t.cx = 200;
  t.cy = 372;
  t.controls = {
      {D::kDeviceGroup, CtrlKind::GroupBox, "Device", 4, 2, 192, 46, 0},
      {D::kDeviceLabel, CtrlKind::Static, "Device:", 10, 16, 40, 8, 0},
      {D::kDevices, CtrlKind::ComboDropList, "", 52, 14, 138, 100, 0},
      {D::kChannels, CtrlKind::ComboDropList, "", 52, 30, 138, 100, 0},
      {D::kTypeGroup, CtrlKind::GroupBox, "Type", 4, 50, 192, 26, 0},
      {D::kTypeRecord, CtrlKind::RadioButton, "Record", 10, 61, 42, 10, CtrlStyle::GroupStart},
      {D::kTypeAlarm, CtrlKind::RadioButton, "Alarm", 56, 61, 42, 10, 0},
      {D::kTypeCard, CtrlKind::RadioButton, "Card", 102, 61, 42, 10, 0},
      {D::kTypeOther, CtrlKind::RadioButton, "Other", 148, 61, 42, 10, 0},
      {D::kParamGroup, CtrlKind::GroupBox, "Parameter", 4, 78, 192, 80, 0},
      {D::kStartLabel, CtrlKind::Static, "StartTime:", 10, 93, 42, 8, 0},
      {D::kStartDate, CtrlKind::DateTimePicker, "", 52, 91, 72, 13, 0},
      {D::kStartTime, CtrlKind::DateTimePicker, "", 128, 91, 62, 13, 0},
      {D::kEndLabel, CtrlKind::Static, "EndTime:", 10, 110, 42, 8, 0},
      {D::kEndDate, CtrlKind::DateTimePicker, "", 52, 108, 72, 13, 0},
      {D::kEndTime, CtrlKind::DateTimePicker, "", 128, 108, 62, 13, 0},
      {D::kFileTypeLabel, CtrlKind::Static, "FileType:", 10, 127, 42, 8, 0},
      {D::kFileType, CtrlKind::ComboDropList, "", 52, 125, 72, 60, 0},
      {D::kCardLabel, CtrlKind::Static, "Card No.:", 10, 144, 42, 8, CtrlStyle::Hidden | CtrlStyle::Disabled},
      {D::kCardNo, CtrlKind::Edit, "", 52, 142, 72, 12, CtrlStyle::Hidden | CtrlStyle::Disabled},
      {D::kQuery, CtrlKind::PushButton, "Query", 140, 139, 50, 14, 0},
      {D::kResultGroup, CtrlKind::GroupBox, "Result(Select All/None:Double Click 'No.' Head )", 4, 160, 192, 190, 0},
      {D::kList, CtrlKind::ReportList, "", 10, 172, 180, 172, CtrlStyle::CheckBoxes},
      {D::kDelete, CtrlKind::PushButton, "Delete", 8, 354, 44, 14, 0},
      {D::kToAvi, CtrlKind::PushButton, "To AVI", 56, 354, 44, 14, 0},
      {D::kBackup, CtrlKind::PushButton, "Backup", 104, 354, 44, 14, 0},
      {D::kPlay, CtrlKind::PushButton, "Play", 152, 354, 44, 14, 0},
  };
  return t;
}

QDateTime Now() { return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(platform::WallTime())); }

std::string TimeText(const QDate& date, const QTime& time) {
  // The time is rebuilt from hours, minutes and seconds, which drops the milliseconds of the
  // picker's value.
  return QDateTime(date, QTime(time.hour(), time.minute(), time.second())).toString(kTimeFormat).toStdString();
}

// Reads a number back from a cell. Empty, non-numeric or overflowing text gives 0 instead of an
// exception; "12x" gives 12, as stoi stops at the first other character.
int ToInt(const std::string& text) {
  try {
    return std::stoi(text);
  } catch (...) {
    return 0;
  }
}

}  // namespace

CLocalRecordQueryDlg::CLocalRecordQueryDlg(IRecordsCore& core, CClientConfig& config, IRecordPagesHost& host,
                                           IRecordManage& container, QWidget* parent)
    : ui::CTemplateDialog(LocalTemplate(), parent), core_(core), config_(config), host_(host), container_(container) {
  setObjectName(QStringLiteral("CLocalRecordQueryDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  setWindowFlags(Qt::Widget);
  devices_ = Item<QComboBox>(kDevices);
  channels_ = Item<QComboBox>(kChannels);
  fileType_ = Item<QComboBox>(kFileType);
  list_ = Item<ui::ReportListView>(kList);
  for (int id : {kStartDate, kEndDate}) {
    Picker(id)->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    SetDateRange2000To2020(Picker(id));
  }
  for (int id : {kStartTime, kEndTime}) Picker(id)->setDisplayFormat(QStringLiteral("HH:mm:ss"));

  // Must come after the control pointers are set: filling the devices clears the combo boxes and
  // the list.
  ResetDevices();
  ResetTimes();

  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setAllColumnsShowFocus(true);
  list_->setRootIsDecorated(false);
  // The time columns are at least as wide as a whole time text in the list's font.
  const int timeWidth =
      std::max(120, list_->fontMetrics().horizontalAdvance(QStringLiteral("2000-00-00 00:00:00")) + 16);
  // Widths and headings are parallel arrays of nine, in column order. The last three belong to the
  // hidden columns.
  const int widths[] = {50, timeWidth, timeWidth, 60, 120, 170, 0, 0, 0};
  const std::string headings[] = {Tr("No."), Tr("StartTime"), Tr("EndTime"), Tr("Length") + "(KB)",
                                  Tr("FilePath"), Tr("RecordType"), "", "", ""};
  for (int c = 0; c < 9; ++c) list_->InsertColumn(c, headings[c], ui::ReportListView::kFormatCenter, widths[c]);
  // These columns hold the values that RowValues needs to act on a row. They are data, not
  // decoration, so removing them would break play and delete.
  for (int c = kColDevice; c <= kColFileType; ++c) list_->setColumnHidden(c, true);
  list_->header()->setSectionsClickable(true);
  QObject::connect(list_->header(), &QHeaderView::sectionDoubleClicked, this, [this](int) { OnSelectAllOrNone(); });
  QObject::connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { OnRowDoubleClicked(); });

  CheckDlgButton(kTypeRecord, 1);
  // The position in this box is the file type sent with a query: 0 for record files, 1 for
  // pictures. Reordering the entries would change what is searched.
  fileType_->addItem(QString::fromStdString(Tr("Record File")), 0);
  fileType_->addItem(QString::fromStdString(Tr("Picture")), 1);
  fileType_->setCurrentIndex(0);

  resize(ui::DluToPixels(ui::DluBaseOf(font()), 0, 0, 200, 372).size());
  // Taken after the resize above, so the later layout is measured against the full template size.
  layout_.baseWidth = width();
  layout_.baseHeight = height();
  AddResizeItemById(this, kResultGroup, 1, 1, 1, 1, 0, 0, layout_.items);
  AddResizeItemById(this, kList, 1, 1, 1, 1, 0, 0, layout_.items);
  for (int id : {kDelete, kBackup, kPlay, kToAvi}) AddResizeItemById(this, id, 0, 1, 0, 0, 0, 0, layout_.items);
}

CLocalRecordQueryDlg::~CLocalRecordQueryDlg() {
  // The preview is a child window: it goes before the page's controls.
  preview_.reset();
}

ui::DateTimePicker* CLocalRecordQueryDlg::Picker(int id) const { return Item<ui::DateTimePicker>(id); }

void CLocalRecordQueryDlg::ResetTimes() {
  const QDateTime now = Now();
  // The default span is the last 24 hours: at 08:30 on the 12th it runs from 08:30 on the 11th.
  // Date and time sit in separate pickers, so the time is set in both.
  Picker(kStartDate)->SetDate(now.addDays(-1));
  Picker(kEndDate)->SetDate(now);
  Picker(kStartTime)->setDateTime(now);
  Picker(kEndTime)->setDateTime(now);
}

// ---- devices and channels ----

void CLocalRecordQueryDlg::FillDeviceList() {
  // Channels and result rows depend on the device list, so they are cleared along with it.
  devices_->clear();
  channels_->clear();
  list_->DeleteAllItems();
  std::vector<DeviceSummary> devices;
  core_.ListDeviceSummaries(devices);
  // The device id travels as item data; OnDeviceChanged and OnQuery read it from there.
  for (const DeviceSummary& d : devices) devices_->addItem(QString::fromUtf8(d.title), d.id);
}

void CLocalRecordQueryDlg::ResetDevices() {
  FillDeviceList();
  // With no devices both boxes stay empty, without the "UnKnow" entry, and OnQuery then stops at
  // its device check.
  if (devices_->count() == 0) return;
  // Added after the real devices, so index 0 selects a real one.
  devices_->addItem(QString::fromStdString(Tr("UnKnow")), kUnknownDevice);
  devices_->setCurrentIndex(0);
  OnDeviceChanged();
  // Undoes the disabling that LockToDevice may have left behind.
  devices_->setEnabled(true);
  channels_->setEnabled(true);
  FitComboDropWidth(devices_);
}

// Ties the page to one device and, unless channel is -1, to one channel. The channel is a position
// in the channel box, so OnDeviceChanged has to fill that box first.
void CLocalRecordQueryDlg::LockToDevice(int deviceId, int channel) {
  FillDeviceList();
  if (devices_->count() == 0) return;
  // The search runs before "UnKnow" is added, so it sees just the real devices.
  const int at = devices_->findData(deviceId);
  if (at >= 0) {
    devices_->setCurrentIndex(at);
    OnDeviceChanged();
    devices_->setEnabled(false);
    if (channel != -1) {
      channels_->setCurrentIndex(channel);
      channels_->setEnabled(false);
    }
  } else {
    // A device that is not listed falls back to the first one, without locking the boxes.
    devices_->setCurrentIndex(0);
    OnDeviceChanged();
  }
  devices_->addItem(QString::fromStdString(Tr("UnKnow")), kUnknownDevice);
  FitComboDropWidth(devices_);
}

void CLocalRecordQueryDlg::OnDeviceChanged() {
  channels_->clear();
  // No selection is looked up as id 0. For kUnknownDevice the channel box stays empty, which
  // OnQuery sends as channel -1.
  const int id = devices_->currentIndex() < 0 ? 0 : devices_->currentData().toInt();
  if (id != kUnknownDevice) {
    const DeviceInfo device = core_.GetDevice(id);
    // Keeps the loop inside the channels array whatever count the device reports.
    const int count = std::clamp(device.channelCount, 0, kMaxDeviceChannels);
    if (count > 0) {
      for (int i = 0; i < count; ++i) {
        const ChannelInfo& c = device.channels[i];
        // A channel without a key of its own gets one composed from device, kind and index.
        const int key = c.key != 0 ? c.key : MakeChannelKey(id, kChannelVideo, i);
        // The name is read with a length limit, as it may fill its array without a terminating
        // zero.
        channels_->addItem(QString::fromUtf8(c.name, static_cast<int>(strnlen(c.name, sizeof c.name))), key);
      }
      if (device.multiPlay != 0) channels_->addItem(QString::fromStdString(Tr("MultiPlay")), kMultiPlay);
      channels_->setCurrentIndex(0);
    }
  }
  FitComboDropWidth(channels_);
}

// ---- query ----

std::string CLocalRecordQueryDlg::RecordTypeText(int type) {
  switch (type) {
    case 0:
      return Tr("Common Record File");
    case 1:
      return Tr("Alarm Record File");
    case 2:
      return Tr("Card Record File");
    // The four linkage types share one text. A type not named here falls to "Other Record File".
    case 100:
    case 101:
    case 102:
    case 103:
      return Tr("Alarm Linkage Record File");
    default:
      return Tr("Other Record File");
  }
}

void CLocalRecordQueryDlg::OnQuery() {
  // Cleared before the checks, so a query that stops early leaves no old rows behind.
  list_->DeleteAllItems();
  if (IsDateTimeCtrlValid(Picker(kStartDate)) == 0 || IsDateTimeCtrlValid(Picker(kEndDate)) == 0) {
    Box("No record");
    return;
  }
  RecordTimeQuery query;
  query.filterOn = 1;
  query.startTime = TimeText(Picker(kStartDate)->GetDate().date(), Picker(kStartTime)->time());
  query.endTime = TimeText(Picker(kEndDate)->GetDate().date(), Picker(kEndTime)->time());
  // The card number counts for the card type alone. Emptying the field here makes the read further
  // down return an empty text for the other types.
  if (recordType_ != 2) SetItemText(kCardNo, "");
  if (devices_->currentIndex() < 0) return;
  const int device = devices_->currentData().toInt();
  // The "UnKnow" entry is sent as -1 instead of its own item value.
  query.deviceId = device == kUnknownDevice ? -1 : device;
  if (channels_->currentIndex() < 0) {
    query.channelIndex = -1;
  } else {
    const int key = channels_->currentData().toInt();
    // The channel index is the key's last three digits: 31005 gives 5. kMultiPlay is not such a
    // key, so it is tested first and passed on whole.
    query.channelIndex = key == kMultiPlay ? kMultiPlay : key % 1000;
  }
  // Maps the four radio buttons to query types: Record to -1, and Alarm, Card and Other to 1, 2
  // and 3. The clamp keeps the index inside the table.
  static constexpr int kTypes[4] = {-1, 1, 2, 3};
  query.type = kTypes[std::clamp(recordType_, 0, 3)];
  query.fileType = fileType_->currentIndex();
  query.cardSerial = GetItemText(kCardNo);
  core_.QueryRecordListByTime(query);
  if (query.results.empty()) {
    Box("No record");
    return;
  }
  int n = 0;
  for (const RecordFileRow& r : query.results) {
    const int row = list_->InsertItem(n, std::to_string(n + 1));
    list_->SetItemText(row, kColStart, r.startTime);
    list_->SetItemText(row, kColEnd, r.endTime);
    list_->SetItemText(row, kColLength, std::to_string(r.fileLengthKb));
    list_->SetItemText(row, kColPath, r.filePath);
    list_->SetItemText(row, kColType, RecordTypeText(r.type));
    // Written as text and parsed again by RowValues. The numbers must stay plain decimal for
    // ToInt.
    list_->SetItemText(row, kColDevice, std::to_string(r.deviceId));
    list_->SetItemText(row, kColChannel, std::to_string(r.channelIndex));
    list_->SetItemText(row, kColFileType, std::to_string(r.fileType));
    // The record's id goes with the row as item data, apart from the visible number, which is just
    // its position.
    list_->SetItemData(row, r.id);
    ++n;
  }
}

void CLocalRecordQueryDlg::OnSelectAllOrNone() {
  // The stored flag decides, not the present check marks: each call flips it and gives the whole
  // list the same state.
  selectAll_ = !selectAll_;
  for (int row = 0; row < list_->GetItemCount(); ++row) list_->SetCheck(row, selectAll_);
}

// ---- rows ----

CLocalRecordQueryDlg::CheckedRow CLocalRecordQueryDlg::RowValues(int row) const {
  // Copies what the actions need out of the cells. A number that cannot be read becomes 0, and
  // OnDelete skips a row with device 0.
  CheckedRow r;
  r.row = row;
  r.path = list_->GetItemText(row, kColPath);
  r.deviceId = ToInt(list_->GetItemText(row, kColDevice));
  r.channel = ToInt(list_->GetItemText(row, kColChannel));
  r.fileType = ToInt(list_->GetItemText(row, kColFileType));
  return r;
}

std::vector<CLocalRecordQueryDlg::CheckedRow> CLocalRecordQueryDlg::CheckedRows() const {
  std::vector<CheckedRow> rows;
  // The result is in list order, top to bottom. Each entry keeps its row number, which holds as
  // long as no row is inserted or removed.
  for (int row = 0; row < list_->GetItemCount(); ++row) {
    if (list_->GetCheck(row)) rows.push_back(RowValues(row));
  }
  return rows;
}

std::vector<std::string> CLocalRecordQueryDlg::AllowedFolders(const std::string& recordFolders,
                                                              const std::string& pictureFolder) {
  return recordfiles::AllowedFolders(recordFolders, pictureFolder);
}

bool CLocalRecordQueryDlg::IsRegularFileBelow(const std::string& path, const std::vector<std::string>& folders) {
  return recordfiles::IsRegularFileBelow(path, folders);
}

bool CLocalRecordQueryDlg::HasImageExtension(const std::string& path) { return recordfiles::HasImageExtension(path); }

std::vector<std::string> CLocalRecordQueryDlg::Folders() const {
  // Read from the configuration on each call, so changed folders count from the next action on.
  return AllowedFolders(config_.RecordDefalutDir, config_.CapturePicDefalutDir);
}

// ---- play ----

void CLocalRecordQueryDlg::ShowPicture(const std::string& path) {
  // The system viewer is used when the setting asks for it, the name has an image extension and
  // the file lies below a configured folder. If one of these fails, or the viewer does not start,
  // the built-in preview takes over.
  if (config_.PreviewPictureMode != 0 && HasImageExtension(path) && IsRegularFileBelow(path, Folders())) {
    if (platform::ShellOpen(path)) return;
    TAVIX_LOG_WARN("local records: the viewer did not start for " + path);
  }
  // Created on first use and kept for later pictures. The host may return none, in which case
  // nothing is shown.
  if (!preview_) preview_ = host_.MakePreviewPicture(this);
  if (!preview_ || preview_->Window() == nullptr) return;
  preview_->LoadPicture(path);
  CenterWindowOnMonitor(this, preview_->Window());
  // Calling show on a visible window does nothing, so hiding first makes an open preview appear
  // anew.
  preview_->Window()->hide();
  preview_->Window()->show();
}

void CLocalRecordQueryDlg::PlayRows(const std::vector<CheckedRow>& rows) {
  // Record files in runs of one device and channel, each run in the next playback window.
  size_t i = 0;
  while (i < rows.size()) {
    // A run starts at a record file, so other rows are passed over here. That also means paths
    // below holds at least one entry, which makes front() valid and moves i forward.
    if (rows[i].fileType != 0) {
      ++i;
      continue;
    }
    std::vector<std::string> paths;
    const int device = rows[i].deviceId;
    const int channel = rows[i].channel;
    size_t j = i;
    for (; j < rows.size(); ++j) {
      // Pictures do not break a run. Rows A1, picture, A1, B1 give one run with both A1 files and
      // a second run with B1.
      if (rows[j].fileType == 1) continue;
      // Another device, channel or file type ends the run; j stays on that row, and the next round
      // begins there.
      if (rows[j].fileType != 0 || rows[j].deviceId != device || rows[j].channel != channel) break;
      paths.push_back(rows[j].path);
    }
    const int result = paths.size() == 1 ? host_.PlayLocalFile(-1, device, channel, paths.front())
                                         : host_.PlayLocalFiles(-1, device, channel, paths);
    // A failure ends the whole action: later runs are not started and the picture below is not
    // shown.
    if (result == -101) {
      Box("Not Select Window");
      return;
    }
    if (result == -1) {
      Box("Open File Fail");
      return;
    }
    // Moves on just after a successful start, so the next run does not replace this one.
    host_.SelectNextPlaybackWindow();
    i = j;
    // Skip the pictures passed over by the run.
    while (i < rows.size() && rows[i].fileType == 1) ++i;
  }
  // The first picture row shows.
  for (const CheckedRow& r : rows) {
    if (r.fileType == 1) {
      ShowPicture(r.path);
      break;
    }
  }
}

void CLocalRecordQueryDlg::OnPlay() {
  const std::vector<CheckedRow> rows = CheckedRows();
  // Unchecked before playing starts, so the marks are gone even when opening a file fails. The
  // copied rows still carry the values.
  for (const CheckedRow& r : rows) list_->SetCheck(r.row, false);
  if (rows.empty()) {
    Box("Please select record to play!");
    return;
  }
  PlayRows(rows);
}

void CLocalRecordQueryDlg::OnRowDoubleClicked() {
  const std::vector<int> selected = list_->GetSelectedRows();
  if (selected.empty()) return;
  // Plays the selected row whether or not it is checked, and leaves the check marks alone.
  PlayRows({RowValues(selected.front())});
}

// ---- to AVI, backup ----

void CLocalRecordQueryDlg::OnToAvi() {
  const std::vector<CheckedRow> rows = CheckedRows();
  if (rows.empty()) {
    Box("Please select record to convert!");
    return;
  }
  // Pictures cannot be converted. They are counted first, so the operator can be told how many
  // were skipped.
  const size_t pictures =
      static_cast<size_t>(std::count_if(rows.begin(), rows.end(), [](const CheckedRow& r) { return r.fileType == 1; }));
  auto noticeSkipped = [&] {
    if (pictures == 0) return;
    host_.PopupNotice(Tr("To AVI"), Tr("Pictures are not converted:") + " " + std::to_string(pictures), 0, 10, 1000,
                      10, 10);
  };
  // With nothing but pictures there is no use in asking for a folder; the marks are cleared and
  // the notice is given.
  if (pictures == rows.size()) {
    for (const CheckedRow& r : rows) list_->SetCheck(r.row, false);
    noticeSkipped();
    return;
  }
  std::string folder = BrowseForFolder(this, Tr("Select Destination Directory:"), Tr("Select Destination Directory Faild!"));
  // An empty folder ends the action before a job is added, with the check marks still in place.
  if (folder.empty()) return;
  if (folder.back() != '/') folder += '/';
  for (const CheckedRow& r : rows) {
    list_->SetCheck(r.row, false);
    if (r.fileType == 1) continue;
    DownloadJob job;
    job.type = DownloadJob::kTypeLocalFile;
    job.sourcePath = r.path;
    // The folder ends in a slash by now. "/rec/ch1.mp4" with folder "/out/" becomes
    // "/out/ch1.avi".
    job.outputPath = folder + fs::path(r.path).stem().string() + ".avi";
    core_.AddDownloadJob(job);
  }
  noticeSkipped();
  // The conversion list is refreshed before its container changes page, so the new jobs are
  // already in it.
  container_.RefreshConversionList();
  container_.SelectPage(4);
}

void CLocalRecordQueryDlg::OnBackup() {
  const std::vector<CheckedRow> rows = CheckedRows();
  if (rows.empty()) {
    Box("Please select backup record!");
    return;
  }
  const std::string folder = BrowseForFolder(this, Tr("Select Backup Directory:"), Tr("Select Backup Directory Faild!"));
  if (folder.empty()) return;
  // Record files and pictures alike are queued. The backup is started once, after the last item is
  // in the core's list.
  for (const CheckedRow& r : rows) {
    core_.AddBackupFile(BackupFileItem{r.path, folder, std::string()});
    list_->SetCheck(r.row, false);
  }
  host_.StartFileBackup();
}

// ---- delete ----

void CLocalRecordQueryDlg::NoticeDeleteFailed(const std::string& path) {
  host_.PopupNotice(Tr("Delete Record:"), Tr("Record File") + " " + path + " " + Tr("Delete Faild!"), 0, 10, 1000, 10,
                    10);
}

// Removes the files first, then their entries in the core's record list, and the visible rows
// last. A row that is skipped or fails stays in the list with its check mark, so the operator can
// see what is left.
void CLocalRecordQueryDlg::OnDelete() {
  const std::vector<CheckedRow> rows = CheckedRows();
  if (rows.empty()) {
    Box("Please select item to delete!");
    return;
  }
  if (ShowMessageBox(this, Tr("You sure to delete those selected?"), platform::MB_OKCANCEL | platform::MB_ICONQUESTION,
                     Tr("Tavix")) != platform::IDOK) {
    return;
  }
  // Worked out once, so each row of this action is judged by the same folders.
  const std::vector<std::string> folders = Folders();
  std::vector<std::string> deleted;
  for (const CheckedRow& r : rows) {
    // Rows without a known device, stored as 0 or below, are left alone.
    if (r.deviceId <= 0) continue;
    // A file that is being played, converted or backed up is passed over without a notice.
    if (core_.IsPlaybackFileOpen(r.path) != 0 || core_.HasDownloadJobForFile(r.path) != 0 ||
        core_.IsBackupFile(r.path) != 0) {
      continue;
    }
    std::error_code ec;
    // symlink_status looks at the path itself and does not follow a link, so a link with a missing
    // target still counts as present and goes through the folder check.
    const bool present = fs::exists(fs::symlink_status(fs::path(r.path), ec));
    // A file that is already gone is no error: its list entry is still removed below.
    if (present) {
      // The path comes from a list cell, so it is checked to be a regular file below a configured
      // folder before anything is deleted.
      if (!IsRegularFileBelow(r.path, folders)) {
        TAVIX_LOG_WARN("local records: not deleted, not a file below a recording or picture folder: " + r.path);
        NoticeDeleteFailed(r.path);
        continue;
      }
      if (DeleteFileIfExists(r.path) == -2) {
        TAVIX_LOG_WARN("local records: cannot delete " + r.path);
        NoticeDeleteFailed(r.path);
        continue;
      }
    }
    RecordListFilter filter;
    // Equal lower and upper bounds narrow the filter to this row's exact start and end. Device,
    // channel and path narrow it further, so that recordings close by are kept.
    filter.startFrom = filter.startTo = list_->GetItemText(r.row, kColStart);
    filter.endFrom = filter.endTo = list_->GetItemText(r.row, kColEnd);
    filter.deviceId = r.deviceId;
    filter.channelIndex = r.channel;
    filter.filePath = r.path;
    // A row is noted for removal by its number text just when the core reports 0. The rows
    // themselves must not move yet, as the loop still reads cells by row number.
    if (core_.DeleteRecordListRows(filter) == 0) deleted.push_back(list_->GetItemText(r.row, kColNo));
  }
  // Bottom up, so a deletion does not shift rows still to be visited. The numbers are unique until
  // the renumbering below, which is why they can identify the deleted rows.
  for (int row = list_->GetItemCount() - 1; row >= 0; --row) {
    if (!list_->GetCheck(row)) continue;
    const std::string no = list_->GetItemText(row, kColNo);
    if (std::find(deleted.begin(), deleted.end(), no) != deleted.end()) list_->DeleteItem(row);
  }
  for (int row = 0; row < list_->GetItemCount(); ++row) list_->SetItemText(row, kColNo, std::to_string(row + 1));
  update();
}

// ---- page ----

void CLocalRecordQueryDlg::ClosePreview() {
  // Hidden, not destroyed, so ShowPicture can use the same preview again.
  if (preview_ && preview_->Window() != nullptr && preview_->Window()->isVisible()) preview_->Window()->hide();
}

void CLocalRecordQueryDlg::Box(const std::string& english) {
  // The text passed in is the English key; it is translated here, so callers pass it untranslated.
  ShowMessageBox(this, Tr(english), platform::MB_OK | platform::MB_ICONINFORMATION, Tr("Tavix"));
}

void CLocalRecordQueryDlg::OnCommand(int id, int code) {
  // A device change arrives with its own code, so it is handled before the filter that lets just
  // clicks through.
  if (id == kDevices && code == kSelChange) {
    OnDeviceChanged();
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kTypeRecord:
      // The numbers 0 to 3 are positions in OnQuery's type table, and 2 is the value that keeps
      // the card number.
      recordType_ = 0;
      break;
    case kTypeAlarm:
      recordType_ = 1;
      break;
    case kTypeCard:
      recordType_ = 2;
      break;
    case kTypeOther:
      recordType_ = 3;
      break;
    case kQuery:
      OnQuery();
      break;
    case kPlay:
      OnPlay();
      break;
    case kToAvi:
      OnToAvi();
      break;
    case kBackup:
      OnBackup();
      break;
    case kDelete:
      OnDelete();
      break;
    default:
      break;
  }
}

void CLocalRecordQueryDlg::showEvent(QShowEvent* event) {
  ui::CTemplateDialog::showEvent(event);
  // The reset happens once per request: the flag is cleared at the end, so showing the page again
  // keeps its rows and times.
  if (!resetOnShow_) return;
  list_->DeleteAllItems();
  ResetTimes();
  resetOnShow_ = false;
}

void CLocalRecordQueryDlg::resizeEvent(QResizeEvent* event) {
  ui::CTemplateDialog::resizeEvent(event);
  // Size events can arrive before the constructor has stored the base size; there is nothing to
  // measure against until then.
  if (layout_.baseWidth > 0) {
    ApplyResizeLayout(this, layout_.baseWidth, layout_.baseHeight, event->size().width(), event->size().height(),
                      layout_.items);
  }
}

}  // namespace tavix
