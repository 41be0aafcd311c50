// The GPS page's model on hand-written statuses: the degrees, minutes and seconds texts,
// the speed, which statuses are a fix, and the mailboxes by handle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "controls/extrapages/model/GpsModel.h"

namespace tavix::extrapages {
namespace gps_model_test {
namespace {

using namespace gps;

// The byte sequences are the degree, prime and double prime signs in UTF-8.
std::string Dms(const char* d, const char* m, const char* s) {
  return std::string(d) + "\xC2\xB0" + m + "\xE2\x80\xB2" + s + "\xE2\x80\xB3";
}

TEST(GpsModel, PositionsShowAsDegreesMinutesAndSeconds) {
  struct Case {
    double encoded, offset;
    std::string text;
  };
  // Positions are millionths of a degree with an offset that keeps them positive: 120.5 - 90 =
  // 30.5 gives 30 degrees 30 minutes, and 180.01 - 180 = 0.01 gives 36 seconds. Below zero the
  // sign appears on the minutes as well as on the degrees.
  const Case cases[] = {
      {120500000.0, kLatitudeOffset, Dms("30", "30", "0")},
      {90000000.0, kLatitudeOffset, Dms("0", "0", "0")},
      {300250000.0, kLongitudeOffset, Dms("120", "15", "0")},
      {180010000.0, kLongitudeOffset, Dms("0", "0", "36")},
      {149500000.0, kLongitudeOffset, Dms("-30", "-30", "0")},
  };
  for (const Case& c : cases) EXPECT_EQ(DmsText(c.encoded, c.offset), c.text) << c.encoded;
  EXPECT_EQ(SpeedText(10000), "15.82");
  EXPECT_EQ(SpeedText(0), "0.00");
  // The value is far beyond any integer type, so the text must not depend on an unchecked
  // conversion.
  EXPECT_FALSE(DmsText(1e300, kLatitudeOffset).empty());
}

std::vector<uint8_t> StatusBytes(double longitude, double latitude, double speed) {
  std::vector<uint8_t> s(kStatusSize, 0);
  const int32_t time[6] = {2026, 1, 2, 3, 4, 5};
  std::memcpy(s.data(), time, sizeof time);
  std::memcpy(&s[80], &longitude, 8);
  std::memcpy(&s[88], &latitude, 8);
  std::memcpy(&s[112], &speed, 8);
  return s;
}

// A status counts as a fix when either coordinate is at least 1 in size; NaN does not qualify. The
// time is taken over in both cases, and the speed, 9 new against 3 kept, tells which position was
// used.
TEST(GpsModel, OnlyAFixReplacesThePosition) {
  Values kept;
  kept.latitude = 1e8;
  kept.longitude = 2e8;
  kept.speed = 3;
  struct Case {
    double longitude, latitude;
    bool fix;
  };
  const Case cases[] = {
      {0.5, 0.5, false}, {1.0, 0.0, true}, {0.0, 1.5, true}, {-1.0, 0.2, true},
      {std::numeric_limits<double>::quiet_NaN(), 0.0, false},
  };
  for (const Case& c : cases) {
    const Values v = Decode(StatusBytes(c.longitude, c.latitude, 9).data(), kept);
    EXPECT_EQ(v.time, "2026/1/2 3:4:5 ");
    EXPECT_EQ(v.speed, c.fix ? 9 : 3) << c.longitude;
  }
  Values none;
  EXPECT_FALSE(Showable(none));
  none.latitude = 1;
  // One coordinate is not enough; both must be set before a position can be shown.
  EXPECT_FALSE(Showable(none));
  none.longitude = 1;
  EXPECT_TRUE(Showable(none));
}

// Mailboxes are shared state found by handle, so the test closes the one it opens. Closing also
// discards the report it held.
TEST(GpsModel, AMailboxTakesReportsOnlyWhileOpen) {
  const std::vector<uint8_t> s = StatusBytes(3e8, 1.2e8, 5);
  EXPECT_FALSE(Deliver(424242, s.data()));
  OpenMailbox(424242);
  EXPECT_TRUE(Deliver(424242, s.data()));
  ASSERT_TRUE(Collect(424242).has_value());
  // Collecting does not empty the mailbox: this second call still finds the report.
  EXPECT_EQ(Collect(424242)->speed, 5);
  EXPECT_FALSE(Deliver(424242, nullptr));
  CloseMailbox(424242);
  EXPECT_FALSE(Deliver(424242, s.data()));
  EXPECT_FALSE(Collect(424242).has_value());
}

}  // namespace
}  // namespace gps_model_test
}  // namespace tavix::extrapages
