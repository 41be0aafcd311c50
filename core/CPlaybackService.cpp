// The playback windows: opening by time, by file and from local files, the checks that
// keep one channel from being played, downloaded or converted twice, the file lists and the
// synchronised group.
#include <cstring>
#include <utility>

#include "core/CPlaybackService.h"
#include "platform/AppMessages.h"
#include "platform/Log.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/CScopedLock.h"

namespace tavix {

namespace {

constexpr int32_t kPlaybackEmptied = kTablePlayback + kWindowStateReset;  // 257
constexpr uint32_t kByTimeSizeKb = 0x40000000u;
constexpr uint8_t kByTimeRecordType = 255;

bool ValidWindow(int window) { return window >= 0 && window < kPlaybackWindowCount; }
size_t At(int window) { return static_cast<size_t>(window); }

// The longest path accepted is 5 bytes shorter than the array, which leaves room for the
// terminator. A zero byte inside is refused because the stored path is read back as a C string and
// would end there.
bool FitsRecordPath(const std::string& path) {
  return !path.empty() && path.size() < sizeof(SubWndInfo{}.recordPath) - 4 && path.find('\0') == std::string::npos;
}

// The path must have passed FitsRecordPath. Clearing the whole array first supplies the terminator
// and removes the tail of a longer earlier path.
void SetRecordPath(SubWndInfo& picture, const std::string& path) {
  std::memset(picture.recordPath, 0, sizeof(picture.recordPath));
  std::memcpy(picture.recordPath, path.data(), path.size());
}

// Compares the channel of the record block, which is the one requested from the device. Local
// files do not match, whatever device and channel they are labelled with.
bool PlaysChannel(const SubWndInfo& picture, int deviceId, int channel) {
  return picture.kind == kPictureNetPlayback && picture.deviceId == deviceId && picture.recordBlock.channel == channel;
}

}  // namespace

CPlaybackService::CPlaybackService(IPlaybackHost& host, CPlayPortPool& playPorts, const ReplaySdkApi& replaySdk)
    : host_(host), playPorts_(playPorts), replay_(ReplayCallbacks(), replaySdk) {
  lock_.Init();
  for (PlaybackFileList& list : fileLists_) {
    list.lock.Init();
    list.query.dayMapLock.Init();
  }
}

// Runs while the members are still being constructed, so it may take the service's address but
// must not read members. The address is the user value of the callbacks, so the service has to
// stay in place as long as replay_ exists.
CReplayManager::Callbacks CPlaybackService::ReplayCallbacks() {
  const auto user = reinterpret_cast<intptr_t>(this);
  return {&CPlaybackService::OnFileReplayPos, user, &CPlaybackService::OnTimeReplayPos, user,
          &CPlaybackService::OnReplayDataCallback, user};
}

// The open methods call this before their other checks, so a refused open still leaves the window
// empty, and the main window has been told so.
void CPlaybackService::EmptyPlaybackWindow(int window) {
  // The stop returns once no callback of the old source runs, so no pause follows it.
  StopPlaybackWindow(window);
  platform::PostToMainWindow(platform::WM_VIDEO_STATE, window, kPlaybackEmptied);
}

// Answers kPlaybackDone when the channel is free, otherwise the first conflict found: playing,
// downloading, converting. Nothing is reserved, so the answer holds for the moment of the check.
PlaybackResult CPlaybackService::CheckReplayChannel(int deviceId, int channel) {
  {
    CScopedLock lock(lock_);
    for (const VideoWndInfo& wnd : windows_) {
      // The second bound keeps the loop inside the array even if the stored count is larger than
      // the window can hold.
      for (int i = 0; i < wnd.pictureCount && i < kPicturesPerWindow; ++i) {
        if (PlaysChannel(wnd.pictures[static_cast<size_t>(i)], deviceId, channel)) return kPlaybackChannelPlays;
      }
    }
    if (host_.DownloadsChannel(deviceId, channel)) return kPlaybackChannelDownloads;
  }
  // The download queue is never asked with the playback lock held.
  if (hooks_.hasJobForChannel) {
    // The queue takes a record, but a channel check needs just its channel; the other fields stay
    // zero.
    NetSdkRecordFile record{};
    record.channel = channel;
    if (hooks_.hasJobForChannel(deviceId, record, 1) != 0) return kPlaybackChannelConverts;
  }
  return kPlaybackDone;
}

// Shared by the opens by time and by file; `start` makes the actual request. The port must already
// be open and passes into this method's care: on failure it is closed here and the window entry
// stays untouched, so callers must not close it again.
int32_t CPlaybackService::StartNetworkPlayback(int window, int deviceId, int32_t port,
                                               const NetSdkRecordFile& record, intptr_t display,
                                               const std::function<int32_t(int32_t login)>& start) {
  const int32_t login = host_.DeviceLogin(deviceId);
  {
    CScopedLock lock(lock_);
    // The request runs without the lock, and opening_ marks it as under way. It is lowered in the
    // same locked step that stores the handle, so whoever holds the lock sees either a pending
    // start or its result, with no gap between.
    ++opening_;
  }
  const int32_t handle = start(login);
  {
    CScopedLock lock(lock_);
    --opening_;
    if (handle != -1) {
      SubWndInfo& picture = windows_[At(window)].pictures[0];
      picture.realPlayHandle = handle;
      picture.deviceId = deviceId;
      picture.kind = kPictureNetPlayback;
      picture.port = port;
      picture.recordBlock = record;
      picture.paused = 0;
      picture.bytesFed = 0;
      picture.doneKb = 0;
      picture.speedLevel = 3;
      picture.channel = record.channel;
      // Zero means the caller gave no display window to store, and the entry keeps the one it has.
      if (display != 0) picture.playbackWindow = display;
    }
  }
  if (handle == -1) playPorts_.ClosePort(port);
  return handle;
}

PlaybackResult CPlaybackService::OpenPlaybackByTime(int window, intptr_t display, int deviceId, int channel,
                                                    const NetSdkTime& start, const NetSdkTime& end) {
  if (!ValidWindow(window)) return kPlaybackBadRequest;
  NetSdkRecordFile record{};
  record.channel = channel;
  // A time span has no file record from the device, so this one is made up with a fixed size and
  // type; channel, start and end are the real request.
  record.sizeKb = kByTimeSizeKb;
  record.recordType = kByTimeRecordType;
  record.start = start;
  record.end = end;
  // Emptied before the channel check, so that this window's own earlier playback of the channel
  // does not count as a conflict.
  EmptyPlaybackWindow(window);
  const PlaybackResult refused = CheckReplayChannel(deviceId, channel);
  if (refused != kPlaybackDone) return refused;
  // Mode 1 searches from port 484 up, so at most 16 such playbacks can hold a port at once.
  const int32_t port = playPorts_.OpenStreamPort(display, 1);
  if (port < 0) return kPlaybackNoPlayPort;
  const int32_t handle = StartNetworkPlayback(window, deviceId, port, record, display, [&](int32_t login) {
    return replay_.PlayBackByTime(login, channel, &record.start, &record.end);
  });
  if (handle == -1) return kPlaybackDeviceRefused;
  // The item is copied out and lock_ released before the list lock is taken. PlayListItem takes
  // them in the order list lock, then lock_; nesting them the other way round here could deadlock.
  SubWndInfo item;
  {
    CScopedLock lock(lock_);
    item = windows_[At(window)].pictures[0];
  }
  PlaybackFileList& list = fileLists_[At(window)];
  CScopedLock lock(list.lock);
  list.items.assign(1, item);
  list.current = 0;
  return kPlaybackDone;
}

// Success is kPlaybackFileDone, not kPlaybackDone, so callers test for a result below 0. The file
// list is left alone: PlayListItem calls this with the list lock held, and PlayDeviceFiles fills
// the list itself.
PlaybackResult CPlaybackService::OpenPlaybackByFile(int window, intptr_t display, int deviceId,
                                                    const NetSdkRecordFile& record) {
  if (!ValidWindow(window)) return kPlaybackBadRequest;
  EmptyPlaybackWindow(window);
  const PlaybackResult refused = CheckReplayChannel(deviceId, record.channel);
  if (refused != kPlaybackDone) return refused;
  const int32_t port = playPorts_.OpenStreamPort(display, 1);
  if (port < 0) return kPlaybackNoPlayPort;
  // The display window is not stored for a single file.
  const int32_t handle = StartNetworkPlayback(window, deviceId, port, record, 0, [&](int32_t login) {
    return replay_.PlayBackByFile(login, &record);
  });
  if (handle == -1) return kPlaybackDeviceRefused;
  return kPlaybackFileDone;
}

// There is no channel check, because a local file puts no request to the device. The window is
// emptied before the path is tested, so a bad path stops the old playback too.
PlaybackResult CPlaybackService::OpenLocalPlayback(int window, int deviceId, int channel, intptr_t display,
                                                   const std::string& path) {
  if (!ValidWindow(window)) return kPlaybackBadRequest;
  EmptyPlaybackWindow(window);
  if (!FitsRecordPath(path)) {
    TAVIX_LOG_WARN("playback refused: the file path is empty or too long");
    return kPlaybackBadRequest;
  }
  // The reader starts at once; the lock holds its first block back until the window is filled.
  CScopedLock lock(lock_);
  const int32_t port = playPorts_.OpenStreamPort(display, 1);
  if (port < 0) return kPlaybackBadRequest;
  int32_t sizeKb = 0;
  const int32_t handle = replay_.OpenLocalFile(path, &sizeKb);
  if (handle == -1) {
    // No window entry refers to the port yet, so it has to be given back here or it would stay
    // taken.
    playPorts_.ClosePort(port);
    return kPlaybackBadRequest;
  }
  SubWndInfo& picture = windows_[At(window)].pictures[0];
  picture.realPlayHandle = handle;
  picture.deviceId = deviceId;
  picture.kind = kPictureLocalFile;
  picture.port = port;
  picture.recordBlock.sizeKb = static_cast<uint32_t>(sizeKb);
  picture.paused = 0;
  picture.bytesFed = 0;
  picture.doneKb = 0;
  picture.channel = channel;
  picture.speedLevel = 3;
  picture.playbackWindow = display;
  SetRecordPath(picture, path);
  return kPlaybackDone;
}

PlaybackResult CPlaybackService::PlayLocalFiles(int window, int deviceId, int channel, intptr_t display,
                                                const std::vector<std::string>& paths) {
  if (!ValidWindow(window)) return kPlaybackBadRequest;
  // An empty selection is a valid request: it stops the window, empties its list and counts as
  // success.
  if (paths.empty()) {
    StopPlaybackWindow(window);
    ClearPlaybackFileList(window);
    return kPlaybackDone;
  }
  // All paths are tested before anything is stopped, so one bad path leaves the running playback
  // and its list as they were.
  for (const std::string& path : paths) {
    if (!FitsRecordPath(path)) {
      TAVIX_LOG_WARN("file list refused: a file path is empty or too long");
      return kPlaybackBadRequest;
    }
  }
  // Cleared before the open, so that after a failure the list does not still offer the files of
  // the previous selection.
  ClearPlaybackFileList(window);
  const PlaybackResult result = OpenLocalPlayback(window, deviceId, channel, display, paths.front());
  if (result < 0) return result;
  PlaybackFileList& list = fileLists_[At(window)];
  CScopedLock lock(list.lock);
  list.items.clear();
  for (const std::string& path : paths) {
    SubWndInfo item;
    item.kind = kPictureLocalFile;
    item.deviceId = deviceId;
    item.channel = channel;
    item.playbackWindow = display;  // a later item opens in the same window
    SetRecordPath(item, path);
    list.items.push_back(item);
  }
  // The first file is already playing, so PlayNextListItem goes on with index 1.
  list.current = 0;
  return kPlaybackDone;
}

// Works like PlayLocalFiles, but the records are not tested beforehand: the channel check runs for
// each one when it is opened.
PlaybackResult CPlaybackService::PlayDeviceFiles(int window, intptr_t display, int deviceId,
                                                 const std::vector<NetSdkRecordFile>& records) {
  if (!ValidWindow(window)) return kPlaybackBadRequest;
  if (records.empty()) {
    StopPlaybackWindow(window);
    ClearPlaybackFileList(window);
    return kPlaybackDone;
  }
  ClearPlaybackFileList(window);
  const PlaybackResult result = OpenPlaybackByFile(window, display, deviceId, records.front());
  if (result < 0) return result;
  PlaybackFileList& list = fileLists_[At(window)];
  CScopedLock lock(list.lock);
  list.items.clear();
  for (const NetSdkRecordFile& record : records) {
    SubWndInfo item;
    item.kind = kPictureNetPlayback;
    item.playbackWindow = display;
    item.deviceId = deviceId;
    item.channel = record.channel;
    // The whole record is kept, because a later step in the list requests the file from the device
    // with it.
    item.recordBlock = record;
    list.items.push_back(item);
  }
  list.current = 0;
  return kPlaybackDone;
}

// Opens an item by its kind; another kind is a bad request. The two success values of the opens
// are folded into kPlaybackDone. It runs under the list lock, so the opens called from here must
// not change the list.
PlaybackResult CPlaybackService::OpenListItem(int window, intptr_t display, const SubWndInfo& item) {
  PlaybackResult result = kPlaybackBadRequest;
  if (item.kind == kPictureNetPlayback) {
    result = OpenPlaybackByFile(window, display, item.deviceId, item.recordBlock);
  } else if (item.kind == kPictureLocalFile) {
    result = OpenLocalPlayback(window, item.deviceId, item.channel, display, item.recordPath);
  }
  return result < 0 ? result : kPlaybackDone;
}

PlaybackResult CPlaybackService::PlayListItem(int window, intptr_t display, int index) {
  if (!ValidWindow(window)) return kPlaybackBadRequest;
  PlaybackFileList& list = fileLists_[At(window)];
  // Held through the whole open, so the list cannot be replaced between reading the item and
  // storing its index.
  CScopedLock lock(list.lock);
  if (index < 0 || static_cast<size_t>(index) >= list.items.size()) return kPlaybackBadRequest;
  const SubWndInfo item = list.items[static_cast<size_t>(index)];
  const PlaybackResult result = OpenListItem(window, display, item);
  // The position moves even when the open failed, so one bad file does not block the list: if item
  // 1 of 3 fails, the next step tries item 2.
  list.current = index;
  return result;
}

PlaybackResult CPlaybackService::PlayNextListItem(int window, intptr_t display) {
  if (!ValidWindow(window)) return kPlaybackBadRequest;
  PlaybackFileList& list = fileLists_[At(window)];
  CScopedLock lock(list.lock);
  const int next = list.current + 1;
  // With 3 items and current 2, next is 3 and the call is refused with the position unchanged. The
  // test for next below 1 rejects a negative position before the cast to an unsigned type.
  if (list.items.empty() || next < 1 || static_cast<size_t>(next) >= list.items.size()) return kPlaybackBadRequest;
  const SubWndInfo item = list.items[static_cast<size_t>(next)];
  const PlaybackResult result = OpenListItem(window, display, item);
  list.current = next;
  return result;
}

// Appends to `items` without clearing it, so a caller that wants just this list passes an empty
// vector.
int CPlaybackService::GetPlaybackFileList(int window, int* current, std::vector<SubWndInfo>& items) {
  if (!ValidWindow(window)) return -1;
  PlaybackFileList& list = fileLists_[At(window)];
  CScopedLock lock(list.lock);
  items.insert(items.end(), list.items.begin(), list.items.end());
  if (current != nullptr) *current = list.current;
  return 0;
}

// Affects the list alone; a playback running in the window goes on.
int CPlaybackService::ClearPlaybackFileList(int window) {
  if (!ValidWindow(window)) return -1;
  PlaybackFileList& list = fileLists_[At(window)];
  CScopedLock lock(list.lock);
  list.items.clear();
  list.current = 0;
  return 0;
}

// The pointer comes back without the lock; the caller has to hold the list's own lock while using
// it.
PlaybackFileList* CPlaybackService::PlaybackFiles(int window) {
  return ValidWindow(window) ? &fileLists_[At(window)] : nullptr;
}

int CPlaybackService::GetPlaybackWindowInfo(int window, VideoWndInfo& out) {
  if (!ValidWindow(window)) return -1;
  CScopedLock lock(lock_);
  out = windows_[At(window)];
  return 0;
}

// A file counts as open while it plays and also while it merely waits in a list. Paths are
// compared as exact text, so another spelling of the same file does not match. The locks are taken
// one after another, never nested.
int CPlaybackService::IsPlaybackFileOpen(const std::string& path) {
  if (path.empty()) return 0;
  {
    CScopedLock lock(lock_);
    for (const VideoWndInfo& wnd : windows_) {
      const SubWndInfo& picture = wnd.pictures[0];
      if (picture.kind == kPictureLocalFile && path == picture.recordPath) return 1;
    }
  }
  for (PlaybackFileList& list : fileLists_) {
    CScopedLock lock(list.lock);
    for (const SubWndInfo& item : list.items) {
      if (path == item.recordPath) return 1;
    }
  }
  return 0;
}

// Gives 1 for playing, 2 for downloading, 4 for converting and 0 for none; the first match wins.
// Unlike CheckReplayChannel it also counts a window whose file list begins with this channel, even
// when nothing plays there.
int CPlaybackService::GetChannelReplayState(int deviceId, const NetSdkRecordFile& record) {
  {
    CScopedLock lock(lock_);
    for (const VideoWndInfo& wnd : windows_) {
      for (int i = 0; i < wnd.pictureCount && i < kPicturesPerWindow; ++i) {
        if (PlaysChannel(wnd.pictures[static_cast<size_t>(i)], deviceId, record.channel)) return 1;
      }
    }
  }
  for (PlaybackFileList& list : fileLists_) {
    CScopedLock lock(list.lock);
    if (!list.items.empty() && PlaysChannel(list.items.front(), deviceId, record.channel)) return 1;
  }
  {
    // Taken a second time instead of being held throughout, so that no list lock is requested
    // inside it.
    CScopedLock lock(lock_);
    if (host_.DownloadsChannel(deviceId, record.channel)) return 2;
  }
  if (hooks_.hasJobForChannel && hooks_.hasJobForChannel(deviceId, record, 1) != 0) {
    return 4;
  }
  return 0;
}

int CPlaybackService::AddPlaybackSyncWindow(int window) {
  if (!ValidWindow(window)) return -1;
  CScopedLock lock(lock_);
  syncFlags_[At(window)] = 1;
  return 0;
}

// Appends the whole group, the asking window included. With windows 0 and 2 flagged, asking for 2
// adds 0 and 2, while asking for 1 gives -1 and adds nothing.
int CPlaybackService::GetSyncPlaybackWindows(int window, std::vector<int>& out) {
  if (!ValidWindow(window)) return -1;
  CScopedLock lock(lock_);
  if (syncFlags_[At(window)] == 0) return -1;
  for (int w = 0; w < kPlaybackWindowCount; ++w) {
    if (syncFlags_[At(w)] != 0) out.push_back(w);
  }
  return 0;
}

// The English texts are passed to the language table as lookup keys, so rewording one here can
// lose its translation. Other codes give an empty string.
std::string CPlaybackService::GetPlaybackErrorText(int code) {
  const char* text = nullptr;
  switch (code) {
    case -1: text = "Request Error"; break;
    case -101: text = "Not Select Window"; break;
    case -201: text = "Same Channel is In NetReplay"; break;
    case -202: text = "Same Channel is In DownLoad"; break;
    case -203: text = "Open Decoder Error"; break;
    case -204: text = "Request NetReplay Error"; break;
    case -205: text = "Same Channel is In Convert"; break;
    default: return std::string();
  }
  return CInitLanguage::GetInstance()->GetString(text);
}

// Windows are collected under the lock and stopped after it is released. A stop waits for running
// callbacks, and the data callback needs this lock, so stopping inside would leave both waiting
// for each other.
int CPlaybackService::StopDevicePlaybacks(int deviceId) {
  std::vector<int> windows;
  {
    CScopedLock lock(lock_);
    for (int w = 0; w < kPlaybackWindowCount; ++w) {
      const VideoWndInfo& wnd = windows_[At(w)];
      for (int i = 0; i < wnd.pictureCount && i < kPicturesPerWindow; ++i) {
        const SubWndInfo& picture = wnd.pictures[static_cast<size_t>(i)];
        if (picture.kind == kPictureNetPlayback && picture.deviceId == deviceId && picture.HasStream()) {
          windows.push_back(w);
          // One matching picture is enough; leaving the loop keeps a window from being listed and
          // stopped twice.
          break;
        }
      }
    }
  }
  for (int w : windows) {
    StopPlaybackWindow(w);
    ClearPlaybackFileList(w);
    platform::PostToMainWindow(platform::WM_VIDEO_STATE, w, kPlaybackEmptied);
  }
  return 0;
}

// Collects first and stops later for the same reason as StopDevicePlaybacks, but does not ask
// whether the picture has a stream.
int CPlaybackService::StopChannelPlaybacks(int deviceId, int channel) {
  std::vector<int> windows;
  {
    CScopedLock lock(lock_);
    for (int w = 0; w < kPlaybackWindowCount; ++w) {
      const VideoWndInfo& info = windows_[At(w)];
      for (int p = 0; p < info.pictureCount && p < kPicturesPerWindow; ++p) {
        if (PlaysChannel(info.pictures[static_cast<size_t>(p)], deviceId, channel)) {
          windows.push_back(w);
          break;
        }
      }
    }
  }
  for (int w : windows) {
    // With the list cleared first, a step to the next item that comes between these two calls
    // finds nothing to open.
    ClearPlaybackFileList(w);
    StopPlaybackWindow(w);
    platform::PostToMainWindow(platform::WM_VIDEO_STATE, w, kPlaybackEmptied);
  }
  return 0;
}

// Just the window entries trade places, in one locked step; file lists, group flags and speed
// steps stay with their window numbers.
int CPlaybackService::SwapWindows(int a, int b) {
  CScopedLock lock(lock_);
  std::swap(windows_[At(a)], windows_[At(b)]);
  return 0;
}

void CPlaybackService::ResetSpeedSteps() {
  CScopedLock lock(lock_);
  speedSteps_.fill(3);
}

// Both resets happen under one hold of the lock, so no other holder sees the old group with the
// new steps.
void CPlaybackService::ResetSpeedStepsAndGroup() {
  CScopedLock lock(lock_);
  syncFlags_.fill(0);
  speedSteps_.fill(3);
}

// Looks at network pictures alone and leaves the outputs untouched when nothing matches. Either
// output may be null.
int CPlaybackService::FindPlaybackStream(int32_t handle, int* deviceId, int* channel) {
  if (handle == 0) return -1;
  CScopedLock lock(lock_);
  for (const VideoWndInfo& wnd : windows_) {
    for (int i = 0; i < wnd.pictureCount && i < kPicturesPerWindow; ++i) {
      const SubWndInfo& picture = wnd.pictures[static_cast<size_t>(i)];
      if (picture.kind != kPictureNetPlayback || picture.realPlayHandle != handle) continue;
      if (deviceId != nullptr) *deviceId = picture.deviceId;
      if (channel != nullptr) *channel = picture.recordBlock.channel;
      return 0;
    }
  }
  return -1;
}

int CPlaybackService::PostPlaybackStreamEvent(int32_t handle) {
  int deviceId = 0;
  int channel = 0;
  if (FindPlaybackStream(handle, &deviceId, &channel) != 0) return -1;
  // Packs both numbers into one message value: device 12, channel 3 gives 120003. Division and
  // remainder by 10000 recover them as long as the channel is between 0 and 9999. The cast comes
  // before the multiplication, so the product has the width of intptr_t.
  const intptr_t key = static_cast<intptr_t>(deviceId) * 10000 + channel;
  platform::PostToMainWindow(platform::WM_STREAM_EVENT, key, 3);
  return 0;
}

}  // namespace tavix
