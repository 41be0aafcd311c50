#pragma once
// Where an alarm video goes in the alarm video dialog: a window already showing the same
// alarm and camera is renewed; else the first free window; else, for an alarm type with
// link priority, a window showing another alarm (the last one in stack order) whose item
// then waits; else the item waits. Stay times run on the 64-bit monotonic clock; a window
// whose stay is over takes the next waiting item or is closed. Window-free: the dialog
// implements the host over the core's alarm windows, pending queue and its video control.
//
// Threads: the UI thread.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tavix {

// An alarm video item: the fourteen words of the core's link action, in its order.
struct AlarmVideoItem {
  enum Word : int {
    kDevice = 0,
    kChannel = 1,
    kPreset = 2,
    kStaySeconds = 3,
    kWindow = 4,
    kTick = 9,
    kAction = 10,
    kAlarmDevice = 11,
    kAlarmChannel = 12,
    kAlarmType = 13,
  };
  static constexpr int32_t kNoPreset = 255;
  std::array<int32_t, 14> words{};

  int32_t& operator[](int i) { return words[static_cast<size_t>(i)]; }
  int32_t operator[](int i) const { return words[static_cast<size_t>(i)]; }
  bool Empty() const { return words[kDevice] == 0; }
  bool SameAlarm(const AlarmVideoItem& o) const {
    return words[kAlarmDevice] == o.words[kAlarmDevice] && words[kAlarmChannel] == o.words[kAlarmChannel] &&
           words[kAlarmType] == o.words[kAlarmType];
  }
  bool SameAs(const AlarmVideoItem& o) const {
    return words[kDevice] == o.words[kDevice] && words[kChannel] == o.words[kChannel] && SameAlarm(o);
  }
};

class IAlarmVideoWindowHost {
 public:
  virtual ~IAlarmVideoWindowHost() = default;
  virtual int WindowCount() = 0;
  // The item the window shows; false when it shows no video.
  virtual bool WindowItem(int window, AlarmVideoItem& out) = 0;
  virtual bool DeviceLoggedIn(int deviceId) = 0;
  // Hands the device to the login retry queue.
  virtual void QueueDeviceLogin(int deviceId) = 0;
  // Pending queue: add (kind 3, back or front; renews the same entry), remove, take.
  virtual void QueuePending(const AlarmVideoItem& item, bool front) = 0;
  virtual void RemovePending(const AlarmVideoItem& item) = 0;
  virtual bool TakePending(AlarmVideoItem& out) = 0;
  // Renews the window's item in the core's table.
  virtual void RenewWindow(int window, const AlarmVideoItem& item) = 0;
  virtual bool LinkPriority(int alarmType) = 0;
  // Swaps two windows in the control and in the core's table.
  virtual void SwapWindows(int a, int b) = 0;
  // Opens the item's camera in the window; 0 when it plays.
  virtual int OpenWindow(int window, const AlarmVideoItem& item) = 0;
  virtual void CloseWindow(int window) = 0;
  virtual void GotoPreset(int window, int preset) = 0;
  // The window's video ended by its stay: the main window hears (window, 258).
  virtual void AnnounceClosed(int window) = 0;
  // Shows the dialog when it is hidden and pop-ups are allowed.
  virtual void ShowDialog() = 0;
  virtual int64_t NowMs() = 0;
};

class AlarmVideoWindowChoice {
 public:
  explicit AlarmVideoWindowChoice(IAlarmVideoWindowHost& host);

  // A new alarm video: waits for its device's login, or is shown.
  void OnAlarm(const AlarmVideoItem& item, bool stackOrder);
  // Renews, opens, replaces or queues. The window it went to, or -1 when it waits.
  int ShowAlarm(const AlarmVideoItem& item, bool stackOrder);
  // Opens in the window (0), or queues at the back on failure (-1).
  int OpenInWindow(int window, const AlarmVideoItem& item);
  // The operator closed the window: the next waiting item opens there.
  void OnWindowClosed(int window);
  // Every second: windows whose stay is over take the next item or close.
  void Tick();
  // The window's stay began now (an item opened outside the choice).
  void MarkOpened(int window);

  // The first window without video, the first (or last) window showing another alarm or
  // camera, -1 when none.
  int FindFreeWindow();
  int FindWindowToReplace(const AlarmVideoItem& item, bool fromEnd);

 private:
  bool StayOver(int window, const AlarmVideoItem& item, int64_t now);
  void TakeNextInto(int window, bool announceWhenNone);
  int64_t& OpenedAt(int window);

  IAlarmVideoWindowHost& host_;
  std::vector<int64_t> openedAt_;  // per window, the monotonic ms its stay began
};

// The caption of a window: "<title>[<title>-<MultiPlay>] " for a multi-play picture,
// "<title>[<channel name>] " for a channel of the device, the title alone otherwise.
std::string AlarmVideoCaption(bool showsVideo, bool deviceKnown, const std::string& title, int channel,
                              int channelCount, const std::string& channelName, const std::string& multiPlayText);

// The decoder displays of the context menu: each gets a command id of its own, and the
// command reads back to its (type, device id, display) whatever the size of the id.
class AlarmVideoMenuTargets {
 public:
  struct Target {
    int type = -1;
    int deviceId = 0;
    int display = 0;
  };
  static constexpr uint32_t kFirstCommand = 7000;
  static constexpr uint32_t kLastCommand = 7999;

  // The command id for the target; 0 when the table is full.
  uint32_t Add(int type, int deviceId, int display);
  // False for a command that is not a target of this menu.
  bool Find(uint32_t command, Target& out) const;
  void Clear() { targets_.clear(); }
  size_t Size() const { return targets_.size(); }

 private:
  std::vector<Target> targets_;
};

}  // namespace tavix
