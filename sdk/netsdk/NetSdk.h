#pragma once
// The network library: logs in to devices over TCP in the device protocol
// (docs/device-protocol.md) and carries configuration reads and writes, state queries,
// channel names and device messages. Results: 1 (or a handle above 0) = done, 0 = failed,
// with the reason in NetSdk_GetLastError() of the calling thread.
//
// Threads: device messages and disconnect reports reach their callbacks one at a time on
// one thread of the library. No lock of the library is held during a callback, so a
// callback may call any operation, NetSdk_Logout of its own login included. Once
// NetSdk_Logout, NetSdk_SetMessageCallback or NetSdk_Cleanup has returned, no callback of
// what it stopped starts any more.
#include <stddef.h>
#include <stdint.h>

#include "sdk/netsdk/NetSdkExport.h"

#ifdef __cplusplus
extern "C" {
#endif

// Codes of NetSdk_GetLastError (kept per thread, set by every failing operation, 0 after
// none). 0x80000005 and 0x80000055 mean "busy": the device or the library has no room now.
enum {
  NETSDK_NOERROR = 0,
  NETSDK_ERR_NOT_INIT = (int32_t)0x80000001,       // NetSdk_Init was not called
  NETSDK_ERR_BAD_ARGUMENT = (int32_t)0x80000002,   // a missing buffer, a size or value out of range
  NETSDK_ERR_BAD_HANDLE = (int32_t)0x80000003,     // the login handle is not (or no longer) live
  NETSDK_ERR_CONNECT = (int32_t)0x80000004,        // the host is unknown or refused the connection
  NETSDK_ERR_BUSY = (int32_t)0x80000005,           // the device answered "busy"
  NETSDK_ERR_TIMEOUT = (int32_t)0x80000006,        // no answer within the wait time
  NETSDK_ERR_LINK_LOST = (int32_t)0x80000007,      // the connection closed or failed
  NETSDK_ERR_MALFORMED = (int32_t)0x80000008,      // the device's answer broke the protocol
  NETSDK_ERR_REFUSED = (int32_t)0x80000009,        // the device answered with a failure result
  NETSDK_ERR_BUFFER_SMALL = (int32_t)0x8000000A,   // the caller's buffer cannot hold the answer
  NETSDK_ERR_NOT_SUPPORTED = (int32_t)0x8000000B,  // the device does not know the request
  NETSDK_ERR_LOGIN = (int32_t)0x8000000C,          // the login was refused (reason: error output)
  NETSDK_ERR_NO_DATA = (int32_t)0x8000000D,        // the device has no such record
  NETSDK_ERR_TOO_MANY = (int32_t)0x80000055,       // too many logins or streams in the library
};

// Login error output of NetSdk_LoginEx (the client keeps its own texts for them).
enum {
  NETSDK_LOGIN_OTHER = 0,           // network error or a refusal without a known reason
  NETSDK_LOGIN_WRONG_PASSWORD = 1,
  NETSDK_LOGIN_UNKNOWN_USER = 2,
  NETSDK_LOGIN_TIMEOUT = 3,
  NETSDK_LOGIN_ALREADY = 4,         // the device allows no further session
  NETSDK_LOGIN_LOCKED = 5,
  NETSDK_LOGIN_BLACKLISTED = 6,     // the device refuses this client
  NETSDK_LOGIN_BUSY = 7,
};

// The device-information record filled by a login (64 bytes).
typedef struct NetSdkDeviceInfo {
  uint8_t serialNumber[48];  // zero-terminated text
  uint8_t alarmInputs;       // byte 48
  uint8_t alarmOutputs;      // byte 49
  uint8_t disks;             // byte 50
  uint8_t deviceType;        // byte 51: the device type code
  uint8_t channels;          // byte 52
  uint8_t talkChannels;      // byte 53
  uint8_t reserved[10];
} NetSdkDeviceInfo;

// The network-parameter record: twelve 32-bit words. Word 1 is the default wait time in
// ms for operations without one of their own and the connect time-out of a login; word 2
// the number of connect attempts. Other words are kept but unused. 0 keeps the default.
typedef struct NetSdkNetworkParam {
  int32_t words[12];
} NetSdkNetworkParam;

typedef void (*NetSdkDisconnectCallback)(int32_t login, const char* address, int32_t port, intptr_t user);
// Returns 1 (the value is not used).
typedef int32_t (*NetSdkMessageCallback)(int32_t command, int32_t login, const uint8_t* buffer, uint32_t length,
                                         const char* address, int32_t port, intptr_t user);
typedef void (*NetSdkStreamEventCallback)(int32_t kind, int32_t reserved, int32_t handle, int32_t login,
                                          intptr_t user);

// Starts the library (again after NetSdk_Cleanup). The disconnect callback may be null.
NETSDK_API int32_t NetSdk_Init(NetSdkDisconnectCallback callback, intptr_t user);
// Logs every login out and stops the library's threads.
NETSDK_API void NetSdk_Cleanup(void);
NETSDK_API int32_t NetSdk_GetLastError(void);
NETSDK_API int32_t NetSdk_SetNetworkParam(const NetSdkNetworkParam* param);
// Connect time-out of logins in ms and the number of attempts (values below 1 keep the old).
NETSDK_API int32_t NetSdk_SetConnectTime(int32_t waitMs, int32_t tries);
// A null callback stops message delivery; it returns after a running callback has ended
// (unless it is called from that callback).
NETSDK_API int32_t NetSdk_SetMessageCallback(NetSdkMessageCallback callback, intptr_t user);
// Stream events (kinds 1 to 4); kept for the live and playback roads.
NETSDK_API int32_t NetSdk_Ordinal157(NetSdkStreamEventCallback callback, intptr_t user);

// Logs in on address:port (dotted IPv4 or host name). Returns the login handle (> 0), or 0
// with the login error code in *error (when given). `info` (when given) is filled on success.
NETSDK_API int32_t NetSdk_LoginEx(const char* address, uint16_t port, const char* user, const char* password,
                                  int32_t mode, void* reserved, NetSdkDeviceInfo* info, int32_t* error);
NETSDK_API int32_t NetSdk_Login(const char* address, uint16_t port, const char* user, const char* password,
                                NetSdkDeviceInfo* info, int32_t* error);
// Ends the login: closes its links; its messages stop. 1 = done, 0 = unknown handle.
NETSDK_API int32_t NetSdk_Logout(int32_t login);

// Configuration records by command (block) number, device-wide. *length gets the record's
// size (also when the buffer is too small).
NETSDK_API int32_t NetSdk_GetDevConfig(int32_t login, int32_t block, void* buffer, uint32_t size, uint32_t* length,
                                       int32_t waitMs);
// By command and channel: channel -1 = every channel in one record, 0.. = that channel.
NETSDK_API int32_t NetSdk_GetChannelConfig(int32_t login, int32_t command, int32_t channel, void* buffer,
                                           uint32_t size, uint32_t* length, int32_t waitMs);
NETSDK_API int32_t NetSdk_SetChannelConfig(int32_t login, int32_t command, int32_t channel, const void* buffer,
                                           uint32_t size, int32_t waitMs);
NETSDK_API int32_t NetSdk_GetDevConfigEx(int32_t login, int32_t command, int32_t channel, int32_t reserved,
                                         void* buffer, uint32_t size, uint32_t* length, int32_t waitMs);
NETSDK_API int32_t NetSdk_SetDevConfigEx(int32_t login, int32_t command, int32_t channel, int32_t reserved,
                                         const void* buffer, uint32_t size, int32_t waitMs);
// Recording state per channel (configuration block 3).
NETSDK_API int32_t NetSdk_QueryRecordState(int32_t login, void* buffer, uint32_t size, uint32_t* length,
                                           int32_t waitMs);

// Device state of a type (0x101: three 32-bit multi-picture words).
NETSDK_API int32_t NetSdk_QueryDevState(int32_t login, int32_t type, void* buffer, uint32_t size,
                                        uint32_t* length, int32_t waitMs);
// Channel names as 32-byte zero-padded entries; *count = the number of names written.
NETSDK_API int32_t NetSdk_QueryChannelNames(int32_t login, void* buffer, uint32_t size, int32_t* count,
                                            int32_t waitMs);
// Renames channels from 32-byte entries, one per channel from channel 0 on.
NETSDK_API int32_t NetSdk_SetChannelNames(int32_t login, const void* buffer, uint32_t size);

// The device clock: six 32-bit words, as the device keeps its local time.
typedef struct NetSdkTime {
  int32_t year;
  int32_t month;
  int32_t day;
  int32_t hour;
  int32_t minute;
  int32_t second;
} NetSdkTime;

NETSDK_API int32_t NetSdk_QueryDeviceTime(int32_t login, NetSdkTime* time, int32_t waitMs);
NETSDK_API int32_t NetSdk_SetDeviceTime(int32_t login, const NetSdkTime* time);
// Restarts the device (it then closes its links); 82 shuts it down.
NETSDK_API int32_t NetSdk_RebootDevice(int32_t login);
NETSDK_API int32_t NetSdk_Ordinal82(int32_t login);
// A device control by type. Type 101 takes the 12-byte alarm-output record {12, output,
// state}; types 1 and 2 take no record (buffer may be null); any other type sends the one
// 32-bit word the buffer points at (none when it is null).
NETSDK_API int32_t NetSdk_ControlDevice(int32_t login, int32_t type, const void* buffer, int32_t waitMs);

// Starts device messages: 85 subscribes to the notifications, 8 to the old-style alarm
// reports. Messages then reach the message callback.
NETSDK_API int32_t NetSdk_Ordinal85(int32_t login);
NETSDK_API int32_t NetSdk_Ordinal8(int32_t login);

#ifdef __cplusplus
}
#endif
