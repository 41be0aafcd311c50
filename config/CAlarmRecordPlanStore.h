#pragma once
// The operator's alarm record plans ("AlarmRecordPlan.xml"): per alarm source a week of
// periods and the channels to record. Guarded by the store's own lock.
#include <functional>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "config/RecordsAlarmPlan.h"
#include "ui/base/CSectionLock.h"

namespace tavix {

class CAlarmRecordPlanStore {
 public:
  // True and the device's counts when the device exists.
  using DeviceLookup = std::function<bool(int deviceId, PlanDeviceInfo& out)>;

  CAlarmRecordPlanStore();
  CAlarmRecordPlanStore(const CAlarmRecordPlanStore&) = delete;
  CAlarmRecordPlanStore& operator=(const CAlarmRecordPlanStore&) = delete;

  void SetDeviceLookup(DeviceLookup lookup);

  // Remembers the path (".\" resolved) and loads it.
  int LoadFile(const std::string& path);
  // 0 (also for a missing or empty file); -1 when the file is there but cannot be read, or
  // is not well-formed XML (it is then set aside). The plan list is empty after a failure.
  int Load(const std::string& path);
  // An empty path means the remembered one. 0; -2 no path at all; -102 the file cannot be
  // written; -103 refused while the last load could not read its file.
  int Save(const std::string& path);
  int ReadDocument(const tinyxml2::XMLDocument& doc);
  void WriteDocument(tinyxml2::XMLDocument& doc);

  int GetPlan(int deviceId, int channel, int alarmType, AlarmPlanItem& out);
  int SetPlan(const AlarmPlanItem& plan);
  // 0 and the matching plan's targets when day d (0 = Sunday) holds a period containing
  // h:m (both ends included, minute resolution); -1 otherwise.
  int MatchTime(int deviceId, int channel, int alarmType, int weekDay, int hour, int minute, int second,
                std::vector<AlarmRecordTarget>& out);
  int PruneRecords(const AlarmPlanItem& plan);
  // Removes the targets whose device is gone or whose channel is out of range; the number
  // of targets left.
  int RemoveMissingDevices(AlarmPlanItem& plan);
  // Removes the device's plans and its targets from other plans; a plan that loses its
  // last target this way goes too, other plans are not touched. Saves to the remembered
  // path. 0, or the save's failure code.
  int RemoveDevice(int deviceId);

  std::vector<AlarmPlanItem> Plans();
  void SetPlans(const std::vector<AlarmPlanItem>& plans);
  const std::string& Path() const { return path_; }

 private:
  bool LookUp(int deviceId, PlanDeviceInfo& out) const;

  CSectionLock lock_;
  std::vector<AlarmPlanItem> plans_;  // guarded by lock_
  std::string path_;
  DeviceLookup lookup_;
  bool loadFailed_ = false;  // guarded by lock_; the last load could not read its file
};

}  // namespace tavix
