// Lost streams: everything that used the stream is torn down (live pictures, alarm and
// plan recordings, playback windows, the active download), the live windows keeping their
// bindings; and the rotation through the logged-in devices.
#include <algorithm>
#include <vector>

#include "core/CClientCore.h"
#include "platform/AppMessages.h"
#include "ui/base/CScopedLock.h"

namespace tavix {

int CClientCore::HandleStreamEvent(int kind, int deviceId, int value) {
  if (kind == 1 || kind == 2) {
    if (kind == 1) {
      StopAlarmLinkRecords(deviceId, value);
      StopAlarmRecords(deviceId, value);
    }
    const int32_t pictureKind = kind == 1 ? kPictureLive : kPictureMultiView;
    {
      CScopedLock lock(windowTableLock_);
      for (int w = 0; w < windowCount_; ++w) {
        const VideoWndInfo& info = mainWindows_[static_cast<size_t>(w)];
        const int pictures = std::clamp(info.pictureCount, 1, kPicturesPerWindow);
        for (int p = 0; p < pictures; ++p) {
          const SubWndInfo& picture = info.pictures[static_cast<size_t>(p)];
          if (picture.kind != pictureKind || picture.deviceId != deviceId) continue;
          if (kind == 1 && picture.channel != value) continue;
          // The window stays bound to the channel: it shows it again once the stream can
          // be opened, or after its device's next login.
          BindWindowLocked(MonitorWndItem{w, p, deviceId, picture.channel, picture.streamType});
          CloseVideo(w, p, 0);
          platform::PostToMainWindow(platform::WM_VIDEO_STATE, w, kTableMain + kWindowStateReset);
        }
      }
    }
    if (kind == 1) StopPlanRecords(deviceId, value);
    return 0;
  }
  if (kind == 3) return playback_.StopChannelPlaybacks(deviceId, value);
  if (kind == 4) {
    bool active = false;
    {
      CScopedLock lock(playback_.Lock());
      if (!downloadList_.empty()) {
        const SubWndInfo& slot = downloadList_.front().pictures[0];
        active = slot.deviceId == deviceId && slot.realPlayHandle != 0 && slot.recordBlock.channel == value;
      }
    }
    if (active) RequeueDeviceDownload(deviceId);
  }
  return 0;
}

DeviceInfo CClientCore::GetNextLoggedInDevice() {
  std::vector<DeviceInfo> devices;
  ListDevices(devices);
  CScopedLock lock(rotationLock_);
  for (const DeviceInfo& device : devices) {
    if (std::find(rotation_.begin(), rotation_.end(), device.id) == rotation_.end()) rotation_.push_back(device.id);
  }
  for (size_t n = rotation_.size(); n > 0; --n) {
    const int32_t id = rotation_.front();
    rotation_.pop_front();
    const DeviceInfo device = GetDevice(id);
    if (device.id != id) continue;  // removed: leaves the queue
    rotation_.push_back(id);
    if (device.loginHandle != 0) return device;
  }
  return DeviceInfo{};
}

}  // namespace tavix
