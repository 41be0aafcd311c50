// Pictures of the main, playback and alarm-link windows, saved with their index rows.
#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "ui/base/CScopedLock.h"
#include "ui/base/FileUtils.h"

namespace tavix {

namespace {

// The fixed pattern gives 19 characters, such as "2024-01-05 08:03:09", well within the buffer;
// the string is built from the length strftime returns.
std::string LocalStamp(time_t t) {
  tm local{};
  localtime_r(&t, &local);
  char text[32];
  const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(text, n);
}

// I_ChannelIndex of a live picture: 1000 for a multi-picture view, 0 for other kinds.
int LiveRowChannel(const SubWndInfo& p) {
  if (p.kind == kPictureMultiView) return 1000;
  return p.kind == kPictureLive ? p.channel : 0;
}

}  // namespace

// Works on a copy of the picture, so the capture methods call it after releasing the window lock
// and no file or index work is done under it. Returns the path, or an empty text on any failure.
std::string CClientCore::SavePicture(const SubWndInfo& picture, int decodeCard, int rowChannel) {
  std::string folder = config_.CapturePicDefalutDir;
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  // A folder setting made up of separators alone, such as "/", is also empty by now and is
  // refused.
  if (folder.empty()) return {};
  MakeDirectoryPath(folder + "/");
  const DeviceInfo device = GetDevice(picture.deviceId);
  const time_t now = platform::WallTime();
  std::string path;
  if (BuildRecordFilePath(device, picture.channel, now, "Pic", path, 2, "") != 0) return {};
  // A decode-card channel's picture is always a bitmap.
  const bool saved = decodeCard != 0 ? decodeCards_.Snapshot(picture.port, path) == 1
                                     : playPorts_.Snapshot(picture.port, path, config_.Tavix_PicutureSaveStyle) != 0;
  if (!saved) {
    DeleteFileIfExists(path);  // the name was free: nothing of ours is lost
    return {};
  }
  RecordFileRow row;
  row.deviceId = picture.deviceId;
  // May differ from the channel used in the file name: a multi-picture view is indexed under 1000
  // while its name is built from picture.channel.
  row.channelIndex = rowChannel;
  row.type = 0;
  row.fileType = 1;
  row.startTime = row.endTime = row.updateTime = LocalStamp(now);
  row.filePath = path;
  // Whole kilobytes, rounded down: a 1500-byte picture is stored as 1 and one under 1024 bytes as
  // 0. Larger sizes than the column's type holds are capped.
  row.fileLengthKb = static_cast<int32_t>(std::min<int64_t>(GetFileSizeOfPath(path) / 1024, INT32_MAX));
  // The file stays on disk, but the caller gets the empty result of a failed capture.
  if (recordList_.Insert(row) != 0) {
    TAVIX_LOG_ERROR("picture kept without its index row: " + path);
    return {};
  }
  return path;
}

std::string CClientCore::CapturePicture(int window) {
  if (window < 0 || window >= windowCount_ || window >= kMainWindowTableSize) return {};
  SubWndInfo picture;
  int decodeCard = 0;
  {
    CScopedLock lock(windowTableLock_);
    const VideoWndInfo& w = mainWindows_[static_cast<size_t>(window)];
    // Windows split into several pictures are refused, since there would be no single port to take
    // the picture from.
    if (w.pictureCount != 1 || w.pictures[0].deviceId == 0 || !w.pictures[0].HasStream()) return {};
    picture = w.pictures[0];
    decodeCard = w.decodeCard;
  }
  return SavePicture(picture, decodeCard, LiveRowChannel(picture));
}

std::string CClientCore::CapturePlaybackPicture(int window) {
  if (window < 0 || window >= kPlaybackWindowCount) return {};
  VideoWndInfo w;
  if (playback_.GetPlaybackWindowInfo(window, w) != 0) return {};
  if (w.pictureCount != 1 || w.pictures[0].deviceId == 0 || !w.pictures[0].HasStream()) return {};
  const SubWndInfo picture = w.pictures[0];
  // The row gets the recorded channel itself, without the live mapping of LiveRowChannel.
  return SavePicture(picture, 0, picture.channel);
}

std::string CClientCore::CaptureAlarmWindowPicture(int window) {
  if (window < 0 || window >= alarmWindowCount_ || window >= kAlarmWindowTableSize) return {};
  SubWndInfo picture;
  {
    CScopedLock lock(windowTableLock_);
    // Takes the first picture without testing the picture count, unlike the main window.
    const SubWndInfo& p = alarmWindows_[static_cast<size_t>(window)].pictures[0];
    if (p.deviceId == 0 || !p.HasStream()) return {};
    picture = p;
  }
  return SavePicture(picture, 0, LiveRowChannel(picture));
}

}  // namespace tavix
