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

// Every maker over one core and the configuration, which outlive the windows.
template <class Core>
DeviceTreeWindows MakeDeviceTreeWindows(Core& core, CClientConfig& config) {
  DeviceTreeWindows windows;
  windows.devManage = [&core, &config](IDevManageHost& host, ISearchDeviceHost& searchHost, QWidget* parent) {
    auto search = [&core, &config, &searchHost](QWidget* owner,
                                                ISearchedDeviceSink& sink) -> std::unique_ptr<ISearchDeviceDlg> {
      return std::make_unique<CSearchDeviceDlg>(core, config, sink, searchHost, owner);
    };
    return std::make_unique<CDevManageDlg>(core, config, host, search, parent);
  };
  windows.health = [&core, &config](IDevHealthHost* host, QWidget* parent) {
    return std::make_unique<CDevHealthDlg>(core, config, host, parent);
  };
  windows.status = [&core, &config](IDeviceStatusHost& host, QWidget* parent) {
    return std::make_unique<CDeviceInfoSimpleDlg>(core, config, host, parent);
  };
  windows.config = [&core, &config](QWidget* parent) { return std::make_unique<CDevConfigDlg>(core, config, parent); };
  windows.alarmNames = [&core](DeviceCallQueue& calls, IAlarmNameHost& host, QWidget* parent) {
    return std::make_unique<CModifyAlarmChnlNameDlg>(core, calls, host, parent);
  };
  return windows;
}

}  // namespace tavix
