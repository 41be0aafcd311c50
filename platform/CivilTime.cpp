/*
 * Turns calendar fields into seconds since 1970 through a tm, with mktime for local time and
 * timegm for UTC.
 */
#include "platform/CivilTime.h"

namespace tavix::platform {

namespace {

tm FieldsOf(const CivilFields& fields) {
  tm t{};
  t.tm_year = fields.year - 1900;
  t.tm_mon = fields.month - 1;
  t.tm_mday = fields.day;
  t.tm_hour = fields.hour;
  t.tm_min = fields.minute;
  t.tm_sec = fields.second;
  return t;
}

}  // namespace

time_t LocalCivilSeconds(const CivilFields& fields) {
  tm t = FieldsOf(fields);
  // A negative flag makes mktime work out daylight saving; the 0 from FieldsOf would claim
  // standard time.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

int64_t UtcCivilSeconds(const CivilFields& fields) {
  tm t = FieldsOf(fields);
  return static_cast<int64_t>(timegm(&t));
}

}  // namespace tavix::platform
