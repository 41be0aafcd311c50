#pragma once
// Records of the alarm record plans: week periods and record targets of one alarm source.
#include <array>
#include <cstdint>
#include <vector>

namespace tavix {

// From and to time of one period; 00:00-00:00 is unset.
struct AlarmPeriod {
  uint8_t fromHour = 0;
  uint8_t fromMinute = 0;
  uint8_t toHour = 0;
  uint8_t toMinute = 0;
  bool operator==(const AlarmPeriod&) const = default;
};

// A channel to record when the plan matches.
struct AlarmRecordTarget {
  int32_t deviceId = 0;
  int32_t channelIndex = 0;
  int32_t stay = 0;      // seconds
  int32_t preset = 255;  // PTZ preset, 255 none
  bool operator==(const AlarmRecordTarget&) const = default;
};

// The plan of one alarm source (device, channel or alarm input, alarm type).
struct AlarmPlanItem {
  int32_t deviceId = 0;
  int32_t channelIndex = 0;
  int32_t alarmType = 0;
  std::array<std::array<AlarmPeriod, 6>, 7> periods{};  // day 0 = Sunday
  std::vector<AlarmRecordTarget> targets;
  bool operator==(const AlarmPlanItem&) const = default;
  bool SameSource(const AlarmPlanItem& other) const {
    return deviceId == other.deviceId && channelIndex == other.channelIndex && alarmType == other.alarmType;
  }
};

// What the plan store needs to know of a device: whether it exists and its counts.
struct PlanDeviceInfo {
  int32_t channelCount = 0;
  int32_t alarmInCount = 0;
};

}  // namespace tavix
