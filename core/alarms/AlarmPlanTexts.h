#pragma once
// The English keys of the texts the alarm record plan dialog shows; each is looked up in
// the language service before it is shown.
namespace tavix::alarm_plan_texts {

inline constexpr const char* kSelectChannel = "Please select an alarm channel!";
inline constexpr const char* kSelectCamera = "Please select a camera!";
inline constexpr const char* kStayEmpty = "Stay time can't be empty!";
inline constexpr const char* kStayRange = "The stay time should be between %ld seconds and %ld seconds(%ld hours)";
inline constexpr const char* kPresetRange = "Preset pos value must between %d and %d!";
inline constexpr const char* kCameraExists = "Current camera exists!";
inline constexpr const char* kSelectItem = "please select an item firstly!";
inline constexpr const char* kConfirmDelete = "Are you sure to delete this item?";
inline constexpr const char* kAlarmRecord = "Alarm record";
inline constexpr const char* kSaveSucceed = "Save succeed!";
inline constexpr const char* kSaveFailed = "Save failed!";
inline constexpr const char* kNoRight = "You have no right to change the alarm record plans!";
inline constexpr const char* kMotionDetect = "Motion Detect";
inline constexpr const char* kVideoLost = "Video Lost";
inline constexpr const char* kVideoCover = "Video Cover";
inline constexpr const char* kOuterAlarm = "Outer Alarm";

}  // namespace tavix::alarm_plan_texts
