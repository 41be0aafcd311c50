#pragma once
// What the alarm configuration dialog and its pages need of the client core: the device
// table, copies of the three alarm stores and their save, the alarm information output
// rules, the alarm-handling switch, the default alarm sound and the exclusive alarm-video
// switch. CClientCore implements it.
//
// Threads: the UI thread.
#include <string>

#include "config/CAlarmEnableConfig.h"
#include "config/CAlarmGlobalConfig.h"
#include "config/CAlarmLinkConfig.h"
#include "core/IAppLog.h"
#include "core/IDeviceDirectory.h"
#include "core/alarms/CAlarmInfoOutput.h"

namespace tavix {

class IAlarmConfigCore : public virtual IDeviceDirectory, public virtual IAppLog {
 public:
  ~IAlarmConfigCore() override = default;

  // Copies of the running stores, taken under the core's alarm configuration lock.
  virtual void CopyAlarmStores(CAlarmGlobalConfig& global, CAlarmEnableConfig& enable, CAlarmLinkConfig& link) = 0;
  // The core takes copies of the three stores and writes the operator's three files: 0 and
  // a log row, or -1 when a file could not be written (no success is logged).
  virtual int SaveAlarmConfigStores(const CAlarmGlobalConfig& global, const CAlarmEnableConfig& enable,
                                            const CAlarmLinkConfig& link) = 0;
  // The running alarm information output rules (their own lock; Save reports failures).
  virtual CAlarmInfoOutput& AlarmInfoOutputRules() = 0;
  // The alarm-handling switch (1 on); setting it stores and saves the general settings.
  virtual int AlarmHandling() const = 0;
  virtual int SetAlarmHandling(int enabled) = 0;
  // The shipped "AlarmSound.wav" of the program.
  virtual std::string DefaultAlarmSoundPath() = 0;
  // The copy of Tavix_ExclusiveWndForAlarmVideo taken when the core was built.
  virtual int ExclusiveAlarmVideo() const = 0;
};

}  // namespace tavix
