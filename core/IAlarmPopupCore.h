#pragma once
// What the alarm pop-up and the alarm record plan dialog need of the client core: the
// recent alarm records, the alarm record plan store and the record schedule's time
// templates. CClientCore implements it.
//
// Threads: the UI thread; each store and the recent alarm list take their own lock.
#include <vector>

#include "config/CAlarmRecordPlanStore.h"
#include "config/RecordsAlarm.h"
#include "core/IAppLog.h"
#include "core/IDeviceDirectory.h"
#include "core/schedules/CRecordScheme.h"

namespace tavix {

class IAlarmPopupCore : public virtual IDeviceDirectory, public virtual IAppLog {
 public:
  ~IAlarmPopupCore() override = default;

  // Copies, oldest first, the recent alarms of one list (-1 all, 0 other alarms, an alarm
  // code its own) of one device (0 every device).
  virtual void QueryRecentAlarms(int selector, int deviceId, std::vector<AlarmInfoRecord>& out) = 0;
  // The alarm record plans the core records by ("AlarmRecordPlan.xml").
  virtual CAlarmRecordPlanStore& AlarmRecordPlans() = 0;
  // The record schedule store, for its time templates.
  virtual CRecordScheme& RecordSchedule() = 0;
};

}  // namespace tavix
