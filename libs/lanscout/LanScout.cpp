// The exported functions of the LAN search library.
#include "libs/lanscout/LanScout.h"

#include <string>

#include "libs/lanscout/internal/CDeviceSearcher.h"

namespace {

// Built when the library is loaded and destroyed when it is unloaded.
tavix::lanscout::CDeviceSearcher g_searcher;

// The socket opened on first use; true when it is open.
bool EnsureOpen() { return g_searcher.Open() > 0; }

}  // namespace

extern "C" {

LANSCOUT_API int NET_SearchDev(NET_SearchCallback callback, int user) {
  if (!EnsureOpen()) return -1;
  g_searcher.SetSearchCallback(callback, user);
  if (g_searcher.StartSearch() < 0) return -1;
  g_searcher.SendTextQuery();
  return 1;
}

LANSCOUT_API int NET_LoginDev(const char* user, const char* password, int device) {
  if (!EnsureOpen()) return -1;
  if (user == nullptr || password == nullptr) return NET_ERR_BAD_ARGUMENT;
  return g_searcher.Login(user, password, device);
}

LANSCOUT_API int NET_ModifyDevIP(uint32_t address, uint32_t mask, uint32_t gateway, int device,
                                 NET_ModifyCallback callback, int user) {
  if (!EnsureOpen()) return -1;
  // Kept until the next call; NET_FinishOperate does not forget it.
  g_searcher.SetModifyCallback(callback, user);
  return g_searcher.ModifyIP(address, mask, gateway, device);
}

LANSCOUT_API int NET_SetMaxFoundDevices(int count) { return g_searcher.SetMaxFoundDevices(count) ? 1 : -1; }

LANSCOUT_API int64_t NET_GetDroppedDevices(void) { return g_searcher.droppedDevices(); }

LANSCOUT_API int64_t NET_GetForeignReplies(void) { return g_searcher.foreignReplies(); }

LANSCOUT_API void NET_FinishOperate(void) {
  if (!g_searcher.IsOpen()) return;
  g_searcher.Close();
  g_searcher.SetSearchCallback(nullptr, 0);
}

LANSCOUT_API int NET_SetSearchTarget(const char* address, int port) {
  if (address == nullptr || port < 1 || port > 65535) return -1;
  return g_searcher.SetTarget(address, static_cast<uint16_t>(port)) ? 1 : -1;
}

}  // extern "C"
