#pragma once
// Whether an alarm that has just become active is published, and with which texts: the
// output rules applied to one alarm.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "core/alarms/CAlarmInfoOutput.h"

namespace tavix {

struct AlarmInfoInput {
  int32_t deviceId = 0;
  std::string deviceTitle;
  int32_t alarmCode = 0;     // device alarm code (8449 external input, 8450 motion, ...)
  int32_t index = 0;         // channel or alarm input index, from 0
  int32_t channelCount = 0;  // the device's video channels
  int32_t inputCount = 0;    // the device's alarm inputs
  std::string channelName;   // the channel's or input's name, may be empty
  time_t time = 0;
};

struct AlarmInfoDecision {
  bool publish = false;
  std::string alarmInfo;     // the expanded template
  std::string alarmInfoExt;  // the rule's extra text
};

// Translates a fixed text ("Channel", "Motion Detect", ...); identity when empty.
using AlarmTextTranslator = std::function<std::string(const std::string&)>;

// Applies the rules: channel and input alarms need an index in range and a rule of their
// own; every other alarm needs the other-type switch. The template is expanded like a
// file-name rule.
AlarmInfoDecision DecideAlarmInfo(CAlarmInfoOutput& rules, const AlarmInfoInput& alarm,
                                  const AlarmTextTranslator& translate = AlarmTextTranslator());

}  // namespace tavix
