// Calendar fields to seconds, as UTC and in a local zone with daylight saving.
#include "platform/CivilTime.h"

#include <gtest/gtest.h>

#include <ctime>

#include "tests/support/ScopedEnv.h"

namespace tavix::platform::test {
namespace {

struct Case {
  CivilFields fields;
  int64_t seconds;
};

TEST(CivilTimeTest, UtcFieldsGiveTheirSecondsAndCarryOver) {
  const Case cases[] = {
      {{1970, 1, 1, 0, 0, 0}, 0},
      {{2000, 2, 29, 12, 0, 0}, 951825600},    // leap day
      {{2038, 1, 19, 3, 14, 8}, 2147483648},   // past 32 bits
      {{2023, 12, 32, 0, 0, 0}, 1704067200},   // day 32 is the next year's first
      {{2024, 1, 1, 0, 0, 0}, 1704067200},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UtcCivilSeconds(c.fields), c.seconds) << c.fields.year << "-" << c.fields.month << "-" << c.fields.day;
  }
}

TEST(CivilTimeTest, LocalFieldsFollowTheZoneAndItsDaylightSaving) {
  const Case cases[] = {
      {{2024, 1, 15, 12, 0, 0}, 1705316400},  // winter: one hour ahead of UTC
      {{2024, 7, 1, 12, 0, 0}, 1719828000},   // summer: two hours ahead
  };
  {
    tavix::test::ScopedEnv zone("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
    for (const Case& c : cases) {
      EXPECT_EQ(static_cast<int64_t>(LocalCivilSeconds(c.fields)), c.seconds) << c.fields.month;
    }
  }
  tzset();
}

}  // namespace
}  // namespace tavix::platform::test
