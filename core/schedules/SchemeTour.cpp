/*
 * Keeps a queue of channels per window and rotates it as time passes. Load fills the queues; each
 * Step moves the due front entries to the back and returns them as switches for the caller to
 * perform.
 */
#include "core/schedules/SchemeTour.h"

#include <algorithm>

namespace tavix {

namespace {

constexpr int kMaxTourWindows = 255;

}  // namespace

void SchemeTour::Load(const MonitorTask& task) {
  const int count = std::clamp(task.windowCount, 0, kMaxTourWindows);
  rings_.assign(static_cast<size_t>(count), {});
  for (const auto& [window, channels] : task.windows) {
    if (window < 0 || window >= count) continue;
    for (const MonitorTaskChannel& c : channels) rings_[static_cast<size_t>(window)].push_back({c, 0, false});
  }
  fresh_ = true;
}

bool SchemeTour::Covers(int window) const {
  return window >= 0 && window < WindowCount() && !rings_[static_cast<size_t>(window)].empty();
}

std::vector<SchemeSwitch> SchemeTour::Step(int64_t nowMs, const ISchemeGrid& grid) {
  std::vector<SchemeSwitch> out;
  const bool fresh = fresh_;
  fresh_ = false;
  for (size_t i = 0; i < rings_.size(); ++i) {
    std::deque<Entry>& ring = rings_[i];
    if (ring.empty()) continue;
    const int window = static_cast<int>(i);
    int32_t device = 0, channel = 0, stream = 0;
    // The first step after Load does not ask the grid, so every window with channels is due and
    // gets opened.
    const bool showing = !fresh && grid.FirstPicture(window, device, channel, stream);
    const Entry& front = ring.front();
    const int64_t stayMs = static_cast<int64_t>(front.channel.stayTime) * 1000;
    // A clock that went back counts as the stay having passed.
    const bool due = !front.stamped || nowMs < front.cameUpMs || nowMs - front.cameUpMs >= stayMs || !showing;
    if (!due) continue;
    Entry up = front;
    ring.pop_front();
    up.stamped = false;
    ring.push_back(up);
    // Stamps the next channel, whose own stay time then runs: with A at 10 s and B at 20 s, A
    // comes up at 0, B at 20 and A again at 30. Pushing first keeps the ring non-empty when it has
    // one channel.
    ring.front().cameUpMs = nowMs;
    ring.front().stamped = true;
    const MonitorTaskChannel& c = up.channel;
    const bool same = showing && device == c.deviceId && channel == c.channelIndex && stream == c.streamType;
    out.push_back({window, c, !same, c.preset != -1});
  }
  return out;
}

}  // namespace tavix
