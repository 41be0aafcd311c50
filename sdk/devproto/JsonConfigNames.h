#pragma once
// Named (JSON) configurations: their names, record sizes and scope, and the configuration
// command numbers that carry their texts (docs/device-protocol.md, "Named configurations").
// The text format itself is sdk/webjson's (docs/webjson.md).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavix::devproto::json {

struct NameInfo {
  const char* name;
  uint32_t recordSize;  // bytes of the record the text converts to
  bool perChannel;      // false: one record for the whole device, whatever the channel
};

// Command number of name i: kCommandBase + i (1000..1999 are reserved for named texts).
inline constexpr uint16_t kCommandBase = 1000;
inline constexpr uint16_t kCommandLast = 1999;
// The longest text a device or the client takes (a record's text is far shorter).
inline constexpr size_t kMaxTextBytes = 96 * 1024;

inline constexpr NameInfo kNames[] = {
    {"Alarm", 1920, true},
    {"NetAlarm", 1920, true},
    {"MotionDetect", 2916, true},
    {"LossDetect", 1880, true},
    {"BlindDetect", 1884, true},
    {"SnapInfo", 5272, true},
    {"NAS", 25752, false},
    {"WaterMark", 4112, true},
    {"Ptz", 3232, true},
    {"Record", 1192, true},
    {"Encode", 1572, true},
    {"DspEncodeCap", 280, true},
    {"SystemAttr", 212, false},
    {"VideoAnalyseSource", 44, true},
    {"SpotMatrix", 392, false},
    {"HolidaySchedule", 7296, false},
    {"HealthMail", 8, false},
    {"StorageNotExist", 700, false},
    {"StorageFailure", 700, false},
    {"StorageLowSpace", 704, false},
    {"NetAbort", 700, false},
    {"IPConflict", 700, false},
    {"UPNP", 972, false},
};
inline constexpr size_t kNameCount = sizeof kNames / sizeof kNames[0];

// Index of a name (exact, case-sensitive), or -1.
inline int IndexOf(std::string_view name) {
  for (size_t i = 0; i < kNameCount; ++i) {
    if (name == kNames[i].name) return static_cast<int>(i);
  }
  return -1;
}

// The entry of a command number, or null outside the names' range.
inline const NameInfo* ByCommand(uint16_t command) {
  if (command < kCommandBase || command >= kCommandBase + kNameCount) return nullptr;
  return &kNames[command - kCommandBase];
}

}  // namespace tavix::devproto::json

namespace tavix::devproto::extended {

// Extended configurations (NetSdk_Get/SetDevConfigEx) travel as command kCommandBase +
// their own number, apart from the plain configuration numbers.
inline constexpr uint16_t kCommandBase = 2000;
inline constexpr uint16_t kCommandLast = 2999;
inline constexpr int32_t kMaxNumber = kCommandLast - kCommandBase;
inline constexpr int32_t kUpnpText = 49;       // the "UPNP" text, 5,120 bytes a channel
inline constexpr size_t kUpnpTextSize = 5120;
inline constexpr int32_t kTalkFormatText = 43;  // the talk format text, its size its own
inline constexpr int32_t kPlatformRecord = 190;  // a platform access record, the page type as channel

}  // namespace tavix::devproto::extended

namespace tavix::devproto::sdkblock {

// NetSdk_GetDevConfig's block numbers. The login road's blocks travel as their own number;
// every other block n (0..999) as command kCommandBase + n, apart from configuration n
// (block 15 is the 1,004-byte version, configuration 15 a 19,416-byte record).
inline constexpr uint16_t kCommandBase = 3000;
inline constexpr uint16_t kCommandLast = 3999;
inline constexpr int32_t kMaxNumber = kCommandLast - kCommandBase;
inline constexpr int32_t kLoginRoad[] = {3, 4, 8, 9, 10, 15, 17, 28};

inline constexpr bool IsLoginRoadBlock(int32_t block) {
  for (int32_t own : kLoginRoad) {
    if (own == block) return true;
  }
  return false;
}
// The wire command of a block, or -1 for a number outside 0..999.
inline constexpr int32_t WireCommand(int32_t block) {
  if (block < 0 || block > kMaxNumber) return -1;
  return IsLoginRoadBlock(block) ? block : kCommandBase + block;
}

}  // namespace tavix::devproto::sdkblock
