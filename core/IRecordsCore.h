#pragma once
// What the record windows (queries, downloads, playback) need of the client core. CClientCore
// implements it.
//
// Threads: the UI thread unless a method says otherwise.
#include <cstdint>
#include <string>
#include <vector>

#include "config/RecordListFilter.h"
#include "config/RecordTimeQuery.h"
#include "core/BackupFileItem.h"
#include "core/CoreResults.h"
#include "core/IAppLog.h"
#include "core/IDeviceDirectory.h"
#include "core/VideoWndInfo.h"
#include "core/records/CDownloadQueue.h"
#include "core/records/CRecordQuery.h"
#include "core/records/RecordFileRecord.h"
#include "sdk/netsdk/NetSdk.h"
#include "sdk/playsdk/PlaySdk.h"

namespace tavix {

class IRecordsCore : public virtual IDeviceDirectory, public virtual IAppLog {
 public:
  ~IRecordsCore() override = default;

  // ---- playback windows (0..15) ----
  virtual int GetPlaybackWindowInfo(int window, VideoWndInfo& out) = 0;
  // 1 stop, 2 jump to percent of the size, 3 pause, 4 resume, 5 faster, 6 slower, 7 jump to
  // percent of the total, 8 jump to a second of the day.
  virtual int PlaybackControl(int window, int command, int value) = 0;
  virtual int StopPlaybackWindow(int window) = 0;
  virtual int SetPlaybackWindowSound(int window, int on) = 0;
  virtual int SetPlaybackWindowDisplayRegion(int window, int region, const PlaySdkRect& rect,
                                             const PlaySdkRect& reference, intptr_t displayWindow, int enable) = 0;
  virtual int GetPlaybackTime(int window, int* hour, int* minute, int* second) = 0;
  virtual int IsPlaybackEnded(int window) = 0;
  virtual int RefreshPlaybackPort(int window) = 0;
  // The picture's path, empty on any failure.
  virtual std::string CapturePlaybackPicture(int window) = 0;
  // Table 0 main, 1 playback. 0; -1 bad a; -2 bad b.
  virtual int SwapWindows(int a, int b, int table) = 0;
  virtual int AddPlaybackSyncWindow(int window) = 0;
  virtual int GetSyncPlaybackWindows(int window, std::vector<int>& out) = 0;
  // 1 when a playback window or a file list holds the local file.
  virtual int IsPlaybackFileOpen(const std::string& path) = 0;

  // ---- the playback windows' file lists and record-day requests ----
  // Null outside 0..15; the list outlives the windows.
  virtual PlaybackFileList* PlaybackFiles(int window) = 0;
  virtual int GetPlaybackFileList(int window, int* current, std::vector<SubWndInfo>& items) = 0;
  virtual int ClearPlaybackFileList(int window) = 0;
  // 0, or the failure of the open (-1 for a bad window or index).
  virtual PlaybackResult PlayListItem(int window, intptr_t display, int index) = 0;
  // 0, -1 when the list is empty or at its last item, or the failure of the open.
  virtual PlaybackResult PlayNextListItem(int window, intptr_t display) = 0;
  // The record-day query of a window's request (PlaybackFiles(w)->query): 0, or -1.
  virtual int32_t StartRecordDayQuery(RecordQueryRequest& request, int32_t notifyValue) = 0;
  // Never waits for the query's worker. 0.
  virtual int32_t CancelRecordDayQuery(RecordQueryRequest& request) = 0;

  // ---- device recordings ----
  // Up to three tries: 0 or -1. Blocks for the device's answer.
  virtual int32_t QueryRecordFiles(int32_t recordType, int32_t login, int32_t channel, const RecordTime* start,
                                   const RecordTime* end, const std::string& card, RecordFileRecord* buffer,
                                   uint32_t bufferSize, int32_t* count) = 0;
  // 1 when the device reports recordings in the span, else 0. Blocks for the answer.
  virtual int32_t QueryRecordExists(int32_t login, int32_t channel, const RecordTime* start,
                                    const RecordTime* end) = 0;
  // The device's card trade types and abnormal conditions. 0; -1.
  virtual int GetCardTradeLists(int deviceId, std::vector<std::string>& tradeTypes,
                                std::vector<std::string>& conditions) = 0;

  // ---- download slots and conversions ----
  // 0; -1 when a slot of the device, channel, start and end time exists.
  virtual int AddDownloadSlot(int deviceId, const NetSdkRecordFile& record) = 0;
  virtual int StepDownloadSlots() = 0;
  virtual int CancelDownloadSlot(int slotId) = 0;
  virtual int GetDownloadSlots(std::vector<VideoWndInfo>& out) = 0;
  // 0; -1 when no output name can be made.
  virtual int AddConvertJob(int deviceId, const std::string& folder, const NetSdkRecordFile& record) = 0;
  // The conversion queue: 0, or -1 when refused.
  virtual int32_t AddDownloadJob(const DownloadJob& job) = 0;
  // Non-zero when a local-file conversion has that source.
  virtual int32_t HasDownloadJobForFile(const std::string& path) = 0;

  // ---- the recording index and the backup list ----
  // Appends the rows matching the query's conditions. 0.
  virtual int QueryRecordListByTime(RecordTimeQuery& query) = 0;
  // 0; -1 on failure or for a filter without a condition.
  virtual int DeleteRecordListRows(const RecordListFilter& filter) = 0;
  // 1 when the path is the source of a backup job, else 0.
  virtual int IsBackupFile(const std::string& path) = 0;
  virtual int AddBackupFile(const BackupFileItem& item) = 0;
};

}  // namespace tavix
