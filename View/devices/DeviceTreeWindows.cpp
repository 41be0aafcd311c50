/*
 * Binds the core and the configuration into one factory per window, so that the panel can create
 * its dialogs knowing only the hosts and a parent.
 */
#include "View/devices/DeviceTreeWindows.h"

#include "core/IDevicesCore.h"

namespace tavix {

DeviceTreeWindows MakeDeviceTreeWindows(IDevicesCore& core, CClientConfig& config) {
  DeviceTreeWindows windows;
  // Capturing these reference parameters by reference binds to the caller's objects, so the makers
  // still work after this function has returned.
  windows.devManage = [&core, &config](IDevManageHost& host, ISearchDeviceHost& searchHost, QWidget* parent) {
    // The editor is given this factory and not a finished dialog, since owner and sink are
    // supplied only when it is called. It holds searchHost by reference, so that host must live as
    // long as the factory is used.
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
