#pragma once
// The C interface between the device proxy (librelayhub.so) and its device plug-ins.
//
// The proxy loads each plug-in module from its own folder by file name and looks up the
// entry family of the module's kind by name:
//
//   kind  module file        entry prefix  role
//   0     libtapeplug.so     JQDVR_        outside plug-in
//   1     libenrollee.so     DVR_AUTO_     auto-registration plug-in
//   2     libbaseplug.so     STDDVR_       outside plug-in (no device-information entry)
//
// Records keep their byte layouts (little-endian, texts NUL-terminated inside their
// fields). Everything that names a live object across this boundary is pointer-sized
// (plug-in device, user value, packet address) or a 32-bit counter (link and sub ids);
// an address is never cut to 32 bits.
#include <stddef.h>
#include <stdint.h>

#define TAVIX_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)

// One device (or one member of a combined device) as the proxy hands it to a plug-in's
// open entry: 340 bytes. Outside plug-ins get only the first five fields filled.
typedef struct PluginDeviceRecord {
  char registrationIp[32];   // 0: address of the registration listener
  int32_t registrationPort;  // 32
  char userName[64];         // 36: login user name of the device
  char password[64];         // 100: login password of the device
  char deviceId[128];        // 164: name under which the device registers
  int32_t streamOption;      // 292: 1 main stream, 2 sub stream, other as asked
  char clientIp[32];         // 296: address of the proxy's client listener
  int32_t clientPort;        // 328
  int32_t memberChannels;    // 332: channel count of this member
  int32_t combinedChannels;  // 336: channel count of the combined device (first record)
} PluginDeviceRecord;

// The plug-in's verdict on one client packet: 540 bytes. The proxy neither clears it
// between packets nor reads the parse entry's return value: the plug-in fills every
// field for every packet.
typedef struct ProxyCommandResult {
  uint8_t reply[512];    // 0: reply bytes for the client
  int32_t replyLength;   // 512: 0 = no reply
  int32_t action;        // 516: kProxyActionMain, kProxyActionSub, other = ordinary
  int32_t forward;       // 520: ordinary commands: forward to the device, no reply
  int32_t connect;       // 524: sub-connection commands: ask the plug-in's connect first
  int32_t bind;          // 528: bind the link (main or sub, by action)
  uint32_t mainLinkId;   // 532: sub-connection commands: the group to join
  int32_t id;            // 536: main link's second id, or the sub id
} ProxyCommandResult;

// The data callback's addressing: sub id 0 is the group's main link.
typedef struct ProxyTarget {
  uint32_t linkId;
  uint32_t subId;
} ProxyTarget;

#pragma pack(pop)

// One client packet handed to the parse entry: the 32-byte header and its payload. The
// address is valid only during the call. (Pointer-sized address, so 16 bytes here.)
typedef struct ProxyPacketRef {
  const uint8_t* packet;
  uint32_t length;   // header included
  uint32_t linkId;   // the link the packet arrived on
} ProxyPacketRef;

enum {
  kPluginDeviceRecordBytes = 340,
  kProxyCommandResultBytes = 540,
  kProxyCommandReplyBytes = 512,
  kProxyActionMain = 0,      // main-connection command (a login)
  kProxyActionSub = 1,       // sub-connection command (a media link bind)
  kProxyActionOrdinary = 2,  // anything else
  kPluginStateOffline = 0,
  kPluginStateOnline = 1,
  kPluginDeviceInfoWords = 4
};

// Callbacks the proxy gives to a plug-in. `user` is the value given with them.
// state: `first` nonzero calls are ignored; state 1 online, 0 offline.
typedef int (*PluginStateCallback)(int32_t first, int32_t state, void* user);
// Data of the auto-registration kind: with `copy` nonzero the proxy copies the bytes; with
// `copy` 0 the block must come from the allocation callback and the proxy owns it from
// the call on (it frees it also when the call fails).
typedef int (*PluginDataCallbackEx)(const ProxyTarget* targets, int32_t count, uint8_t* data, int32_t length,
                                    int32_t copy, void* user);
// Data of the outside kinds: always copied; the plug-in may reuse its block at once.
typedef int (*PluginDataCallback)(const ProxyTarget* targets, int32_t count, const uint8_t* data, int32_t length,
                                  void* user);
// A block of `size` bytes for a data callback without copy; null when `flag` is 0.
typedef void* (*PluginAllocCallback)(int32_t size, int32_t flag);

// Entries. A plug-in device is an opaque pointer-sized value (null = none); the records
// given to open are valid only during the call.
typedef int (*PluginInitFn)(void);
typedef int (*PluginCleanupFn)(void);
typedef void* (*PluginOpenDeviceExFn)(const PluginDeviceRecord* records, int32_t count);
typedef void* (*PluginOpenDeviceFn)(const PluginDeviceRecord* record, int32_t port, const char* userName,
                                    const char* password, const char* deviceId);
typedef int (*PluginSetCallBackExFn)(void* device, PluginStateCallback state, PluginDataCallbackEx data,
                                     PluginAllocCallback alloc, void* user);
typedef int (*PluginSetCallBackFn)(void* device, PluginStateCallback state, PluginDataCallback data, void* user);
typedef int (*PluginCloseDeviceFn)(void* device);
typedef int (*PluginSendDataFn)(void* device, const uint8_t* data, int32_t length, uint32_t linkId,
                                uint32_t secondId);
// 0 asks to be called again at once; nonzero means idle.
typedef int (*PluginHeartbeatFn)(void* device);
// Never called by the proxy (its presence alone is tested).
typedef int (*PluginConnectFn)(void* device, uint32_t linkId, uint32_t subId);
typedef int (*PluginParseCommandFn)(void* device, const ProxyPacketRef* packet, ProxyCommandResult* result);
typedef int (*PluginCloseCommandFn)(void* device, uint32_t linkId);
// Writes up to kPluginDeviceInfoWords 32-bit words (the first is kept).
typedef int (*PluginGetDeviceInfoFn)(void* device, int32_t* words);

#ifdef __cplusplus
}  // extern "C"

namespace tavix::relayhub {

enum class PluginKind : int { Tape = 0, Enrollee = 1, Base = 2 };
constexpr int kPluginKindCount = 3;

// The proxy library's own file name, looked for in its path.
constexpr const char* kRelayHubFileName = "librelayhub.so";

// Entry slots in lookup order.
enum PluginSlot : int {
  kSlotInit,
  kSlotCleanup,
  kSlotSetCallBack,
  kSlotOpen,
  kSlotCloseDevice,
  kSlotSendData,
  kSlotHeartbeat,
  kSlotConnect,
  kSlotParseCommand,
  kSlotCloseCommand,
  kSlotGetDeviceInfo,
  kSlotCount
};

struct PluginModuleNames {
  const char* fileName;
  const char* entries[kSlotCount];  // null: not looked up
};

// Indexed by PluginKind. The outside plug-ins spell their parse entry "PraseCommand".
constexpr PluginModuleNames kPluginModules[kPluginKindCount] = {
    {"libtapeplug.so",
     {"JQDVR_Init", "JQDVR_UnInit", "JQDVR_SetCallBack", "JQDVR_OpenDevice", "JQDVR_CloseDevice", "JQDVR_SendData",
      "JQDVR_Heartbeat", "JQDVR_Connect", "JQDVR_PraseCommand", "JQDVR_CloseCommand", "JQDVR_GetDeviceInfo"}},
    {"libenrollee.so",
     {"DVR_AUTO_Init", "DVR_AUTO_Cleanup", "DVR_AUTO_SetCallBack", "DVR_AUTO_OpenDeviceEx", "DVR_AUTO_CloseDevice",
      "DVR_AUTO_SendData", "DVR_AUTO_Heartbeat", "DVR_AUTO_Connect", "DVR_AUTO_ParseCommand",
      "DVR_AUTO_CloseCommand", "DVR_AUTO_GetDeviceInfo"}},
    {"libbaseplug.so",
     {"STDDVR_Init", "STDDVR_UnInit", "STDDVR_SetCallBack", "STDDVR_OpenDevice", "STDDVR_CloseDevice",
      "STDDVR_SendData", "STDDVR_Heartbeat", "STDDVR_Connect", "STDDVR_PraseCommand", "STDDVR_CloseCommand",
      nullptr}},
};

}  // namespace tavix::relayhub

static_assert(sizeof(PluginDeviceRecord) == 340);
static_assert(offsetof(PluginDeviceRecord, registrationPort) == 32);
static_assert(offsetof(PluginDeviceRecord, userName) == 36);
static_assert(offsetof(PluginDeviceRecord, password) == 100);
static_assert(offsetof(PluginDeviceRecord, deviceId) == 164);
static_assert(offsetof(PluginDeviceRecord, streamOption) == 292);
static_assert(offsetof(PluginDeviceRecord, clientIp) == 296);
static_assert(offsetof(PluginDeviceRecord, clientPort) == 328);
static_assert(offsetof(PluginDeviceRecord, memberChannels) == 332);
static_assert(offsetof(PluginDeviceRecord, combinedChannels) == 336);
static_assert(sizeof(ProxyCommandResult) == 540);
static_assert(offsetof(ProxyCommandResult, replyLength) == 512);
static_assert(offsetof(ProxyCommandResult, action) == 516);
static_assert(offsetof(ProxyCommandResult, forward) == 520);
static_assert(offsetof(ProxyCommandResult, connect) == 524);
static_assert(offsetof(ProxyCommandResult, bind) == 528);
static_assert(offsetof(ProxyCommandResult, mainLinkId) == 532);
static_assert(offsetof(ProxyCommandResult, id) == 536);
static_assert(sizeof(ProxyTarget) == 8);
#endif
