#pragma once
// The windows the device tree panel opens: the device list editor with its LAN search, the
// health report, the device status panel, the configuration window and the alarm-input and
// display rename dialog. The panel sees the core only through IDeviceTreeCore; these are
// made by whoever holds the core the windows take, here the makers below.
#include <functional>
#include <memory>

#include "View/devices/CDevConfigDlg.h"
#include "View/devices/CDevHealthDlg.h"
#include "View/devices/CDevManageDlg.h"
#include "View/devices/CDevManageDlgHost.h"
#include "View/devices/CDeviceInfoSimpleDlg.h"
#include "View/devices/CModifyAlarmChnlNameDlg.h"
#include "View/devices/CSearchDeviceDlg.h"
#include "View/devices/SearchDevice.h"

class QWidget;

namespace tavix {

class CClientConfig;
class DeviceCallQueue;
class IDevicesCore;

// Each maker gives a new window with the given hosts and parent; an empty one leaves the
// panel without that window.
struct DeviceTreeWindows {
  std::function<std::unique_ptr<CDevManageDlg>(IDevManageHost& host, ISearchDeviceHost& searchHost, QWidget* parent)>
      devManage;
  std::function<std::unique_ptr<CDevHealthDlg>(IDevHealthHost* host, QWidget* parent)> health;
  std::function<std::unique_ptr<CDeviceInfoSimpleDlg>(IDeviceStatusHost& host, QWidget* parent)> status;
  std::function<std::unique_ptr<CDevConfigDlg>(QWidget* parent)> config;
  std::function<std::unique_ptr<CModifyAlarmChnlNameDlg>(DeviceCallQueue& calls, IAlarmNameHost& host,
                                                         QWidget* parent)>
      alarmNames;
};

// Every maker over the dialogs' view of the core and the configuration, which outlive the
// windows.
DeviceTreeWindows MakeDeviceTreeWindows(IDevicesCore& core, CClientConfig& config);

}  // namespace tavix
