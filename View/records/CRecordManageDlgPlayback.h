#pragma once
// What the record management window and its two playback bars ask of the client core's
// playback windows, in one interface: the program passes the core (MakeCorePlayback),
// tests a recording double.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/VideoWndInfo.h"
#include "core/records/CRecordQuery.h"
#include "sdk/playsdk/PlaySdk.h"

namespace tavix {

class IRecordsCore;

class IRecordPlayback {
 public:
  virtual ~IRecordPlayback() = default;
  // A copy of the window's record: 0, or -1 for a bad window.
  virtual int GetPlaybackWindowInfo(int window, VideoWndInfo& out) = 0;
  // Commands: 1 stop, 2 seek to percent of the size, 3 pause, 4 resume, 5 faster, 6 slower,
  // 7 seek to percent of the total, 8 seek to a second of the day.
  virtual int PlaybackControl(int window, int command, int value) = 0;
  virtual int StopPlaybackWindow(int window) = 0;
  virtual int ClearPlaybackFileList(int window) = 0;
  // Window -1 with 0: every playback window's sound off. 0 on success.
  virtual int SetPlaybackWindowSound(int window, int on) = 0;
  // The picture's path; empty on failure.
  virtual std::string SnapshotPlaybackWindow(int window) = 0;
  virtual int SetPlaybackWindowDisplayRegion(int window, int region, const PlaySdkRect& rect,
                                             const PlaySdkRect& reference, intptr_t display, int enable) = 0;
  // The next item of the window's file list: 0 when it plays.
  virtual int PlayNextFile(int window, intptr_t display) = 0;
  // 1 when the window's port has shown everything it was given.
  virtual int IsPlaybackDrained(int window) = 0;
  virtual int RefreshPlaybackPort(int window) = 0;
  // 0 and the associated windows when the window is one of them.
  virtual int GetAssociatedWindows(int window, std::vector<int>& out) = 0;
  virtual int SwapWindows(int a, int b) = 0;
  virtual int GetPlaybackFileList(int window, int* current, std::vector<SubWndInfo>& items) = 0;
  virtual int PlayFileFromList(int window, intptr_t display, int index) = 0;
  virtual int GetPlaybackTimeOfDay(int window, int* hour, int* minute, int* second) = 0;
  virtual std::string GetPlaybackErrorText(int code) = 0;
  // Ends the window's record-day query at once (never waits).
  virtual void CancelDayQuery(int window) = 0;
  // True when the window's record-day request is prepared.
  virtual bool DayQueryPrepared(int window) = 0;
  // Runs read over the window's day map under the request's block lock; false (read not
  // run) when the request has no map.
  virtual bool ReadDayMap(int window, const std::function<void(const RecordDayMap&)>& read) = 0;
};

std::unique_ptr<IRecordPlayback> MakeCorePlayback(IRecordsCore& core);

}  // namespace tavix
