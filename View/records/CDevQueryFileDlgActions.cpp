// The actions on the page's rows: play in the playback windows, download, convert to AVI,
// and the record-day queries of the windows that play a span. A window's request is found
// by the window's index in the core; the record management window is told by index.
#include <QListWidget>

#include <algorithm>

#include "View/records/CDevQueryFileDlg.h"
#include "core/IRecordsCore.h"
#include "core/RecordsCoreFunctions.h"
#include "platform/AppMessages.h"
#include "platform/MessageBox.h"
#include "sdk/vistagrid/CVistagridctrl1.h"
#include "ui/Choosers.h"
#include "ui/WindowUtils.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ReportListView.h"

namespace tavix {

namespace {

// Tells a by-time row, which stands for a whole span, from a recording file; PlayOne chooses the
// way of playing by it.
bool IsTimeSpan(const RecordFileRecord& record) { return record.recordType == records::kTypeTimeSpan; }

// Copies a parameter block over the request's own span, device and channel.
void TakeOver(PlaybackFileList& list, const DayQueryRequest& block) {
  list.query.start = block.start;
  list.query.end = block.end;
  list.query.deviceId = block.deviceId;
  list.query.channel = block.channel;
}

}  // namespace

PlaybackFileList* CDevQueryFileDlg::Playback(int window) { return core_.PlaybackFiles(window); }

int CDevQueryFileDlg::SelectedPlaybackWindow() {
  vistagrid::CVistagridctrl1* grid = container_.Grid();
  return grid ? grid->GetSelectedWindow() : -1;
}

std::vector<int> CDevQueryFileDlg::CheckedRows() const {
  std::vector<int> rows;
  // Bounded by results_ too, because callers use the returned rows as indexes into it without
  // another test.
  for (int row = 0; row < list_->GetItemCount() && row < static_cast<int>(results_.size()); ++row) {
    if (list_->GetCheck(row)) rows.push_back(row);
  }
  return rows;
}

// ---- playing ----

void CDevQueryFileDlg::PlaySelected() {
  // Copies the checked records and unchecks their rows. A single record goes through PlayOne,
  // which also handles spans; several go to the host as one list of files.
  std::vector<RecordFileRecord> playList;
  for (int row : CheckedRows()) {
    playList.push_back(results_[static_cast<size_t>(row)]);
    list_->SetCheck(row, false);
  }
  if (playList.empty()) {
    Box("Please select record to play!", 0);
    return;
  }
  int result = 0;
  if (playList.size() == 1) {
    result = PlayOne(playList.front(), false);
    // PlayOne has already reported the failures of a multi-channel span, so no second message
    // follows.
    if (result == 1) return;
  } else {
    result = host_.PlayRemoteFiles(-1, currentDevice_, playList);
    if (result >= 0) EndDayBar(SelectedPlaybackWindow());
  }
  ShowPlayResult(result);
}

void CDevQueryFileDlg::PlayRow() {
  const std::vector<int> selected = list_->GetSelectedRows();
  if (selected.empty() || selected.front() >= static_cast<int>(results_.size())) return;
  const int result = PlayOne(results_[static_cast<size_t>(selected.front())], true);
  if (result != 1) ShowPlayResult(result);
}

// Three cases: a span with a channel list starts one window per entry, a span without one plays in
// the selected window, and anything else plays as a file. Record-day queries follow spans only; a
// file that starts ends the by-time state of its window instead.
int CDevQueryFileDlg::PlayOne(const RecordFileRecord& record, bool fromRow) {
  if (IsTimeSpan(record) && (multiChannel_ || allChannel_)) {
    PlayChannelsByTime(record.start, record.end);
    StartDayQueries(0);
    return 1;
  }
  if (IsTimeSpan(record)) {
    const int result = host_.PlayBackByTime(-1, currentDevice_, record.channel, record.start, record.end);
    if (result >= 0) StartDayQueries(-1);
    return result;
  }
  const int result = host_.PlayRemoteFile(-1, currentDevice_, record);
  if (result >= 0) {
    const int window = SelectedPlaybackWindow();
    // A double click only resets the window's flags. A checked record also cancels the window's
    // record-day query, before the flags are cleared, and then informs the container.
    if (fromRow) {
      EndDayBar(window);
    } else if (PlaybackFileList* list = Playback(window)) {
      core_.CancelRecordDayQuery(list->query);
      EndDayBar(window);
      NotifyFilePlayback(window);
    }
  }
  return result;
}

void CDevQueryFileDlg::ShowPlayResult(int result) {
  if (result >= 0) return;
  ShowMessageBox(this, GetPlaybackErrorText(result), platform::MB_OK | platform::MB_ICONINFORMATION,
                 Tr("Tavix"));
}

void CDevQueryFileDlg::PlayChannelsByTime(const RecordTime& start, const RecordTime& end) {
  std::vector<int> entries = ChannelEntries();
  // Entries beyond the number of playback windows aren't played. Entry i goes to window i, the
  // same pairing as in StoreTimeSpan and StartDayQueries.
  const int n = static_cast<int>(std::min<size_t>(entries.size(), kPlaybackWindowCount));
  if (n < 1) return;
  // Several channels need a layout with n windows, and old playback is stopped before it changes.
  // A single entry plays in window 0 without touching the others.
  if (n > 1) {
    StopAllPlaybackWindows();
    container_.SetWindowLayout(0, n);
  }
  std::string lines;
  for (int i = 0; i < n; ++i) {
    const int key = entries[static_cast<size_t>(i)];
    const int result = host_.PlayBackByTime(i, key / 10000, key % 10000, start, end);
    // A failed channel doesn't stop the rest: its label and error are collected for one message at
    // the end. Only windows that did start join the synchronised group.
    if (result < 0) {
      lines += multiList_->item(i)->text().toStdString() + GetPlaybackErrorText(result) + "\n";
    } else if (associate_) {
      core_.AddPlaybackSyncWindow(i);
    }
  }
  // Moves the selection to the last window used: with n = 4 that is index 3, and nothing happens
  // if it is selected already.
  if (n != SelectedPlaybackWindow() + 1) {
    if (vistagrid::CVistagridctrl1* grid = container_.Grid()) grid->SelectWindow(n - 1);
  }
  while (!lines.empty() && lines.back() == '\n') lines.pop_back();
  if (!lines.empty()) ShowMessageBox(this, lines, platform::MB_OK | platform::MB_ICONINFORMATION, Tr("Tavix"));
}

// ---- the record-day requests of the playback windows ----

void CDevQueryFileDlg::StoreTimeSpan(const RecordTime& start, const RecordTime& end) {
  // Writes only the parameter block dayQuery; the request's own span, device and channel stay
  // unchanged until StartDayQueries copies the block over them.
  auto store = [&](int window, int deviceId, int channel) {
    PlaybackFileList* list = Playback(window);
    if (!list) return;
    CScopedLock lock(list->lock);
    DayQueryRequest& block = list->query.dayQuery;
    block.start = start;
    block.end = end;
    block.deviceId = deviceId;
    block.channel = channel;
  };
  if (multiChannel_ || allChannel_) {
    const std::vector<int> entries = ChannelEntries();
    for (size_t i = 0; i < entries.size() && i < static_cast<size_t>(kPlaybackWindowCount); ++i) {
      store(static_cast<int>(i), entries[i] / 10000, entries[i] % 10000);
    }
  } else {
    // Without a channel list the span is kept in request 0, whichever window is selected;
    // StartDayQueries(-1) fetches it from there.
    store(0, SelectedDevice(), SelectedChannel());
  }
}

void CDevQueryFileDlg::StartDayQueries(int which) {
  auto start = [this](int window, const DayQueryRequest& block) {
    PlaybackFileList* list = Playback(window);
    if (!list) return;
    TakeOver(*list, block);
    // Any result other than 0 means that the query didn't start: byTime isn't set and the
    // container isn't told.
    if (core_.StartRecordDayQuery(list->query, window) != 0) return;
    {
      CScopedLock lock(list->lock);
      list->query.byTime = 1;
    }
    container_.OnDayQueryMessage(window);
  };
  // Returns a copy, so the lock is released before the start function above locks a request
  // itself. A window without a request gives a default block.
  auto blockOf = [this](int window) {
    PlaybackFileList* list = Playback(window);
    DayQueryRequest block;
    if (list) {
      CScopedLock lock(list->lock);
      block = list->query.dayQuery;
    }
    return block;
  };
  if (which == -1) {
    const int window = SelectedPlaybackWindow();
    if (window < 0) return;
    // The block comes from request 0 but the query runs for the selected window: with window 2
    // selected, block 0 is copied into request 2.
    start(window, blockOf(0));
    return;
  }
  const size_t n = std::min<size_t>(ChannelEntries().size(), kPlaybackWindowCount);
  for (size_t i = 0; i < n; ++i) start(static_cast<int>(i), blockOf(static_cast<int>(i)));
}

void CDevQueryFileDlg::NotifyFilePlayback(int window) {
  PlaybackFileList* list = Playback(window);
  PlaybackFileList* first = Playback(0);
  if (!list || !first) return;
  // The block is copied in a scope of its own, so the lock on request 0 is gone before the target
  // request is written; both are the same object when window is 0.
  DayQueryRequest block;
  {
    CScopedLock lock(first->lock);
    block = first->query.dayQuery;
  }
  TakeOver(*list, block);
  container_.OnDayQueryMessage(window);
}

void CDevQueryFileDlg::EndDayBar(int window) {
  PlaybackFileList* list = Playback(window);
  if (!list) return;
  {
    // prepared and byTime have different locks. The inner scope ends the first before the second
    // is taken, so the two are never held together here.
    CScopedLock lock(list->query.dayMapLock);
    list->query.prepared = 0;
  }
  CScopedLock lock(list->lock);
  list->query.byTime = 0;
}

// ---- downloads and conversions ----

void CDevQueryFileDlg::DownloadSelected() {
  ReadCheckBoxes();
  const std::vector<int> rows = CheckedRows();
  if (rows.empty()) {
    Box("Please select record to download!", 0);
    return;
  }
  const std::vector<int> entries = ChannelEntries();
  for (int row : rows) {
    const RecordFileRecord& record = results_[static_cast<size_t>(row)];
    if (multiChannel_ || allChannel_) {
      // The channels come from the list, not from the row: one checked row with the keys 30000 and
      // 30005 gives two downloads, channels 0 and 5 of device 3. Working on a copy keeps the row's
      // own record unchanged.
      for (int key : entries) {
        RecordFileRecord copy = record;
        copy.channel = key % 10000;
        core_.AddDownloadSlot(key / 10000, copy);
      }
    } else {
      core_.AddDownloadSlot(currentDevice_, record);
      list_->SetCheck(row, false);
    }
  }
  container_.SelectPage(3);
}

void CDevQueryFileDlg::ConvertSelected() {
  const std::vector<int> rows = CheckedRows();
  if (rows.empty()) {
    Box("Please select record to convert!", 0);
    return;
  }
  const std::string folder =
      BrowseForFolder(this, Tr("Select Destination Directory:"), Tr("Select Destination Directory Faild!"));
  // Without a folder nothing is queued and the check marks stay, so the user can try again.
  if (folder.empty()) return;
  ReadCheckBoxes();
  const std::vector<int> entries = ChannelEntries();
  for (int row : rows) {
    const RecordFileRecord& record = results_[static_cast<size_t>(row)];
    if (multiChannel_ || allChannel_) {
      // As with downloads, each checked row is queued once for every listed channel, with the
      // channel replaced in a copy.
      for (int key : entries) {
        RecordFileRecord copy = record;
        copy.channel = key % 10000;
        core_.AddConvertJob(key / 10000, folder, copy);
      }
    } else {
      core_.AddConvertJob(currentDevice_, folder, record);
    }
    list_->SetCheck(row, false);
  }
  container_.RefreshConversionList();
  container_.SelectPage(4);
}

}  // namespace tavix
