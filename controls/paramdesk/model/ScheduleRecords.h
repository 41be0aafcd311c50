#pragma once
// The recording records the schedule and record control pages edit: the time section of
// every schedule, a channel's storage choice, a holiday entry and the offsets of the
// recording plan page record. Packed, little-endian as the host hands them over.
#include <cstddef>
#include <cstdint>

namespace tavix::paramdesk {

#pragma pack(push, 1)

// One period of a day: flags (record-type bits, or 1 = on in the enable-only coding) and
// begin and end time; an end of 24:00:00 is the end of the day.
struct TimeSection {
  uint32_t flags;
  uint32_t beginHour;
  uint32_t beginMinute;
  uint32_t beginSecond;
  uint32_t endHour;
  uint32_t endMinute;
  uint32_t endSecond;
};
static_assert(sizeof(TimeSection) == 28);
static_assert(offsetof(TimeSection, endHour) == 16);

inline constexpr int kDays = 7;
inline constexpr int kSectionsPerDay = 6;
// Seven days (Sunday first) of six sections, and an eighth row for holidays.
struct WeekSchedule {
  TimeSection days[kDays][kSectionsPerDay];
};
static_assert(sizeof(WeekSchedule) == 1176);
struct HolidayWeekSchedule {
  TimeSection days[kDays + 1][kSectionsPerDay];
};
static_assert(sizeof(HolidayWeekSchedule) == 1344);

// Config command 31, one a channel: where each record and snapshot type is written.
struct RecordStorageRecord {
  uint32_t reserved0;
  uint32_t localMask;
  uint32_t reserved8[2];
  uint32_t netMask;
  uint32_t exigencyMask;
  uint32_t reserved24;
  char remotePath[240];  // first byte 0xFF: the device has no remote path
  uint32_t storageCaps;  // bit 0: snapshot storage configurable
  uint8_t reserved272[124];
};
static_assert(sizeof(RecordStorageRecord) == 396);
static_assert(offsetof(RecordStorageRecord, localMask) == 4);
static_assert(offsetof(RecordStorageRecord, netMask) == 16);
static_assert(offsetof(RecordStorageRecord, exigencyMask) == 20);
static_assert(offsetof(RecordStorageRecord, remotePath) == 28);
static_assert(offsetof(RecordStorageRecord, storageCaps) == 268);

// Config command 84 (page command 24): one holiday entry a channel.
struct HolidayEntry {
  uint32_t reserved0;
  uint32_t channelCount;
  uint32_t enable;
  uint32_t monthDayMask[12];  // word m: bit n-1 = day n of month m + 1
  TimeSection sections[kSectionsPerDay];
};
static_assert(sizeof(HolidayEntry) == 228);
static_assert(offsetof(HolidayEntry, monthDayMask) == 12);
static_assert(offsetof(HolidayEntry, sections) == 60);
inline constexpr int kHolidayEntries = 32;
inline constexpr size_t kHolidayRecordBytes = sizeof(HolidayEntry) * kHolidayEntries;
static_assert(kHolidayRecordBytes == 7296);

// Page command 56 (config 104): the record mode of every channel.
struct RecordControlPageRecord {
  uint32_t reserved0;
  uint32_t protocolLevel;
  uint8_t deviceType;
  uint8_t videoInCount;
  uint8_t alarmOutCount;
  uint8_t alarmInCount;
  uint8_t reserved12[4];
  uint8_t recordMode[32];  // 0 stop, 1 manual, 2 by schedule
  uint8_t reserved48[176];
};
static_assert(sizeof(RecordControlPageRecord) == 224);
static_assert(offsetof(RecordControlPageRecord, videoInCount) == 9);
static_assert(offsetof(RecordControlPageRecord, recordMode) == 16);

#pragma pack(pop)

// Page commands 22 (plan) and 23 (storage) share one buffer of these offsets.
namespace plan {
inline constexpr size_t kBytes = 63248;
inline constexpr size_t kDeviceType = 4;
inline constexpr size_t kVideoInCount = 5;
inline constexpr size_t kSnapSupported = 6;
inline constexpr size_t kProtocolLevel = 8;
inline constexpr size_t kFunctionTable = 12;
inline constexpr size_t kBlocks = 2060;
inline constexpr size_t kBlock = 1516;
inline constexpr size_t kPreRecord = 0;
inline constexpr size_t kRedundancy = 1;
inline constexpr size_t kStreamType = 2;
inline constexpr size_t kSections = 12;  // 36-byte slots, 28 bytes used
inline constexpr size_t kSlot = 36;
inline constexpr size_t kStorageAvailable = 50572;
inline constexpr size_t kStorage = 50576;
inline constexpr int kChannels = 32;

constexpr size_t BlockAt(int channel) { return kBlocks + kBlock * static_cast<size_t>(channel); }
constexpr size_t SectionAt(int channel, int day, int section) {
  return BlockAt(channel) + kSections + kSlot * static_cast<size_t>(day * kSectionsPerDay + section);
}
constexpr size_t StorageAt(int channel) { return kStorage + sizeof(RecordStorageRecord) * static_cast<size_t>(channel); }
static_assert(StorageAt(32) == kBytes);
}  // namespace plan

}  // namespace tavix::paramdesk
