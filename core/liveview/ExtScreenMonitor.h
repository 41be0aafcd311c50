#pragma once
// Records of the extended screens: an attached extra display and a configured monitor.
#include <cstdint>
#include <string>

#include "config/RecordsScheme.h"

namespace tavix {

// Desktop rectangle: left, top, right, bottom.
struct ExtScreenRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const ExtScreenRect&) const = default;
};

// One attached extra display, as the enumerator finds it.
struct ExtScreenDisplay {
  std::string id;    // connector name: the identity a monitor is matched by
  std::string name;  // manufacturer and model
  ExtScreenRect rect;
  bool operator==(const ExtScreenDisplay&) const = default;
};

// Output ids of a monitor's last output.
inline constexpr int32_t kExtOutputTask = 0;
inline constexpr int32_t kExtOutputProject = -100;
inline constexpr int32_t kExtOutputNone = -200;

// Field limits in characters, the terminator excluded.
inline constexpr size_t kExtMonitorNameChars = 49;
inline constexpr size_t kExtSystemNameChars = 39;
inline constexpr size_t kExtSystemIdChars = 129;

// One configured extra monitor.
struct ExtScreenMonitor {
  int32_t index = 0;  // 1-based position among the attached extra displays
  std::string name;
  std::string systemName;
  std::string systemId;
  MonitorTask output;  // id: 0 a full task, -100 a project by name, -200 none, else a task id
  ExtScreenRect rect;
  int32_t enable = 0;
  bool operator==(const ExtScreenMonitor&) const = default;
};

// The output of a monitor whose output is unknown.
inline MonitorTask NoExtScreenOutput() {
  MonitorTask task;
  task.id = kExtOutputNone;
  task.windowCount = 4;
  return task;
}

}  // namespace tavix
