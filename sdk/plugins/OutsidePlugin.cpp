// A stand-in outside device plug-in of the proxy. It resolves every entry the proxy looks
// up for its kind and serves no device: opening one fails cleanly, and every call on a
// device it never opened answers as for a missing device. Built twice, once per entry
// prefix (tape kind "JQDVR_", base kind "STDDVR_"; the base kind has no device
// information entry).
#include <cstdint>
#include <cstring>

#include "libs/relayhub/PluginAbi.h"

#if defined(TAVIX_TAPE_PLUGIN)
#define PLUGIN_ENTRY(name) JQDVR_##name
#elif defined(TAVIX_BASE_PLUGIN)
#define PLUGIN_ENTRY(name) STDDVR_##name
#else
#error "choose the plug-in kind"
#endif

TAVIX_PLUGIN_EXPORT int PLUGIN_ENTRY(Init)(void) { return 0; }

TAVIX_PLUGIN_EXPORT int PLUGIN_ENTRY(UnInit)(void) { return 0; }

TAVIX_PLUGIN_EXPORT int PLUGIN_ENTRY(SetCallBack)(void* device, PluginStateCallback, PluginDataCallback, void*) {
  return device == nullptr ? -1 : 0;
}

// No device protocol of this kind is spoken here: no device is ever opened.
TAVIX_PLUGIN_EXPORT void* PLUGIN_ENTRY(OpenDevice)(const PluginDeviceRecord*, int32_t, const char*, const char*,
                                                   const char*) {
  return nullptr;
}

TAVIX_PLUGIN_EXPORT int PLUGIN_ENTRY(CloseDevice)(void* device) { return device == nullptr ? -1 : 0; }

TAVIX_PLUGIN_EXPORT int PLUGIN_ENTRY(SendData)(void*, const uint8_t*, int32_t, uint32_t, uint32_t) { return -1; }

// Idle: nothing to do for a device that does not exist.
TAVIX_PLUGIN_EXPORT int PLUGIN_ENTRY(Heartbeat)(void*) { return 1; }

TAVIX_PLUGIN_EXPORT int PLUGIN_ENTRY(Connect)(void*, uint32_t, uint32_t) { return -1; }

TAVIX_PLUGIN_EXPORT int PLUGIN_ENTRY(PraseCommand)(void* device, const ProxyPacketRef* packet,
                                                   ProxyCommandResult* result) {
  if (result != nullptr) std::memset(result, 0, sizeof *result);
  return device == nullptr || packet == nullptr || result == nullptr ? -1 : 0;
}

TAVIX_PLUGIN_EXPORT int PLUGIN_ENTRY(CloseCommand)(void*, uint32_t) { return -1; }

#if defined(TAVIX_TAPE_PLUGIN)
TAVIX_PLUGIN_EXPORT int PLUGIN_ENTRY(GetDeviceInfo)(void*, int32_t*) { return -1; }
#endif
