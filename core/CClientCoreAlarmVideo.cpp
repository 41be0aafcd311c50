// The pending alarm-video list: link actions the windows still have to serve, renewed while
// the alarm repeats and taken when a window is free.
#include <algorithm>

#include "core/CClientCore.h"
#include "platform/Clock.h"
#include "ui/base/CScopedLock.h"

namespace tavix {

// Holds link actions until a window can show them, in a bounded list guarded by alarmVideoLock_.
// QueueAlarmVideo renews entries with the same key in place, with a new time, and adds a new entry
// when there is none; a full list first loses its front entry. TakeAlarmVideo hands one entry to a
// free window, and CollectAlarmVideos empties the list for one device or channel. Entry times come
// from the monotonic clock, so ages do not depend on the wall clock.
int CClientCore::QueueAlarmVideo(const ActiveAlarmAction& entry, int front) {
  CScopedLock guard(alarmVideoLock_);
  const int64_t now = platform::MonotonicMs();
  bool renewed = false;
  for (ActiveAlarmAction& pending : alarmVideos_) {
    if (!pending.SameKey(entry.kind, entry.action)) continue;
    pending.action = entry.action;
    pending.timeMs = now;
    renewed = true;
  }
  if (renewed) return 0;
  if (alarmVideos_.size() >= kMaxPendingAlarmVideos) {
    alarmVideos_.pop_front();
    const uint64_t dropped = ++alarmVideoDropped_;
    if (dropped == 1 || dropped % 100 == 0) {
      WriteDebugLog("pending alarm-video list full: dropped the oldest (" + std::to_string(dropped) + " in all)");
    }
  }
  if (front != 0) {
    alarmVideos_.push_front(entry);
  } else {
    alarmVideos_.push_back(entry);
  }
  return 0;
}

// Stamps the entry here because QueueAlarmVideo sets the time just for renewed entries and keeps
// the caller's time for new ones.
int CClientCore::SetAlarmVideoState(int kind, const AlarmLinkAction& action) {
  ActiveAlarmAction entry;
  entry.action = action;
  entry.kind = kind;
  entry.timeMs = platform::MonotonicMs();
  return QueueAlarmVideo(entry, 0);
}

// Succeeds even when no entry has the key.
int CClientCore::RemoveAlarmVideo(int kind, const AlarmLinkAction& action) {
  CScopedLock guard(alarmVideoLock_);
  const auto it = std::find_if(alarmVideos_.begin(), alarmVideos_.end(),
                               [&](const ActiveAlarmAction& e) { return e.SameKey(kind, action); });
  if (it != alarmVideos_.end()) alarmVideos_.erase(it);
  return 0;
}

// Returns 0 with the entry in out, or -1 with out untouched. A window of -1 accepts an entry meant
// for any window.
int CClientCore::TakeAlarmVideo(int window, ActiveAlarmAction& out) {
  CScopedLock guard(alarmVideoLock_);
  bool taken = false;
  for (auto it = alarmVideos_.begin(); it != alarmVideos_.end();) {
    // Kinds 0 and 1 stay queued but are not handed out here; any other kind except 3 is dropped in
    // passing.
    if (it->kind == 0 || it->kind == 1) {
      ++it;
      continue;
    }
    if (it->kind != 3) {
      it = alarmVideos_.erase(it);
      continue;
    }
    // An entry whose device is not logged in stays in the list for a later call. After the first
    // hit the loop goes on, so the clean-up reaches the whole list.
    if (!taken && (window == -1 || window == it->action[AlarmLinkAction::kWindow]) &&
        GetDevice(it->action[AlarmLinkAction::kDevice]).loggedIn != 0) {
      out = *it;
      it = alarmVideos_.erase(it);
      taken = true;
      continue;
    }
    ++it;
  }
  return taken ? 0 : -1;
}

int CClientCore::CollectAlarmVideos(int deviceId, std::vector<ActiveAlarmAction>& out, int channel) {
  CScopedLock guard(alarmVideoLock_);
  const int64_t now = platform::MonotonicMs();
  for (auto it = alarmVideos_.begin(); it != alarmVideos_.end();) {
    if (it->action[AlarmLinkAction::kDevice] != deviceId ||
        (channel != -1 && it->action[AlarmLinkAction::kChannel] != channel)) {
      ++it;
      continue;
    }
    const int64_t age = now - it->timeMs;
    // Matching entries leave the list whatever their age, but just those up to 60 seconds old are
    // handed out: 60000 ms is still passed on, 60001 ms is dropped.
    if (age >= 0 && age <= 60 * 1000) out.push_back(*it);
    it = alarmVideos_.erase(it);
  }
  return 0;
}

int CClientCore::IsAlarmActive(int, int, int) { return 1; }

// Returns the index of the window already showing this action, after restarting its tick; -1 means
// no window shows it and -2 that no action was given.
int CClientCore::RefreshAlarmWindow(const AlarmLinkAction* action) {
  if (action == nullptr) return -2;
  for (int i = 0; i < alarmWindowCount_ && i < kAlarmWindowTableSize; ++i) {
    VideoWndInfo& window = alarmWindows_[static_cast<size_t>(i)];
    if (!window.pictures[0].HasStream() || !window.alarmAction.SameAs(*action)) continue;
    window.alarmAction = *action;
    window.alarmAction[AlarmLinkAction::kTick] = static_cast<int32_t>(static_cast<uint32_t>(platform::MonotonicMs()));
    return i;
  }
  return -1;
}

std::vector<ActiveAlarmAction> CClientCore::PendingAlarmVideos() {
  CScopedLock guard(alarmVideoLock_);
  return {alarmVideos_.begin(), alarmVideos_.end()};
}

}  // namespace tavix
