/*
 * Connects the record window's playback interface to the program's records core. Most calls pass
 * straight through, some under another name, and return the core's result unchanged. The day query
 * calls do more: they look up the window's file list, accept that there may be none, and read the
 * shared query data under its lock.
 */
#include "View/records/CRecordManageDlgPlayback.h"

#include "core/IRecordsCore.h"
#include "core/RecordsCoreFunctions.h"
#include "ui/base/CScopedLock.h"

namespace tavix {

namespace {

// Holds no state besides the reference to the core, which must outlive this object.
class CorePlayback : public IRecordPlayback {
 public:
  explicit CorePlayback(IRecordsCore& core) : core_(core) {}

  int GetPlaybackWindowInfo(int window, VideoWndInfo& out) override { return core_.GetPlaybackWindowInfo(window, out); }
  int PlaybackControl(int window, int command, int value) override {
    return core_.PlaybackControl(window, command, value);
  }
  int StopPlaybackWindow(int window) override { return core_.StopPlaybackWindow(window); }
  int ClearPlaybackFileList(int window) override { return core_.ClearPlaybackFileList(window); }
  int SetPlaybackWindowSound(int window, int on) override { return core_.SetPlaybackWindowSound(window, on); }
  std::string SnapshotPlaybackWindow(int window) override { return core_.CapturePlaybackPicture(window); }
  int SetPlaybackWindowDisplayRegion(int window, int region, const PlaySdkRect& rect, const PlaySdkRect& reference,
                                     intptr_t display, int enable) override {
    return core_.SetPlaybackWindowDisplayRegion(window, region, rect, reference, display, enable);
  }
  int PlayNextFile(int window, intptr_t display) override { return core_.PlayNextListItem(window, display); }
  int IsPlaybackDrained(int window) override { return core_.IsPlaybackEnded(window); }
  int RefreshPlaybackPort(int window) override { return core_.RefreshPlaybackPort(window); }
  int GetAssociatedWindows(int window, std::vector<int>& out) override {
    return core_.GetSyncPlaybackWindows(window, out);
  }
  // kTablePlayback makes the core swap the playback windows.
  int SwapWindows(int a, int b) override { return core_.SwapWindows(a, b, kTablePlayback); }
  int GetPlaybackFileList(int window, int* current, std::vector<SubWndInfo>& items) override {
    return core_.GetPlaybackFileList(window, current, items);
  }
  int PlayFileFromList(int window, intptr_t display, int index) override {
    return core_.PlayListItem(window, display, index);
  }
  int GetPlaybackTimeOfDay(int window, int* hour, int* minute, int* second) override {
    return core_.GetPlaybackTime(window, hour, minute, second);
  }
  // The namespace is needed: without it the name would find this method itself and recurse without
  // end.
  std::string GetPlaybackErrorText(int code) override { return tavix::GetPlaybackErrorText(code); }
  void CancelDayQuery(int window) override {
    // A window without a file list has no query, so there is nothing to cancel.
    if (PlaybackFileList* files = core_.PlaybackFiles(window)) core_.CancelRecordDayQuery(files->query);
  }
  bool DayQueryPrepared(int window) override {
    PlaybackFileList* files = core_.PlaybackFiles(window);
    if (files == nullptr) return false;
    // The flag is read under the same lock as the day map.
    CScopedLock lock(files->query.dayMapLock);
    return files->query.prepared != 0;
  }
  // Calls read while the lock is held, so the map cannot be replaced during the visit. The reader
  // should be quick and must not keep the reference, which is only protected until it returns.
  // Without a file list or a map the result is false and read is not called.
  bool ReadDayMap(int window, const std::function<void(const RecordDayMap&)>& read) override {
    PlaybackFileList* files = core_.PlaybackFiles(window);
    if (files == nullptr) return false;
    CScopedLock lock(files->query.dayMapLock);
    if (!files->query.dayMap) return false;
    read(*files->query.dayMap);
    return true;
  }

 private:
  IRecordsCore& core_;
};

}  // namespace

// The caller owns the result and must keep core alive for as long as it is used.
std::unique_ptr<IRecordPlayback> MakeCorePlayback(IRecordsCore& core) { return std::make_unique<CorePlayback>(core); }

}  // namespace tavix
