/*
 * C entry points through which a proxy drives the registration server and its devices. Apart from
 * Connect, each fetches the live CAutoRegServer, and those working on an open device look its
 * handle up with Find, so a missing server or an unknown handle does not reach device code. A
 * device is opened from its records, given callbacks, then served with packets and heartbeats
 * until it is closed.
 */
#include "libs/enrollee/Enrollee.h"

#include <type_traits>

#include "libs/enrollee/internal/CAutoRegServer.h"
#include "libs/enrollee/internal/CRegisteredDevice.h"

// The entry signatures must be the proxy's.
static_assert(std::is_same_v<PluginInitFn, decltype(&DVR_AUTO_Init)>);
// A signature that differs stops the build here instead of causing a mismatched call at run time.
static_assert(std::is_same_v<PluginCleanupFn, decltype(&DVR_AUTO_Cleanup)>);
static_assert(std::is_same_v<PluginOpenDeviceExFn, decltype(&DVR_AUTO_OpenDeviceEx)>);
static_assert(std::is_same_v<PluginCloseDeviceFn, decltype(&DVR_AUTO_CloseDevice)>);
static_assert(std::is_same_v<PluginSetCallBackExFn, decltype(&DVR_AUTO_SetCallBack)>);
static_assert(std::is_same_v<PluginSendDataFn, decltype(&DVR_AUTO_SendData)>);
static_assert(std::is_same_v<PluginHeartbeatFn, decltype(&DVR_AUTO_Heartbeat)>);
static_assert(std::is_same_v<PluginConnectFn, decltype(&DVR_AUTO_Connect)>);
static_assert(std::is_same_v<PluginParseCommandFn, decltype(&DVR_AUTO_ParseCommand)>);
static_assert(std::is_same_v<PluginCloseCommandFn, decltype(&DVR_AUTO_CloseCommand)>);
static_assert(std::is_same_v<PluginGetDeviceInfoFn, decltype(&DVR_AUTO_GetDeviceInfo)>);

using tavix::enrollee::CAutoRegServer;

int DVR_AUTO_Init(void) {
  CAutoRegServer* server = CAutoRegServer::Live();
  return server ? server->Start() : -1;
}

// Without a server there is nothing to stop, so this reports 0 where Init reports -1.
int DVR_AUTO_Cleanup(void) {
  CAutoRegServer* server = CAutoRegServer::Live();
  return server ? server->Stop() : 0;
}

void* DVR_AUTO_OpenDeviceEx(const PluginDeviceRecord* records, int32_t count) {
  CAutoRegServer* server = CAutoRegServer::Live();
  return server ? server->AddDevice(records, count) : nullptr;
}

int DVR_AUTO_CloseDevice(void* device) {
  CAutoRegServer* server = CAutoRegServer::Live();
  return server ? server->RemoveDevice(device) : -1;
}

// The allocation callback is part of the required signature but is ignored.
int DVR_AUTO_SetCallBack(void* device, PluginStateCallback state, PluginDataCallbackEx data, PluginAllocCallback,
                         void* user) {
  CAutoRegServer* server = CAutoRegServer::Live();
  auto found = server ? server->Find(device) : nullptr;
  if (!found) return -1;
  found->SetCallbacks(state, data, user);
  return 0;
}

int DVR_AUTO_SendData(void* device, const uint8_t* data, int32_t length, uint32_t linkId, uint32_t subId) {
  CAutoRegServer* server = CAutoRegServer::Live();
  auto found = server ? server->Find(device) : nullptr;
  // The length is tested while still signed, so a negative value is refused before the cast to
  // size_t could make it huge.
  if (!found || data == nullptr || length < 32) return -1;
  return found->SendData(data, static_cast<size_t>(length), linkId, subId);
}

int DVR_AUTO_SetLinkLimits(int32_t loginDeadlineMs, int32_t maxPendingLinks) {
  CAutoRegServer* server = CAutoRegServer::Live();
  return server ? server->SetLinkLimits(loginDeadlineMs, maxPendingLinks) : -1;
}

int DVR_AUTO_Heartbeat(void* device) {
  CAutoRegServer* server = CAutoRegServer::Live();
  if (server == nullptr) return 1;
  // The server is ticked even if the handle is unknown, and the result is 1 in each case, so it
  // says nothing about the device.
  server->Tick();
  if (auto found = server->Find(device)) found->Tick();
  return 1;
}

// Opens nothing and reports success; device links come in through TryRegister.
int DVR_AUTO_Connect(void*, uint32_t, uint32_t) { return 0; }

// A 0 means that result was filled in, which includes a refused login; on -1 it is left untouched.
int DVR_AUTO_ParseCommand(void* device, const ProxyPacketRef* packet, ProxyCommandResult* result) {
  CAutoRegServer* server = CAutoRegServer::Live();
  auto found = server ? server->Find(device) : nullptr;
  if (!found || packet == nullptr || result == nullptr || packet->packet == nullptr) return -1;
  found->ParseCommand(packet->packet, packet->length, packet->linkId, *result);
  return 0;
}

int DVR_AUTO_CloseCommand(void* device, uint32_t linkId) {
  CAutoRegServer* server = CAutoRegServer::Live();
  auto found = server ? server->Find(device) : nullptr;
  if (!found) return -1;
  found->CloseCommand(linkId);
  return 0;
}

int DVR_AUTO_GetDeviceInfo(void* device, int32_t* words) {
  CAutoRegServer* server = CAutoRegServer::Live();
  auto found = server ? server->Find(device) : nullptr;
  if (!found || words == nullptr) return -1;
  // Writes the first word and leaves the rest of the caller's array as it was.
  words[0] = found->combinedChannels();
  return 0;
}
