/*
 * Prepares one alarm for publishing in two steps. BuildAlarmInfoText checks the record against the
 * device, finds a name for the channel or input and lets DecideAlarmInfo apply the rules. When it
 * returns 0, its two texts go with the same device and record into BuildAlarmPublishLine, which
 * fills the fields for BuildAlarmPublishText.
 */
#include "core/AlarmPublishLine.h"

#include <algorithm>

#include "core/alarms/AlarmPublishText.h"

namespace tavix {

int BuildAlarmInfoText(CAlarmInfoOutput& rules, const DeviceInfo& device, const AlarmInfoRecord& record,
                       const AlarmTextTranslator& translate, std::string& info, std::string& ext) {
  if (device.id == 0) return -1;
  auto tr = [&translate](const char* text) { return translate ? translate(text) : std::string(text); };
  AlarmInfoInput alarm;
  alarm.deviceId = device.id;
  alarm.deviceTitle = GetText(device.title);
  alarm.alarmCode = record.alarmCode;
  alarm.index = record.index;
  // A device reporting more channels or inputs than the limits is cut to them, so the range checks
  // below hold slot within the limits too.
  alarm.channelCount = std::min(device.channelCount, kMaxDeviceChannels);
  alarm.inputCount = std::min(device.alarmInCount, kMaxAlarmInputs);
  alarm.time = static_cast<time_t>(record.time);
  // A negative index becomes slot 0 only to keep the conversion in range; the cases that use slot
  // return -1 first.
  const size_t slot = static_cast<size_t>(std::max(record.index, 0));
  // Widened before adding 1, so the largest index cannot overflow; index 0 is shown as 1.
  const std::string number = std::to_string(static_cast<int64_t>(record.index) + 1);
  switch (record.alarmCode) {
    case kAlarmExternalInput:
      if (record.index < 0 || record.index >= alarm.inputCount) return -1;
      alarm.channelName = GetText(device.alarmIns[slot].name);
      if (alarm.channelName.empty()) alarm.channelName = tr("AlarmChannel") + number;
      break;
    case kAlarmMotion:
    case kAlarmVideoLoss:
    case kAlarmVideoCover:
      if (record.index < 0 || record.index >= alarm.channelCount) return -1;
      alarm.channelName = GetText(device.channels[slot].name);
      if (alarm.channelName.empty()) alarm.channelName = tr("Channel") + number;
      break;
    default:
      break;  // no channel name
  }
  AlarmInfoDecision decision = DecideAlarmInfo(rules, alarm, translate);
  if (!decision.publish) return -1;
  // info and ext are written on success only; after -1 they still hold what the caller had.
  info = std::move(decision.alarmInfo);
  ext = std::move(decision.alarmInfoExt);
  return 0;
}

std::string BuildAlarmPublishLine(const DeviceInfo& device, const AlarmInfoRecord& record, const std::string& info,
                                  const std::string& ext) {
  AlarmPublishFields fields;
  fields.devname = GetText(device.title);
  fields.useDdns = device.useDdns == 1;
  fields.ip = GetText(device.ip);
  fields.loginType = device.loginType;
  fields.port = device.port;
  fields.ddnsIp = GetText(device.ddnsIp);
  fields.ddnsPort = device.ddnsPort;
  fields.ddnsDevName = GetText(device.ddnsDevName);
  fields.alarmCode = record.alarmCode;
  fields.channel = record.index;
  fields.alarmTime = record.timeText;
  fields.alarmInfo = info;
  fields.alarmInfoExt = ext;
  return BuildAlarmPublishText(fields);
}

}  // namespace tavix
