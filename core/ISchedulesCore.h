#pragma once
// What the schedule windows (the record plan and time template editors, the monitor task
// and project editors, the scheme manager and the scheme run panel) need of the client
// core. CClientCore implements it.
//
// Threads: the UI thread unless a method says otherwise.
#include "config/CMonitorSchemeStore.h"
#include "config/RecordsScheme.h"
#include "core/IAppLog.h"
#include "core/IDeviceDirectory.h"
#include "core/VideoWndInfo.h"
#include "core/schedules/CRecordScheme.h"

namespace tavix {

class ISchedulesCore : public virtual IDeviceDirectory, public virtual IAppLog {
 public:
  ~ISchedulesCore() override = default;

  // The record schedule store ("RecordPlan.xml") and the monitor scheme store
  // ("monitorscheme.xml"); each has its own lock.
  virtual CRecordScheme& RecordSchedule() = 0;
  virtual CMonitorSchemeStore& MonitorSchemes() = 0;

  // The main windows a task runs in: RunScheme marks the task's windows and closes their
  // video, StopScheme closes them and gives them back.
  virtual void RunScheme(const MonitorTask& scheme) = 0;
  virtual void StopScheme() = 0;
  // Record plan: 1 ends every plan recording, any other value runs one step. 0. Any thread
  // (the plan lock).
  virtual int RunRecordPlan(int stop) = 0;
  // A whole copy of a main window. 0 / -1 bad index. Any thread (the window-table lock).
  virtual int GetWindowInfo(int index, VideoWndInfo& out) = 0;
  // PTZ of a main window's camera (command 10: go to preset param2).
  virtual int PtzControl(int window, int command, int param1, int param2, int param3, int stop) = 0;
};

}  // namespace tavix
