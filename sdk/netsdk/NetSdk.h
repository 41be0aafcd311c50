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
  // Refusals of account operations (NetSdk_OperateUser):
  NETSDK_ERR_NO_RIGHT = (int32_t)0x80000019,           // the login's user may not manage accounts
  NETSDK_ERR_OLD_PASSWORD = (int32_t)0x80000096,       // the old password of a change is wrong
  NETSDK_ERR_GROUPS_FULL = (int32_t)0x80000166,        // the device holds as many groups as it may
  NETSDK_ERR_GROUP_USERS_FULL = (int32_t)0x80000167,   // the device holds as many users as it may (200)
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
// ms for operations without one of their own, word 2 the connect time-out of a login in
// ms, word 3 the number of connect attempts. Other words are kept but unused. 0 keeps the
// current value.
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
// Reads back the connect time-out in ms and the number of attempts (either may be null).
NETSDK_API int32_t NetSdk_GetConnectTime(int32_t* waitMs, int32_t* tries);
// A null callback stops message delivery; it returns after a running callback has ended
// (unless it is called from that callback).
NETSDK_API int32_t NetSdk_SetMessageCallback(NetSdkMessageCallback callback, intptr_t user);
// Stream events (kinds 1 to 4); kept for the live and playback roads.
NETSDK_API int32_t NetSdk_Ordinal157(NetSdkStreamEventCallback callback, intptr_t user);
// A live media link that received nothing (no data, no heartbeat) for this long is lost
// (stream event 1 or 2); 100 to 600,000 ms, default 30,000. Applies to links opened later.
NETSDK_API int32_t NetSdk_SetMediaSilenceTime(int32_t ms);

// The library's bounded queues: device messages for the message callback (at most 1,024)
// and audio for the talk callbacks (at most 200 items). A full queue drops its oldest
// entry; each drop is counted, and each burst of drops is logged when it starts and,
// with its count, when the queue has drained.
typedef struct NetSdkQueueStats {
  uint32_t messageCap;
  uint32_t messageQueued;
  uint32_t messagePeak;  // the most ever queued
  uint32_t talkCap;
  uint32_t talkQueued;
  uint32_t talkPeak;
  uint64_t messageDrops;
  uint64_t talkDrops;
} NetSdkQueueStats;
NETSDK_API int32_t NetSdk_GetQueueStats(NetSdkQueueStats* stats);

// Logs in on address:port (dotted IPv4 or host name). Returns the login handle (> 0), or 0
// with the login error code in *error (when given). `info` (when given) is filled on success.
NETSDK_API int32_t NetSdk_LoginEx(const char* address, uint16_t port, const char* user, const char* password,
                                  int32_t mode, void* reserved, NetSdkDeviceInfo* info, int32_t* error);
NETSDK_API int32_t NetSdk_Login(const char* address, uint16_t port, const char* user, const char* password,
                                NetSdkDeviceInfo* info, int32_t* error);
// Ends the login: closes its links; its messages stop. 1 = done, 0 = unknown handle.
NETSDK_API int32_t NetSdk_Logout(int32_t login);

// Device blocks by block number (0..999), device-wide. *length gets the record's size (also
// when the buffer is too small). The login road's blocks 3, 4, 8, 9, 10, 15, 17 and 28 travel
// as their own number; every other block n travels as command 3000 + n, so it never meets
// configuration n (block 36 is 144 bytes, configuration 36 1,092). Block 34 is the list of
// the device's online users (41,604 bytes).
NETSDK_API int32_t NetSdk_GetDevConfig(int32_t login, int32_t block, void* buffer, uint32_t size, uint32_t* length,
                                       int32_t waitMs);
// By command and channel: channel -1 = every channel in one record (or, for a record of the
// whole device, that record), 0.. = that channel.
NETSDK_API int32_t NetSdk_GetChannelConfig(int32_t login, int32_t command, int32_t channel, void* buffer,
                                           uint32_t size, uint32_t* length, int32_t waitMs);
NETSDK_API int32_t NetSdk_SetChannelConfig(int32_t login, int32_t command, int32_t channel, const void* buffer,
                                           uint32_t size, int32_t waitMs);
// Extended configurations by number n (0..999) and channel, sent as configuration command
// 2000 + n, so apart from the numbers above: extended 49 is the "UPNP" text (5,120 bytes a
// channel), not configuration 49. Setting extended 33 on channel 214 rejects online users
// (1,700-byte record), on channel 215 shields their addresses for a number of seconds
// (1,740 bytes).
NETSDK_API int32_t NetSdk_GetDevConfigEx(int32_t login, int32_t command, int32_t channel, int32_t reserved,
                                         void* buffer, uint32_t size, uint32_t* length, int32_t waitMs);
NETSDK_API int32_t NetSdk_SetDevConfigEx(int32_t login, int32_t command, int32_t channel, int32_t reserved,
                                         const void* buffer, uint32_t size, int32_t waitMs);
// Recording state per channel (configuration block 3, 256 bytes: byte c = channel c). The
// query copies the first min(size, 256) bytes; *length = the bytes copied.
NETSDK_API int32_t NetSdk_QueryRecordState(int32_t login, void* buffer, uint32_t size, uint32_t* length,
                                           int32_t waitMs);
// Changes the state of the first size channels (1..256 bytes, byte c = channel c): reads
// the 256-byte record, replaces those bytes and writes it back; the other channels keep
// their state.
NETSDK_API int32_t NetSdk_SetRecordState(int32_t login, const void* buffer, uint32_t size);

// Named configurations as JSON texts (docs/webjson.md). The get writes the text with its
// NUL into `text` (NETSDK_ERR_BUFFER_SMALL when capacity cannot hold both; an empty reply
// is NETSDK_ERR_NO_DATA and leaves `text` untouched); the set sends
// the text up to its NUL, which must lie within capacity. Per-channel names need a channel
// of 0 or more; device-wide names ignore the channel. `error` (may be null for the get)
// gets 0 or the failure code, `restart` 1 when the device must restart to apply the text
// (never yet).
NETSDK_API int32_t NetSdk_GetJsonConfig(int32_t login, const char* name, int32_t channel, char* text,
                                        uint32_t capacity, int32_t* error, int32_t waitMs);
NETSDK_API int32_t NetSdk_SetJsonConfig(int32_t login, const char* name, int32_t channel, const char* text,
                                        uint32_t capacity, int32_t* error, int32_t* restart, int32_t waitMs);

// Account operations on the device's account record (NetSdk_Ordinal124: groups of 456
// bytes, users of 512 bytes). Types: 0 add group, 1 delete group, 2 modify group (new
// entry, old entry), 3 add user, 4 delete user, 5 modify user (new, old), 6 change password
// (the entry with the new password, the same with the old one). The SDK sends exactly the
// type's entry from `record` and, for 2, 5 and 6 only, from `second` (null for the
// others). Refusals: NETSDK_ERR_GROUP_USERS_FULL, NETSDK_ERR_GROUPS_FULL,
// NETSDK_ERR_NO_RIGHT, NETSDK_ERR_OLD_PASSWORD, or NETSDK_ERR_BAD_ARGUMENT for an entry the
// device cannot take. The Ex form does the same.
enum {
  NETSDK_USER_ADD_GROUP = 0,
  NETSDK_USER_DELETE_GROUP = 1,
  NETSDK_USER_MODIFY_GROUP = 2,
  NETSDK_USER_ADD_USER = 3,
  NETSDK_USER_DELETE_USER = 4,
  NETSDK_USER_MODIFY_USER = 5,
  NETSDK_USER_MODIFY_PASSWORD = 6,
};
NETSDK_API int32_t NetSdk_OperateUser(int32_t login, int32_t type, const void* record, const void* second,
                                      int32_t waitMs);
NETSDK_API int32_t NetSdk_OperateUserEx(int32_t login, int32_t type, const void* record, const void* second,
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
// A device control by type. Records by type: 101 the 12-byte alarm-output record {12,
// output, state}; 2 (with a record: a disk operation instead of the shut-down) and 103 the
// 12-byte disk control record; 110 and 112 one 32-bit word; 210 and 211 1,676 bytes. Other
// types take no record: a buffer given for them is refused (NETSDK_ERR_BAD_ARGUMENT), as
// is a missing one for 101, 103, 110, 112, 210 and 211.
NETSDK_API int32_t NetSdk_ControlDevice(int32_t login, int32_t type, const void* buffer, int32_t waitMs);

// Starts device messages: 85 subscribes to the notifications, 8 to the old-style alarm
// reports. Messages then reach the message callback.
NETSDK_API int32_t NetSdk_Ordinal85(int32_t login);
NETSDK_API int32_t NetSdk_Ordinal8(int32_t login);

// ---- Live video, PTZ and talk (LivePlay.cpp, TalkManager.cpp) ----
// A live stream comes over a media link of its channel; several real-plays of one channel
// and stream type share what the device sends once. A real-play's data reaches its
// callback on the thread of the channel's media link, one whole frame of the device stream
// per call (its 32-byte frame header included: docs/device-protocol.md), beginning with a
// key frame. NetSdk_StopRealPlay may be called from the callback; once it has returned, no
// further call of that callback starts. A lost media link is reported as stream event 1
// (2 for a multi-picture view) on the message thread.
enum { NETSDK_DATA_VIDEO = 1, NETSDK_DATA_AUDIO = 2 };
enum {
  NETSDK_STREAM_LIVE_LOST = 1,
  NETSDK_STREAM_VIEW_LOST = 2,
  NETSDK_STREAM_PLAYBACK_LOST = 3,
  NETSDK_STREAM_DOWNLOAD_LOST = 4,
};
typedef void (*NetSdkRealDataCallback)(int32_t handle, int32_t dataType, const uint8_t* data, uint32_t length,
                                       intptr_t user);
// Stream types: 0 main stream, 3 extra stream 1, 4 extra stream 2; the multi-picture
// types 7 to 12 show the main stream of the first channel. The window is not used.
// Returns the real-play handle (> 0) or 0.
NETSDK_API int32_t NetSdk_StartRealPlay(int32_t login, int32_t channel, intptr_t window, int32_t streamType);
NETSDK_API int32_t NetSdk_StopRealPlay(int32_t handle);
// A null callback stops delivery (and waits for a running call, unless made from it).
NETSDK_API int32_t NetSdk_SetRealDataCallback(int32_t handle, NetSdkRealDataCallback callback, intptr_t user);
// The real-play's received rate in bytes per second since the previous call (or its
// start); -1 for an unknown handle.
NETSDK_API int32_t NetSdk_GetStreamRate(int32_t login, int32_t handle);
// PTZ command to a channel (no reply: 1 = sent).
NETSDK_API int32_t NetSdk_PtzControl(int32_t login, int32_t channel, int32_t command, int32_t param1,
                                     int32_t param2, int32_t param3, int32_t stop);

// Talk: kind 0 = audio captured here (NetSdk_StartAudioCapture), 1 = audio from the
// device. Calls come one at a time on one thread of the library; NetSdk_StopTalk may be
// called from the callback.
typedef void (*NetSdkTalkDataCallback)(int32_t talk, const uint8_t* data, uint32_t length, uint8_t kind,
                                       intptr_t user);
// Option 2: `value` points at the 76-byte talk format used by the next NetSdk_StartTalk
// of the login. Option 1 (value null): 1 when the login can talk.
NETSDK_API int32_t NetSdk_SetTalkOption(int32_t login, int32_t option, const void* value);
NETSDK_API int32_t NetSdk_StartTalk(int32_t login, NetSdkTalkDataCallback callback, intptr_t user);
NETSDK_API int32_t NetSdk_StopTalk(int32_t talk);
NETSDK_API int32_t NetSdk_SendTalkData(int32_t talk, const void* data, uint32_t length);
// Capture reads the default sound capture device (8 kHz mono) and hands each running talk
// a 20 ms frame in its format every 20 ms (silence without a capture device; nothing for a
// format other than PCM and G.711). NetSdk_PlayTalkAudio plays device audio in the format
// of the talk started last through the sound output (nothing without a sound card).
// NetSdk_StartTalk without a chosen format (none set, or all zero) talks in the device's
// first talk format (command 9); a device that lists none refuses the talk.
NETSDK_API int32_t NetSdk_StartAudioCapture(void);
NETSDK_API int32_t NetSdk_StopAudioCapture(void);
NETSDK_API int32_t NetSdk_PlayTalkAudio(const void* data, uint32_t length);
// ---- end of live video, PTZ and talk ----

// ---- Recordings: record queries, playback, download, device log (NetSdkRecords.cpp,
// NetSdkPlayback.cpp, NetSdkConfigExtra.cpp) ----
// The record of one recording file (196 bytes). Times are device-local (NetSdkTime).
typedef struct NetSdkRecordFile {
  int32_t channel;       // 0-based
  char fileName[128];    // zero-terminated
  uint32_t sizeKb;
  NetSdkTime start;      // first second
  NetSdkTime end;        // the second after the last
  uint32_t deviceWord;   // 0 from the device
  uint32_t serial;       // the device's identity of the file
  uint8_t recordType;    // 0 regular, 1 alarm, 2 motion, 3 card, 4 picture, 15 other
  uint8_t padding[3];
} NetSdkRecordFile;

// Fills at most size / 196 records of the files of the channel that overlap the span, in
// time order; *count = the records written (0 when there are none: still a success).
// recordType 0 asks for every type; card (may be null) narrows a card search.
NETSDK_API int32_t NetSdk_QueryRecordFile(int32_t login, int32_t channel, int32_t recordType, const NetSdkTime* start,
                                          const NetSdkTime* end, const char* card, void* buffer, uint32_t size,
                                          int32_t* count, int32_t waitMs, int32_t reserved);
// *exists = 1 when the channel holds a recording in the span, else 0.
NETSDK_API int32_t NetSdk_QueryRecordExists(int32_t login, int32_t channel, int32_t recordType,
                                            const NetSdkTime* start, const NetSdkTime* end, const char* card,
                                            int32_t* exists, int32_t waitMs);

// Progress of a playback or download in KB of the span: done runs up to total, then
// 0xFFFFFFFF once everything was delivered (for a download: written).
typedef void (*NetSdkPlayPosCallback)(int32_t handle, uint32_t totalKb, uint32_t doneKb, intptr_t user);
// Progress of a download by time, with the index (from 0) and record of the file of the
// span that is being written now (null when unknown).
typedef void (*NetSdkTimePosCallback)(int32_t handle, uint32_t totalKb, uint32_t doneKb, int32_t fileIndex,
                                      const NetSdkRecordFile* file, intptr_t user);
// Recorded stream bytes (data type 0). Returns 1 when it took them; 0 refuses them and the
// same bytes are offered again later (about 10 ms on), nothing after them before.
typedef int32_t (*NetSdkPlayDataCallback)(int32_t handle, int32_t dataType, const uint8_t* data, uint32_t length,
                                          intptr_t user);

// Playbacks deliver the device stream through the data callback on a thread of their own
// (the window must be 0). One playback or download per channel and login. A stop called
// from its own callback does not wait; once a stop has returned, no callback of that
// stream starts. A lost link is reported as stream event 3 (playback) or 4 (download),
// never as the end. Returns the handle (> 0), or 0 (no recording in the span:
// NETSDK_ERR_NO_DATA).
NETSDK_API int32_t NetSdk_PlayBackByTime(int32_t login, int32_t channel, const NetSdkTime* start,
                                         const NetSdkTime* end, intptr_t window, NetSdkPlayPosCallback pos,
                                         intptr_t posUser, NetSdkPlayDataCallback data, intptr_t dataUser);
NETSDK_API int32_t NetSdk_PlayBackByFile(int32_t login, const NetSdkRecordFile* file, intptr_t window,
                                         NetSdkPlayPosCallback pos, intptr_t posUser, NetSdkPlayDataCallback data,
                                         intptr_t dataUser);
// Downloads write the stream into the file at path (created or truncated), in blocks of
// 307,200 bytes like a recording; a download that fails leaves what was written.
NETSDK_API int32_t NetSdk_DownloadByTime(int32_t login, int32_t channel, int32_t recordType, const NetSdkTime* start,
                                         const NetSdkTime* end, const char* path, NetSdkTimePosCallback pos,
                                         intptr_t user);
NETSDK_API int32_t NetSdk_DownloadByFile(int32_t login, const NetSdkRecordFile* file, const char* path,
                                         NetSdkPlayPosCallback pos, intptr_t user);
// Moves a playback to a time offset in seconds from the start of its span, or (time -1)
// to a position in KB; the data then restarts at the key frame at or before it.
NETSDK_API int32_t NetSdk_SeekPlayBack(int32_t handle, int32_t timeOffset, int32_t positionKb);
// 1 pause, 2 resume, 3 speed (value 0 normal, 1..4 faster x2..x16, -1..-4 slower).
NETSDK_API int32_t NetSdk_PlayBackControl(int32_t handle, int32_t command, int32_t value);
NETSDK_API int32_t NetSdk_StopPlayBack(int32_t handle);
NETSDK_API int32_t NetSdk_StopDownload(int32_t handle);

// The 108-byte log query: type (0 all, 1..8 a category), span, the index range of the
// matching entries wanted (first and last, from 0), and 1 in detailedEntries for the
// 4,220-byte entry form instead of the 108-byte one.
typedef struct NetSdkLogQuery {
  int32_t logType;
  NetSdkTime start;
  NetSdkTime end;
  int32_t startIndex;
  int32_t endIndex;
  uint8_t detailedEntries;
  uint8_t reserved[47];
} NetSdkLogQuery;
// Writes the entries of the query's index range that fit the buffer; *count = the matching
// entries of that range (more than written when the buffer is too small).
NETSDK_API int32_t NetSdk_QueryDeviceLog(int32_t login, const NetSdkLogQuery* query, void* buffer, uint32_t size,
                                         int32_t* count, int32_t waitMs);
// The whole log of a type in 32-byte compact entries, newest first; *length = bytes
// written. flag (may be null): 1 on return when more entries exist than fit.
NETSDK_API int32_t NetSdk_Ordinal112(int32_t login, int32_t logType, void* buffer, uint32_t size, uint32_t* length,
                                     int32_t* flag, int32_t waitMs);

// Account records: 57 reads the 108,576-byte form, 124 the 118,592-byte form.
NETSDK_API int32_t NetSdk_Ordinal57(int32_t login, void* buffer, int32_t waitMs);
NETSDK_API int32_t NetSdk_Ordinal124(int32_t login, void* buffer, int32_t waitMs);
// Typed lists (entries of 4 bytes; type 7: 32 bytes): 77 writes size / entry entries, 78
// reads them; *count = the entries the device holds (fails when they do not fit).
NETSDK_API int32_t NetSdk_Ordinal77(int32_t login, int32_t type, const void* buffer, uint32_t size);
NETSDK_API int32_t NetSdk_Ordinal78(int32_t login, int32_t type, void* buffer, uint32_t size, int32_t* count,
                                    int32_t waitMs);
// GPS: 114 registers the process's GPS callback (null: none), 117 starts (value 1: keep
// time and interval in seconds) or stops (value 0) the device's GPS reports.
typedef struct NetSdkGpsStatus {
  uint8_t bytes[136];
} NetSdkGpsStatus;
typedef void (*NetSdkGpsCallback)(int32_t login, NetSdkGpsStatus status, intptr_t user);
NETSDK_API int32_t NetSdk_Ordinal114(NetSdkGpsCallback callback, intptr_t user);
NETSDK_API int32_t NetSdk_Ordinal117(int32_t login, int32_t value, intptr_t keepTime, intptr_t interval);
// Asks a DDNS server for the address of a device name; writes the address text (at most
// 1,023 bytes and a NUL) into address. 1 when an address was written.
NETSDK_API int32_t NetSdk_QueryDdnsAddress(const char* server, uint16_t port, const char* name, int32_t nameLength,
                                           int32_t reserved1, int32_t reserved2, char* address);
// ---- end of recordings ----

// ---- Network decoders (NetSdkDecoder.cpp) ----
// Records by size: 168-byte decoder description (int32 TV-output count at byte 64, decode-
// channel count at 68); 248-byte decode-channel entry; 3,996-byte TV-output state; 40-byte
// tour item; 136-byte tour (layouts: sdk/devproto/DecoderRecords.h). Channel bytes name
// decode channels, one byte each. Every operation answers 0 on failure
// (NetSdk_AddDecoderTourItem and NetSdk_ControlDecoderTour answer -1), with the reason in
// NetSdk_GetLastError: NETSDK_ERR_NOT_SUPPORTED from a device that is no decoder,
// NETSDK_ERR_MALFORMED for a reply that breaks its record's size. Each is one 0xD4
// request (docs/device-protocol.md, "0xD4 network decoders"). The decoder's
// configurations 64 (channel -1, 7,956 bytes), 65 (per TV output, 144) and 69 (per decode
// channel, 17,668) go through NetSdk_GetChannelConfig and NetSdk_SetChannelConfig, which
// answer 1 or 0 like every configuration call.
NETSDK_API int32_t NetSdk_QueryDecoderInfo(int32_t login, void* info, int32_t waitMs);
// Applies a decode-channel entry (all zero stops the channel) and stores the decoder's
// answer back into it.
NETSDK_API int32_t NetSdk_QueryDecodeChannel(int32_t login, int32_t decodeChannel, void* entry, int32_t waitMs);
// Reads a decode channel's entry.
NETSDK_API int32_t NetSdk_Ordinal147(int32_t login, int32_t decodeChannel, void* entry, int32_t waitMs);
// Reads a TV output's state block.
NETSDK_API int32_t NetSdk_Ordinal136(int32_t login, int32_t output, void* state, int32_t waitMs);
// Sets a TV output's layout: pane count panes showing `count` decode channels.
NETSDK_API int32_t NetSdk_Ordinal138(int32_t login, int32_t output, int32_t mode, int32_t panes,
                                     const uint8_t* channels, int32_t count, int32_t reserved);
NETSDK_API int32_t NetSdk_GetDecoderTour(int32_t login, int32_t output, void* tour, int32_t waitMs);
NETSDK_API int32_t NetSdk_GetDecoderTourItem(int32_t login, int32_t output, int32_t slot, void* item,
                                             int32_t waitMs);
NETSDK_API int32_t NetSdk_SetDecoderTour(int32_t login, int32_t output, const void* tour, int32_t waitMs);
// Adds a tour item (split 1 or 4 panes); the new slot, or -1.
NETSDK_API int32_t NetSdk_AddDecoderTourItem(int32_t login, int32_t output, int32_t split,
                                             const uint8_t* channels, int32_t count, int32_t waitMs);
// Deletes a tour item.
NETSDK_API int32_t NetSdk_Ordinal141(int32_t login, int32_t output, int32_t slot, int32_t waitMs);
// Controls a decode channel's decode tour: 0 stop, 1 start, 2 pause, 3 resume; 0 or -1.
NETSDK_API int32_t NetSdk_ControlDecoderTour(int32_t login, int32_t decodeChannel, int32_t action,
                                             int32_t waitMs);
// ---- end of network decoders ----

#ifdef __cplusplus
}
#endif
