/*
 * Opens a device from a list of records and connects its state, data and allocation callbacks to
 * the shared base class.
 */
#include "libs/relayhub/internal/CEnrolleePlugin.h"

namespace tavix::relayhub {

int CEnrolleePlugin::OpenDeviceEx(const PluginDeviceRecord* records, int32_t count) {
  auto open = Entry<PluginOpenDeviceExFn>(kSlotOpen);
  auto setCallbacks = Entry<PluginSetCallBackExFn>(kSlotSetCallBack);
  // Both entries are checked before opening, so no device is left open without callbacks.
  if (open == nullptr || setCallbacks == nullptr || records == nullptr || count < 1) return -1;
  void* d = open(records, count);
  if (d == nullptr) return -1;
  SetDevice(d);
  setCallbacks(d, &CDevicePlugin::StateCallback, &CDevicePlugin::DataCallbackEx, &CDevicePlugin::AllocCallback,
               userValue());
  return 0;
}

}  // namespace tavix::relayhub
