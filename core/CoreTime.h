#pragma once
// Calendar times as the core uses them: the network SDK's six-field times in local time
// (record starts, file names) or as device-local fields counted as UTC (device clocks),
// and local time texts.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/CivilTime.h"
#include "sdk/netsdk/NetSdk.h"

namespace tavix {

// The local calendar fields of a time.
inline NetSdkTime LocalNetSdkTime(time_t t) {
  tm local{};
  localtime_r(&t, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

// The time of local calendar fields (daylight saving as the zone says).
inline time_t LocalSecondsOf(const NetSdkTime& t) {
  return platform::LocalCivilSeconds({t.year, t.month, t.day, t.hour, t.minute, t.second});
}

// Device-local calendar fields counted as UTC seconds, and back.
inline int64_t CivilSeconds(const NetSdkTime& t) {
  return platform::UtcCivilSeconds({t.year, t.month, t.day, t.hour, t.minute, t.second});
}
inline NetSdkTime CivilTime(int64_t seconds, int* weekday = nullptr) {
  const time_t value = static_cast<time_t>(seconds);
  tm fields{};
  gmtime_r(&value, &fields);
  if (weekday) *weekday = fields.tm_wday;
  return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec};
}

// strftime of the local time.
inline std::string LocalTimeText(time_t t, const char* format) {
  tm local{};
  localtime_r(&t, &local);
  char buffer[64];
  const size_t n = std::strftime(buffer, sizeof(buffer), format, &local);
  return std::string(buffer, n);
}

// "YYYY-MM-DD hh:mm:ss" of the fields, as the recording index stores times.
inline std::string NetSdkTimeText(const NetSdkTime& t) {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buffer;
}

}  // namespace tavix
