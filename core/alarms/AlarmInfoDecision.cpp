/*
 * Decides for one alarm whether it is published and builds its texts. Channel and input alarms are
 * looked up by device, type and index, while other codes depend on one common switch. Each refusal
 * returns early with the decision still at its defaults, so the texts count only when publish is
 * true.
 */
#include "core/alarms/AlarmInfoDecision.h"

#include "config/FileNameRule.h"
#include "core/alarms/AlarmPublishText.h"

namespace tavix {
namespace {

const char* AlarmTypeName(int32_t code) {
  switch (code) {
    case kAlarmExternalInput: return "Outer Alarm";
    case kAlarmMotion: return "Motion Detect";
    case kAlarmVideoLoss: return "Video Lost";
    case kAlarmVideoCover: return "Video Cover";
    case kAlarmSound: return "Sound Detect";
    case kAlarmDiskFull: return "Disk Full";
    case kAlarmDiskError: return "Disk Error";
    case kAlarmEncoder: return "Encoder Alarm";
    default: return "Other Alarms";
  }
}

}  // namespace

AlarmInfoDecision DecideAlarmInfo(CAlarmInfoOutput& rules, const AlarmInfoInput& alarm,
                                  const AlarmTextTranslator& translate) {
  // Calling an empty std::function throws, so without a translator the text is passed through
  // unchanged.
  auto tr = [&](const std::string& text) { return translate ? translate(text) : text; };
  AlarmInfoDecision decision;
  std::string channelName;
  const bool isInput = alarm.alarmCode == kAlarmExternalInput;
  const bool isChannel = alarm.alarmCode == kAlarmMotion || alarm.alarmCode == kAlarmVideoLoss ||
                         alarm.alarmCode == kAlarmVideoCover;
  if (isInput || isChannel) {
    // The index is tested against the count of its own kind: with 4 channels and 2 inputs, index 3
    // is valid for motion but not for an external input.
    const int32_t limit = isInput ? alarm.inputCount : alarm.channelCount;
    if (alarm.index < 0 || alarm.index >= limit) return decision;
    AlarmInfoOutputRule rule;
    const int32_t type = isInput ? AlarmInfoOutputRule::kAlarmInput : AlarmInfoOutputRule::kVideoChannel;
    if (rules.GetRule(alarm.deviceId, type, alarm.index, rule) != 0) return decision;
    decision.alarmInfoExt = rule.plusInfo;
    channelName = !alarm.channelName.empty() ? alarm.channelName
                                             : tr(isInput ? "AlarmChannel" : "Channel") + std::to_string(alarm.index);
  } else {
    if (rules.GetOtherEnable() != 1) return decision;
    decision.alarmInfoExt = rules.GetOtherPlusInfo();
  }
  decision.publish = true;
  // The template gets the number counted from 1, so index 0 appears as 1.
  decision.alarmInfo = ExpandFileNameRule(rules.GetRuleText(), std::to_string(alarm.deviceId),
                                          std::to_string(alarm.index + 1), alarm.deviceTitle, channelName,
                                          "AlarmPublish", alarm.time, tr(AlarmTypeName(alarm.alarmCode)));
  return decision;
}

}  // namespace tavix
