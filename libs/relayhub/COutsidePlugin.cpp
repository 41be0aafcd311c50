/*
 * Opens a device from one record plus login details, for the plug-in kinds whose callbacks hand
 * over data to be copied.
 */
#include "libs/relayhub/internal/COutsidePlugin.h"

namespace tavix::relayhub {

int COutsidePlugin::OpenDevice(const PluginDeviceRecord* record, int32_t port, const char* userName,
                               const char* password, const char* deviceId) {
  auto open = Entry<PluginOpenDeviceFn>(kSlotOpen);
  auto setCallbacks = Entry<PluginSetCallBackFn>(kSlotSetCallBack);
  if (open == nullptr || setCallbacks == nullptr) return -1;
  void* d = open(record, port, userName, password, deviceId);
  if (d == nullptr) return -1;
  // Stored before the callbacks are set, so a callback that comes at once finds the device.
  SetDevice(d);
  setCallbacks(d, &CDevicePlugin::StateCallback, &CDevicePlugin::DataCallback, userValue());
  return 0;
}

int COutsidePlugin::GetDeviceInfo(int32_t* words) {
  // The Base kind is never asked: words keeps the caller's values and the call counts as
  // successful.
  if (kind_ == PluginKind::Base) return 0;
  return CDevicePlugin::GetDeviceInfo(words);
}

}  // namespace tavix::relayhub
