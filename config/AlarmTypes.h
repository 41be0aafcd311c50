#pragma once
// Alarm types of the alarm stores: number, element name and the order in which the stores
// write them.
#include <array>

namespace tavix {

enum AlarmType : int {
  kAlarmVideoLost = 1,
  kAlarmExternal = 2,
  kAlarmMotion = 3,
  kAlarmVideoCover = 4,
  kAlarmHardDisk = 5,
  kAlarmFiber = 6,
  kAlarmIvs = 7,
};

// MotionDetect first, Ivs last.
inline constexpr std::array<int, 7> kAlarmTypeWriteOrder = {3, 1, 5, 2, 4, 6, 7};

// "VideoLost", "ExternalAlarm", "MotionDetect", "VideoShelter", "HardDisk", "Fiber", "Ivs"
// for 1..7; nullptr for any other number.
inline const char* AlarmTypeElementName(int type) {
  static constexpr const char* kNames[] = {"VideoLost", "ExternalAlarm", "MotionDetect", "VideoShelter",
                                           "HardDisk",  "Fiber",         "Ivs"};
  return type >= 1 && type <= 7 ? kNames[type - 1] : nullptr;
}

}  // namespace tavix
