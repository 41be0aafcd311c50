#pragma once
// The line published for one alarm that began: which alarms the output rules let out, the
// alarm information texts, and the whole "datatype=0&&devname=...&&alarminfoext=..." line
// built from the device record. Pure functions over copies; the core supplies the device
// record, the rules and the translation.
#include <string>

#include "config/RecordsAlarm.h"
#include "core/DeviceInfo.h"
#include "core/alarms/AlarmInfoDecision.h"
#include "core/alarms/CAlarmInfoOutput.h"

namespace tavix {

// The alarm information ({ALARMINFO} rule expanded) and the extra text of the alarm under
// the rules: 0, or -1 when it is not published (device gone: id 0; an index outside the
// device's channels or alarm inputs; a channel or input without a rule; another kind of
// alarm while that output is off). A channel or input without a name is called by the
// translated "Channel" or "AlarmChannel" and its number from 1.
int BuildAlarmInfoText(CAlarmInfoOutput& rules, const DeviceInfo& device, const AlarmInfoRecord& record,
                       const AlarmTextTranslator& translate, std::string& info, std::string& ext);

// The published line (UTF-8): the device's address fields as its kind of login shows them
// (none through DDNS, 127.0.0.1 through the local proxy), the record's code, index and
// time text, and the two information texts; every "&" of a text field written "&amp;".
std::string BuildAlarmPublishLine(const DeviceInfo& device, const AlarmInfoRecord& record, const std::string& info,
                                  const std::string& ext);

}  // namespace tavix
