#pragma once
// The record time and the record-file record that every device recording travels in:
// the network SDK's layouts under the names the recording classes use, with the ordering
// and clamping rules applied to them. Times are device-local; no zone travels with them.
#include <cstddef>
#include <cstdint>

#include "sdk/netsdk/NetSdk.h"

namespace tavix {

// Six signed 32-bit fields: year, month, day, hour, minute, second (24 bytes).
using RecordTime = NetSdkTime;
// One recording file on a device (196 bytes, packed): channel, name, size in KB, start and
// end (the first and the last second), the device word, the serial and the type byte.
using RecordFileRecord = NetSdkRecordFile;

static_assert(sizeof(RecordTime) == 24);
static_assert(offsetof(RecordTime, year) == 0 && offsetof(RecordTime, month) == 4 && offsetof(RecordTime, day) == 8);
static_assert(offsetof(RecordTime, hour) == 12 && offsetof(RecordTime, minute) == 16 &&
              offsetof(RecordTime, second) == 20);
static_assert(sizeof(RecordFileRecord) == 196);
static_assert(offsetof(RecordFileRecord, channel) == 0 && offsetof(RecordFileRecord, fileName) == 4);
static_assert(offsetof(RecordFileRecord, sizeKb) == 132 && offsetof(RecordFileRecord, start) == 136);
static_assert(offsetof(RecordFileRecord, end) == 160 && offsetof(RecordFileRecord, deviceWord) == 184);
static_assert(offsetof(RecordFileRecord, serial) == 188 && offsetof(RecordFileRecord, recordType) == 192);
static_assert(sizeof(RecordFileRecord::fileName) == 128 && sizeof(RecordFileRecord::padding) == 3);

namespace records {

// Record type byte values. 255 is built by the client only: a channel's span from start
// to end instead of a file, which the by-time operations serve.
inline constexpr uint8_t kTypeRegular = 0;
inline constexpr uint8_t kTypeAlarm = 1;
inline constexpr uint8_t kTypeMotion = 2;
inline constexpr uint8_t kTypeCard = 3;
inline constexpr uint8_t kTypePicture = 4;
inline constexpr uint8_t kTypeTimeSpan = 255;

inline constexpr int32_t kSecondsPerDay = 86400;

// hour * 3600 + minute * 60 + second; the date is ignored.
int32_t SecondOfDay(const RecordTime& time);
// Calendar order: year, month, day, then the second of the day. Equal times are neither.
bool RecordTimeIsEarlier(const RecordTime& a, const RecordTime& b);
bool RecordTimeIsLater(const RecordTime& a, const RecordTime& b);
// t earlier than lo becomes lo; else t later than hi becomes hi; else t. lo is tested
// first, so with lo later than hi a time earlier than lo still becomes lo.
RecordTime ClampRecordTime(const RecordTime& t, const RecordTime& lo, const RecordTime& hi);
// The same date at a second of the day (clamped into 0 .. 86,399).
RecordTime AtSecondOfDay(const RecordTime& date, int32_t second);
// The English key of a type's text ("Common Record File", ..., "Other Record File");
// "Download By Time" for 255.
const char* RecordTypeText(uint8_t type);

}  // namespace records
}  // namespace tavix
