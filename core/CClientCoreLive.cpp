// Opening and closing live video in the main windows, the device logout cascade, PTZ
// through a window and the windows' bit rates; the alarm-link and e-map closes it uses.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <thread>

#include "config/RecordFileRow.h"
#include "core/CClientCore.h"
#include "core/liveview/CExtScreenWndTable.h"
#include "platform/AppMessages.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "ui/base/CScopedLock.h"

namespace tavix {

namespace {

// Stands in the record row for a multi-view picture's own channel. OpenVideo likewise counts
// channel numbers below 1000 as single live channels.
constexpr int32_t kMultiViewRowChannel = 1000;

// The alarm and e-map closes add kTableAlarm or kTableEmap to the state, so one message can tell
// which table the window number belongs to; main windows send no table flag.
void PostLiveWindowState(int window, int32_t state) {
  platform::PostToMainWindow(platform::WM_VIDEO_STATE, window, state);
}

bool IsLive(const SubWndInfo& picture) {
  return picture.kind == kPictureLive || picture.kind == kPictureMultiView;
}

}  // namespace

// Hands out a copy made under the lock, so the caller can walk the list without holding it.
std::vector<MonitorWndItem> CClientCore::WindowBindings() {
  CScopedLock lock(windowTableLock_);
  return {windowBindings_.begin(), windowBindings_.end()};
}

// Replaces the real waiting in Pause, which receives the same milliseconds; an empty function
// brings the real sleep back.
void CClientCore::SetPtzSleep(std::function<void(int ms)> sleep) { ptzSleep_ = std::move(sleep); }

// Leaves port and lastPtzCommand alone: CloseVideo still needs the port after this call to flush
// or close it. The alarm fields, fluency and quality belong to the whole window, so they are reset
// even when only one of several pictures closes.
void CClientCore::ClearLivePicture(VideoWndInfo& window, SubWndInfo& picture) {
  picture.deviceId = 0;
  picture.kind = kPictureEmpty;
  picture.realPlayHandle = 0;
  picture.channel = 0;
  picture.streamType = 0;
  picture.recordName[0] = '\0';
  picture.recordPath[0] = '\0';
  window.alarmAction[AlarmLinkAction::kDevice] = 0;
  window.alarmAction[AlarmLinkAction::kAlarmDevice] = 0;
  window.alarmFlag = 0;
  window.fluency = 3;
  window.pictureQuality = 0;
}

// Must run while the picture still has its stream handle and record path, so before
// ClearLivePicture and StopRealPlay. A negative size means no recording was found; then no row is
// added.
int32_t CClientCore::FinishPictureRecording(const SubWndInfo& picture, int32_t channelForRow, int32_t rowType,
                                            int32_t sourceDevice, int32_t sourceChannel) {
  const int32_t sizeKb = realPlayShare_.SetRecordFile(picture.realPlayHandle, picture.recordPath, 0);
  if (sizeKb < 0) {
    TAVIX_LOG_WARN(std::string("recording stop found no such recording; the file is kept: ") + picture.recordPath);
    return -1;
  }
  AddRecordRow(picture, channelForRow, sizeKb, rowType, sourceDevice, sourceChannel);
  return sizeKb;
}

// Looks through the main windows, alarm windows, e-map window, configuration preview and external
// screens, and stops at the first hit. The stream state messages rest on it: OpenVideo announces a
// channel that was not shown before, and AnnounceChannelClosed one that is no longer shown. The
// lock covers only the main windows.
bool CClientCore::ChannelShown(int deviceId, int channel) {
  {
    CScopedLock lock(windowTableLock_);
    for (int w = 0; w < windowCount_; ++w) {
      for (const SubWndInfo& picture : mainWindows_[static_cast<size_t>(w)].pictures) {
        if (picture.kind != kPictureEmpty && picture.HasStream() && picture.deviceId == deviceId &&
            picture.channel == channel) {
          return true;
        }
      }
    }
  }
  for (int w = 0; w < alarmWindowCount_ && w < kAlarmWindowTableSize; ++w) {
    const SubWndInfo& picture = alarmWindows_[static_cast<size_t>(w)].pictures[0];
    if (picture.kind != kPictureEmpty && picture.HasStream() && picture.deviceId == deviceId &&
        picture.channel == channel) {
      return true;
    }
  }
  const SubWndInfo& emap = emapWindow_[0].pictures[0];
  if (emap.HasStream() && emap.deviceId == deviceId && emap.channel == channel) return true;
  if (configPreview_.HasStream() && configPreview_.deviceId == deviceId && configPreview_.channel == channel) {
    return true;
  }
  return extScreens_.IsChannelShown(deviceId, channel) != 0;
}

// Call it after the picture has been cleared in its table, otherwise ChannelShown finds that same
// picture and nothing is posted. With a channel open in two windows, closing the first stays
// silent and closing the second posts 0.
void CClientCore::AnnounceChannelClosed(const SubWndInfo& picture) {
  if (ChannelShown(picture.deviceId, picture.channel)) return;
  platform::PostToMainWindow(platform::WM_STREAM_STATE, StreamKey(picture.deviceId, picture.channel), 0);
}

// A null action is an ordinary opening, any other an alarm's. The steps are: reuse a picture that
// already shows the channel, respect an alarm holding the window, free what is in the way, then
// start the stream in the first usable picture. The lock is held throughout, and CloseVideo and
// ChannelShown take it again, so it has to be re-entrant.
OpenResult CClientCore::OpenVideo(int deviceId, int channel, int window, intptr_t drawWindow, const AlarmLinkAction* action,
                           int streamType) {
  if (window < 0 || window >= windowCount_) return kOpenBadIndex;
  const bool alarm = action != nullptr;
  AlarmLinkAction copy{};
  if (alarm) {
    // Stamping the tick on a copy leaves the caller's action unchanged. Without an alarm the copy
    // stays value-initialised, and storing it below clears the window's former action.
    copy = *action;
    // The low bits of the monotonic clock; readers compare by modular difference.
    copy[AlarmLinkAction::kTick] = static_cast<int32_t>(static_cast<uint32_t>(platform::MonotonicMs() & 0xFFFFFFFF));
  }
  CScopedLock lock(windowTableLock_);
  VideoWndInfo& info = mainWindows_[static_cast<size_t>(window)];
  const int count = std::clamp(info.pictureCount, 1, kPicturesPerWindow);

  // Already shown.
  for (int p = 0; p < count; ++p) {
    const SubWndInfo& picture = info.pictures[static_cast<size_t>(p)];
    if (picture.kind == kPictureEmpty || picture.deviceId != deviceId || picture.channel != channel) continue;
    // An ordinary request for the stream already on screen restarts nothing, but it does end an
    // alarm's hold on the window.
    if (!alarm && picture.streamType == streamType) {
      info.alarmAction = copy;
      info.alarmFlag = 0;
      RepublishRoutes();
      return kOpenDone;
    }
    if (alarm && count == 1) {
      // The layout is saved only if no action was in place. A second alarm on the same window
      // would otherwise replace the operator's saved pictures with the first alarm's.
      if (info.alarmAction.Empty() && copy[AlarmLinkAction::kResumeTask] == 1) {
        info.savedPictures = info.pictures;
        info.savedPictureCount = info.pictureCount;
      }
      info.alarmAction = copy;
      info.alarmFlag = 1;
      RepublishRoutes();
      return kOpenDone;
    }
  }
  // Reached only if the loop above found no match, so while the flag is 1 any other request, from
  // an alarm too, is turned away.
  if (info.alarmFlag == 1) return kOpenAlarmVideoHolds;

  // Free the window.
  bool anyStream = false;
  for (int p = 0; p < count; ++p) anyStream = anyStream || info.pictures[static_cast<size_t>(p)].HasStream();
  if (anyStream) {
    if (alarm) {
      info.savedPictureCount = info.pictureCount;
      // Pictures must be saved before CloseVideo clears them. When resuming is not asked for, the
      // count of 0 and the reset first entry leave nothing from an earlier alarm to be restored.
      if (copy[AlarmLinkAction::kResumeTask] == 1) {
        info.savedPictures = info.pictures;
      } else {
        info.savedPictureCount = 0;
        info.savedPictures[0].Reset();
      }
      // The ports are closed as well, since the window shrinks to a single picture.
      CloseVideo(window, -1, 0);
      SetWindowStreamCount(window, 1);
      PostLiveWindowState(window, 0);
    } else if (count == 1) {
      // Keeping the port lets the new stream draw through it: the opening loop finds port >= 0 and
      // opens no other.
      CloseVideo(window, -1, 1);
      PostLiveWindowState(window, 0);
    } else {
      // In a split window the other pictures keep playing. Only this device's pictures that clash
      // with the request are closed: the same channel in another stream type, or a multi-view when
      // another view is asked for.
      for (int p = 0; p < count; ++p) {
        const SubWndInfo& picture = info.pictures[static_cast<size_t>(p)];
        if (picture.deviceId != deviceId) continue;
        const bool otherType = picture.kind == kPictureLive && picture.channel == channel &&
                               picture.streamType != streamType;
        const bool otherView = channel > 1000 && picture.kind == kPictureMultiView;
        if (!otherType && !otherView) continue;
        CloseVideo(window, p, 1);
        PostLiveWindowState(window, 0);
      }
    }
  } else if (alarm) {
    // Nothing was playing, so only the picture count is remembered, together with blank pictures.
    info.savedPictureCount = info.pictureCount;
    for (SubWndInfo& saved : info.savedPictures) saved.Reset();
    CloseVideo(window, -1, 0);
    SetWindowStreamCount(window, 1);
  }

  const DeviceInfo device = devices_.GetDevice(deviceId);
  // kOpenDone does not promise a running picture: for an unknown or logged-out device the call
  // ends here, with the window already freed.
  if (device.id == 0 || device.loggedIn == 0) return kOpenDone;

  // Counted afresh, because SetWindowStreamCount may have changed the layout since count was
  // taken.
  const int pictures = std::clamp(info.pictureCount, 1, kPicturesPerWindow);
  for (int p = 0; p < pictures; ++p) {
    SubWndInfo& picture = info.pictures[static_cast<size_t>(p)];
    // Takes the first picture without a stream; one whose decodeCardChannel is -1 is passed over.
    // If none is left, the loop ends and the result is kOpenDone.
    if (picture.decodeCardChannel == -1 || picture.HasStream()) continue;
    const bool decodeCard = info.decodeCard != 0;
    if (picture.port < 0) {
      if (decodeCard) {
        const int handle = decodeCards_.OpenChannel(picture.decodeCardChannel);
        if (handle < 0) {
          PostLiveWindowState(window, kWindowStateReset);
          return kOpenDecodeCardFailed;
        }
        // The TV output is routed even when the window cannot show the preview.
        if (const int shown = decodeCards_.InitPreview(handle, info.displayChannel, info.pictureCount, p, drawWindow);
            shown != 0) {
          TAVIX_LOG_WARN("decode card: no preview of channel " + std::to_string(handle) + " in window " +
                         std::to_string(window) + ", result " + std::to_string(shown));
        }
        picture.port = handle;
      } else {
        const int32_t port = playPorts_.OpenStreamPort(drawWindow, 0);
        if (port < 0) {
          PostLiveWindowState(window, kWindowStateReset);
          return kOpenNoPlayPort;
        }
        picture.port = port;
      }
    }
    int32_t type = 0;
    if (channel >= 0 && channel < 1000) {
      // Bit value 2 in extraStreams permits type 1 and bit value 4 permits type 2; anything else
      // falls back to 0. With extraStreams 2 and a request for type 2, type 0 is opened and
      // kOpenOtherStreamType returned. The bound keeps the index inside the channel array.
      const int32_t extra = channel < kMaxDeviceChannels ? device.channels[channel].extraStreams : 0;
      if (streamType == 1 && (extra & 2) != 0) type = 1;
      if (streamType == 2 && (extra & 4) != 0) type = 2;
    }
    const int32_t handle = realPlayShare_.StartRealPlay(device.loginHandle, channel, type);
    // The port is given up even if it was kept from an earlier stream, so the next opening starts
    // with a new one.
    if (handle == 0) {
      if (decodeCard) {
        decodeCards_.CloseChannel(picture.port);
      } else {
        playPorts_.ClosePort(picture.port);
      }
      picture.port = -1;
      PostLiveWindowState(window, kWindowStateReset);
      return kOpenNoStream;
    }
    // Has to be asked before the picture is filled in, or the search would find this very picture
    // and the opening would never be announced.
    const bool announce = !ChannelShown(deviceId, channel);
    picture.deviceId = deviceId;
    picture.realPlayHandle = handle;
    picture.channel = channel;
    // Holds the type really opened, not the one requested; the check for an already shown picture
    // compares against this value.
    picture.streamType = type;
    picture.kind = channel < 1000 ? kPictureLive : kPictureMultiView;
    info.alarmAction = copy;
    info.alarmFlag = alarm ? 1 : 0;
    // Published once handle, port and channel are all in place, so the routes are built from a
    // complete entry.
    RepublishRoutes();
    if (announce) platform::PostToMainWindow(platform::WM_STREAM_STATE, StreamKey(deviceId, channel), 1);
    return type != streamType ? kOpenOtherStreamType : kOpenDone;
  }
  return kOpenDone;
}

// A picture of -1 closes all slots of the window, including those beyond its current picture
// count. The order matters: recordings end, entries are cleared, routes are republished, ports are
// flushed or closed, streams stop, and closed channels are announced last. Returns -1 for a bad
// index and otherwise 0, even if nothing was playing.
int CClientCore::CloseVideo(int window, int picture, int keepPort) {
  CScopedLock lock(windowTableLock_);
  if (window < 0 || window >= windowCount_) return -1;
  if (picture < -1 || picture >= kPicturesPerWindow) return -1;
  VideoWndInfo& info = mainWindows_[static_cast<size_t>(window)];
  const bool decodeCard = info.decodeCard != 0;
  std::vector<int32_t> handles;
  std::vector<SubWndInfo> closed;
  std::vector<int> ports;  // pictures whose port is closed or flushed below
  const int first = picture == -1 ? 0 : picture;
  const int last = picture == -1 ? kPicturesPerWindow - 1 : picture;
  for (int p = first; p <= last; ++p) {
    SubWndInfo& sub = info.pictures[static_cast<size_t>(p)];
    if (IsLive(sub)) {
      // Sound and PTZ are stopped while the entry still names its device and channel; once it is
      // cleared, StopWindowPtz would return without sending anything.
      SetWindowSound(window, 0);
      StopWindowPtz(window);
      if (sub.IsRecording()) {
        FinishPictureRecording(sub, sub.kind == kPictureMultiView ? kMultiViewRowChannel : sub.channel);
      }
      sub.lastPtzCommand = kNoPtzCommand;
      if (sub.realPlayHandle != 0) handles.push_back(sub.realPlayHandle);
      // The copy keeps device and channel for the announcement, which comes after the entry has
      // been emptied.
      closed.push_back(sub);
      ClearLivePicture(info, sub);
      ports.push_back(p);
    } else {
      ClearLivePicture(info, sub);
    }
  }
  // From here no routing pass feeds the closed pictures' ports.
  RepublishRoutes();
  for (int p : ports) {
    SubWndInfo& sub = info.pictures[static_cast<size_t>(p)];
    if (sub.port < 0) continue;
    // A kept port is emptied of the old stream's data so that the next stream can use it;
    // otherwise it is closed and marked with -1.
    if (keepPort != 0) {
      if (decodeCard) {
        decodeCards_.ResetStream(sub.port);
      } else {
        playPorts_.Flush(sub.port);
      }
    } else {
      if (decodeCard) {
        decodeCards_.CloseChannel(sub.port);
      } else {
        playPorts_.ClosePort(sub.port);
      }
      sub.port = -1;
    }
  }
  for (int32_t handle : handles) realPlayShare_.StopRealPlay(handle);
  // All pictures are cleared by now, so ChannelShown sees only those that remain elsewhere.
  for (const SubWndInfo& sub : closed) AnnounceChannelClosed(sub);
  return 0;
}

// Closing a window that has no stream returns 0 and changes nothing; -1 means a bad index. The
// second argument is not used.
int CClientCore::CloseAlarmWindow(int index, int) {
  if (index < 0 || index >= alarmWindowCount_) return -1;
  VideoWndInfo& info = alarmWindows_[static_cast<size_t>(index)];
  SubWndInfo& picture = info.pictures[0];
  if (!picture.HasStream()) return 0;
  const SubWndInfo copy = picture;
  picture.deviceId = 0;
  picture.kind = kPictureEmpty;
  picture.realPlayHandle = 0;
  picture.channel = 0;
  picture.streamType = 0;
  info.alarmAction[AlarmLinkAction::kDevice] = 0;
  info.alarmAction[AlarmLinkAction::kAlarmDevice] = 0;
  info.alarmFlag = 0;
  info.fluency = 3;
  info.pictureQuality = 0;
  // The entry is empty but still has its port here: routes must stop feeding the port before it is
  // closed on the next line.
  RepublishRoutes();
  playPorts_.ClosePort(picture.port);
  picture.port = -1;
  SetAlarmWindowSound(index, 0);
  realPlayShare_.StopRealPlay(copy.realPlayHandle);
  AnnounceChannelClosed(copy);
  return 0;
}

// There is a single e-map window, so any index but 0 is refused.
int CClientCore::CloseEmapWindowVideo(int index) {
  if (index != 0) return -1;
  SubWndInfo& picture = emapWindow_[0].pictures[0];
  if (picture.deviceId == 0 && !picture.HasStream()) return 0;
  const SubWndInfo copy = picture;
  // Only the handle is dropped at first, which takes the stream out of the routes. The remaining
  // fields go when the whole entry is reset at the end, after the copy has served to stop, close
  // and announce.
  picture.realPlayHandle = 0;
  RepublishRoutes();
  if (copy.realPlayHandle != 0) realPlayShare_.StopRealPlay(copy.realPlayHandle);
  if (copy.port >= 0) playPorts_.ClosePort(copy.port);
  AnnounceChannelClosed(copy);
  picture = SubWndInfo{};
  PostLiveWindowState(0, kTableEmap | kWindowStateReset);
  return 0;
}

// Ends everything that uses the device before logging it out. The order is needed: closing a
// window may still send a PTZ stop, and StopWindowPtz sends nothing once the device counts as
// logged out.
int CClientCore::LogoutDevice(int deviceId, int keepBindings) {
  StopAlarmLinkRecords(deviceId, -1);
  StopAlarmRecords(deviceId, -1);
  {
    CScopedLock lock(windowTableLock_);
    for (int w = 0; w < windowCount_; ++w) {
      VideoWndInfo& info = mainWindows_[static_cast<size_t>(w)];
      for (int p = 0; p < kPicturesPerWindow; ++p) {
        const SubWndInfo& picture = info.pictures[static_cast<size_t>(p)];
        if (!IsLive(picture) || picture.deviceId != deviceId) continue;
        // Has to come before CloseVideo, since picture refers to the live entry, whose channel and
        // stream type are then zeroed. With keepBindings 0 a binding is written for each closed
        // picture; any other value leaves the bindings untouched here.
        if (keepBindings == 0) BindWindowLocked(MonitorWndItem{w, p, deviceId, picture.channel, picture.streamType});
        CloseVideo(w, p, 0);
        PostLiveWindowState(w, kWindowStateReset);
      }
    }
  }
  for (int w = 0; w < alarmWindowCount_ && w < kAlarmWindowTableSize; ++w) {
    const SubWndInfo& picture = alarmWindows_[static_cast<size_t>(w)].pictures[0];
    if (!picture.HasStream() || picture.deviceId != deviceId) continue;
    CloseAlarmWindow(w, 0);
    PostLiveWindowState(w, kTableAlarm | kWindowStateReset);
  }
  if (emapWindow_[0].pictures[0].HasStream() && emapWindow_[0].pictures[0].deviceId == deviceId) {
    CloseEmapWindowVideo(0);
  }
  if (configPreview_.HasStream() && configPreview_.deviceId == deviceId) StopConfigPreview();
  extScreens_.CloseDevice(deviceId);
  StopDevicePlaybacks(deviceId);
  RequeueDeviceDownload(deviceId);
  StopPlanRecords(deviceId, -1);
  return devices_.LogoutDeviceAndNotify(deviceId);
}

// ---- PTZ ----

int CClientCore::PtzControl(int window, int command, int param1, int param2, int param3, int stop) {
  // Returns 0 if the window cannot be steered at all (bad index or a split view) and 1 otherwise,
  // even when the picture is not live or the device is logged out and nothing was sent.
  CScopedLock lock(windowTableLock_);
  if (window < 0 || window >= windowCount_) return 0;
  VideoWndInfo& info = mainWindows_[static_cast<size_t>(window)];
  if (info.pictureCount != 1) return 0;
  SubWndInfo& picture = info.pictures[0];
  if (picture.kind != kPictureLive) return 1;
  const DeviceInfo device = devices_.GetDevice(picture.deviceId);
  if (device.id == 0 || device.loggedIn == 0) return 1;
  const int32_t login = device.loginHandle;
  auto send = [&](int32_t c, int32_t a, int32_t b, int32_t d, int32_t s) {
    sdkCall_.PtzControl(login, picture.channel, c, a, b, d, s);
  };
  // Commands 13, 39, 43 and 47 need a closing command before another may follow. After 39, for
  // example, a new command first sends 40, waits 100 ms and only then goes out. Any other previous
  // command is simply superseded.
  switch (picture.lastPtzCommand) {
    case 13: send(13, 0, 0, 96, 0); Pause(100); break;
    case 39: send(40, 0, 0, 0, 0); Pause(100); break;
    case 43: send(44, 0, 0, 0, 0); Pause(100); break;
    case 47: send(48, 0, 0, 0, 0); Pause(100); break;
    default: break;
  }
  // Remembered so that this method or StopWindowPtz can end the command later. A stop, or 13 with
  // param3 96, is itself an ending and leaves nothing to remember.
  picture.lastPtzCommand = (stop != 0 || (command == 13 && param3 == 96)) ? kNoPtzCommand : command;
  send(command, param1, param2, param3, stop);
  return 1;
}

int CClientCore::PtzControlEx(int window, int command) {
  CScopedLock lock(windowTableLock_);
  if (window < 0 || window >= windowCount_) return 0;
  const VideoWndInfo& info = mainWindows_[static_cast<size_t>(window)];
  if (info.pictureCount != 1) return 0;
  const SubWndInfo& picture = info.pictures[0];
  if (picture.kind != kPictureLive) return 1;
  const DeviceInfo device = devices_.GetDevice(picture.deviceId);
  if (device.id == 0 || device.loggedIn == 0) return 1;
  // Does not touch lastPtzCommand, so a command sent this way is not ended by StopWindowPtz.
  sdkCall_.PtzControlEx(device.loginHandle, picture.channel, command, 0, 0, 0, 0);
  return 1;
}

// Sends the stop and waits out its pause under windowTableLock_ (see the lock table).
int CClientCore::StopWindowPtz(int window) {
  CScopedLock lock(windowTableLock_);
  if (window < 0 || window >= windowCount_) return 0;
  VideoWndInfo& info = mainWindows_[static_cast<size_t>(window)];
  if (info.pictureCount != 1) return 0;
  SubWndInfo& picture = info.pictures[0];
  // With no command remembered nothing is sent and nothing waited for, so CloseVideo can call this
  // for each picture it closes.
  if (picture.kind != kPictureLive || picture.lastPtzCommand == kNoPtzCommand) return 0;
  const DeviceInfo device = devices_.GetDevice(picture.deviceId);
  if (device.id == 0 || device.loggedIn == 0) return 0;
  const int32_t login = device.loginHandle;
  auto send = [&](int32_t c, int32_t a, int32_t b, int32_t d, int32_t s) {
    sdkCall_.PtzControl(login, picture.channel, c, a, b, d, s);
  };
  const int32_t last = picture.lastPtzCommand;
  // Commands with a partner of their own are ended by it; an ordinary one is repeated with the
  // stop flag, so a last command of 5 sends 5 with stop 1 and waits 300 ms. Command 10 needs no
  // ending and is only forgotten.
  switch (last) {
    case 2: send(2, 0, 0, 0, 1); Pause(300); break;
    case 13: send(13, 0, 0, 96, 0); break;
    case 39: send(40, 0, 0, 0, 0); Pause(100); break;
    case 43: send(44, 0, 0, 0, 0); Pause(100); break;
    case 47: send(48, 0, 0, 0, 0); break;
    case 10: break;
    default: send(last, 0, 0, 0, 1); Pause(300); break;
  }
  picture.lastPtzCommand = kNoPtzCommand;
  return 0;
}

// Keeps no last command and ends none, so the caller has to send its own stop. Only a bad index
// gives -1; a window without a stream or a logged-out device gives 0 with nothing sent.
int CClientCore::AlarmWindowPtzControl(int window, int command, int param1, int param2, int param3, int stop) {
  if (window < 0 || window >= alarmWindowCount_) return -1;
  const SubWndInfo& picture = alarmWindows_[static_cast<size_t>(window)].pictures[0];
  if (!picture.HasStream()) return 0;
  const DeviceInfo device = devices_.GetDevice(picture.deviceId);
  if (device.id == 0 || device.loggedIn == 0) return 0;
  sdkCall_.PtzControl(device.loginHandle, picture.channel, command, param1, param2, param3, stop);
  return 0;
}

// Blocks the calling thread. Both callers hold windowTableLock_, so other threads that need the
// window table wait as well.
void CClientCore::Pause(int ms) {
  if (ptzSleep_) {
    ptzSleep_(ms);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

// Fills out with one entry per main window, in window order. An entry is the sum over the window's
// live pictures, so rates of 2048 and 512 give 2560; -1 marks a window for which no rate was
// asked, as distinct from a rate of 0.
int CClientCore::GetWindowBitRates(std::vector<int32_t>& out) {
  out.clear();
  CScopedLock lock(windowTableLock_);
  std::map<int32_t, int32_t> rates;   // by real-play handle, asked once per call
  std::map<int32_t, int32_t> logins;  // by device id; 0 when not logged in
  for (int w = 0; w < windowCount_; ++w) {
    const VideoWndInfo& info = mainWindows_[static_cast<size_t>(w)];
    int32_t sum = 0;
    bool any = false;
    for (int p = 0; p < info.pictureCount && p < kPicturesPerWindow; ++p) {
      const SubWndInfo& picture = info.pictures[static_cast<size_t>(p)];
      if (!IsLive(picture) || !picture.HasStream()) continue;
      auto login = logins.find(picture.deviceId);
      if (login == logins.end()) {
        const DeviceInfo device = devices_.GetDevice(picture.deviceId);
        // The 0 for a logged-out device is stored too, so its further pictures need no second
        // lookup.
        login = logins.emplace(picture.deviceId, device.loggedIn != 0 ? device.loginHandle : 0).first;
      }
      if (login->second == 0) continue;
      auto rate = rates.find(picture.realPlayHandle);
      if (rate == rates.end()) {
        // Pictures that share a handle share one query, but each still adds the rate to its own
        // window's sum.
        rate = rates.emplace(picture.realPlayHandle, sdkCall_.GetStreamRate(login->second, picture.realPlayHandle)).first;
      }
      sum += rate->second;
      any = true;
    }
    out.push_back(any ? sum : -1);
  }
  return 0;
}

}  // namespace tavix
