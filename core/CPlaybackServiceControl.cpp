// The playback commands (stop, seek, pause, speed, a jump to a time of day), the per-window
// settings and the replay callbacks that bring progress and stream data.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/CPlaybackService.h"
#include "platform/Log.h"
#include "ui/base/CScopedLock.h"

namespace tavix {

namespace {

// Runs a playback window once it is open: commands and seeks go out to the replay source and the
// play port, while progress and stream data come back in on callback threads. Both directions meet
// in the window's first picture, whose realPlayHandle tells a callback which window it feeds, with
// 0 meaning idle. PlaybackControl and the seek drop the playback lock around stops, because a stop
// waits for callbacks that take the same lock. A callback whose handle matches no window is passed
// on to the download side.
constexpr uint32_t kControlDoneAll = 0xFFFFFFFFu;
constexpr uint8_t kControlByTimeRecordType = 255;
constexpr int kSecondsPerDay = 86400;
// Speed levels run from 0 to 6 with 3 as normal, so a port can be three steps slower or three
// faster.
constexpr int32_t kNormalLevel = 3;
constexpr int32_t kTopLevel = 6;

bool ValidControlWindow(int window) { return window >= 0 && window < kPlaybackWindowCount; }
size_t WindowAt(int window) { return static_cast<size_t>(window); }

// A by-time seek steps over seconds of the day map that hold either value.
bool NoRecordingAt(uint8_t value) { return value == 126 || value == 127; }

// Packs the fields into one comparable number. Each multiplier exceeds its field's largest value,
// so a later date never sorts lower: 31 January gives 1*32+31 = 63 for month and day, 1 February
// gives 2*32+1 = 65. The result orders times but is not a count of elapsed seconds.
int64_t TimeOrder(const NetSdkTime& t) {
  return ((((static_cast<int64_t>(t.year) * 13 + t.month) * 32 + t.day) * 24 + t.hour) * 60 + t.minute) * 60 + t.second;
}

// An all-zero time packs to 0, which marks a range end as not given.
bool IsUnset(const NetSdkTime& t) { return TimeOrder(t) == 0; }

// Clips a record time into a range; an unset range clips nothing.
NetSdkTime ClampRecordTime(const NetSdkTime& time, const NetSdkTime& from, const NetSdkTime& to) {
  if (IsUnset(from) && IsUnset(to)) return time;
  if (!IsUnset(from) && TimeOrder(time) < TimeOrder(from)) return from;
  if (!IsUnset(to) && TimeOrder(time) > TimeOrder(to)) return to;
  return time;
}

// The date is dropped, so times are comparable only within one day. The seek clips records to the
// queried range first, so that a file begun at 23:50 the evening before counts from the range
// start.
int SecondOfDay(const NetSdkTime& t) { return t.hour * 3600 + t.minute * 60 + t.second; }

// The replay control takes a 32-bit value, so a larger position is held at the maximum instead of
// wrapping negative: 5000000000 becomes 2147483647.
int32_t ToSeekValue(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

// At most one of the loops runs, and equal levels do nothing. Going from 3 to 5 makes two Fast
// calls, from 3 to 1 two Slow calls. The caller must pass the level the port really has, since the
// port is only moved relative to it.
void CPlaybackService::StepPortSpeed(int32_t port, int32_t fromLevel, int32_t toLevel) {
  for (int32_t level = fromLevel; level < toLevel; ++level) playPorts_.Fast(port);
  for (int32_t level = fromLevel; level > toLevel; --level) playPorts_.Slow(port);
}

int CPlaybackService::StopPlaybackWindow(int window) { return PlaybackControl(window, 1, 0); }

int CPlaybackService::GetPlaybackSpeedStep(int window) {
  if (!ValidControlWindow(window)) return -1;
  CScopedLock lock(lock_);
  return speedSteps_[WindowAt(window)];
}

// Returns -1 for a bad window or one without an open single picture, so stopping an idle window
// also gives -1. An unknown command on an open window does nothing and returns 0.
int CPlaybackService::PlaybackControl(int window, int command, int value) {
  // Handed over before the playback lock is taken, because the seek takes the file list's lock,
  // which must come first.
  if (command == 8) return SeekPlaybackToTime(window, value);
  if (!ValidControlWindow(window)) return -1;
  CScopedLock lock(lock_);
  VideoWndInfo& wnd = windows_[WindowAt(window)];
  SubWndInfo& picture = wnd.pictures[0];
  if (wnd.pictureCount != 1 || picture.realPlayHandle == 0) return -1;
  switch (command) {
    case 1: {
      const int32_t handle = picture.realPlayHandle;
      const int32_t kind = picture.kind;
      // The stop waits for the source's callbacks, which take this lock.
      lock.Unlock();
      replay_.Control(handle, kind, CReplayManager::kOpStop, 0);
      lock.Lock();
      // The lock was free during the stop, so another thread may have changed the window. Port and
      // picture are cleared only if they still belong to the stopped handle.
      if (picture.realPlayHandle == handle) {
        playPorts_.ClosePort(picture.port);
        picture.Reset();
      }
      syncFlags_[WindowAt(window)] = 0;
      break;
    }
    // Both commands take a percentage. Command 2 applies it to the record's size in KB, command 7
    // to the total reported by the progress callback. With a size of 2000 KB, a value of 25 asks
    // for position 500.
    case 2:
    case 7: {
      const bool bySize = command == 2;
      const uint32_t done = static_cast<uint32_t>(picture.doneKb);
      const uint64_t whole = bySize ? picture.recordBlock.sizeKb : static_cast<uint64_t>(picture.totalKb);
      if (picture.kind == kPictureNetPlayback && (done == kControlDoneAll || (whole > 0 && done >= whole))) {
        // The source delivered everything: start it again to jump inside it.
        const int32_t oldHandle = picture.realPlayHandle;
        // Copied while the lock is held, since the restart below runs without it.
        const NetSdkRecordFile record = picture.recordBlock;
        const int32_t channel = picture.channel;
        const int32_t deviceId = picture.deviceId;
        // Data of the new handle can arrive before the handle is stored in the picture. While this
        // count is above zero, OnReplayData refuses such a block so that it is offered again,
        // instead of dropping it.
        ++opening_;
        lock.Unlock();
        replay_.Control(oldHandle, CReplayManager::kKindNetwork, CReplayManager::kOpStop, 0);
        const int32_t login = host_.DeviceLogin(deviceId);
        const int32_t handle = record.recordType == kControlByTimeRecordType
                                   ? replay_.PlayBackByTime(login, channel, &record.start, &record.end)
                                   : replay_.PlayBackByFile(login, &record);
        lock.Lock();
        --opening_;
        if (handle != 0 && handle != -1) {
          picture.realPlayHandle = handle;
          picture.doneKb = 0;
        }
      }
      const int64_t percent = std::clamp(value, 0, 100);
      // 64-bit: a by-time record counts 0x40000000 KB.
      const int64_t position = percent * static_cast<int64_t>(whole) / 100;
      replay_.Control(picture.realPlayHandle, picture.kind, bySize ? CReplayManager::kOpPosition : CReplayManager::kOpTime,
                      ToSeekValue(position));
      picture.bytesFed = bySize ? position * 1024 : position;
      playPorts_.Flush(picture.port);
      break;
    }
    case 3:
      picture.paused = 1;
      playPorts_.Pause(picture.port, 1);
      break;
    case 4:
      picture.paused = 0;
      playPorts_.Pause(picture.port, 0);
      StepPortSpeed(picture.port, picture.speedLevel, kNormalLevel);
      picture.speedLevel = kNormalLevel;
      break;
    case 5:
      if (picture.speedLevel < kTopLevel) {
        playPorts_.Fast(picture.port);
        ++picture.speedLevel;
      }
      // Kept per window as well as in the picture, so a seek that reopens the playback can bring
      // the new port back to this level.
      speedSteps_[WindowAt(window)] = picture.speedLevel;
      break;
    case 6:
      if (picture.speedLevel > 0) {
        playPorts_.Slow(picture.port);
        --picture.speedLevel;
      }
      speedSteps_[WindowAt(window)] = picture.speedLevel;
      break;
    default:
      break;
  }
  return 0;
}

// Jumps to a second of the day. A by-time list reopens the playback from that time, while a list
// of files picks the file that covers it and moves inside it. A second outside 0..86399, an empty
// list or no recording from that second on returns 0 and leaves the current playback alone.
int CPlaybackService::SeekPlaybackToTime(int window, int second) {
  if (!ValidControlWindow(window)) return -1;
  if (second < 0 || second >= kSecondsPerDay) return 0;
  PlaybackFileList& list = fileLists_[WindowAt(window)];
  SubWndInfo first;
  bool byTime = false;
  {
    // Only copies are taken here, so the by-time open below runs without the list lock.
    CScopedLock lock(list.lock);
    if (list.items.empty()) return 0;
    first = list.items.front();
    byTime = list.query.byTime != 0;
  }

  if (byTime) {
    int target = second;
    {
      CScopedLock lock(list.query.dayMapLock);
      // Moves forward to the next recorded second. Without a day map the requested second is used
      // as it is.
      if (list.query.dayMap) {
        const RecordDayMap& map = *list.query.dayMap;
        int at = second;
        while (at < kSecondsPerDay && NoRecordingAt(map[static_cast<size_t>(at)])) ++at;
        if (at >= kSecondsPerDay) return 0;
        target = at;
      }
    }
    std::vector<int> group;
    // Asked before the open, because every open first stops the window and the stop clears its
    // group flag; the flag is set again afterwards.
    const bool wasInGroup = GetSyncPlaybackWindows(window, group) == 0;
    NetSdkTime from = first.recordBlock.start;
    // Splits the second of the day: 3725 becomes 01:02:05.
    from.hour = target / 3600;
    from.minute = target / 60 % 60;
    from.second = target % 60;
    const int result =
        OpenPlaybackByTime(window, first.playbackWindow, first.deviceId, first.channel, from, first.recordBlock.end);
    if (result != 0) return result;
    CScopedLock lock(lock_);
    SubWndInfo& picture = windows_[WindowAt(window)].pictures[0];
    picture.speedLevel = speedSteps_[WindowAt(window)];
    picture.kind = kPictureNetPlayback;
    if (wasInGroup) syncFlags_[WindowAt(window)] = 1;
    playPorts_.Flush(picture.port);
    StepPortSpeed(picture.port, kNormalLevel, picture.speedLevel);
    return result;
  }

  CScopedLock listLock(list.lock);
  const NetSdkTime& rangeStart = list.query.dayQuery.start;
  const NetSdkTime& rangeEnd = list.query.dayQuery.end;
  int target = second;
  int chosen = -1;
  int s = 0;
  int e = 0;
  // The first file that covers the target or begins after it wins, so the list must be in time
  // order. With files at 08:00-09:00 and 10:00-11:00, a target of 09:30 picks the second file and
  // moves the target to 10:00. s and e keep the chosen file's bounds for the position below.
  for (size_t i = 0; i < list.items.size(); ++i) {
    const NetSdkRecordFile& record = list.items[i].recordBlock;
    s = SecondOfDay(ClampRecordTime(record.start, rangeStart, rangeEnd));
    e = SecondOfDay(ClampRecordTime(record.end, rangeStart, rangeEnd));
    if (s <= target && target <= e) {
      chosen = static_cast<int>(i);
      break;
    }
    if (target < s) {  // a gap between files is skipped forward
      chosen = static_cast<int>(i);
      target = s;
      break;
    }
  }
  if (chosen < 0) return 0;
  const SubWndInfo item = list.items[static_cast<size_t>(chosen)];
  const bool last = static_cast<size_t>(chosen) + 1 == list.items.size();
  // The current file is reused for a jump inside it, except that the last file of the list is
  // reopened every time.
  const bool reopen = chosen != list.current || last;
  if (reopen) {
    StopPlaybackWindow(window);
    PlayListItem(window, item.playbackWindow, chosen);
  }
  CScopedLock lock(lock_);
  SubWndInfo& picture = windows_[WindowAt(window)].pictures[0];
  // The reopen may have failed, which leaves no handle to position.
  if (picture.realPlayHandle == 0) return 0;
  // A new port starts at normal speed; a kept one at the level it had.
  const int32_t portLevel = reopen ? kNormalLevel : picture.speedLevel;
  picture.speedLevel = speedSteps_[WindowAt(window)];
  // The s < e test keeps a record of zero length from dividing by zero.
  if (s <= target && s < e) {
    // Assumes data spread evenly over time. For a 6000 KB file from 3600 to 7200, a target of 4500
    // gives 6000 * 900 / 3600 = 1500 KB.
    const auto position = static_cast<int64_t>(static_cast<double>(item.recordBlock.sizeKb) * (target - s) / (e - s));
    picture.bytesFed = position * 1024;
    replay_.Control(picture.realPlayHandle, picture.kind, CReplayManager::kOpPosition, ToSeekValue(position));
    playPorts_.Flush(picture.port);
  }
  StepPortSpeed(picture.port, portLevel, picture.speedLevel);
  return 0;
}

int CPlaybackService::SetPlaybackWindowSound(int window, int on) {
  // Window -1 addresses no single window: turning sound off stops it through the pool, turning it
  // on does nothing.
  if (window == -1) {
    if (on == 0) playPorts_.StopSound(-1);
    return 0;
  }
  if (!ValidControlWindow(window)) return -1;
  CScopedLock lock(lock_);
  const SubWndInfo& picture = windows_[WindowAt(window)].pictures[0];
  if (picture.realPlayHandle == 0) {
    playPorts_.StopSound(-1);
    return -1;
  }
  if (on == 1) {
    playPorts_.PlaySound(picture.port);
  } else {
    playPorts_.StopSound(picture.port);
  }
  return 0;
}

int CPlaybackService::SetPlaybackWindowDisplayRegion(int window, int region, const PlaySdkRect& rect,
                                                     const PlaySdkRect& reference, intptr_t displayWindow,
                                                     int enable) {
  if (!ValidControlWindow(window)) return -1;
  CScopedLock lock(lock_);
  const VideoWndInfo& wnd = windows_[WindowAt(window)];
  // A window on a decode card is refused with -2. One without a device returns 0 with nothing set.
  if (wnd.decodeCard != 0) return -2;
  const SubWndInfo& picture = wnd.pictures[0];
  if (wnd.pictureCount == 1 && picture.deviceId != 0) {
    playPorts_.SetDisplayRegion(picture.port, region, rect, reference, displayWindow, enable);
  }
  return 0;
}

int CPlaybackService::GetPlaybackTime(int window, int* hour, int* minute, int* second) {
  if (!ValidControlWindow(window)) return -1;
  CScopedLock lock(lock_);
  const VideoWndInfo& wnd = windows_[WindowAt(window)];
  const SubWndInfo& picture = wnd.pictures[0];
  // On this early return the output values stay untouched. Past it they are written whatever the
  // port returns, and null pointers are skipped.
  if (wnd.pictureCount != 1 || picture.deviceId == 0 || picture.realPlayHandle == 0 || wnd.decodeCard != 0) return -1;
  int32_t h = 0;
  int32_t m = 0;
  int32_t s = 0;
  const int32_t result = playPorts_.GetPlayTime(picture.port, &h, &m, &s);
  if (hour != nullptr) *hour = h;
  if (minute != nullptr) *minute = m;
  if (second != nullptr) *second = s;
  return result;
}

int CPlaybackService::IsPlaybackEnded(int window) {
  // A bad or idle window counts as ended, so a caller polling for the end does not wait on it.
  if (!ValidControlWindow(window)) return 1;
  CScopedLock lock(lock_);
  const SubWndInfo& picture = windows_[WindowAt(window)].pictures[0];
  if (picture.realPlayHandle == 0) return 1;
  return playPorts_.IsPlayEnded(picture.port);
}

int CPlaybackService::RefreshPlaybackPort(int window) {
  if (!ValidControlWindow(window)) return -1;
  CScopedLock lock(lock_);
  const VideoWndInfo& wnd = windows_[WindowAt(window)];
  if (wnd.pictureCount == 1 && wnd.pictures[0].realPlayHandle != 0) playPorts_.Ordinal38(wnd.pictures[0].port);
  return 0;
}

// ---- replay callbacks ----

void CPlaybackService::OnFileReplayPos(int32_t handle, uint32_t totalKb, uint32_t doneKb, intptr_t user) {
  auto* service = reinterpret_cast<CPlaybackService*>(user);
  // The callback delivers total before done, while OnReplayPos takes done first. The -1 fills the
  // file index, which this callback does not carry.
  if (service != nullptr) service->OnReplayPos(handle, doneKb, totalKb, -1);
}

void CPlaybackService::OnTimeReplayPos(int32_t handle, uint32_t totalKb, uint32_t doneKb, int32_t fileIndex,
                                       const NetSdkRecordFile*, intptr_t user) {
  auto* service = reinterpret_cast<CPlaybackService*>(user);
  if (service == nullptr) return;
  // The end marker is replaced by the total, so a finished by-time playback is stored as done
  // equal to total: a total of 5000 is stored as 5000 of 5000.
  service->OnReplayPos(handle, doneKb == kControlDoneAll ? totalKb : doneKb, totalKb, fileIndex);
}

int32_t CPlaybackService::OnReplayDataCallback(int32_t handle, int32_t, const uint8_t* data, uint32_t length,
                                               intptr_t user) {
  auto* service = reinterpret_cast<CPlaybackService*>(user);
  if (service == nullptr) return 0;
  // Turns the service's result into the callback's: 1 for a block that is dealt with, 0 for one
  // that was refused.
  return service->OnReplayData(handle, data, length) >= 0 ? 1 : 0;
}

int CPlaybackService::OnReplayPos(int32_t handle, uint32_t doneKb, uint32_t totalKb, int32_t value) {
  {
    CScopedLock lock(lock_);
    bool found = false;
    for (VideoWndInfo& wnd : windows_) {
      SubWndInfo& picture = wnd.pictures[0];
      // Idle windows hold handle 0, so a callback with handle 0 must not match them.
      if (wnd.pictureCount != 1 || handle == 0 || picture.realPlayHandle != handle) continue;
      picture.doneKb = doneKb;
      picture.totalKb = totalKb;
      found = true;
      break;
    }
    if (!found && handle != 0) host_.OnDownloadProgress(handle, doneKb, totalKb, value);
  }
  // Runs after the lock is released, as the hooks require, and also for handles that a window
  // plays.
  if (hooks_.onDownloadPos) hooks_.onDownloadPos(handle, doneKb, totalKb);
  return 0;
}

int CPlaybackService::OnReplayData(int32_t handle, const uint8_t* data, uint32_t length) {
  if (data == nullptr || length > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return -1;
  bool opening = false;
  {
    CScopedLock lock(lock_);
    for (VideoWndInfo& wnd : windows_) {
      SubWndInfo& picture = wnd.pictures[0];
      if (handle == 0 || picture.realPlayHandle != handle) continue;
      // Refusing the block while paused keeps it with the source instead of losing it.
      if (picture.paused == 1 || wnd.decodeCard != 0) return -1;
      // bytesFed grows only after the port has accepted the block, so a block offered again is not
      // counted twice.
      if (playPorts_.InputData(picture.port, data, static_cast<int32_t>(length)) <= 0) return -1;
      picture.bytesFed += length;
      return 0;
    }
    // Read under the lock, because the answer is needed after the hook has run without it.
    opening = opening_ > 0;
  }
  if (hooks_.onDownloadData) {
    const int result = hooks_.onDownloadData(handle, data, length);
    // A positive result means the download could not take the block, 0 that it did, and a negative
    // one that the handle is not a download's.
    if (result > 0) return -1;
    if (result == 0) return 0;
  }
  // Nobody owns the handle: a source still being opened is offered again, any other dropped.
  return opening ? -1 : 0;
}

}  // namespace tavix
