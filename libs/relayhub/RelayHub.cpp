#include "libs/relayhub/RelayHub.h"

#include "libs/relayhub/internal/CDevicePlugin.h"
#include "libs/relayhub/internal/CProxyServer.h"
#include "libs/relayhub/net/NetFailureLog.h"

using tavix::relayhub::CProxyServer;

namespace {

// The library's one server: built at load, stopped and destroyed at unload.
CProxyServer& Server() {
  // The plug-ins' tables are built first, so that they are destroyed after the server,
  // which still closes its devices through them at exit.
  tavix::relayhub::CDevicePlugin::PrepareStatics();
  static CProxyServer server;
  return server;
}

}  // namespace

RELAYHUB_API int32_t PROXY_Init(void) {
  if (Server().Start() > 0) return 1;
  CProxyServer::SetLastError(PROXY_ERROR_START_STOP);
  return 0;
}

RELAYHUB_API int32_t PROXY_Cleanup(void) {
  if (Server().Stop() > 0) return 1;
  CProxyServer::SetLastError(PROXY_ERROR_START_STOP);
  return 0;
}

RELAYHUB_API uint32_t PROXY_GetLastError(void) { return CProxyServer::GetLastError(); }

RELAYHUB_API uint32_t PROXY_GetSDKVersion(void) { return PROXY_SDK_VERSION; }

RELAYHUB_API ProxyDeviceHandle PROXY_AddDevice(int32_t kind, const ProxyDeviceRecord* record) {
  return Server().AddDevice(kind, record, 1);
}

RELAYHUB_API int32_t PROXY_DeleteDevice(ProxyDeviceHandle handle) { return Server().RemoveDevice(handle); }

RELAYHUB_API int32_t PROXY_QueryDeviceStatus(ProxyDeviceHandle handle, ProxyDeviceStatus* status) {
  return Server().QueryStatus(handle, status);
}

RELAYHUB_API ProxyDeviceHandle PROXY_AddDeviceEx(int32_t kind, const ProxyDeviceRecord* records, int32_t count) {
  return Server().AddDevice(kind, records, count);
}

RELAYHUB_API int32_t PROXY_SetLogFolder(const char* folder) {
  tavix::relaynet::SetNetLogFolder(folder ? folder : "");
  return 1;
}
