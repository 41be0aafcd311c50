#pragma once
// The playback windows (0..15): their table and its lock, the file lists, the synchronised
// group and the speed steps, the opens by time, by file and from local files, the
// commands, and the replay manager whose callbacks feed the windows. The client core owns
// it and forwards to it; the core's download slots share its lock.
//
// Threads: the UI thread, except where a method says otherwise. The lock is taken before
// the play ports' own; a file list's lock is taken before the playback lock, never while
// it is held.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/CPlayPortPool.h"
#include "core/CoreResults.h"
#include "core/VideoWndInfo.h"
#include "core/records/CReplayManager.h"
#include "ui/base/CSectionLock.h"

namespace tavix {

// What the playback windows need of the rest of the core.
class IPlaybackHost {
 public:
  virtual ~IPlaybackHost() = default;
  // The device's login handle (0 for none).
  virtual int32_t DeviceLogin(int deviceId) = 0;
  // With the playback lock held: true when the active download slot reads the channel.
  virtual bool DownloadsChannel(int deviceId, int channel) = 0;
  // With the playback lock held (SDK callback threads): progress of a handle that no
  // playback window plays. 1 stored, else 0.
  virtual int OnDownloadProgress(int32_t handle, uint32_t doneKb, uint32_t totalKb, int32_t fileIndex) = 0;
};

class CPlaybackService {
 public:
  // The download queue's side of the channel checks and of the replay callbacks. Set
  // before any playback or download starts; an empty entry means no job. Called without
  // the playback lock.
  struct ReplayDownloadHooks {
    std::function<int(int deviceId, const NetSdkRecordFile& record, int runningOnly)> hasJobForChannel;
    std::function<int(int32_t handle, const uint8_t* data, uint32_t length)> onDownloadData;
    std::function<void(int32_t handle, uint32_t doneKb, uint32_t totalKb)> onDownloadPos;
  };

  // The host and the ports outlive the service. Starts the replay manager's reader.
  CPlaybackService(IPlaybackHost& host, CPlayPortPool& playPorts, const ReplaySdkApi& replaySdk);
  CPlaybackService(const CPlaybackService&) = delete;
  CPlaybackService& operator=(const CPlaybackService&) = delete;

  // The playback lock. It guards the window table, the group flags, the speed steps and
  // the count of opens in flight, and the core's download slots.
  CSectionLock& Lock() { return lock_; }
  CReplayManager& Replay() { return replay_; }
  void SetReplayDownloadHooks(ReplayDownloadHooks hooks) { hooks_ = std::move(hooks); }

  // Stops every remote playback of the device and clears its file lists.
  int StopDevicePlaybacks(int deviceId);
  // A lost network playback of the device's record channel: its windows lose their file
  // lists and stop, each posted emptied. 0.
  int StopChannelPlaybacks(int deviceId, int channel);

  // Opening a playback window; every open first stops the window.
  PlaybackResult OpenPlaybackByTime(int window, intptr_t display, int deviceId, int channel, const NetSdkTime& start,
                                    const NetSdkTime& end);
  PlaybackResult OpenPlaybackByFile(int window, intptr_t display, int deviceId, const NetSdkRecordFile& record);
  PlaybackResult OpenLocalPlayback(int window, int deviceId, int channel, intptr_t display, const std::string& path);
  PlaybackResult PlayLocalFiles(int window, int deviceId, int channel, intptr_t display,
                                const std::vector<std::string>& paths);
  PlaybackResult PlayDeviceFiles(int window, intptr_t display, int deviceId,
                                 const std::vector<NetSdkRecordFile>& records);
  PlaybackResult PlayListItem(int window, intptr_t display, int index);
  PlaybackResult PlayNextListItem(int window, intptr_t display);
  int GetPlaybackFileList(int window, int* current, std::vector<SubWndInfo>& items);
  int ClearPlaybackFileList(int window);
  // Any thread: the file list with its day query (null outside 0..15).
  PlaybackFileList* PlaybackFiles(int window);
  // Any thread.
  int GetPlaybackWindowInfo(int window, VideoWndInfo& out);
  // Any thread (the recycler, the download queue's checks).
  int IsPlaybackFileOpen(const std::string& path);
  int GetChannelReplayState(int deviceId, const NetSdkRecordFile& record);
  int AddPlaybackSyncWindow(int window);
  int GetSyncPlaybackWindows(int window, std::vector<int>& out);
  static std::string GetPlaybackErrorText(int code);
  // Swaps two windows' records (the caller holds the main window table's lock). 0.
  int SwapWindows(int a, int b);
  // Every window back to normal speed (and, with the group, out of the group).
  void ResetSpeedSteps();
  void ResetSpeedStepsAndGroup();

  int PlaybackControl(int window, int command, int value);
  int StopPlaybackWindow(int window);
  int SeekPlaybackToTime(int window, int second);
  int SetPlaybackWindowSound(int window, int on);
  int SetPlaybackWindowDisplayRegion(int window, int region, const PlaySdkRect& rect, const PlaySdkRect& reference,
                                     intptr_t displayWindow, int enable);
  int GetPlaybackTime(int window, int* hour, int* minute, int* second);
  int IsPlaybackEnded(int window);
  int RefreshPlaybackPort(int window);
  int GetPlaybackSpeedStep(int window);

  // Replay callbacks (user value: the service), on the SDK's and the local reader's threads.
  static void OnFileReplayPos(int32_t handle, uint32_t totalKb, uint32_t doneKb, intptr_t user);
  static void OnTimeReplayPos(int32_t handle, uint32_t totalKb, uint32_t doneKb, int32_t fileIndex,
                              const NetSdkRecordFile* record, intptr_t user);
  static int32_t OnReplayDataCallback(int32_t handle, int32_t dataType, const uint8_t* data, uint32_t length,
                                      intptr_t user);
  int OnReplayPos(int32_t handle, uint32_t doneKb, uint32_t totalKb, int32_t value);
  int OnReplayData(int32_t handle, const uint8_t* data, uint32_t length);
  // Any thread (stream events).
  int FindPlaybackStream(int32_t handle, int* deviceId, int* channel);
  int PostPlaybackStreamEvent(int32_t handle);

 private:
  friend struct PlaybackTestPeer;
  friend struct DownloadsTestAccess;

  CReplayManager::Callbacks ReplayCallbacks();
  // Stops the window and posts it emptied.
  void EmptyPlaybackWindow(int window);
  // Refused with the playback lock (the channel plays or downloads) or after it (it
  // converts); done when the channel is free.
  PlaybackResult CheckReplayChannel(int deviceId, int channel);
  // Starts a network playback into the window's port and fills its picture; the handle, or
  // -1 with the port closed.
  int32_t StartNetworkPlayback(int window, int deviceId, int32_t port, const NetSdkRecordFile& record,
                               intptr_t display, const std::function<int32_t(int32_t login)>& start);
  // Opens one file-list item (the list lock held): done or the open's failure.
  PlaybackResult OpenListItem(int window, intptr_t display, const SubWndInfo& item);
  // Moves a port from one speed level to another, one step a call.
  void StepPortSpeed(int32_t port, int32_t fromLevel, int32_t toLevel);

  IPlaybackHost& host_;
  CPlayPortPool& playPorts_;
  CSectionLock lock_;
  std::array<VideoWndInfo, kPlaybackWindowCount> windows_{};      // guarded by lock_
  std::array<PlaybackFileList, kPlaybackWindowCount> fileLists_;  // each guarded by its own lock
  std::array<int32_t, kPlaybackWindowCount> syncFlags_{};         // guarded by lock_
  std::array<int32_t, kPlaybackWindowCount> speedSteps_{3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};  // lock_
  int opening_ = 0;              // guarded by lock_: network opens waiting for their handle
  ReplayDownloadHooks hooks_;    // set before the first playback, then only read
  CReplayManager replay_;        // last: its reader starts once the windows exist
};

}  // namespace tavix
