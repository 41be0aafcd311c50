#pragma once
// Byte layouts of the event linkage records: the week schedule of an event, the actions it
// sets off, the per-channel linkage of the panorama switch (configuration 50) and lost
// focus (51) events, and the alarm decoders (52). Little-endian, packed.
#include <cstddef>
#include <cstdint>

namespace tavix::devproto::eventlink {

inline constexpr uint16_t kPanoramaSwitchCommand = 50;
inline constexpr uint16_t kLostFocusCommand = 51;
inline constexpr uint16_t kAlarmDecoderCommand = 52;

inline constexpr int kDays = 7;
inline constexpr int kSectionsPerDay = 6;
inline constexpr int kChannels = 16;
inline constexpr int kOutputs = 16;
inline constexpr int kDecoders = 8;
inline constexpr int kDecoderInputs = 8;
inline constexpr int kDecoderSlots = 8;

// Action bits of a handler's mask (what the device supports) and flags (what is on).
inline constexpr uint32_t kActionRecord = 0x2;
inline constexpr uint32_t kActionPtz = 0x4;
inline constexpr uint32_t kActionMail = 0x8;
inline constexpr uint32_t kActionTour = 0x10;
inline constexpr uint32_t kActionLocalTip = 0x20;
inline constexpr uint32_t kActionAlarmOut = 0x40;
inline constexpr uint32_t kActionSnapshot = 0x400;

// PTZ link types.
inline constexpr int32_t kPtzNone = 0;
inline constexpr int32_t kPtzPreset = 1;
inline constexpr int32_t kPtzTour = 2;
inline constexpr int32_t kPtzPattern = 3;

#pragma pack(push, 1)

// One period of a day; an end of 24:00:00 is the end of the day.
struct TimeSection {
  int32_t enable;  // 1 = on
  int32_t beginHour, beginMinute, beginSecond;
  int32_t endHour, endMinute, endSecond;
};
static_assert(sizeof(TimeSection) == 28 && offsetof(TimeSection, endHour) == 16, "time section layout");

// Seven days, Sunday first, six periods each.
struct WeekSchedule {
  TimeSection sections[kDays][kSectionsPerDay];
};
static_assert(sizeof(WeekSchedule) == 1176, "week schedule layout");

struct PtzLink {
  int32_t type;    // kPtzNone..kPtzPattern
  int32_t number;  // preset, tour or pattern number
};
static_assert(sizeof(PtzLink) == 8, "PTZ link layout");

// What an event sets off.
struct EventHandler {
  uint32_t actionMask;              // 0: written by the device only
  uint32_t actionFlags;             // 4
  uint8_t alarmOut[kOutputs];       // 8
  int32_t alarmOutLatch;            // 24: seconds, 10..300
  uint8_t record[kChannels];        // 28
  int32_t recordLatch;              // 44: seconds, 10..300
  uint8_t snapshot[kChannels];      // 48
  uint8_t tour[kChannels];          // 64
  PtzLink ptz[kChannels];           // 80
  int32_t eventLatch;               // 208: seconds, 0..15
  uint8_t reserved[128];            // 212
};
static_assert(sizeof(EventHandler) == 340 && offsetof(EventHandler, alarmOutLatch) == 24 &&
                  offsetof(EventHandler, recordLatch) == 44 && offsetof(EventHandler, snapshot) == 48 &&
                  offsetof(EventHandler, tour) == 64 && offsetof(EventHandler, ptz) == 80 &&
                  offsetof(EventHandler, eventLatch) == 208 && offsetof(EventHandler, reserved) == 212,
              "event handler layout");

// One channel's linkage of an event.
struct EventLinkEntry {
  int32_t enable;         // 0
  uint8_t reserved[20];   // 4
  WeekSchedule schedule;  // 24
  EventHandler handler;   // 1200
};
static_assert(sizeof(EventLinkEntry) == 1540 && offsetof(EventLinkEntry, schedule) == 24 &&
                  offsetof(EventLinkEntry, handler) == 1200,
              "event link entry layout");

struct EventLinkRecord {
  int32_t channelCount;  // written by the device
  EventLinkEntry entries[kChannels];
};
static_assert(sizeof(EventLinkRecord) == 24644 && offsetof(EventLinkRecord, entries) == 4, "event link record layout");

// One alarm decoder on the bus.
struct AlarmDecoderEntry {
  uint32_t address;                            // 0: bus address, 0..255
  int32_t enable;                              // 4
  int32_t outputSlots[kDecoderSlots];              // 8: output-slot values, 0..255
  uint8_t reserved0[36];                       // 40
  WeekSchedule schedule;                       // 76
  EventHandler inputs[kDecoderInputs];         // 1252: one per alarm input
  uint8_t reserved1[2720];                     // 3972
  int32_t outputCount;                         // 6692: written by the device
  uint8_t reserved2[120];                      // 6696
};
static_assert(sizeof(AlarmDecoderEntry) == 6816 && offsetof(AlarmDecoderEntry, schedule) == 76 &&
                  offsetof(AlarmDecoderEntry, inputs) == 1252 && offsetof(AlarmDecoderEntry, reserved1) == 3972 &&
                  offsetof(AlarmDecoderEntry, outputCount) == 6692 && offsetof(AlarmDecoderEntry, reserved2) == 6696,
              "alarm decoder entry layout");

struct AlarmDecoderRecord {
  AlarmDecoderEntry decoders[kDecoders];
};
static_assert(sizeof(AlarmDecoderRecord) == 54528, "alarm decoder record layout");

#pragma pack(pop)

}  // namespace tavix::devproto::eventlink
