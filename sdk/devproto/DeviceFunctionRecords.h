#pragma once
// Layouts of the device function records: the camera settings of each channel
// (configuration 24, 132 bytes a channel) and the camera capability (block 14, 136 bytes a
// channel), the talk encodings a device offers (block 9) and the one it uses
// (configuration 38), the SIP account (configuration 70) and its registration state (state
// 212). Shared by the extended pages and the simulator. Packed, little-endian; texts sit in
// fixed fields, NUL-terminated unless they fill the field.
#include <cstddef>
#include <cstdint>

namespace tavix::devproto::devfunc {

inline constexpr uint16_t kCameraConfig = 24;
inline constexpr int32_t kCameraCapabilityBlock = 14;
inline constexpr int32_t kTalkEncodeListBlock = 9;
inline constexpr uint16_t kTalkEncodeConfig = 38;
inline constexpr uint16_t kSipConfig = 70;
inline constexpr uint32_t kSipState = 212;

inline constexpr int kCameraChannels = 16;  // the most channel records the camera page holds
inline constexpr int kSignalFormats = 6;
inline constexpr int kTalkEncodeEntries = 64;

#pragma pack(push, 1)

struct CameraRecord {  // configuration 24: one a channel
  uint8_t reserved0[4];
  uint8_t exposure;       // index into the full exposure list
  uint8_t backlight;      // index into the backlight list
  uint8_t colorToBw;      // 0 colour, 1 automatic, 2 black and white
  uint8_t mirror;         // 0/1
  uint8_t flip;           // 0/1
  uint8_t autoLensPresent;  // read only
  uint8_t autoLens;       // 0 off, 1 on
  uint8_t whiteBalance;   // index into the white-balance list
  uint8_t signalFormat;   // bit number of the capability's signal formats
  uint8_t reserved13[119];
};
static_assert(sizeof(CameraRecord) == 132);
static_assert(offsetof(CameraRecord, exposure) == 4);
static_assert(offsetof(CameraRecord, colorToBw) == 6);
static_assert(offsetof(CameraRecord, autoLensPresent) == 9);
static_assert(offsetof(CameraRecord, signalFormat) == 12);
static_assert(offsetof(CameraRecord, reserved13) == 13);

struct CameraCapability {  // block 14: one a channel; the camera page reads the first
  uint8_t reserved0[5];
  uint8_t backlightKind;  // 0 none, 1 on/off, 2 three levels, 3 four levels
  uint8_t exposureKind;   // 0 none, 1 automatic only, n >= 2 the number of choices
  uint8_t colorToBw;      // non-zero: supported
  uint8_t reserved8;
  uint8_t mirror;
  uint8_t flip;
  uint8_t whiteBalanceKind;  // 0 none, 1 automatic, 2 scenes
  uint8_t signalFormats;     // bit i: format i
  uint8_t reserved13[123];
};
static_assert(sizeof(CameraCapability) == 136);
static_assert(offsetof(CameraCapability, backlightKind) == 5);
static_assert(offsetof(CameraCapability, mirror) == 9);
static_assert(offsetof(CameraCapability, signalFormats) == 12);

struct TalkEncodeEntry {  // 76 bytes
  int32_t type;  // talk encoding type
  uint8_t reserved4[72];
};
static_assert(sizeof(TalkEncodeEntry) == 76);

struct TalkEncodeListRecord {  // block 9, read only
  int32_t count;
  TalkEncodeEntry entries[kTalkEncodeEntries];
  uint8_t reserved4868[64];
};
static_assert(sizeof(TalkEncodeListRecord) == 4932);
static_assert(offsetof(TalkEncodeListRecord, entries) == 4);

struct TalkEncodeRecord {  // configuration 38
  uint8_t reserved0[4];
  int32_t encoding;  // 0 default, 1 PCM, 2 G711a, 3 AMR, 4 G711u, 5 G726
  int32_t amrMode;   // 1..8 the AMR bit rates, 0 none
  uint8_t reserved12[256];
};
static_assert(sizeof(TalkEncodeRecord) == 268);
static_assert(offsetof(TalkEncodeRecord, encoding) == 4);
static_assert(offsetof(TalkEncodeRecord, amrMode) == 8);

struct SipRecord {  // configuration 70
  int32_t unregisterOnReboot;  // 0/1
  char accountName[64];
  char sipServer[128];
  char outboundProxy[128];
  uint32_t sipUserId;
  uint32_t authenticateId;
  char authenticatePassword[64];
  char stunServer[128];
  uint32_t registerExpiration;
  int32_t localSipPort;  // 1024..30000
  int32_t localRtpPort;  // 1024..30000
  uint8_t reserved536[1024];
};
static_assert(sizeof(SipRecord) == 1560);
static_assert(offsetof(SipRecord, accountName) == 4);
static_assert(offsetof(SipRecord, sipServer) == 68);
static_assert(offsetof(SipRecord, outboundProxy) == 196);
static_assert(offsetof(SipRecord, sipUserId) == 324);
static_assert(offsetof(SipRecord, authenticateId) == 328);
static_assert(offsetof(SipRecord, authenticatePassword) == 332);
static_assert(offsetof(SipRecord, stunServer) == 396);
static_assert(offsetof(SipRecord, registerExpiration) == 524);
static_assert(offsetof(SipRecord, localSipPort) == 528);
static_assert(offsetof(SipRecord, localRtpPort) == 532);
static_assert(offsetof(SipRecord, reserved536) == 536);

struct SipStateRecord {  // state 212
  int32_t registered;  // not 0: registered
  uint8_t reserved4[64];
};
static_assert(sizeof(SipStateRecord) == 68);

#pragma pack(pop)

}  // namespace tavix::devproto::devfunc
