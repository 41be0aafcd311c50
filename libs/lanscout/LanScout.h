#pragma once
// The LAN device search library: finds devices by UDP search datagrams, logs in to a
// found device and changes its network address. Exported with C linkage.
#include <stdint.h>

#define LANSCOUT_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)
// One found device, as handed to the search callback (104 bytes).
struct FoundDeviceRecord {
  uint32_t address;   // IPv4, network byte order
  uint32_t mask;      // network byte order
  uint32_t gateway;   // network byte order
  uint32_t fourth;    // fourth word of the device's network block (0 for a text reply)
  uint16_t port;      // service port (0 for a text reply)
  char ipText[64];    // dotted address, NUL-terminated
  char macText[22];   // MAC text, NUL-terminated
};
#pragma pack(pop)

// Called on the library's receive thread; the record is valid only during the call and
// the result is ignored. A callback must not wait for the library (no NET_LoginDev).
typedef int (*NET_SearchCallback)(const struct FoundDeviceRecord* record, int user);
// Outcome of an address change: code 0 changed, 1 failed, 2 invalid data, 3 cannot be
// changed, 4 any other result; the text is valid only during the call.
typedef void (*NET_ModifyCallback)(int code, const char* text, int user);

// Results beyond the device's own answers.
#define NET_ERR_BAD_ARGUMENT (-10)  // device number out of range, or credentials too long
#define NET_ERR_TIMEOUT (-9)        // no login reply within 10 seconds

// Opens the socket on first use and sends both search queries: 1, or -1 when the socket
// cannot be opened or the first query cannot be sent. Forgets the devices found before.
LANSCOUT_API int NET_SearchDev(NET_SearchCallback callback, int user);
// Logs in to found device number `device` (1-based): the number of bytes sent when the
// device accepts, -1..-8 for its refusals, -9 on time-out, -10 for a bad argument.
LANSCOUT_API int NET_LoginDev(const char* user, const char* password, int device);
// Writes the new address, mask and gateway (network byte order, as in the record) into
// the device's network block and sends it; the outcome comes through the callback. The
// number of bytes sent, -1 when nothing could be sent, -10 for a bad device number.
LANSCOUT_API int NET_ModifyDevIP(uint32_t address, uint32_t mask, uint32_t gateway, int device,
                                 NET_ModifyCallback callback, int user);
// The most devices one search lists: 1 .. 4,096 (the default and the upper bound). Replies
// of further devices are dropped, counted and logged. 1, or -1 for a count out of range
// (the cap stays).
LANSCOUT_API int NET_SetMaxFoundDevices(int count);
// Replies of new devices dropped because the list was full, since the last search began
// (0 again after NET_FinishOperate).
LANSCOUT_API int64_t NET_GetDroppedDevices(void);
// Login and modify replies dropped since the last search began because their sender was
// not the device's address (where its search reply came from) and the search port.
LANSCOUT_API int64_t NET_GetForeignReplies(void);
// Stops the receive thread, closes the socket and forgets the search callback.
LANSCOUT_API void NET_FinishOperate(void);
// Where every datagram goes (default 255.255.255.255, port 5050). The socket binds the
// same port when it can, else any free port. 1, or -1 for a text that is no IPv4 address
// or a port outside 1..65535 (the previous target stays).
LANSCOUT_API int NET_SetSearchTarget(const char* address, int port);

#ifdef __cplusplus
}
static_assert(sizeof(FoundDeviceRecord) == 104, "found-device record layout");
#endif
