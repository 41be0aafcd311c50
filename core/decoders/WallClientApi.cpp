// The decoder-server library's exports bound as the manager's and the core's entry points.
#include <atomic>
#include <cstring>

#include "core/decoders/CVornServerMgr.h"
#include "libs/wallclient/WallClient.h"
#include "ui/base/AddressText.h"

namespace tavix {
namespace {

// The library calls back with a 32-bit user value; the core's callback takes the wider one.
std::atomic<VornNotifyCallback> g_notify{nullptr};
std::atomic<intptr_t> g_notifyUser{0};

void Relay(int32_t handle, int32_t event, int32_t reserved, int32_t) {
  if (VornNotifyCallback callback = g_notify.load()) callback(handle, event, reserved, g_notifyUser.load());
}

int32_t Init(VornNotifyCallback callback, intptr_t user) {
  g_notify.store(callback);
  g_notifyUser.store(user);
  return VORN_Init(&Relay, 0);
}

void Cleanup() {
  VORN_Cleanup();
  g_notify.store(nullptr);
}

int32_t MakeTask(int32_t taskId, const VornTaskRecord& record) {
  static_assert(sizeof(VornTaskRecord) == sizeof(wallclient::VornTaskItem));
  wallclient::VornTaskItem item;
  std::memcpy(&item, &record, sizeof item);
  return VORN_MakeTask(taskId, item);
}

}  // namespace

const VornApi& WallClientVornApi() {
  static const VornApi api{&Init, &Cleanup};
  return api;
}

const VornClientApi& WallClientApi() {
  static const VornClientApi api{&VORN_Login,    &VORN_Logoff, &VORN_SetPlan,    &VORN_StopPlan,
                                 &VORN_ClearPlan, &MakeTask,    &VORN_MakeProject, &GetLocalAddressFor};
  return api;
}

}  // namespace tavix
