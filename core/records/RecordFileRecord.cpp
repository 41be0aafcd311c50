/*
 * Compares, clamps and builds record times with plain integer arithmetic, and turns a type byte
 * into its text key. Fields are not checked against the calendar, so hour 1 with minute 75 counts
 * as the same second of the day as 2:15.
 */
#include "core/records/RecordFileRecord.h"

#include <algorithm>
#include <tuple>

namespace tavix::records {

int32_t SecondOfDay(const RecordTime& time) { return time.hour * 3600 + time.minute * 60 + time.second; }

bool RecordTimeIsEarlier(const RecordTime& a, const RecordTime& b) {
  return std::make_tuple(a.year, a.month, a.day, SecondOfDay(a)) <
         std::make_tuple(b.year, b.month, b.day, SecondOfDay(b));
}

bool RecordTimeIsLater(const RecordTime& a, const RecordTime& b) { return RecordTimeIsEarlier(b, a); }

RecordTime ClampRecordTime(const RecordTime& t, const RecordTime& lo, const RecordTime& hi) {
  if (RecordTimeIsEarlier(t, lo)) return lo;
  if (RecordTimeIsLater(t, hi)) return hi;
  return t;
}

RecordTime AtSecondOfDay(const RecordTime& date, int32_t second) {
  // 90,000 becomes 86,399 and so 23:59:59, never the next day. 3,725 gives hour 1, minute 62 % 60
  // = 2 and second 5.
  const int32_t s = std::clamp(second, 0, kSecondsPerDay - 1);
  RecordTime out = date;
  out.hour = s / 3600;
  out.minute = s / 60 % 60;
  out.second = s % 60;
  return out;
}

const char* RecordTypeText(uint8_t type) {
  switch (type) {
    case kTypeRegular: return "Common Record File";
    case kTypeAlarm: return "Alarm Record File";
    case kTypeMotion: return "Motion Detect";
    case kTypeCard: return "Card Record File";
    case kTypePicture: return "Picture";
    case kTypeTimeSpan: return "Download By Time";
    default: return "Other Record File";
  }
}

}  // namespace tavix::records
