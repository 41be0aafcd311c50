/*
 * Shows the core's running downloads as rows and keeps them moving. Each timer tick steps the
 * core's download slots and then matches the rows to the slots by slot id, which is stored as the
 * row's item data. Slots without a row get one, known rows are updated in place, and rows whose
 * slot is gone are removed. Stopping collects the checked ids, asks the operator, cancels those
 * slots and refreshes at once. The core owns the download state; the page keeps just the list.
 */
#include "View/records/CDownLoadListDlg.h"
#include "ui/NoticeTiming.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "core/IRecordsCore.h"
#include "core/RecordsCoreFunctions.h"
#include "core/records/RecordFileRecord.h"
#include "platform/MessageBox.h"
#include "ui/WindowUtils.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ReportListView.h"

namespace tavix {

namespace {

// Bounded read of a fixed character array: strnlen stops at the array's end when the text fills it
// without a terminating zero.
std::string Name(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

}  // namespace

// The order of the headings must match the Column enum, because the cells are written by those
// indices.
CDownLoadListDlg::CDownLoadListDlg(IRecordsCore& core, IRecordPagesHost& host, QWidget* parent)
    : CJobListDlg({"CDownLoadListDlg", kTemplateId, "DownLoad", "DownLoadList", kGroup, kList, kStop},
                  {{"No.", 50},
                   {"Channel", 100},
                   {"Percent", 60},
                   {"StartTime", 150},
                   {"EndTime", 150},
                   {"RecordType", 170}},
                  parent),
      core_(core),
      host_(host) {
  // The base class sets the interval and the connection but leaves the timer stopped. Starting it
  // here means that core_ and host_ are set before a tick can use them.
  timer_.start();
}

CDownLoadListDlg::~CDownLoadListDlg() = default;

std::string CDownLoadListDlg::TimeText(const NetSdkTime& t) {
  char text[80];
  std::snprintf(text, sizeof text, "%d-%0d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

// Builds "[title][channel]". For a time-span download that has started, the current file is added,
// counted from 1: bytesFed 0 shows as "[File 1]", 2 as "[File 3]".
std::string CDownLoadListDlg::ChannelText(const DeviceInfo& device, const VideoWndInfo& slot) {
  const SubWndInfo& p = slot.pictures[0];
  const int32_t channel = p.recordBlock.channel;
  std::string channelName;
  // The channel comes from the slot's record, so it is checked against the array size before it is
  // used as an index. A channel out of range, or one without a name, shows as its number.
  if (channel >= 0 && channel < kMaxDeviceChannels) {
    channelName = Name(device.channels[channel].name, sizeof device.channels[channel].name);
  }
  if (channelName.empty()) channelName = std::to_string(channel);
  std::string text = "[" + Name(device.title, sizeof device.title) + "][" + channelName + "]";
  if (p.recordBlock.recordType == records::kTypeTimeSpan && DownloadSlotStarted(slot) != 0) {
    text += "[" + Tr("File") + " " + std::to_string(p.bytesFed + 1) + "]";
  }
  return text;
}

std::string CDownLoadListDlg::PercentText(const VideoWndInfo& slot) {
  const SubWndInfo& p = slot.pictures[0];
  // Guards the division below while the total is still zero.
  if (p.totalKb == 0) return "0%";
  // Whole-number division drops the fraction: 150 of 400 gives 37%.
  return std::to_string(p.doneKb * 100 / p.totalKb) + "%";
}

void CDownLoadListDlg::OnTimer() {
  // Stepping first lets the rows show the state after this tick.
  core_.StepDownloadSlots();
  RefreshRows();
}

// Existing rows are kept and rewritten, not rebuilt, so the operator's check marks survive a
// refresh.
void CDownLoadListDlg::RefreshRows() {
  std::vector<VideoWndInfo> entries;
  core_.GetDownloadSlots(entries);
  std::set<int32_t> listed;
  for (const VideoWndInfo& slot : entries) {
    const int32_t id = DownloadSlotId(slot);
    listed.insert(id);
    const SubWndInfo& p = slot.pictures[0];
    const std::string channel = ChannelText(core_.GetDevice(p.deviceId), slot);
    int row = FindRow(id);
    if (row < 0) {
      row = list_->InsertItem(list_->GetItemCount(), std::to_string(list_->GetItemCount() + 1));
      list_->SetItemData(row, id);
      list_->SetItemText(row, kColChannel, channel);
      // A new row starts with an empty progress cell; the next refresh fills it. The times and the
      // type are written just here, as later refreshes change the channel and progress cells
      // alone.
      list_->SetItemText(row, kColPercent, "");
      list_->SetItemText(row, kColStart, TimeText(p.recordBlock.start));
      list_->SetItemText(row, kColEnd, TimeText(p.recordBlock.end));
      list_->SetItemText(row, kColType, Tr(records::RecordTypeText(p.recordBlock.recordType)));
      continue;
    }
    list_->SetItemText(row, kColChannel, channel);
    // The error test comes before the started test, so a slot with handle -1 shows "Error" and not
    // a percentage, even if it has started.
    if (p.realPlayHandle == -1) {
      list_->SetItemText(row, kColPercent, Tr("Error"));
    } else if (DownloadSlotStarted(slot) != 0) {
      list_->SetItemText(row, kColPercent, PercentText(slot));
    } else {
      list_->SetItemText(row, kColPercent, "");
    }
  }
  // Runs from the bottom up, because deleting a row shifts the ones below it.
  for (int row = list_->GetItemCount() - 1; row >= 0; --row) {
    if (listed.count(static_cast<int32_t>(list_->GetItemData(row))) == 0) list_->DeleteItem(row);
  }
  // Closes the gaps left by deleted rows: 1, 3, 4 becomes 1, 2, 3.
  for (int row = 0; row < list_->GetItemCount(); ++row) list_->SetItemText(row, kColNo, std::to_string(row + 1));
  list_->WidenColumnsToTexts();
}

void CDownLoadListDlg::OnStop() {
  // Slot ids are kept instead of row numbers, since a refresh can delete and shift rows.
  const std::vector<int32_t> checked = CheckedIds();
  if (checked.empty()) {
    ShowNothingChecked();
    return;
  }
  if (ShowMessageBox(this, Tr("You sure to cancel download those selected?"),
                     platform::MB_OKCANCEL | platform::MB_ICONQUESTION, Tr("Tavix")) != platform::IDOK) {
    return;
  }
  for (int32_t id : checked) core_.CancelDownloadSlot(id);
  host_.PopupNotice(Tr("Prompt:"), Tr("Stop Record Download succeed!"), 0, kNoticeAppearMs, kNoticeStayMs, kNoticeDisappearMs, kNoticeSpare);
  // Shows the outcome now instead of at the next tick, without stepping the downloads.
  RefreshRows();
}

}  // namespace tavix
