#pragma once
// The record of one alarm that began, shared by the alarm handling, the recent alarm list
// and the publish text.
#include <cstdint>
#include <string>

namespace tavix {

struct AlarmInfoRecord {
  int32_t deviceId = 0;
  int32_t index = 0;      // channel, alarm input or disk index, 0-based
  int32_t alarmCode = 0;  // 0x2101...
  int32_t state = 0;      // 1: the alarm began
  int32_t channelKey = 0;
  uint32_t reserved = 0;
  int64_t time = 0;          // seconds
  std::string timeText;      // "%Y-%m-%d %H:%M:%S", at most 64 bytes
  std::string description;   // at most 512 bytes
  bool operator==(const AlarmInfoRecord&) const = default;
};

// Longest texts the record keeps, in bytes.
inline constexpr size_t kAlarmTimeTextMax = 64;
inline constexpr size_t kAlarmDescriptionMax = 512;

}  // namespace tavix
