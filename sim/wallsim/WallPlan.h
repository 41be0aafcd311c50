#pragma once
// The plan an output runs, read from the "task" text of cuStartMatrix: tasks of windows,
// each window an ordered list of device channels with stay times, and optionally one
// project that switches tasks at times of day.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavix::wallsim {

// One item of a window, from its "devInfo" ("address@port@user@password$channel").
struct PlanChannel {
  std::string address;
  uint16_t port = 0;
  std::string user;
  std::string password;
  int channel = 0;        // 0-based channel of the device
  int subStream = 0;      // 0 main stream, 1 and 2 the extra streams
  uint32_t staySeconds = 1;  // "timeSpan"; below 1 s counts as 1 s
  std::string problem;    // why the item can show nothing (empty: a usable source)
};

struct PlanWindow {
  std::vector<PlanChannel> items;
};

struct PlanTask {
  uint32_t id = 0;
  std::vector<PlanWindow> windows;  // "windows" entries, by "wndNO" - 1
};

// A project item: the task it shows from a second of the local day on.
struct PlanStart {
  uint32_t taskId = 0;
  int secondOfDay = 0;
};

struct Plan {
  std::vector<PlanTask> tasks;
  std::vector<PlanStart> project;  // sorted by secondOfDay; empty: the first task runs

  const PlanTask* Task(uint32_t id) const;
};

constexpr int kMaxPlanWindows = 64;

// Reads the plan; nullopt with *error set (a short reason that never quotes the text) when
// it is not a plan: not XML, no "MonitorScheme", no task, a window count outside 1 to 64,
// a "wndNO" outside the task, or a project item naming no task. An item whose "devInfo"
// cannot be read, or whose address lies outside 127.0.0.0/8, is kept with its problem set.
std::optional<Plan> ParsePlan(const std::string& text, std::string* error);

// True for dotted IPv4 text in 127.0.0.0/8.
bool IsLoopbackAddress(const std::string& address);

}  // namespace tavix::wallsim
