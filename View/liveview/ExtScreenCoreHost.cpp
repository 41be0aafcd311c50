/*
 * Carries the extended screens' requests to the core, the play ports, the network SDK, the
 * recording index and the schemes, translating channel numbers, stream types and records on the
 * way. A screen's own connection starts in StartRealPlay, which also ties the new handle to the
 * core's data routing, and ends in StopRealPlay. The object holds references to the core, the
 * stores and the configuration, so these must outlive it; the grid may be null and can be changed
 * later.
 */
#include "View/liveview/ExtScreenCoreHost.h"

#include <algorithm>

#include "View/liveview/CVideoDisplay.h"
#include "config/CClientConfig.h"
#include "config/CMonitorSchemeStore.h"
#include "config/CRecordListDb.h"
#include "core/CPlayPortPool.h"
#include "core/CRealPlayShare.h"
#include "core/ILiveCore.h"
#include "core/NetSdkApi.h"
#include "platform/Clock.h"
#include "ui/base/FileUtils.h"

namespace tavix {

namespace {
constexpr int32_t kPtzGotoPreset = 10;
}

ExtScreenCoreHost::ExtScreenCoreHost(ILiveCore& core, const ExtScreenStores& stores, CClientConfig& config,
                                     CVideoDisplay* grid, const NetSdkApi* sdk)
    : core_(core),
      playPorts_(stores.playPorts),
      recordList_(stores.recordList),
      schemes_(stores.schemes),
      config_(config),
      grid_(grid),
      sdk_(sdk ? *sdk : RealNetSdkApi()) {}

ExtScreenDevice ExtScreenCoreHost::GetDevice(int deviceId) {
  const DeviceInfo d = core_.GetDevice(deviceId);
  ExtScreenDevice out;
  out.id = d.id;
  out.title = d.title;
  out.channelCount = d.channelCount;
  out.login = d.loginHandle;
  return out;
}

int32_t ExtScreenCoreHost::OpenStreamPort(intptr_t window) { return playPorts_.OpenStreamPort(window, 0); }

void ExtScreenCoreHost::ClosePort(int32_t port) { playPorts_.ClosePort(port); }

void ExtScreenCoreHost::InputData(int32_t port, const uint8_t* data, int32_t length) {
  playPorts_.InputData(port, data, length);
}

// Gives 0 both when the stream type has no SDK counterpart and when the SDK refuses, so a caller
// has one failure value to test.
int32_t ExtScreenCoreHost::StartRealPlay(int32_t login, int32_t channel, int32_t streamType) {
  const int32_t sdkType = CRealPlayShare::SdkStreamType(channel, streamType);
  if (sdkType < 0) return 0;
  // Channels from 1000 up lose their thousands for the SDK: 1002 becomes 2, while 5 stays 5. The
  // stream type above is worked out from the full number.
  const int32_t sdkChannel = channel < 1000 ? channel : channel % 1000;
  const int32_t handle = sdk_.StartRealPlay(login, sdkChannel, 0, sdkType);
  if (handle == 0) return 0;
  // The route needs the handle, so it can only be attached once the connection exists.
  core_.AttachRealDataRoute(sdk_, handle);
  return handle;
}

void ExtScreenCoreHost::StopRealPlay(int32_t handle) { sdk_.StopRealPlay(handle); }

void ExtScreenCoreHost::GotoPreset(int32_t login, int32_t channel, int32_t preset) {
  sdk_.PtzControl(login, channel, kPtzGotoPreset, 0, preset, 0, 0);
}

void ExtScreenCoreHost::NotifyChannelClosed(int32_t deviceId, int32_t channel) {
  SubWndInfo picture;
  picture.kind = channel < 1000 ? kPictureLive : kPictureMultiView;
  picture.deviceId = deviceId;
  picture.channel = channel;
  core_.AnnounceChannelClosed(picture);
}

std::string ExtScreenCoreHost::MakePictureFile(const ExtScreenDevice& device, int32_t channel, time_t when) {
  // Trailing separators go, so that exactly one is added below: "pics//" ends as "pics/". A
  // setting of separators alone becomes empty and gives no path.
  std::string folder = config_.CapturePicDefalutDir;
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  if (folder.empty()) return {};
  MakeDirectoryPath(folder + "/");
  const DeviceInfo d = core_.GetDevice(device.id);
  std::string path;
  // Any result but 0 gives an empty path, the same answer as for a missing folder.
  if (core_.BuildRecordFilePath(d, channel, when, "Pic", path, 2, "") != 0) return {};
  return path;
}

bool ExtScreenCoreHost::SnapshotPort(int32_t port, const std::string& path) {
  return playPorts_.Snapshot(port, path, config_.Tavix_PicutureSaveStyle) != 0;
}

int ExtScreenCoreHost::InsertRecordRow(const RecordFileRow& row) { return recordList_.Insert(row); }

int ExtScreenCoreHost::ViewWindowCount(int source) {
  // The smaller number wins: a split of 16 over 9 core windows gives 9. Without a grid the main
  // view has no windows.
  if (source == 0) return grid_ ? std::min(grid_->SplitMode(), core_.WindowCount()) : 0;
  if (source == 2) return core_.AlarmWindowCount();
  return 0;
}

bool ExtScreenCoreHost::GetViewPicture(int source, int window, ExtScreenPicture& out) {
  VideoWndInfo info;
  // Source 0 reads the main windows and any other value the alarm windows; ViewWindowCount reports
  // windows for 0 and 2 alone.
  const int result = source == 0 ? core_.GetWindowInfo(window, info) : core_.GetAlarmWindowInfo(window, info);
  if (result != 0) return false;
  // Only the first picture stands for the window, even when it shows several. On failure out is
  // left untouched.
  const SubWndInfo& p = info.pictures[0];
  out = ExtScreenPicture{p.deviceId, p.channel, p.streamType, p.port, p.realPlayHandle, 0, p.kind};
  return true;
}

CMonitorSchemeStore* ExtScreenCoreHost::Schemes() { return &schemes_; }

int ExtScreenCoreHost::MaxWindowSetting() { return config_.Tavix_ExtSrcVideoWndMax; }

time_t ExtScreenCoreHost::Now() { return platform::WallTime(); }

}  // namespace tavix
