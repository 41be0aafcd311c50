#pragma once
// Records of monitor tasks and projects, shared by the monitor scheme store, the scheme
// windows and the core.
#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace tavix {

// One camera channel shown in a window of a task.
struct MonitorTaskChannel {
  int32_t deviceId = 0;
  int32_t channelIndex = 0;
  int32_t streamType = 0;  // 0 main, 1 extra
  int32_t stayTime = 0;    // seconds
  int32_t preset = -1;     // PTZ preset, -1 none
  bool operator==(const MonitorTaskChannel&) const = default;
};

// A named set of video windows, each with the channels it shows in turn.
struct MonitorTask {
  std::string name;
  int32_t id = 0;
  int32_t windowCount = 0;
  int32_t flag = 0;  // copied, never set by the store
  std::map<int32_t, std::vector<MonitorTaskChannel>> windows;  // 0-based window index
  bool operator==(const MonitorTask&) const = default;
};

// One task of a project.
struct TimedEntry {
  int32_t taskId = 0;
  int64_t beginTime = static_cast<int64_t>(std::time(nullptr));  // time value in seconds
  int32_t runTime = 0;                                            // minutes
  bool operator==(const TimedEntry&) const = default;
};

// A named, ordered list of tasks run by start time (mode 0) or by run time (mode 1).
struct MonitorProject {
  std::string name;
  int32_t mode = 0;
  std::vector<TimedEntry> entries;
  bool operator==(const MonitorProject&) const = default;
};

}  // namespace tavix
