#pragma once
// The device log's records as the host hands them over: the 108-byte query, the entries
// of the three forms and the packed date of every entry. Packed, little-endian.
#include <cstddef>
#include <cstdint>

namespace tavix::paramdesk {

#pragma pack(push, 1)

// The query passed as the first extra value of a log read (the second is its size).
struct LogQueryRecord {
  int32_t logType;  // category: 0 all, 1..8
  int32_t startYear, startMonth, startDay, startHour, startMinute, startSecond;
  int32_t endYear, endMonth, endDay, endHour, endMinute, endSecond;
  int32_t startIndex;
  int32_t endIndex;  // in: the last index wanted; out: startIndex + the entries found
  uint8_t detailedEntries;
  uint8_t reserved61[47];
};
static_assert(sizeof(LogQueryRecord) == 108);
static_assert(offsetof(LogQueryRecord, startYear) == 4);
static_assert(offsetof(LogQueryRecord, endYear) == 28);
static_assert(offsetof(LogQueryRecord, startIndex) == 52);
static_assert(offsetof(LogQueryRecord, endIndex) == 56);
static_assert(offsetof(LogQueryRecord, detailedEntries) == 60);

// What the item form holds at the start of an entry's content.
struct LogItem {
  uint32_t time;
  uint16_t logType;
  uint8_t reserved6;
  uint8_t data;
  uint8_t context[8];
};
static_assert(sizeof(LogItem) == 16);

struct DeviceLogEntry {
  int32_t logType;
  uint32_t time;
  char userName[16];
  uint8_t reserved24[3];
  uint8_t contentForm;  // 0 text, else item
  char content[64];
  uint8_t reserved92[16];
};
static_assert(sizeof(DeviceLogEntry) == 108);
static_assert(offsetof(DeviceLogEntry, contentForm) == 27);
static_assert(offsetof(DeviceLogEntry, content) == 28);

struct CompactLogEntry {
  uint32_t time;
  uint16_t logType;
  uint16_t data;
  char prefixText[8];
  uint8_t detail[16];
};
static_assert(sizeof(CompactLogEntry) == 32);
static_assert(offsetof(CompactLogEntry, detail) == 16);

struct DetailedLogEntry {
  int32_t logType;
  uint32_t time;
  char userName[16];
  uint8_t reserved24[3];
  uint8_t contentForm;
  char content[64];
  char eventName[32];
  char detailText[4096];
};
static_assert(sizeof(DetailedLogEntry) == 4220);
static_assert(offsetof(DetailedLogEntry, eventName) == 92);
static_assert(offsetof(DetailedLogEntry, detailText) == 124);

#pragma pack(pop)

inline constexpr int kLogPageEntries = 1024;
inline constexpr int kLogPageHeader = 8;
// Page records of page commands 9 (108-byte entries) and 10 (compact entries).
inline constexpr size_t kDeviceLogPageBytes = kLogPageHeader + kLogPageEntries * sizeof(DeviceLogEntry);
inline constexpr size_t kCompactLogPageBytes = kLogPageHeader + kLogPageEntries * sizeof(CompactLogEntry);
static_assert(kDeviceLogPageBytes == 110600 && kCompactLogPageBytes == 32776);

// The fields of a packed log date: second 0-5, minute 6-11, hour 12-16, day 17-21,
// month 22-25 (0: an empty entry), year - 2000 26-31.
struct LogTime {
  int year, month, day, hour, minute, second;
};
constexpr LogTime UnpackLogTime(uint32_t t) {
  return {static_cast<int>(t >> 26) + 2000, static_cast<int>(t >> 22 & 0xf), static_cast<int>(t >> 17 & 0x1f),
          static_cast<int>(t >> 12 & 0x1f), static_cast<int>(t >> 6 & 0x3f), static_cast<int>(t & 0x3f)};
}
constexpr uint32_t PackLogTime(const LogTime& t) {
  return static_cast<uint32_t>(t.second & 0x3f) | static_cast<uint32_t>(t.minute & 0x3f) << 6 |
         static_cast<uint32_t>(t.hour & 0x1f) << 12 | static_cast<uint32_t>(t.day & 0x1f) << 17 |
         static_cast<uint32_t>(t.month & 0xf) << 22 | static_cast<uint32_t>((t.year - 2000) & 0x3f) << 26;
}

}  // namespace tavix::paramdesk
