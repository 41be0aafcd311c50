// Where alarm videos go in the alarm video dialog's windows, how long they stay there and
// what waits; the window captions and the decoder menu's commands.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/alarms/AlarmVideoWindowChoice.h"

namespace tavix {
namespace {

// Windows, queue and logins in tables; every call that changes something logged.
class FakeWindows : public IAlarmVideoWindowHost {
 public:
  // All windows start out empty.
  explicit FakeWindows(int count) : shown(static_cast<size_t>(count)) {}
  int WindowCount() override { return static_cast<int>(shown.size()); }
  bool WindowItem(int window, AlarmVideoItem& out) override {
    const auto& item = shown.at(static_cast<size_t>(window));
    if (!item) return false;
    out = *item;
    return true;
  }
  bool DeviceLoggedIn(int deviceId) override { return !loggedOut.count(deviceId); }
  void QueueDeviceLogin(int deviceId) override { calls.push_back("login " + std::to_string(deviceId)); }
  // An item that already waits is replaced where it stands, even when the front is asked for, so a
  // repeated alarm neither waits twice nor changes its place.
  void QueuePending(const AlarmVideoItem& item, bool front) override {
    for (auto& p : pending) {
      if (p.SameAs(item)) {
        p = item;
        return;
      }
    }
    if (front) {
      pending.push_front(item);
    } else {
      pending.push_back(item);
    }
  }
  // Removing the first match is enough, as QueuePending keeps no two items that are the same.
  void RemovePending(const AlarmVideoItem& item) override {
    for (auto it = pending.begin(); it != pending.end(); ++it) {
      if (it->SameAs(item)) {
        pending.erase(it);
        return;
      }
    }
  }
  // Takes the first item whose camera is logged in. Items of logged-out cameras are passed over
  // and keep their place.
  bool TakePending(AlarmVideoItem& out) override {
    for (auto it = pending.begin(); it != pending.end(); ++it) {
      if (loggedOut.count((*it)[AlarmVideoItem::kDevice])) continue;
      out = *it;
      pending.erase(it);
      return true;
    }
    return false;
  }
  // Replaces the item without logging an open, so a test can tell a prolonged stay from a new
  // video.
  void RenewWindow(int window, const AlarmVideoItem& item) override {
    shown[static_cast<size_t>(window)] = item;
    calls.push_back("renew " + std::to_string(window));
  }
  bool LinkPriority(int alarmType) override { return priorityTypes.count(alarmType) > 0; }
  void SwapWindows(int a, int b) override {
    std::swap(shown[static_cast<size_t>(a)], shown[static_cast<size_t>(b)]);
    calls.push_back("swap " + std::to_string(a) + " " + std::to_string(b));
  }
  // A failed open changes no window and logs nothing; a test sees it by the missing entry and by
  // the item in the queue.
  int OpenWindow(int window, const AlarmVideoItem& item) override {
    if (failOpens > 0) {
      --failOpens;
      return -1;
    }
    shown[static_cast<size_t>(window)] = item;
    calls.push_back("open " + std::to_string(window) + " " + std::to_string(item[AlarmVideoItem::kDevice]));
    return 0;
  }
  void CloseWindow(int window) override {
    // Closing an empty window leaves no entry, so a logged close means that a video was there.
    if (!shown[static_cast<size_t>(window)]) return;
    shown[static_cast<size_t>(window)].reset();
    calls.push_back("close " + std::to_string(window));
  }
  void GotoPreset(int window, int preset) override {
    calls.push_back("preset " + std::to_string(window) + " " + std::to_string(preset));
  }
  void AnnounceClosed(int window) override { calls.push_back("closed " + std::to_string(window)); }
  void ShowDialog() override { ++shows; }
  int64_t NowMs() override { return now; }

  // Hands over the calls so far and leaves the list empty, so each check covers only what happened
  // since the last one.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }
  // 0 stands for an empty window.
  int Device(int window) { return shown[static_cast<size_t>(window)] ? (*shown[static_cast<size_t>(window)])[0] : 0; }

  std::vector<std::optional<AlarmVideoItem>> shown;
  std::deque<AlarmVideoItem> pending;
  std::set<int> loggedOut;
  std::set<int> priorityTypes;
  std::vector<std::string> calls;
  int failOpens = 0;
  int shows = 0;
  // Near the 32-bit wrap of the millisecond clock, where the low word would overflow.
  int64_t now = (int64_t{1} << 32) - 4000;
};

// A camera (device id, channel 0) linked from alarm (alarm device, 2, type), staying 10 s.
AlarmVideoItem Item(int device, int alarmDevice, int type = 3, int preset = AlarmVideoItem::kNoPreset, int stay = 10) {
  AlarmVideoItem item;
  item[AlarmVideoItem::kDevice] = device;
  item[AlarmVideoItem::kChannel] = 0;
  item[AlarmVideoItem::kPreset] = preset;
  item[AlarmVideoItem::kStaySeconds] = stay;
  item[AlarmVideoItem::kAlarmDevice] = alarmDevice;
  item[AlarmVideoItem::kAlarmChannel] = 2;
  item[AlarmVideoItem::kAlarmType] = type;
  return item;
}

using Calls = std::vector<std::string>;

TEST(AlarmVideoWindowChoiceTest, FreeWindowOpensAndGoesToThePreset) {
  FakeWindows windows(4);
  AlarmVideoWindowChoice choice(windows);
  choice.OnAlarm(Item(1003, 1001, 3, 3), false);
  // The window must be open before its camera is sent to the preset.
  EXPECT_EQ(windows.Take(), (Calls{"open 0 1003", "preset 0 3"}));
  EXPECT_EQ(windows.shows, 1);
  EXPECT_TRUE(windows.pending.empty());
}

TEST(AlarmVideoWindowChoiceTest, LoggedOutCameraWaitsAndOpensAfterItsLogin) {
  FakeWindows windows(4);
  AlarmVideoWindowChoice choice(windows);
  windows.loggedOut.insert(1003);
  choice.OnAlarm(Item(1003, 1001), false);
  // Only a login is asked for: no window opens while the camera is logged out, and the item is
  // kept in the queue.
  EXPECT_EQ(windows.Take(), (Calls{"login 1003"}));
  ASSERT_EQ(windows.pending.size(), 1u);
  // The login hands the waiting item back.
  windows.loggedOut.clear();
  // Copied, not referenced, because the clear below destroys the queued item.
  const AlarmVideoItem waiting = windows.pending.front();
  windows.pending.clear();
  choice.OnAlarm(waiting, false);
  EXPECT_EQ(windows.Take(), (Calls{"open 0 1003"}));
}

TEST(AlarmVideoWindowChoiceTest, RepeatRestartsTheStayOnTheSixtyFourBitClock) {
  FakeWindows windows(4);
  AlarmVideoWindowChoice choice(windows);
  choice.OnAlarm(Item(1003, 1001, 3, 3), false);
  // The clock goes from 2^32 - 4000 to 2^32 + 4000. Its low 32 bits would read 4000, as if time
  // had run far backwards.
  windows.now += 8000;  // the low 32 bits wrap here
  choice.OnAlarm(Item(1003, 1001, 3, 3), false);
  // The repeat renews window 0 and calls the preset again instead of opening a second window.
  EXPECT_EQ(windows.Take(), (Calls{"open 0 1003", "preset 0 3", "renew 0", "preset 0 3"}));
  // 17 s after the opening but only 9 s after the repeat: the 10 s stay counts from the repeat, so
  // the window is kept.
  windows.now += 9000;
  choice.Tick();
  EXPECT_EQ(windows.Take(), Calls{});
  windows.now += 2000;  // 11 s after the repeat
  choice.Tick();
  // With nothing waiting the window stays empty, and that is announced.
  EXPECT_EQ(windows.Take(), (Calls{"close 0", "closed 0"}));
  windows.now += 20000;
  choice.Tick();
  EXPECT_EQ(windows.Take(), Calls{});
}

TEST(AlarmVideoWindowChoiceTest, BusyWindowsWithoutPriorityLetTheAlarmWait) {
  FakeWindows windows(2);
  AlarmVideoWindowChoice choice(windows);
  choice.OnAlarm(Item(1001, 1), false);
  // The 3 s between the two alarms make the stays end at different times: window 0 after 10 s,
  // window 1 after 13 s.
  windows.now += 3000;
  choice.OnAlarm(Item(1002, 2), false);
  choice.OnAlarm(Item(1003, 3), false);
  EXPECT_EQ(windows.Take(), (Calls{"open 0 1001", "open 1 1002"}));
  ASSERT_EQ(windows.pending.size(), 1u);
  // Window 0's stay ends first: the waiting alarm opens there.
  windows.now += 8000;
  // 11 s after the first alarm, window 0 is over its 10 s while window 1 has had only 8 s.
  choice.Tick();
  // No "closed" entry comes here, because the waiting alarm takes the window over in the same
  // tick.
  EXPECT_EQ(windows.Take(), (Calls{"close 0", "open 0 1003"}));
  EXPECT_TRUE(windows.pending.empty());
}

TEST(AlarmVideoWindowChoiceTest, PriorityInStackOrderTakesTheLastWindowToTheFront) {
  FakeWindows windows(3);
  AlarmVideoWindowChoice choice(windows);
  // Only alarm type 2 has priority. Item gives type 3 unless told otherwise, so the alarms that
  // fill the windows have none.
  windows.priorityTypes.insert(2);
  for (int d : {1001, 1002, 1003}) choice.OnAlarm(Item(d, d - 1000), true);
  windows.Take();
  // In stack order the newest stands first: 1003, 1002, 1001.
  EXPECT_EQ(std::vector<int>({windows.Device(0), windows.Device(1), windows.Device(2)}),
            std::vector<int>({1003, 1002, 1001}));
  choice.OnAlarm(Item(1004, 4, 2), true);
  // The last window moves to the front by swaps of neighbours, which keeps the others in order:
  // 1003, 1002, 1001 becomes 1003, 1001, 1002, then 1001, 1003, 1002. Opening 1004 in window 0
  // then replaces 1001.
  EXPECT_EQ(windows.Take(), (Calls{"swap 1 2", "swap 0 1", "open 0 1004"}));
  EXPECT_EQ(std::vector<int>({windows.Device(0), windows.Device(1), windows.Device(2)}),
            std::vector<int>({1004, 1003, 1002}));
  // The video that was pushed out is not lost; it waits for a window.
  ASSERT_EQ(windows.pending.size(), 1u);
  EXPECT_EQ(windows.pending.front()[AlarmVideoItem::kDevice], 1001);
  // The same in normal order takes the first window; a type without priority waits.
  FakeWindows plain(2);
  AlarmVideoWindowChoice normal(plain);
  plain.priorityTypes.insert(2);
  normal.OnAlarm(Item(1001, 1), false);
  normal.OnAlarm(Item(1002, 2), false);
  plain.Take();
  normal.OnAlarm(Item(1005, 5, 2), false);
  EXPECT_EQ(plain.Take(), (Calls{"open 0 1005"}));
  normal.OnAlarm(Item(1006, 6, 3), false);
  EXPECT_EQ(plain.Take(), Calls{});
  // Waiting are 1001, pushed out by the priority alarm, and 1006, which found no window.
  EXPECT_EQ(plain.pending.size(), 2u);
}

TEST(AlarmVideoWindowChoiceTest, CloseOpensTheNextAndFailuresWaitAtTheFront) {
  FakeWindows windows(1);
  AlarmVideoWindowChoice choice(windows);
  choice.OnAlarm(Item(1001, 1), false);
  choice.OnAlarm(Item(1002, 2), false);
  choice.OnAlarm(Item(1003, 3), false);
  windows.Take();
  // Closing a window by hand also lets the next alarm in, without waiting for a tick.
  choice.OnWindowClosed(0);
  EXPECT_EQ(windows.Take(), (Calls{"close 0", "open 0 1002"}));
  // The next one fails to open when the stay ends: it goes back to the front.
  windows.failOpens = 1;
  // Past the 10 s stay of 1002, so the tick closes it and tries 1003, the only item waiting.
  windows.now += 11000;
  choice.Tick();
  EXPECT_EQ(windows.Take(), (Calls{"close 0"}));
  ASSERT_EQ(windows.pending.size(), 1u);
  EXPECT_EQ(windows.pending.front()[AlarmVideoItem::kDevice], 1003);
  // A failed open from a free window waits at the back.
  windows.failOpens = 1;
  // Window 0 is still free after the failed open, so 1004 is tried there first and is queued
  // behind 1003 only when that fails.
  choice.OnAlarm(Item(1004, 4), false);
  ASSERT_EQ(windows.pending.size(), 2u);
  EXPECT_EQ(windows.pending.back()[AlarmVideoItem::kDevice], 1004);
}

TEST(AlarmVideoWindowChoiceTest, Captions) {
  struct Case {
    bool shows, known;
    int channel, channels;
    const char* expected;
  };
  // Channels count from 0, so 4 is past the end of a device with four and only the device name is
  // left. 1000 is past the end too, but is checked as multi-play and gets a caption of its own. A
  // window that shows nothing has an empty caption.
  const Case cases[] = {
      {true, true, 2, 4, "Gate[Cam 3] "},
      {true, true, 1000, 4, "Gate[Gate-MultiPlay] "},
      {true, true, 4, 4, "Gate"},
      {true, false, 0, 0, "Gate"},
      {false, true, 0, 4, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AlarmVideoCaption(c.shows, c.known, "Gate", c.channel, c.channels, "Cam 3", "MultiPlay"), c.expected);
  }
}

TEST(AlarmVideoWindowChoiceTest, MenuTargetsReadBackWhateverTheIdSize) {
  AlarmVideoMenuTargets targets;
  // The ids need more than 16 bits, up to the largest 32-bit signed value, so a command number
  // that packed the id into a few bits could not give them back.
  const uint32_t a = targets.Add(1, 200000, 3);
  const uint32_t b = targets.Add(2, 131071, 4095);
  const uint32_t c = targets.Add(2, 0x7FFFFFFF, 0);
  AlarmVideoMenuTargets::Target t;
  ASSERT_TRUE(targets.Find(a, t));
  EXPECT_EQ(std::make_tuple(t.type, t.deviceId, t.display), std::make_tuple(1, 200000, 3));
  ASSERT_TRUE(targets.Find(b, t));
  EXPECT_EQ(std::make_tuple(t.type, t.deviceId, t.display), std::make_tuple(2, 131071, 4095));
  ASSERT_TRUE(targets.Find(c, t));
  EXPECT_EQ(t.deviceId, 0x7FFFFFFF);
  // The menu's other commands are not targets.
  for (uint32_t other : {0u, 4022u, 6105u, 6199u, c + 1}) EXPECT_FALSE(targets.Find(other, t)) << other;
  // The table holds 1000 targets, and equal ones are accepted again. After that Add returns 0,
  // which Find above does not take for a target.
  for (size_t i = targets.Size(); i < 1000; ++i) EXPECT_NE(targets.Add(1, 1, 0), 0u);
  EXPECT_EQ(targets.Add(1, 1, 0), 0u);
}

}  // namespace
}  // namespace tavix
