#pragma once
// Records of the global alarm settings: the reaction to each alarm type and the settings
// that hold for all alarms.
#include <cstdint>
#include <string>

#include "ui/base/TextConvert.h"

namespace tavix {

inline constexpr size_t kAlarmPathMax = 255;  // characters of a sound file or program path

// The reaction to one alarm type; each flag 0 or 1.
struct AlarmNotice {
  uint8_t linkPriority = 0;  // "linkPriorty"
  uint8_t type = 0;          // 1..7, set when created
  uint8_t sound = 0;         // play the sound file
  uint8_t view = 0;          // add to the recent alarm records
  std::string file;          // sound file
  // A path longer than 255 characters would name another file once cut: it is refused
  // (false) and the file stays as it was.
  bool SetFile(const std::string& path) {
    if (Utf8Length(path) > kAlarmPathMax) return false;
    file = path;
    return true;
  }
  bool operator==(const AlarmNotice&) const = default;
};

// Settings that hold for all alarms ("Other").
struct AlarmGlobalSettings {
  int32_t videoStay = 0;
  int32_t alarmStay = 0;
  int32_t playSoundLoop = 0;
  int32_t autoSelWnd = 0;
  int32_t changeWndNum = 0;
  int32_t coverPrevious = 0;
  int32_t runProgram = 0;  // "ShellExecute" "enable"
  std::string shell;       // program path, at most 255 characters
  std::string cmdline;     // program arguments, at most 255 characters
  int32_t alarmLinkVideoAlone = 0;
  bool operator==(const AlarmGlobalSettings&) const = default;
};

}  // namespace tavix
