// The alarm-link windows and the e-map window: live video of one channel each, taken from
// the shared streams like the main windows.
#include <algorithm>

#include "core/CClientCore.h"
#include "core/alarms/CAlarmLinkVideoOutput.h"
#include "platform/AppMessages.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "ui/base/CScopedLock.h"

namespace tavix {

namespace {

// Opens live video in an alarm window or the e-map window. Both paths close what the window
// showed, open a play port, start the shared stream and then fill the window's table entry under
// windowTableLock_. The entry is written last, once port and stream handle both exist, and a
// stream that fails to start gives its port back. The main window is told of the result by posted
// messages.
void PostWindowState(int index, int32_t state) {
  platform::PostToMainWindow(platform::WM_VIDEO_STATE, index, state);
}

}  // namespace

OpenResult CClientCore::OpenAlarmWindowVideo(int index, intptr_t window, const AlarmLinkAction& action) {
  if (index < 0 || index >= alarmWindowCount_) return kOpenBadIndex;
  const DeviceInfo device = devices_.GetDevice(action[AlarmLinkAction::kDevice]);
  // The old video is closed before the new one is tried, so a failed open leaves the window
  // without its former picture.
  CloseAlarmWindow(index, 0);
  PostWindowState(index, kTableAlarm);
  const int32_t port = playPorts_.OpenStreamPort(window, 0);
  if (port < 0) {
    // The state posted above has to be taken back on each failing path.
    PostWindowState(index, kTableAlarm + kWindowStateReset);
    return kOpenNoPlayPort;
  }
  const int channel = action[AlarmLinkAction::kChannel];
  int streamType = 0;
  // A missing or logged-out device gives handle 0 and so ends in the same clean-up as a stream
  // that would not start.
  const int32_t handle =
      device.id != 0 && device.loggedIn ? realPlayShare_.StartRealPlay(device.loginHandle, channel, streamType) : 0;
  if (handle == 0) {
    playPorts_.ClosePort(port);
    PostWindowState(index, kTableAlarm + kWindowStateReset);
    return kOpenNoStream;
  }
  {
    CScopedLock lock(windowTableLock_);
    VideoWndInfo& info = alarmWindows_[static_cast<size_t>(index)];
    SubWndInfo& picture = info.pictures[0];
    picture.deviceId = device.id;
    picture.realPlayHandle = handle;
    picture.channel = channel;
    picture.streamType = streamType;
    picture.port = port;
    picture.kind = channel < 1000 ? kPictureLive : kPictureMultiView;
    info.alarmAction = action;
    info.alarmFlag = 1;
    // Overwrites the tick copied with the action, so time is counted from when the video opened.
    info.alarmAction[AlarmLinkAction::kTick] = static_cast<int32_t>(static_cast<uint32_t>(platform::MonotonicMs()));
    // Runs after the entry is complete and while the lock is still held, so the routes are not
    // rebuilt from a half-filled entry.
    RepublishRoutes();
  }
  platform::PostToMainWindow(platform::WM_STREAM_STATE, StreamKey(device.id, channel), 1);
  alarmLinkVideoOutput_.Refresh();
  return kOpenDone;
}

EmapOpenResult CClientCore::OpenEmapWindowVideo(intptr_t window, int index, int deviceId, int channel, int streamType) {
  if (index != 0) return kEmapOpenBadIndex;
  const DeviceInfo device = devices_.GetDevice(deviceId);
  if (device.id == 0 || !device.loggedIn) return kEmapOpenNoDevice;
  if (channel < 0 || channel >= device.channelCount) return kEmapOpenBadChannel;
  {
    CScopedLock lock(windowTableLock_);
    const SubWndInfo& shown = emapWindow_[0].pictures[0];
    // Asking again for the picture already shown returns at once and avoids a restart of the
    // stream.
    if (shown.HasStream() && shown.deviceId == deviceId && shown.channel == channel &&
        shown.streamType == streamType) {
      return kEmapOpenDone;
    }
  }
  CloseEmapWindowVideo(0);
  const int32_t port = playPorts_.OpenStreamPort(window, 0);
  if (port < 0) return kEmapOpenNoPlayPort;
  // StartRealPlay gets its own variable for the stream type, and the value it holds afterwards is
  // the one stored in the picture.
  int opened = streamType;
  const int32_t handle = realPlayShare_.StartRealPlay(device.loginHandle, channel, opened);
  if (handle == 0) {
    playPorts_.ClosePort(port);
    return kEmapOpenNoStream;
  }
  {
    CScopedLock lock(windowTableLock_);
    VideoWndInfo& info = emapWindow_[0];
    info.decodeCard = 0;
    info.pictureCount = 1;
    SubWndInfo& picture = info.pictures[0];
    picture.deviceId = deviceId;
    picture.channel = channel;
    picture.streamType = opened;
    picture.port = port;
    picture.realPlayHandle = handle;
    picture.kind = channel < 1000 ? kPictureLive : kPictureMultiView;
    RepublishRoutes();
  }
  platform::PostToMainWindow(platform::WM_STREAM_STATE, StreamKey(deviceId, channel), 1);
  return kEmapOpenDone;
}

}  // namespace tavix
