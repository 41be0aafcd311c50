// The device configuration window's preview: one channel's main stream on a play port of
// its own, routed like the e-map window's.
#include "core/CClientCore.h"
#include "platform/AppMessages.h"
#include "ui/base/CScopedLock.h"

namespace tavix {

// Returns 1 when the preview runs and 0 otherwise. The old preview is closed first, so a failed
// start leaves none at all.
int CClientCore::StartConfigPreview(intptr_t window, int deviceId, int channel) {
  StopConfigPreview();
  const DeviceInfo device = devices_.GetDevice(deviceId);
  if (window == 0 || device.id == 0 || !device.loggedIn || channel < 0 || channel >= device.channelCount) return 0;
  const int32_t port = playPorts_.OpenStreamPort(window, 0);
  if (port < 0) return 0;
  int streamType = 0;
  const int32_t handle = realPlayShare_.StartRealPlay(device.loginHandle, channel, streamType);
  if (handle == 0) {
    // The port was opened before the stream, so a refused stream has to give it back here.
    playPorts_.ClosePort(port);
    return 0;
  }
  {
    CScopedLock lock(windowTableLock_);
    configPreview_ = SubWndInfo{};
    configPreview_.deviceId = deviceId;
    configPreview_.channel = channel;
    configPreview_.streamType = streamType;
    configPreview_.port = port;
    configPreview_.realPlayHandle = handle;
    configPreview_.kind = kPictureLive;
    // Done under the same lock as the change, so the routes are rebuilt from a complete preview
    // entry.
    RepublishRoutes();
  }
  platform::PostToMainWindow(platform::WM_STREAM_STATE, StreamKey(deviceId, channel), 1);
  return 1;
}

void CClientCore::StopConfigPreview() {
  if (!configPreview_.HasStream() && configPreview_.port < 0) return;
  SubWndInfo copy;
  {
    CScopedLock lock(windowTableLock_);
    copy = configPreview_;
    configPreview_ = SubWndInfo{};
    RepublishRoutes();
  }
  // The route is already gone at this point; the stream then stops before its port closes, so no
  // data is directed at a closed port.
  if (copy.realPlayHandle != 0) realPlayShare_.StopRealPlay(copy.realPlayHandle);
  if (copy.port >= 0) playPorts_.ClosePort(copy.port);
  AnnounceChannelClosed(copy);
}

void CClientCore::ConfigPreview(int& deviceId, int& channel) const {
  deviceId = configPreview_.HasStream() ? configPreview_.deviceId : 0;
  // Channel 0 is a real channel, so -1 stands for no preview.
  channel = configPreview_.HasStream() ? configPreview_.channel : -1;
}

}  // namespace tavix
