#pragma once
// The in-memory mirror of a monitor scheme document: OSD caption, tasks with windows and
// channels, projects with task references.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavix {

inline constexpr size_t kSchemeNameMax = 63;       // characters of a task or project name
inline constexpr size_t kSchemeIdMax = 31;         // characters of a channel id or device id
inline constexpr size_t kSchemeTextMax = 255;      // characters of a channel text
inline constexpr int kSchemeWindowSlots = 256;

struct SchemeOsdText {
  int32_t enable = 0;
  int16_t posX = 0;
  int16_t posY = 0;
  uint32_t color = 0;
  int32_t fontSize = 0;
  int32_t font = 0;
  int32_t bold = 0;
  int32_t transparent = 0;
  uint32_t bkColor = 0;
  bool operator==(const SchemeOsdText&) const = default;
};

struct SchemeFileChannel {
  std::string id;
  int32_t subStream = 0;
  int32_t timeSpan = 0;
  int32_t presetPos = -1;
  std::string deviceId;  // decoder-server documents only
  int32_t no = -1;
  int32_t devType = 0;
  std::string text;
};

struct SchemeFileWindow {
  int32_t index = 0;
  std::vector<std::unique_ptr<SchemeFileChannel>> channels;
  size_t cursor = 0;
};

struct SchemeFileTask {
  std::string name;
  int32_t windowCount = 0;
  int32_t id = 0;
  std::array<std::unique_ptr<SchemeFileWindow>, kSchemeWindowSlots> windows;
};

struct SchemeFileTaskRef {
  int32_t taskId = 0;
  int64_t beginTime = 0;  // time values in seconds
  int64_t endTime = 0;
  int32_t runTime = 0;
};

struct SchemeFileProject {
  std::string name;
  int32_t mode = 0;
  std::vector<std::unique_ptr<SchemeFileTaskRef>> refs;
  size_t cursor = 0;
};

}  // namespace tavix
