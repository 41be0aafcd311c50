#pragma once
// One policy or action of the alarm link store.
#include <cstdint>
#include <string>

namespace tavix {

inline constexpr size_t kAlarmLinkIdMax = 31;  // characters of a camera id or source key

struct AlarmLinkEntry {
  std::string cameraId;  // decimal ChannelKey of a video channel
  uint8_t first = 255;   // policy: PTZ preset ("prePoint", 255 none); action: action code
  uint8_t second = 0;    // policy: alarm window index; action: automatic flag
  uint16_t stay = 10;    // seconds
  int32_t policyAction = 0;  // policy only: 1 record the camera, anything else show it
  bool operator==(const AlarmLinkEntry&) const = default;

  static AlarmLinkEntry NewPolicy() { return AlarmLinkEntry{}; }
  static AlarmLinkEntry NewAction() {
    AlarmLinkEntry entry;
    entry.first = 0;
    return entry;
  }
};

}  // namespace tavix
