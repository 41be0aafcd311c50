// The core's playback windows: forwards to the playback service, and the service's host
// over the device table and the download slots.
#include "core/CClientCore.h"
#include "ui/base/CScopedLock.h"

namespace tavix {

// Connects the playback service to the core in both directions. Window calls go straight to
// playback_, while the service reaches back through PlaybackHost for login handles, the download
// slot and download progress. Replay callbacks carry the core's pointer as user value, which
// PlaybackUser swaps for the service's before passing them on. The host keeps a plain reference,
// so it must not be used once the core is gone.
class CClientCore::PlaybackHost : public IPlaybackHost {
 public:
  explicit PlaybackHost(CClientCore& core) : core_(core) {}

  // The handle is read from the device table at each call, so the service sees a new login without
  // being told.
  int32_t DeviceLogin(int deviceId) override { return core_.devices_.GetDevice(deviceId).loginHandle; }

  // Only the first picture of the front slot is examined. A slot that names the device and channel
  // but has a handle of 0 does not count. The playback lock also guards downloadList_, as in
  // OnStreamEvent.
  bool DownloadsChannel(int deviceId, int channel) override {
    CScopedLock lock(core_.playback_.Lock());
    if (core_.downloadList_.empty()) return false;
    const SubWndInfo& slot = core_.downloadList_.front().pictures[0];
    return slot.deviceId == deviceId && slot.recordBlock.channel == channel && slot.realPlayHandle != 0;
  }

  int OnDownloadProgress(int32_t handle, uint32_t doneKb, uint32_t totalKb, int32_t fileIndex) override {
    return core_.OnDownloadSlotPos(handle, doneKb, totalKb, fileIndex);
  }

 private:
  CClientCore& core_;
};

std::unique_ptr<IPlaybackHost> CClientCore::MakePlaybackHost() { return std::make_unique<PlaybackHost>(*this); }

// The value must be a CClientCore pointer turned into an integer, because it is cast back
// unchecked. A value of 0 stays 0; the null test keeps the code from forming a member address from
// a null core.
intptr_t CClientCore::PlaybackUser(intptr_t coreUser) {
  auto* core = reinterpret_cast<CClientCore*>(coreUser);
  return core != nullptr ? reinterpret_cast<intptr_t>(&core->playback_) : 0;
}

int CClientCore::StopDevicePlaybacks(int deviceId) { return playback_.StopDevicePlaybacks(deviceId); }

PlaybackResult CClientCore::OpenPlaybackByTime(int window, intptr_t display, int deviceId, int channel,
                                               const NetSdkTime& start, const NetSdkTime& end) {
  return playback_.OpenPlaybackByTime(window, display, deviceId, channel, start, end);
}

PlaybackResult CClientCore::OpenPlaybackByFile(int window, intptr_t display, int deviceId,
                                               const NetSdkRecordFile& record) {
  return playback_.OpenPlaybackByFile(window, display, deviceId, record);
}

// The display comes after device and channel here and in PlayLocalFiles, but directly after the
// window in the calls that play from a device. Both are integer types, so a swapped order could
// compile unnoticed.
PlaybackResult CClientCore::OpenLocalPlayback(int window, int deviceId, int channel, intptr_t display,
                                              const std::string& path) {
  return playback_.OpenLocalPlayback(window, deviceId, channel, display, path);
}

PlaybackResult CClientCore::PlayLocalFiles(int window, int deviceId, int channel, intptr_t display,
                                           const std::vector<std::string>& paths) {
  return playback_.PlayLocalFiles(window, deviceId, channel, display, paths);
}

PlaybackResult CClientCore::PlayDeviceFiles(int window, intptr_t display, int deviceId,
                                            const std::vector<NetSdkRecordFile>& records) {
  return playback_.PlayDeviceFiles(window, display, deviceId, records);
}

PlaybackResult CClientCore::PlayListItem(int window, intptr_t display, int index) {
  return playback_.PlayListItem(window, display, index);
}

PlaybackResult CClientCore::PlayNextListItem(int window, intptr_t display) {
  return playback_.PlayNextListItem(window, display);
}

// Both outputs are filled by the service; nothing is reset here beforehand.
int CClientCore::GetPlaybackFileList(int window, int* current, std::vector<SubWndInfo>& items) {
  return playback_.GetPlaybackFileList(window, current, items);
}

int CClientCore::ClearPlaybackFileList(int window) { return playback_.ClearPlaybackFileList(window); }

// Hands out the service's own pointer, not a copy, and takes no lock here.
PlaybackFileList* CClientCore::PlaybackFiles(int window) { return playback_.PlaybackFiles(window); }

int CClientCore::GetPlaybackWindowInfo(int window, VideoWndInfo& out) {
  return playback_.GetPlaybackWindowInfo(window, out);
}

int CClientCore::IsPlaybackFileOpen(const std::string& path) { return playback_.IsPlaybackFileOpen(path); }

int CClientCore::GetChannelReplayState(int deviceId, const NetSdkRecordFile& record) {
  return playback_.GetChannelReplayState(deviceId, record);
}

int CClientCore::AddPlaybackSyncWindow(int window) { return playback_.AddPlaybackSyncWindow(window); }

int CClientCore::GetSyncPlaybackWindows(int window, std::vector<int>& out) {
  return playback_.GetSyncPlaybackWindows(window, out);
}

// Called on the class and not on playback_, so the text depends on the code alone and not on any
// window.
std::string CClientCore::GetPlaybackErrorText(int code) { return CPlaybackService::GetPlaybackErrorText(code); }

int CClientCore::PlaybackControl(int window, int command, int value) {
  return playback_.PlaybackControl(window, command, value);
}

int CClientCore::StopPlaybackWindow(int window) { return playback_.StopPlaybackWindow(window); }

int CClientCore::SeekPlaybackToTime(int window, int second) { return playback_.SeekPlaybackToTime(window, second); }

int CClientCore::SetPlaybackWindowSound(int window, int on) { return playback_.SetPlaybackWindowSound(window, on); }

int CClientCore::SetPlaybackWindowDisplayRegion(int window, int region, const PlaySdkRect& rect,
                                                const PlaySdkRect& reference, intptr_t displayWindow, int enable) {
  return playback_.SetPlaybackWindowDisplayRegion(window, region, rect, reference, displayWindow, enable);
}

int CClientCore::GetPlaybackTime(int window, int* hour, int* minute, int* second) {
  return playback_.GetPlaybackTime(window, hour, minute, second);
}

int CClientCore::IsPlaybackEnded(int window) { return playback_.IsPlaybackEnded(window); }

int CClientCore::RefreshPlaybackPort(int window) { return playback_.RefreshPlaybackPort(window); }

int CClientCore::GetPlaybackSpeedStep(int window) { return playback_.GetPlaybackSpeedStep(window); }

// The total comes before the done amount here, while OnReplayPos takes them the other way round.
// With 250 of 1000 KB done, this gets 1000, 250 and OnReplayPos gets 250, 1000. Keep each order
// when adding a call.
void CClientCore::OnFileReplayPos(int32_t handle, uint32_t totalKb, uint32_t doneKb, intptr_t user) {
  CPlaybackService::OnFileReplayPos(handle, totalKb, doneKb, PlaybackUser(user));
}

// Same order as OnFileReplayPos, total first; the record pointer is passed on without a copy.
void CClientCore::OnTimeReplayPos(int32_t handle, uint32_t totalKb, uint32_t doneKb, int32_t fileIndex,
                                  const NetSdkRecordFile* record, intptr_t user) {
  CPlaybackService::OnTimeReplayPos(handle, totalKb, doneKb, fileIndex, record, PlaybackUser(user));
}

// The service's result goes back to the caller of the callback, so it must not be replaced by a
// fixed value.
int32_t CClientCore::OnReplayDataCallback(int32_t handle, int32_t dataType, const uint8_t* data, uint32_t length,
                                          intptr_t user) {
  return CPlaybackService::OnReplayDataCallback(handle, dataType, data, length, PlaybackUser(user));
}

// Works on this core's service directly, so it needs no user value, unlike the callbacks above.
int CClientCore::OnReplayPos(int32_t handle, uint32_t doneKb, uint32_t totalKb, int32_t value) {
  return playback_.OnReplayPos(handle, doneKb, totalKb, value);
}

int CClientCore::OnReplayData(int32_t handle, const uint8_t* data, uint32_t length) {
  return playback_.OnReplayData(handle, data, length);
}

// A result of 0 means the handle was found and the outputs are usable. OnStreamEvent asks the
// service the same question with the playback lock held.
int CClientCore::FindPlaybackStream(int32_t handle, int* deviceId, int* channel) {
  return playback_.FindPlaybackStream(handle, deviceId, channel);
}

int CClientCore::PostPlaybackStreamEvent(int32_t handle) { return playback_.PostPlaybackStreamEvent(handle); }

}  // namespace tavix
