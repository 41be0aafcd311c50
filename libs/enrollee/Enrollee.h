#pragma once
// The entry points of the auto-registration plug-in, as the proxy looks them up by name.
// Results: 0 or a device for success, -1 for failures, unless an entry says otherwise.
#include "libs/relayhub/PluginAbi.h"

// Starts the registration server: 0, or -1 (nothing left behind).
TAVIX_PLUGIN_EXPORT int DVR_AUTO_Init(void);
// Stops it: 1, or -1 when a thread did not end within its bound.
TAVIX_PLUGIN_EXPORT int DVR_AUTO_Cleanup(void);
// A device of 1..4 members (the records are read during the call only), or null.
TAVIX_PLUGIN_EXPORT void* DVR_AUTO_OpenDeviceEx(const PluginDeviceRecord* records, int32_t count);
TAVIX_PLUGIN_EXPORT int DVR_AUTO_CloseDevice(void* device);
// The allocation callback is not used: data always go out with the copy flag set.
TAVIX_PLUGIN_EXPORT int DVR_AUTO_SetCallBack(void* device, PluginStateCallback state, PluginDataCallbackEx data,
                                             PluginAllocCallback alloc, void* user);
TAVIX_PLUGIN_EXPORT int DVR_AUTO_SendData(void* device, const uint8_t* data, int32_t length, uint32_t linkId,
                                          uint32_t subId);
// The timer steps; always 1 (idle).
TAVIX_PLUGIN_EXPORT int DVR_AUTO_Heartbeat(void* device);
// 0: devices connect by themselves.
TAVIX_PLUGIN_EXPORT int DVR_AUTO_Connect(void* device, uint32_t linkId, uint32_t subId);
TAVIX_PLUGIN_EXPORT int DVR_AUTO_ParseCommand(void* device, const ProxyPacketRef* packet, ProxyCommandResult* result);
TAVIX_PLUGIN_EXPORT int DVR_AUTO_CloseCommand(void* device, uint32_t linkId);
// Registration links: each must register within `loginDeadlineMs` of its accept (1 ms ..
// 1 h; the proxy's client login deadline, 10 s, by default) and at most `maxPendingLinks`
// (1 .. 4,096; 64 by default) wait for their registration at a time; more are refused.
// 0, or -1 for a value out of range (nothing changed). Optional for the proxy.
TAVIX_PLUGIN_EXPORT int DVR_AUTO_SetLinkLimits(int32_t loginDeadlineMs, int32_t maxPendingLinks);
// Writes the combined channel count into words[0].
TAVIX_PLUGIN_EXPORT int DVR_AUTO_GetDeviceInfo(void* device, int32_t* words);
