#pragma once
// Seconds since 1970 of calendar fields, read as local time or as UTC.
#include <cstdint>
#include <ctime>

#include "platform/Export.h"

namespace tavix::platform {

// A calendar date and time of day: month 1 to 12, day of the month from 1.
struct CivilFields {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The fields read in the local zone, daylight saving as the zone has it then; -1 when the
// system cannot represent them. Fields out of range carry over (day 32 is the next month's 1).
TAVIX_PLATFORM_API time_t LocalCivilSeconds(const CivilFields& fields);
// The fields read as UTC (device clocks, zone-free times).
TAVIX_PLATFORM_API int64_t UtcCivilSeconds(const CivilFields& fields);

}  // namespace tavix::platform
