// TEMPORARY: stands in for the logins until that work is merged; deleted then.
#include "core/CDeviceManager.h"
#include "platform/AppMessages.h"
#include "platform/Clock.h"
#include "ui/base/CScopedLock.h"

namespace tavix {

void CDeviceManager::SetNetSdkApi(const NetSdkApi* api) { sdk_ = api ? api : &RealNetSdkApi(); }

int CDeviceManager::LogoutDeviceAndNotify(int id) {
  DeviceInfo device = GetDevice(id);
  if (device.id == 0 || device.loggedIn == 0) return -1;
  const int32_t handle = device.loginHandle;
  UpdateDevice(id, [](DeviceInfo& d) { d.ResetLoginState(platform::WallTime()); });
  platform::PostToMainWindow(platform::WM_DEVICE_LOGIN_STATE, id, 0);
  if (handle != 0) sdk_->Logout(handle);
  return 0;
}

}  // namespace tavix
