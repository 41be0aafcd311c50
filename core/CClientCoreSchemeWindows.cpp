// Monitor schemes in the main windows, the saved monitor state and the window bindings of
// logged-out devices.
#include <algorithm>

#include "config/CClientConfig.h"
#include "config/CMonitorStateFile.h"
#include "core/CClientCore.h"
#include "platform/AppMessages.h"
#include "platform/Log.h"
#include "ui/base/CScopedLock.h"

namespace tavix {

namespace {

// Hands the channels of a monitor scheme out to the main windows, saves and reloads which channel
// each picture showed, and keeps the list that binds window pictures to device channels. Scheme
// queues are guarded by schemeWindowLock_, the window table and the bindings by windowTableLock_;
// where both are needed, the scheme lock is taken first. Loading a saved state opens no stream: it
// fills windowBindings_ and returns the device ids, and TakeDeviceBindings later moves one
// device's entries out to its caller.
constexpr const char* kLastMonitorFile = "LastMonitor.xml";

}  // namespace

// Only fills the queues, flags and closes the windows; no stream is opened here. A scheme with
// windowCount 4 and channels for windows 0 and 2 leaves four queues, two of them empty, and only
// windows 0 and 2 are flagged and closed.
void CClientCore::RunScheme(const MonitorTask& scheme) {
  CScopedLock schemeLock(schemeWindowLock_);
  // The windows of a running scheme are given back first, so none keeps a stale flag.
  StopSchemeLocked();
  // The limit is the table size, not windowCount_; a negative count becomes 0 and ends up as an
  // empty scheme.
  const int count = std::clamp(scheme.windowCount, 0, kMainWindowTableSize);
  schemeWindows_.assign(static_cast<size_t>(count), {});
  CScopedLock lock(windowTableLock_);
  for (int i = 0; i < count; ++i) {
    std::deque<SchemeChannelItem>& queue = schemeWindows_[static_cast<size_t>(i)];
    auto entries = scheme.windows.find(i);
    if (entries != scheme.windows.end()) {
      for (const MonitorTaskChannel& c : entries->second) {
        queue.push_back({c.deviceId, c.channelIndex, c.streamType, c.stayTime, c.preset, 0});
      }
    }
    // A window without channels stays unflagged, so the loop below leaves its pictures alone.
    if (!queue.empty()) mainWindows_[static_cast<size_t>(i)].schemeFlag = 1;
  }
  for (int i = 0; i < count; ++i) {
    VideoWndInfo& window = mainWindows_[static_cast<size_t>(i)];
    if (window.schemeFlag != 1) continue;
    CloseVideo(i, -1, 0);
    // Set after CloseVideo, which still sees the old picture count. StopSchemeLocked raises it
    // again from maxPictureCount.
    window.pictureCount = 1;
  }
}

void CClientCore::StopScheme() {
  CScopedLock schemeLock(schemeWindowLock_);
  StopSchemeLocked();
}

// The caller holds schemeWindowLock_; the window table lock is taken here, inside it. Without a
// scheme this does nothing, so RunScheme can call it unconditionally.
void CClientCore::StopSchemeLocked() {
  if (!schemeWindows_.empty()) {
    CScopedLock lock(windowTableLock_);
    for (size_t i = 0; i < schemeWindows_.size(); ++i) {
      VideoWndInfo& window = mainWindows_[i];
      if (window.schemeFlag != 1) continue;
      CloseVideo(static_cast<int>(i), -1, 0);
      window.schemeFlag = 0;
      window.pictureCount = window.maxPictureCount;
      platform::PostToMainWindow(platform::WM_VIDEO_STATE, static_cast<intptr_t>(i),
                                 kTableMain + kWindowStateReset + kWindowStateClearText);
    }
  }
  schemeWindows_.clear();
}

// Returns copies, so the caller can walk them without the lock. The outer index is the window
// index, and an empty inner list is a window without channels.
std::vector<std::vector<SchemeChannelItem>> CClientCore::SchemeWindows() {
  CScopedLock schemeLock(schemeWindowLock_);
  std::vector<std::vector<SchemeChannelItem>> out;
  out.reserve(schemeWindows_.size());
  for (const auto& queue : schemeWindows_) out.emplace_back(queue.begin(), queue.end());
  return out;
}

void CClientCore::SaveLastMonitor(int windowType, int fullWindow, int fullWindowIndex) {
  if (lastMonitorFlag_.load() != 1 || config_.SaveLastMonitorState == 0) return;
  CMonitorStateFile file;
  {
    // Held only while the table is read; the file is written after the block, so slow storage does
    // not block the window table.
    CScopedLock lock(windowTableLock_);
    for (int w = 0; w < windowCount_; ++w) {
      const VideoWndInfo& window = mainWindows_[static_cast<size_t>(w)];
      const int pictures = std::clamp(window.pictureCount, 0, kPicturesPerWindow);
      for (int p = 0; p < pictures; ++p) {
        const SubWndInfo& picture = window.pictures[static_cast<size_t>(p)];
        if (picture.kind == kPictureEmpty) continue;
        file.AddWindow({w, p, picture.deviceId, picture.channel, picture.streamType});
      }
    }
  }
  file.windowType = windowType;
  file.fullWindow = fullWindow;
  file.fullWindowIndex = fullWindowIndex;
  const std::string path = config_.UserDataDir + kLastMonitorFile;
  const int result = file.Save(path);
  if (result != 0) TAVIX_LOG_WARN("monitor state not saved (" + std::to_string(result) + "): " + path);
}

// With saving switched off the outputs stay untouched. deviceIds is appended to and may repeat an
// id: a device saved in three pictures is listed three times.
void CClientCore::LoadLastMonitor(int& windowType, std::vector<int>& deviceIds, int& fullWindow,
                                  int& fullWindowIndex) {
  if (config_.SaveLastMonitorState == 0) return;
  CMonitorStateFile file;
  if (file.Load(config_.UserDataDir + kLastMonitorFile) != 0) {
    TAVIX_LOG_WARN("monitor state unreadable, nothing is restored: " + config_.UserDataDir + kLastMonitorFile);
  }
  {
    CScopedLock lock(windowTableLock_);
    windowBindings_.clear();
    std::vector<MonitorWndItem> saved;
    for (int w = 0; w < windowCount_; ++w) {
      file.GetWindows(w, -1, saved);
      const int pictures = mainWindows_[static_cast<size_t>(w)].pictureCount;
      for (const MonitorWndItem& item : saved) {
        // The window may now have fewer pictures than when the state was saved: with pictureCount
        // 4, only pictures 0 to 3 are bound.
        if (item.subWindow < 0 || item.subWindow >= pictures) continue;
        windowBindings_.push_back(item);
        deviceIds.push_back(item.deviceId);
      }
    }
  }
  windowType = file.windowType;
  fullWindow = file.fullWindow;
  fullWindowIndex = file.fullWindowIndex;
}

int CClientCore::TakeDeviceBindings(int deviceId, std::vector<MonitorWndItem>& out) {
  CScopedLock lock(windowTableLock_);
  // Entries of other devices move to the front in their old order and this device's form the tail,
  // which is copied out and erased. Bindings for devices 5, 7, 5 with deviceId 5 yield two entries
  // and leave the one for 7.
  auto keep = std::stable_partition(windowBindings_.begin(), windowBindings_.end(),
                                    [deviceId](const MonitorWndItem& item) { return item.deviceId != deviceId; });
  out.insert(out.end(), keep, windowBindings_.end());
  windowBindings_.erase(keep, windowBindings_.end());
  return 0;
}

int CClientCore::AddWindowBinding(const MonitorWndItem& item) {
  CScopedLock lock(windowTableLock_);
  if (item.windowIndex < 0 || item.windowIndex >= windowCount_) return -1;
  BindWindowLocked(item);
  return 0;
}

// The caller holds windowTableLock_. Removing the old entry first keeps at most one binding per
// window and picture, so the newest channel wins.
void CClientCore::BindWindowLocked(const MonitorWndItem& item) {
  std::erase_if(windowBindings_, [&item](const MonitorWndItem& bound) {
    return bound.windowIndex == item.windowIndex && bound.subWindow == item.subWindow;
  });
  windowBindings_.push_back(item);
}

// Matches with the item's own equality, not just window and picture as BindWindowLocked does.
// Finding nothing is also a success.
int CClientCore::DropWindowBinding(const MonitorWndItem& item) {
  CScopedLock lock(windowTableLock_);
  std::erase(windowBindings_, item);
  return 0;
}

// Channel -1 removes the bindings of all the device's channels.
int CClientCore::RemoveWindowBinding(int deviceId, int channel) {
  CScopedLock lock(windowTableLock_);
  std::erase_if(windowBindings_, [deviceId, channel](const MonitorWndItem& item) {
    return item.deviceId == deviceId && (channel == -1 || item.channelId == channel);
  });
  return 0;
}

}  // namespace tavix
