// The core's download slots and conversion jobs, and the naming of the files they write.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "config/FileNameRule.h"
#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "core/CoreTime.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "ui/base/CScopedLock.h"
#include "ui/base/FileUtils.h"

namespace tavix {

namespace {

// A done value that ends a download whatever its size; FinishSlotIfDone tests for it.
constexpr uint32_t kDoneAll = 0xFFFFFFFFu;
// Progress entries kept for handles whose start has not returned yet.
constexpr size_t kMaxEarlyProgress = 64;
// Names tried per file before a folder counts as unusable.
constexpr int kMaxNameCounter = 100000;

bool SameTime(const NetSdkTime& a, const NetSdkTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second;
}

std::string TimeText(const NetSdkTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

// A text of separators alone becomes empty, which the callers treat as no folder.
std::string TrimSeparators(std::string text) {
  while (!text.empty() && (text.back() == '/' || text.back() == '\\')) text.pop_back();
  return text;
}

// Download slots borrow the window record: decodeCard holds the started flag and displayChannel
// the slot id. Both helpers return references, so they also serve for assignment.
int32_t& SlotStarted(VideoWndInfo& slot) { return slot.decodeCard; }
int32_t& SlotId(VideoWndInfo& slot) { return slot.displayChannel; }

// Row of a finished download: I_Type from the record's type byte, the card number of a
// card recording.
RecordFileRow DownloadRow(const SubWndInfo& p, time_t now) {
  RecordFileRow row;
  row.deviceId = p.deviceId;
  row.channelIndex = p.recordBlock.channel;
  const uint8_t type = p.recordBlock.recordType;
  // Record type 0 stays 0, types 1 and 2 become 1, type 3 becomes 2 and everything above becomes
  // 3.
  row.type = type == 0 ? 0 : type <= 2 ? 1 : type == 3 ? 2 : 3;
  if (type == 3) {
    // For type 3 the file name field carries the card number. strnlen is needed because the text
    // may fill the field without a terminator.
    row.cardSerial.assign(p.recordBlock.fileName, strnlen(p.recordBlock.fileName, sizeof p.recordBlock.fileName));
  }
  row.startTime = TimeText(p.recordBlock.start);
  row.endTime = TimeText(p.recordBlock.end);
  row.fileType = 0;
  row.filePath = GetText(p.recordPath);
  row.fileLengthKb = static_cast<int32_t>(std::min<int64_t>(p.totalKb, INT32_MAX));
  row.updateTime = LocalTimeText(now, "%Y-%m-%d %H:%M:%S");
  return row;
}

}  // namespace

// ---- file naming ----

// ---- download slots ----

void CClientCore::SetDownloadReplayManager(CReplayManager* manager) { downloadReplay_ = manager; }

// Adds a waiting slot at the back. A request with the same device, channel, start and end as a
// listed one is refused with -1.
int CClientCore::AddDownloadSlot(int deviceId, const NetSdkRecordFile& record) {
  CScopedLock lock(playback_.Lock());
  int32_t largest = 0;
  for (VideoWndInfo& slot : downloadList_) {
    const SubWndInfo& p = slot.pictures[0];
    if (p.deviceId == deviceId && p.recordBlock.channel == record.channel && SameTime(p.recordBlock.start, record.start) &&
        SameTime(p.recordBlock.end, record.end)) {
      return -1;
    }
    largest = std::max(largest, SlotId(slot));
  }
  if (largest == INT32_MAX) return -1;
  VideoWndInfo slot;
  SlotStarted(slot) = 0;
  // One above the largest id in the list: with 2 and 5 present the new slot gets 6. Ids start at
  // 1, which leaves 0 free to mean no slot in startingSlotId_.
  SlotId(slot) = largest + 1;
  SubWndInfo& p = slot.pictures[0];
  p.deviceId = deviceId;
  p.channel = record.channel;
  p.realPlayHandle = 0;
  p.recordBlock = record;
  p.doneKb = 0;
  p.totalKb = 0;
  downloadList_.push_back(slot);
  return 0;
}

int CClientCore::GetDownloadSlots(std::vector<VideoWndInfo>& out) {
  CScopedLock lock(playback_.Lock());
  out.assign(downloadList_.begin(), downloadList_.end());
  return 0;
}

// Called both with and without the playback lock held, so that lock must allow the same thread to
// take it again. An id no longer in the list changes nothing.
void CClientCore::MoveSlotToBack(int32_t slotId) {
  CScopedLock lock(playback_.Lock());
  for (auto it = downloadList_.begin(); it != downloadList_.end(); ++it) {
    if (SlotId(*it) != slotId) continue;
    VideoWndInfo slot = *it;
    downloadList_.erase(it);
    downloadList_.push_back(slot);
    return;
  }
}

// Advances the front slot by one step and has to be called again and again. The slot's
// realPlayHandle is its state: 0 is waiting, -1 has failed, any other value is a running download.
// Failed and busy slots go to the back so the others get their turn.
int CClientCore::StepDownloadSlots() {
  VideoWndInfo slot;
  {
    CScopedLock lock(playback_.Lock());
    if (downloadList_.empty()) return 0;
    slot = downloadList_.front();
  }
  const int32_t id = SlotId(slot);
  const SubWndInfo& p = slot.pictures[0];
  if (p.realPlayHandle == -1) {
    MoveSlotToBack(id);
    return 0;
  }
  if (p.realPlayHandle == 0) {
    // The checks that may ask the download queue run without the playback lock.
    const int state = GetChannelReplayState(p.deviceId, p.recordBlock);
    // These two states do not count as failure: the handle stays 0 and the slot is tried again
    // when it returns to the front.
    if (state == 1 || state == 4) {
      MoveSlotToBack(id);
      return 0;
    }
    if (downloadReplay_ == nullptr) return 0;
    const std::string folder = TrimSeparators(SelectRecordFolder(config_.RecordDefalutDir));
    if (folder.empty()) return 0;  // waits at the front for space
    MakeDirectoryPath(folder + "/");
    const DeviceInfo device = GetDevice(p.deviceId);
    std::string path;
    if (BuildRecordFilePath(device, p.recordBlock.channel, LocalSecondsOf(p.recordBlock.start), "DOWNLOAD", path, 1, "") != 0) {
      CScopedLock lock(playback_.Lock());
      // A slot for which no file name can be built is removed for good rather than retried.
      std::erase_if(downloadList_, [id](VideoWndInfo& s) { return SlotId(s) == id; });
      return 0;
    }
    {
      CScopedLock lock(playback_.Lock());
      // From here until it is reset to 0, OnDownloadSlotPos stores progress of unknown handles;
      // leftovers of an earlier start are cleared with it.
      startingSlotId_ = id;
      earlyProgress_.clear();
    }
    // Progress that arrives before the handle is stored is kept in earlyProgress_.
    const int32_t handle = downloadReplay_->StartDownload(device.loginHandle, &p.recordBlock, path);
    bool orphan = false;
    {
      CScopedLock lock(playback_.Lock());
      startingSlotId_ = 0;
      std::map<int32_t, EarlyProgress> early;
      early.swap(earlyProgress_);
      // The lock was free during the start, so the slot may have been cancelled or moved; the id
      // shows whether the front is still the same one.
      if (downloadList_.empty() || SlotId(downloadList_.front()) != id) {
        orphan = handle > 0;  // the slot left while its download started
      } else if (handle == -1) {
        MoveSlotToBack(id);
        return 0;
      } else if (handle <= 0) {
        downloadList_.front().pictures[0].realPlayHandle = -1;
        MoveSlotToBack(id);
        return 0;
      } else {
        VideoWndInfo& front = downloadList_.front();
        SlotStarted(front) = 1;
        SubWndInfo& started = front.pictures[0];
        started.realPlayHandle = handle;
        SetText(started.recordPath, path);
        const auto e = early.find(handle);
        // Takes over what was reported for this handle before it was known here; entries of other
        // handles are discarded with the map.
        if (e != early.end()) {
          started.doneKb = e->second.doneKb;
          started.totalKb = e->second.totalKb;
          started.bytesFed = e->second.fileIndex;
          started.recordBlock.sizeKb = e->second.totalKb;
        }
      }
    }
    if (orphan) {
      // CancelDownloadSlot saw neither handle nor path for this slot, so stopping the download and
      // deleting its file is left to this place.
      downloadReplay_->Control(handle, CReplayManager::kKindDownload, 1, 0);
      DeleteFileIfExists(path);
      return 0;
    }
  }
  FinishSlotIfDone(id);
  return 0;
}

// Ends the front slot if it is complete: takes it off the list, stops its download and adds the
// index row. Removal happens under the lock, so the slot cannot be finished twice; the slower work
// follows on the copy.
void CClientCore::FinishSlotIfDone(int32_t slotId) {
  VideoWndInfo slot;
  {
    CScopedLock lock(playback_.Lock());
    if (downloadList_.empty() || SlotId(downloadList_.front()) != slotId) return;
    const SubWndInfo& p = downloadList_.front().pictures[0];
    const uint32_t size = p.recordBlock.sizeKb;
    const uint32_t done = static_cast<uint32_t>(p.doneKb);
    // A size of 0 means no size is known yet; without that test a fresh download with 0 of 0 KB
    // would count as complete.
    if (!((size != 0 && done >= size) || done == kDoneAll)) return;
    slot = downloadList_.front();
    downloadList_.pop_front();
  }
  const SubWndInfo& p = slot.pictures[0];
  if (downloadReplay_ != nullptr) downloadReplay_->Control(p.realPlayHandle, CReplayManager::kKindDownload, 1, 0);
  const RecordFileRow row = DownloadRow(p, platform::WallTime());
  if (recordList_.Insert(row) != 0) {
    TAVIX_LOG_ERROR("downloaded file kept without its index row: " + row.filePath);
  }
}

// Returns 1 when the handle belongs to the front slot, the one place where downloads run, and 0
// otherwise. It just stores the numbers; finishing is left to StepDownloadSlots.
int CClientCore::OnDownloadSlotPos(int32_t handle, uint32_t doneKb, uint32_t totalKb, int32_t fileIndex) {
  CScopedLock lock(playback_.Lock());
  if (!downloadList_.empty() && handle != 0 && handle != -1) {
    SubWndInfo& p = downloadList_.front().pictures[0];
    if (p.realPlayHandle == handle) {
      p.doneKb = doneKb;
      p.totalKb = totalKb;
      p.bytesFed = fileIndex;
      p.recordBlock.sizeKb = totalKb;
      return 1;
    }
  }
  // The limit applies to new handles; one already stored is still updated, so the newest numbers
  // win.
  if (startingSlotId_ != 0 && (earlyProgress_.size() < kMaxEarlyProgress || earlyProgress_.count(handle) != 0)) {
    earlyProgress_[handle] = EarlyProgress{doneKb, totalKb, fileIndex};
  }
  return 0;
}

// Takes the slot off the list first, then stops its download and last deletes the file, so nothing
// is still writing to it. An unknown id also returns 0.
int CClientCore::CancelDownloadSlot(int slotId) {
  VideoWndInfo slot;
  bool found = false;
  {
    CScopedLock lock(playback_.Lock());
    for (auto it = downloadList_.begin(); it != downloadList_.end(); ++it) {
      if (SlotId(*it) != slotId) continue;
      slot = *it;
      downloadList_.erase(it);
      found = true;
      break;
    }
  }
  if (!found) return 0;
  const SubWndInfo& p = slot.pictures[0];
  if (p.realPlayHandle != 0 && p.realPlayHandle != -1 && downloadReplay_ != nullptr) {
    downloadReplay_->Control(p.realPlayHandle, CReplayManager::kKindDownload, 1, 0);
  }
  const std::string path = GetText(p.recordPath);
  if (!path.empty()) DeleteFileIfExists(path);
  return 0;
}

int CClientCore::RequeueDeviceDownload(int deviceId) {
  int32_t id = 0;
  int32_t handle = 0;
  std::string path;
  {
    CScopedLock lock(playback_.Lock());
    if (downloadList_.empty()) return 0;
    VideoWndInfo& front = downloadList_.front();
    const SubWndInfo& p = front.pictures[0];
    // Acts just when the front slot is running and belongs to this device; waiting and failed
    // slots stay as they are.
    if (p.deviceId != deviceId || p.realPlayHandle == 0 || p.realPlayHandle == -1) return 0;
    id = SlotId(front);
    handle = p.realPlayHandle;
    path = GetText(p.recordPath);
  }
  if (downloadReplay_ != nullptr) downloadReplay_->Control(handle, CReplayManager::kKindDownload, 1, 0);
  {
    CScopedLock lock(playback_.Lock());
    for (VideoWndInfo& slot : downloadList_) {
      // The download was stopped without the lock and the list may have changed meanwhile, so the
      // slot is looked up again by its id.
      if (SlotId(slot) != id) continue;
      SubWndInfo& p = slot.pictures[0];
      // Back to waiting, so StepDownloadSlots starts it from the beginning. The path is cleared
      // too, as the next start builds its own and the partial file is deleted below.
      p.realPlayHandle = 0;
      p.doneKb = 0;
      std::memset(p.recordPath, 0, sizeof p.recordPath);
      break;
    }
    MoveSlotToBack(id);
  }
  if (!path.empty()) DeleteFileIfExists(path);
  return 0;
}

// ---- conversion jobs ----

int CClientCore::AddConvertJob(int deviceId, const std::string& folder, const NetSdkRecordFile& record) {
  const std::string outFolder = TrimSeparators(folder);
  if (outFolder.empty() || outFolder.size() > 4000) return -1;
  const DeviceInfo device = GetDevice(deviceId);
  std::string named;
  // Used for its naming rule alone: the folder and extension of the result are dropped, so
  // "/rec/a.mp4" with the folder "/out/" becomes "/out/a.avi".
  if (BuildRecordFilePath(device, record.channel, LocalSecondsOf(record.start), "DOWNLOAD", named, 1, "") != 0) {
    return -1;
  }
  std::string name = GetFileNameOfPath(named);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  // A name that consisted of an extension alone is empty by now and is refused.
  if (name.empty()) return -1;
  DownloadJob job;
  job.type = DownloadJob::kTypeDevice;
  job.record = record;
  job.deviceId = deviceId;
  // The device's file name may fill its field without a terminator, so its length is bounded by
  // the field.
  job.sourcePath.assign(record.fileName, strnlen(record.fileName, sizeof record.fileName));
  job.outputPath = outFolder + "/" + name + ".avi";
  job.state = 0;
  return downloadQueue_.AddJob(job) == 0 ? 0 : -1;
}

}  // namespace tavix
