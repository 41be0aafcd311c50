// The page's query: by file (the device's recording files) or by time (one row for the
// span when a tested channel has recordings).
#include <QComboBox>
#include <QListWidget>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "View/records/CDevQueryFileDlg.h"
#include "core/IRecordsCore.h"
#include "platform/CivilTime.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "ui/ControlUtils.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/DateTimePicker.h"
#include "ui/kit/ReportListView.h"

namespace tavix {

namespace {

// Fixed form with zero-padded fields, so 5 March 2020 at 7:08:09 becomes "2020-03-05 07:08:09".
// The buffer holds 64 characters and snprintf cuts anything longer.
std::string TimeText(const RecordTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

// Seconds since 1970 of the local time, low 32 bits.
uint32_t CalendarSeconds(const RecordTime& t) {
  // The mask keeps the low 32 bits because the record fields that take the result are 32 bits
  // wide. A negative value wraps around: -1 becomes 4294967295.
  const time_t value = platform::LocalCivilSeconds({t.year, t.month, t.day, t.hour, t.minute, t.second});
  return static_cast<uint32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu);
}

// Joins the date of one control with the time of another. Milliseconds are dropped, as RecordTime
// is filled down to the second.
RecordTime At(const QDate& day, const QTime& time) {
  return RecordTime{day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second()};
}

}  // namespace

// The list and results_ are emptied together because row i of the list stands for results_[i].
// Clearing just one of them would pair rows with the wrong records.
void CDevQueryFileDlg::ClearResults() {
  if (list_) list_->DeleteAllItems();
  results_.clear();
}

// Both ends take the one date of date_, so a span stays within a single calendar day. On false,
// start and end are left untouched.
bool CDevQueryFileDlg::ReadSpan(RecordTime& start, RecordTime& end) const {
  if (IsDateTimeCtrlValid(date_) != 1) return false;
  const QDate day = date_->GetDate().date();
  start = At(day, timeFrom_->dateTime().time());
  end = At(day, timeTo_->dateTime().time());
  return true;
}

// Checks the selections in order, then hands over to the by-time or by-file query. Clearing comes
// first, so each early return leaves an empty page and not the rows of an earlier query.
void CDevQueryFileDlg::QueryRecords() {
  ClearResults();
  ReadCheckBoxes();
  if (devices_->currentIndex() < 0) {
    InfoBox("Not select Device");
    return;
  }
  if (channels_->currentIndex() < 0) {
    InfoBox("Not select Channel");
    return;
  }
  RecordTime start{};
  RecordTime end{};
  if (!ReadSpan(start, end)) {
    InfoBox("No record");
    return;
  }
  const bool byTime = IsDlgButtonChecked(kByTime) == 1;
  // With several channels the by-time query walks a channel list, so an empty list is refused
  // here, before currentDevice_ changes.
  if (byTime && (multiChannel_ || allChannel_) && multiList_->count() == 0) {
    InfoBox("Not select Channel");
    return;
  }
  // The card text is built afresh for each by-file card query. QueryByFile uses it twice: as the
  // search argument and, for kRecordCard, as the file name of each row.
  if (!byTime && (recordType_ == kRecordCard || recordType_ == kRecordField)) {
    cardSearchText_ = cardDlg_->BuildSearchText(cardType_->currentText().toStdString());
  }
  // Both must be set before the query, which reads currentDevice_. A by-time hit on another device
  // later moves currentDevice_, while lastQueriedDevice_ keeps the selected one.
  lastQueriedDevice_ = currentDevice_ = SelectedDevice();
  if (byTime) {
    QueryByTime(start, end);
  } else {
    QueryByFile(start, end);
  }
}

void CDevQueryFileDlg::QueryByTime(const RecordTime& start, const RecordTime& end) {
  DeviceInfo device = core_.GetDevice(currentDevice_);
  int channel = SelectedChannel();
  bool found = false;
  const std::vector<int> entries = ChannelEntries();
  // Without list entries the selected device and channel are tested. Otherwise the entries replace
  // them, and device and channel end up naming the entry that matched.
  if (entries.empty()) {
    found = core_.QueryRecordExists(device.loginHandle, channel, &start, &end) == 1;
  } else {
    // In list order, stopping at the first channel with recordings.
    for (int key : entries) {
      // A key is device * 10000 + channel: 30002 splits into device 3 and channel 2.
      device = core_.GetDevice(key / 10000);
      channel = key % 10000;
      if (core_.QueryRecordExists(device.loginHandle, channel, &start, &end) == 1) {
        found = true;
        break;
      }
    }
  }
  if (!found) {
    InfoBox("No record");
    return;
  }
  // The row covers the span asked for, not the real extent of the recordings: the query told just
  // whether something exists.
  AddTimeSpanRow(device.id, channel, start, end);
  StoreTimeSpan(start, end);
}

void CDevQueryFileDlg::QueryByFile(const RecordTime& start, const RecordTime& end) {
  const DeviceInfo device = core_.GetDevice(currentDevice_);
  const bool card = recordType_ == kRecordCard || recordType_ == kRecordField;
  std::vector<RecordFileRecord> buffer(kMaxRows);
  // Zeroing the whole buffer means that a record the core counts but fills in part reads as zeros
  // in the rest. The cast to void* marks the raw write as intended.
  std::memset(static_cast<void*>(buffer.data()), 0, buffer.size() * sizeof(RecordFileRecord));
  int32_t count = 0;
  const int32_t result = core_.QueryRecordFiles(
      recordType_, device.loginHandle, SelectedChannel(), &start, &end, card ? cardSearchText_ : std::string(),
      buffer.data(), static_cast<int32_t>(buffer.size() * sizeof(RecordFileRecord)), &count);
  // A negative result is a failed query and ends here. A successful one without rows falls through
  // to "No record" at the end.
  if (result < 0) {
    InfoBox("Query Fail");
    return;
  }
  const uint32_t tick = static_cast<uint32_t>(static_cast<uint64_t>(platform::MonotonicMs()) & 0xFFFFFFFFu);
  const std::string type = device.type;
  const bool serialsByClient = type == "SVR" || type == "SVR_BS";
  // The core's count is held to 0..kMaxRows, since the buffer has no records beyond that. A count
  // of -1 gives no rows.
  const int rows = count < 0 ? 0 : (count > kMaxRows ? kMaxRows : count);
  for (int i = 0; i < rows; ++i) {
    RecordFileRecord record = buffer[static_cast<size_t>(i)];
    if (recordType_ == kRecordCard) {
      // Card rows carry the search text in place of the returned file name. Clearing first and
      // copying at most size - 1 characters keeps a terminating zero even when the text is too
      // long.
      std::memset(record.fileName, 0, sizeof record.fileName);
      std::strncpy(record.fileName, cardSearchText_.c_str(), sizeof record.fileName - 1);
    }
    // For these two device types the serial is made here from the clock reading: tick 5000 gives
    // 5000, 5001, 5002 and so on. The rows of one query therefore differ, also when the 32-bit sum
    // wraps.
    if (serialsByClient) record.serial = tick + static_cast<uint32_t>(i);
    AppendFileRow(record);
  }
  if (list_->GetItemCount() == 0) InfoBox("No record");
}

void CDevQueryFileDlg::AppendFileRow(const RecordFileRecord& record) {
  // The new row goes to the end, and so does its record in results_, which keeps row numbers and
  // vector positions equal. The shown number is one higher than the row.
  const int row = list_->InsertItem(list_->GetItemCount(), std::to_string(list_->GetItemCount() + 1));
  list_->SetItemText(row, 1, TimeText(record.start));
  list_->SetItemText(row, 2, TimeText(record.end));
  list_->SetItemText(row, 3, std::to_string(record.sizeKb));
  list_->SetItemText(row, 4, Tr(records::RecordTypeText(record.recordType)));
  results_.push_back(record);
}

void CDevQueryFileDlg::AddTimeSpanRow(int deviceId, int channel, const RecordTime& start, const RecordTime& end) {
  // The match may belong to another device than the selected one, so the current device follows
  // the row.
  currentDevice_ = deviceId;
  RecordFileRecord record;
  std::memset(static_cast<void*>(&record), 0, sizeof record);
  record.channel = channel;
  record.start = start;
  record.end = end;
  record.recordType = records::kTypeTimeSpan;
  // A time-span record has no file behind it, so two of its fields are reused: deviceWord holds
  // the start and serial the end, both in seconds.
  record.deviceWord = CalendarSeconds(start);
  record.serial = CalendarSeconds(end);
  // The local record is complete before the old results go. start and end must not point into
  // results_, as they are read again below for the row's texts.
  ClearResults();
  results_.push_back(record);
  const int row = list_->InsertItem(0, "1");
  list_->SetItemText(row, 1, TimeText(start));
  list_->SetItemText(row, 2, TimeText(end));
  // The size column stays empty because the size of a span is not known.
  list_->SetItemText(row, 3, std::string());
  list_->SetItemText(row, 4, Tr("By Time"));
  // The single row comes up checked and selected, so the operator can act on it without marking it
  // first.
  list_->SetCheck(row, true);
  list_->SetItemSelected(row, true);
  list_->setFocus();
}

}  // namespace tavix
