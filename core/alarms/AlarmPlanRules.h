#pragma once
// The rules of the alarm record plan dialog without its window: the item data of the
// source tree, the alarm types a source offers, the checks of the linkage editors and of a
// day's periods, and handing the edited plans to the core's store.
#include <string>
#include <vector>

#include "config/RecordsAlarmPlan.h"
#include "core/schedules/RecordPlanRecords.h"

namespace tavix {

class CAlarmRecordPlanStore;

namespace alarm_plan {

inline constexpr int kDeviceData = 10000;  // a device item: device id x 10000
inline constexpr int kInputData = 1000;    // an alarm input item: 1000 + index
inline constexpr int kStayMin = 5;
inline constexpr int kStayMax = 43200;
inline constexpr int kNoPreset = 255;

// Alarm types of the plans.
inline constexpr int kVideoLost = 1;
inline constexpr int kOuterAlarm = 2;
inline constexpr int kMotion = 3;
inline constexpr int kVideoCover = 4;

// A tree item's data is a device's when it is 10000 or more.
inline bool IsDeviceData(long long data) { return data >= kDeviceData; }
// A channel key: device id x 10000 + kind x 1000 + index (kind 1 an alarm input).
inline int ChannelKeyOf(int deviceId, int childData) { return deviceId * kDeviceData + childData; }
// The type list of a video channel, by index: motion, video loss, video cover.
int ChannelTypeAt(int index);
int ChannelTypeIndex(int alarmType);

// A day of a plan as the period checks and templates see it, and back.
RecordDayPeriods DayOf(const AlarmPlanItem& plan, int day);
void SetDay(AlarmPlanItem& plan, int day, const RecordDayPeriods& periods);

// The message for the wrong periods of a day, every wrong period's number in order
// ("Period0205   error!Begin time is over end time!" in English); empty when none.
std::string PeriodsMessage(const RecordDayPeriods& periods);

// The check of the linkage editors: stay text, preset text, the configured preset bounds,
// the selected camera's key and the camera keys of the listed rows (skipRow is not
// compared; -1 none). The translated message of the first failure, or empty.
std::string CheckLinkage(const std::string& stayText, const std::string& presetText, int presetMin, int presetMax,
                         int cameraKey, const std::vector<int>& rowKeys, int skipRow);

// Replaces the store's plans by the edited ones and saves the store's file; when the save
// fails the store gets its plans back, so that it and its file agree. The save's result.
int CommitPlans(CAlarmRecordPlanStore& store, const std::vector<AlarmPlanItem>& plans);

}  // namespace alarm_plan
}  // namespace tavix
