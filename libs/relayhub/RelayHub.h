#pragma once
// The device proxy server's exported interface (librelayhub.so), with C linkage.
//
// Device handles are positive numbers from a handle table (0 = none), never object
// addresses. Failing calls keep an error code for the calling thread (PROXY_GetLastError).
#include <stdint.h>

#define RELAYHUB_API extern "C" __attribute__((visibility("default")))

#pragma pack(push, 1)

// The caller's description of one device: 328 bytes, texts NUL-terminated in their fields.
typedef struct ProxyDeviceRecord {
  char registrationIp[32];    // 0: the plug-in listens there for registering devices
  int32_t registrationPort;   // 32
  char userName[32];          // 36: the device's login user name (clients must present it)
  char password[32];          // 68: the device's login password
  char registrationName[64];  // 100: the name a registering device presents
  char clientIp[32];          // 164: address of the proxy's client listener
  int32_t clientPort;         // 196
  uint8_t reserved1[68];      // 200: not read
  int32_t memberChannels;     // 268
  int32_t combinedChannels;   // 272
  int32_t streamOption;       // 276
  uint8_t reserved2[48];      // 280: not read
} ProxyDeviceRecord;

typedef struct ProxyClientEntry {
  char ip[32];
  int32_t port;
  uint8_t reserved[12];
} ProxyClientEntry;

// Filled by PROXY_QueryDeviceStatus: 49,168 bytes. One entry per client (main link).
typedef struct ProxyDeviceStatus {
  ProxyClientEntry clients[1024];
  int32_t clientCount;  // 49152
  int32_t deviceOpen;   // 49156
  int32_t listening;    // 49160
  int32_t deviceInfo;   // 49164
} ProxyDeviceStatus;

#pragma pack(pop)

typedef int32_t ProxyDeviceHandle;

// Error codes of PROXY_GetLastError.
#define PROXY_ERROR_NO_MEMORY 0x80000001u     // also: no plug-in object for the device kind
#define PROXY_ERROR_BAD_ARGUMENT 0x80000002u
#define PROXY_ERROR_NO_SUCH_HANDLE 0x80000003u
#define PROXY_ERROR_OPEN_FAILED 0x80000004u   // the plug-in failed to open the device
#define PROXY_ERROR_LISTEN_FAILED 0x80000005u // the client listener did not start
#define PROXY_ERROR_START_STOP 0xFFFFFFFFu    // PROXY_Init or PROXY_Cleanup failed
#define PROXY_SDK_VERSION 0x1000000u
#define PROXY_MAX_CLIENTS 1024

// Device kinds: 0 tape plug-in, 1 auto-registered devices, 2 base plug-in.
RELAYHUB_API int32_t PROXY_Init(void);
RELAYHUB_API int32_t PROXY_Cleanup(void);
RELAYHUB_API uint32_t PROXY_GetLastError(void);
RELAYHUB_API uint32_t PROXY_GetSDKVersion(void);
RELAYHUB_API ProxyDeviceHandle PROXY_AddDevice(int32_t kind, const ProxyDeviceRecord* record);
RELAYHUB_API int32_t PROXY_DeleteDevice(ProxyDeviceHandle handle);
RELAYHUB_API int32_t PROXY_QueryDeviceStatus(ProxyDeviceHandle handle, ProxyDeviceStatus* status);
RELAYHUB_API ProxyDeviceHandle PROXY_AddDeviceEx(int32_t kind, const ProxyDeviceRecord* records, int32_t count);
// The folder of the proxy's failure log "ProxyLog.txt"; null or empty restores the
// default (the program folder). 1.
RELAYHUB_API int32_t PROXY_SetLogFolder(const char* folder);

#ifdef __cplusplus
#include <cstddef>
static_assert(sizeof(ProxyDeviceRecord) == 328);
static_assert(offsetof(ProxyDeviceRecord, userName) == 36);
static_assert(offsetof(ProxyDeviceRecord, password) == 68);
static_assert(offsetof(ProxyDeviceRecord, registrationName) == 100);
static_assert(offsetof(ProxyDeviceRecord, clientIp) == 164);
static_assert(offsetof(ProxyDeviceRecord, clientPort) == 196);
static_assert(offsetof(ProxyDeviceRecord, memberChannels) == 268);
static_assert(offsetof(ProxyDeviceRecord, combinedChannels) == 272);
static_assert(offsetof(ProxyDeviceRecord, streamOption) == 276);
static_assert(sizeof(ProxyClientEntry) == 48);
static_assert(sizeof(ProxyDeviceStatus) == 49168);
static_assert(offsetof(ProxyDeviceStatus, clientCount) == 49152);
static_assert(offsetof(ProxyDeviceStatus, deviceInfo) == 49164);
#endif
