#pragma once
// The network decoder and decoder-server records the core passes through, and the decode
// channel's configuration block. The records hold what the core and the menus read of them
// until the decoders are built.
#include <cstdint>

namespace tavix {

inline constexpr int kMaxNvdDisplays = 4;
inline constexpr int kMaxVornDisplays = 32;
inline constexpr int kDisplayNameSize = 257;

struct NvdDeviceInfo {
  int32_t id = 0;  // 0: not found
  char title[33] = {};
  char ip[257] = {};
  uint16_t port = 0;
  int32_t loggedIn = 0;
  int32_t loginHandle = 0;
  int32_t displayCount = 0;        // configured displays, at most kMaxNvdDisplays
  int32_t outputDisplayCount = 0;  // displays the decoder reports
  int32_t decodeChannelCount = 0;
  char displayNames[kMaxNvdDisplays][kDisplayNameSize] = {};  // empty: unnamed
  uint8_t tourCapacity = 0;        // most entries of a decode channel's tour; 0: no tours
};

// One decoder server of an operator's list ("VORN.xml"). It holds the login password:
// never log it.
struct VornServerInfo {
  int32_t id = 0;  // 0: not found; 1000 or more when listed
  char title[33] = {};
  char ip[257] = {};
  char user[33] = {};
  char password[33] = {};
  int32_t port = 4000;
  int32_t loggedIn = 0;
  int32_t loginHandle = 0;
  int32_t lastError = 0;  // result of the last failed login
  char desc[257] = {};
  char type[33] = "VORN";
  char manufacturer[65] = {};
  int32_t displayCount = 0;  // wall outputs; the list keeps 1 to kMaxVornListDisplays
  char displayNames[kMaxVornDisplays][kDisplayNameSize] = {};  // empty: unnamed
  char localAddress[256] = {};  // the local address the last login left from
  int32_t taskId = 0;           // the last task made for this server
};
// The wall outputs a decoder-server list names.
inline constexpr int kMaxVornListDisplays = 16;

// One source of a decode channel's tour (272 bytes, zeroed before it is filled).
struct DecodeTourEntry {
  char ip[128];        // the source device's address text, zero-terminated
  int32_t port;        // its TCP port
  int32_t channel;     // 1-based
  int32_t subStream;   // the task entry's stream type
  char user[32];       // zero-terminated: at most 31 bytes
  char password[32];   // zero-terminated: at most 31 bytes
  int32_t timeSpan;    // the task entry's stay time in seconds
  uint8_t reserved[64];
};
static_assert(sizeof(DecodeTourEntry) == 272);

// A decode channel's configuration block (configuration command 69, 17,668 bytes). It holds
// source passwords: never log it.
struct DecodeChannelBlock {
  static constexpr int kMaxEntries = 64;
  int32_t entryCount;  // entries in use
  DecodeTourEntry entries[kMaxEntries];
  uint8_t rest[256];   // kept as read
};
static_assert(sizeof(DecodeChannelBlock) == 17668);

// One channel of a decoder-server task window (the library's 128-byte record).
struct VornTaskRecord {
  char address[32] = {};
  int32_t port = 0;
  char user[32] = {};
  char password[32] = {};
  int32_t channel = 0;
  int32_t streamType = 0;
  int32_t stayTime = 0;
  int32_t preset = 0;
  int32_t reserved = 0;
  int32_t windowCount = 0;
  int32_t window = 0;
};
static_assert(sizeof(VornTaskRecord) == 128);

}  // namespace tavix
