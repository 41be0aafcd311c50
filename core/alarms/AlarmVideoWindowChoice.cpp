/*
 * Decides which window shows an alarm video and when it has to give way. An alarm enters through
 * `OnAlarm` and ends up in a window or in the host's pending queue; `Tick` and `OnWindowClosed`
 * empty windows and refill them from that queue. The host owns windows, queue and clock, while
 * this class keeps just the start time of each window's stay, which has to move along whenever
 * windows are swapped.
 */
#include "core/alarms/AlarmVideoWindowChoice.h"

#include <algorithm>

namespace tavix {

AlarmVideoWindowChoice::AlarmVideoWindowChoice(IAlarmVideoWindowHost& host) : host_(host) {}

// Grows the table on demand, with -1 for a window that has no stay running. The index must not be
// negative.
int64_t& AlarmVideoWindowChoice::OpenedAt(int window) {
  if (openedAt_.size() <= static_cast<size_t>(window)) openedAt_.resize(static_cast<size_t>(window) + 1, -1);
  return openedAt_[static_cast<size_t>(window)];
}

void AlarmVideoWindowChoice::MarkOpened(int window) {
  if (window >= 0) OpenedAt(window) = host_.NowMs();
}

void AlarmVideoWindowChoice::OnAlarm(const AlarmVideoItem& item, bool stackOrder) {
  host_.ShowDialog();
  if (!host_.DeviceLoggedIn(item[AlarmVideoItem::kDevice])) {
    // The item is queued before the login is requested, so it is already waiting when the device
    // comes online.
    host_.QueuePending(item, false);
    host_.QueueDeviceLogin(item[AlarmVideoItem::kDevice]);
    return;
  }
  ShowAlarm(item, stackOrder);
}

int AlarmVideoWindowChoice::FindFreeWindow() {
  AlarmVideoItem shown;
  for (int w = 0; w < host_.WindowCount(); ++w) {
    if (!host_.WindowItem(w, shown)) return w;
  }
  return -1;
}

int AlarmVideoWindowChoice::FindWindowToReplace(const AlarmVideoItem& item, bool fromEnd) {
  const int count = host_.WindowCount();
  AlarmVideoItem shown;
  for (int i = 0; i < count; ++i) {
    const int w = fromEnd ? count - 1 - i : i;
    if (host_.WindowItem(w, shown) && !shown.SameAs(item)) return w;
  }
  return -1;
}

// A result of -1 also covers a camera that failed to open; `OpenInWindow` has then queued the
// item.
int AlarmVideoWindowChoice::ShowAlarm(const AlarmVideoItem& item, bool stackOrder) {
  AlarmVideoItem shown;
  for (int w = 0; w < host_.WindowCount(); ++w) {
    if (!host_.WindowItem(w, shown) || !shown.SameAs(item)) continue;
    host_.RenewWindow(w, item);
    MarkOpened(w);
    if (item[AlarmVideoItem::kPreset] != AlarmVideoItem::kNoPreset) host_.GotoPreset(w, item[AlarmVideoItem::kPreset]);
    return w;
  }
  int target = FindFreeWindow();
  if (target < 0) {
    // Just the low byte of the alarm type is used to look up the priority.
    if (host_.LinkPriority(item[AlarmVideoItem::kAlarmType] & 0xFF)) target = FindWindowToReplace(item, stackOrder);
    if (target < 0) {
      host_.QueuePending(item, false);
      return -1;
    }
    // The displaced item goes to the back of the queue before its window is taken over, otherwise
    // its alarm would be lost.
    if (host_.WindowItem(target, shown)) host_.QueuePending(shown, false);
  }
  // Stack order puts the newest alarm in window 0 by moving the chosen window up one step at a
  // time, which keeps the others in order: A, B, free becomes free, A, B.
  if (stackOrder) {
    for (; target > 0; --target) {
      host_.SwapWindows(target - 1, target);
      std::swap(OpenedAt(target - 1), OpenedAt(target));
    }
  }
  return OpenInWindow(target, item) == 0 ? target : -1;
}

int AlarmVideoWindowChoice::OpenInWindow(int window, const AlarmVideoItem& item) {
  if (host_.OpenWindow(window, item) != 0) {
    host_.QueuePending(item, false);
    return -1;
  }
  MarkOpened(window);
  if (item[AlarmVideoItem::kPreset] != AlarmVideoItem::kNoPreset) host_.GotoPreset(window, item[AlarmVideoItem::kPreset]);
  // The same alarm may still be queued from an earlier attempt and would otherwise be opened a
  // second time.
  host_.RemovePending(item);
  return 0;
}

void AlarmVideoWindowChoice::TakeNextInto(int window, bool announceWhenNone) {
  AlarmVideoItem next;
  if (!host_.TakePending(next)) {
    OpenedAt(window) = -1;
    if (announceWhenNone) host_.AnnounceClosed(window);
    return;
  }
  if (host_.OpenWindow(window, next) != 0) {
    OpenedAt(window) = -1;
    // Back to the front, so the item keeps its turn; the window stays without a stay time.
    host_.QueuePending(next, true);
    return;
  }
  MarkOpened(window);
  if (next[AlarmVideoItem::kPreset] != AlarmVideoItem::kNoPreset) host_.GotoPreset(window, next[AlarmVideoItem::kPreset]);
  host_.ShowDialog();
}

void AlarmVideoWindowChoice::OnWindowClosed(int window) {
  host_.CloseWindow(window);
  // No announcement here, unlike when a stay runs out in `Tick`.
  TakeNextInto(window, false);
}

bool AlarmVideoWindowChoice::StayOver(int window, const AlarmVideoItem& item, int64_t now) {
  int64_t& opened = OpenedAt(window);
  // A window opened outside the choice starts its stay when first seen.
  if (opened < 0) opened = now;
  // A negative stay counts as 0. The comparison is strict: with 5 seconds and a start at 1000 ms,
  // the window still stays at 6000 and is over at 6001.
  const int64_t stayMs = static_cast<int64_t>(std::max<int32_t>(item[AlarmVideoItem::kStaySeconds], 0)) * 1000;
  return now - opened > stayMs;
}

void AlarmVideoWindowChoice::Tick() {
  const int64_t now = host_.NowMs();
  AlarmVideoItem shown;
  for (int w = 0; w < host_.WindowCount(); ++w) {
    if (!host_.WindowItem(w, shown)) {
      // Forgets the old start, so a video later opened here from outside does not inherit a stay
      // that has already run out.
      OpenedAt(w) = -1;
      continue;
    }
    if (!StayOver(w, shown, now)) continue;
    host_.CloseWindow(w);
    TakeNextInto(w, true);
  }
}

std::string AlarmVideoCaption(bool showsVideo, bool deviceKnown, const std::string& title, int channel,
                              int channelCount, const std::string& channelName, const std::string& multiPlayText) {
  if (!showsVideo) return std::string();
  std::string caption = title;
  if (!deviceKnown) return caption;
  // Tested before the channel range, so 1000 and above means multi-play whatever the channel count
  // is.
  if (channel >= 1000) return caption + "[" + title + "-" + multiPlayText + "] ";
  if (channel >= 0 && channel < channelCount) return caption + "[" + channelName + "] ";
  return caption;
}

uint32_t AlarmVideoMenuTargets::Add(int type, int deviceId, int display) {
  const size_t room = kLastCommand - kFirstCommand + 1;
  if (targets_.size() >= room) return 0;
  targets_.push_back(Target{type, deviceId, display});
  // The id is the table position plus 7000: the third target gets 7002, and `Find` subtracts back
  // to index 2. After `Clear` the ids start over, so an id is good only for the menu it was made
  // for.
  return kFirstCommand + static_cast<uint32_t>(targets_.size() - 1);
}

bool AlarmVideoMenuTargets::Find(uint32_t command, Target& out) const {
  if (command < kFirstCommand || command > kLastCommand) return false;
  const size_t index = command - kFirstCommand;
  if (index >= targets_.size()) return false;
  out = targets_[index];
  return true;
}

}  // namespace tavix
