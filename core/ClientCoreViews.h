#pragma once
// A client core reached through its views. Code that builds a core and hands its views to
// windows includes this and CoreParts.h, not the whole core.
#include <memory>

#include "core/CoreParts.h"

namespace tavix {

class CClientConfig;
class CClientCore;
class IAlarmConfigCore;
class IAlarmPopupCore;
class IAlarmVideoCore;
class IDecodeCardCore;
class IDeviceTreeCore;
class IDevicesCore;
class IEmapCore;
class ILiveCore;
class IRecordsCore;
class ISchedulesCore;
class ISettingsCore;

struct ClientCoreDelete {
  void operator()(CClientCore* core) const;
};
using ClientCorePtr = std::unique_ptr<CClientCore, ClientCoreDelete>;

// Builds a core over the configuration object, which outlives it.
ClientCorePtr MakeClientCore(CClientConfig& config, CoreParts parts = {});

// The views the windows take.
struct CoreViews {
  ILiveCore& live;
  IEmapCore& emap;
  IRecordsCore& records;
  IDevicesCore& devices;
  IDeviceTreeCore& deviceTree;
  ISettingsCore& settings;
  ISchedulesCore& schedules;
  IAlarmConfigCore& alarmConfig;
  IAlarmPopupCore& alarmPopup;
  IAlarmVideoCore& alarmVideo;
  IDecodeCardCore& decodeCard;
};
CoreViews ViewsOf(CClientCore& core);

}  // namespace tavix
