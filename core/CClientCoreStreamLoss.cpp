// Lost streams: everything that used the stream is torn down (live pictures, alarm and
// plan recordings, playback windows, the active download), the live windows keeping their
// bindings; and the rotation through the logged-in devices.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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
  CScopedLock lock(rotationLock_);
  // One pass over the table: each device's login handle, and the devices the rotation does
  // not hold yet, which join its end in the device list's order (title, then id).
  std::unordered_set<int32_t> queued(rotation_.begin(), rotation_.end());
  std::unordered_map<int32_t, int32_t> handles;
  std::vector<std::pair<std::string, int32_t>> joining;
  handles.reserve(queued.size() + 8);
  devices_.VisitDevices([&](const DeviceInfo& device) {
    handles.emplace(device.id, device.loginHandle);
    if (queued.count(device.id) == 0) joining.emplace_back(GetText(device.title), device.id);
  });
  std::sort(joining.begin(), joining.end());
  for (const auto& entry : joining) rotation_.push_back(entry.second);

  // The one copy: the record as it is now, straight into the returned object.
  DeviceInfo next{};
  bool copied = false;
  for (size_t n = rotation_.size(); n > 0; --n) {
    const int32_t id = rotation_.front();
    rotation_.pop_front();
    const auto it = handles.find(id);
    if (it == handles.end()) continue;  // removed: leaves the queue
    rotation_.push_back(id);
    if (it->second == 0) continue;
    copied = true;
    if (devices_.QueryDevice(id, next) != 0) {  // removed since the pass
      rotation_.pop_back();
      continue;
    }
    if (next.loginHandle != 0) return next;  // else logged out since the pass
  }
  if (copied) next = DeviceInfo{};
  return next;
}

}  // namespace tavix
