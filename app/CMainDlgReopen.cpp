// Main windows waiting for a lost live stream: they keep their channel and try it again,
// a little later after each failure, while the device stays logged in.
#include <cstdio>
#include <set>
#include <utility>
#include <vector>

#include "View/liveview/CVideoDisplay.h"
#include "app/CMainDlg.h"
#include "core/CClientCore.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

std::string CMainDlg::PlayErrorText(const DeviceInfo& device, int channel) {
  std::string name;
  if (channel >= 0 && channel < device.channelCount && channel < kMaxDeviceChannels) {
    name = device.channels[channel].name;
  }
  if (name.empty()) name = Tr("Channel") + std::to_string(channel);
  char text[512] = {};
  std::snprintf(text, sizeof(text), "[%s][%s]: %s", std::string(device.title).c_str(), name.c_str(),
                Tr("Play error!").c_str());
  return text;
}

void CMainDlg::ReopenLostStreams() {
  if (!videoDisplay_) return;
  vistagrid::CVistagridctrl1& grid = videoDisplay_->Grid();
  std::set<std::pair<int, int>> waiting;
  for (const MonitorWndItem& binding : core_.WindowBindings()) {
    const DeviceInfo device = core_.GetDevice(binding.deviceId);
    if (device.id == 0 || device.loggedIn == 0) continue;  // the device's login reopens it
    const std::pair<int, int> key{binding.windowIndex, binding.subWindow};
    VideoWndInfo info;
    if (core_.GetWindowInfo(binding.windowIndex, info) != 0 || binding.subWindow < 0 ||
        binding.subWindow >= kPicturesPerWindow) {
      core_.DropWindowBinding(binding);
      continue;
    }
    // A picture that shows a stream again (whatever opened it) is no longer waiting.
    if (info.pictures[static_cast<size_t>(binding.subWindow)].HasStream()) {
      core_.DropWindowBinding(binding);
      continue;
    }
    const int64_t now = RetryBackoff::NowMs();
    auto [state, fresh] = reopens_.try_emplace(key);
    if (fresh) state->second = ReopenState{1, now + reopenBackoff_.DelayMs(1)};
    if (state->second.dueMs <= now) {
      const int result = OpenChannelVideo(binding.windowIndex, binding.deviceId, binding.channelId, nullptr,
                                          binding.streamType, 0, 1, nullptr, 0, 0);
      VideoWndInfo after;
      const bool shown = core_.GetWindowInfo(binding.windowIndex, after) == 0 &&
                         after.pictures[static_cast<size_t>(binding.subWindow)].HasStream();
      // Shown again; or refused for good (a task holds the window, the channel is gone).
      if (shown || result == -1) {
        core_.DropWindowBinding(binding);
        if (shown) grid.SetWindowTitle(binding.windowIndex, std::string());
        continue;
      }
      ++state->second.failures;
      state->second.dueMs = RetryBackoff::NowMs() + reopenBackoff_.DelayMs(state->second.failures);
    }
    waiting.insert(key);
    grid.SetWindowTitle(binding.windowIndex, PlayErrorText(device, binding.channelId));
  }
  std::erase_if(reopens_, [&waiting](const auto& entry) { return waiting.count(entry.first) == 0; });
}

}  // namespace tavix
