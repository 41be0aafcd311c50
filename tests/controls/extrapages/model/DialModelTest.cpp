// The CDMA/GPRS page's model on hand-written records: the signal rows in their order, the
// bars' clamp and colours, the dial periods as a week schedule, and what a save writes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/extrapages/model/DialModel.h"

namespace tavix::extrapages {
namespace dial_model_test {
namespace {

using namespace dial;

// Rows come out in the fixed order 3, 4, 1, 2, 5, filtered by the bits, and not in bit order. Type
// 0 has a bit but no row.
TEST(DialModel, RowsFollowTheirOwnOrderAndMarkTheTypeInUse) {
  Signals s{};
  // The signal of type t is in slot t - 1, and t * 10 makes each value reveal its type, so a row
  // that reads the wrong slot is caught.
  for (int t = 1; t <= 5; ++t) s.signal[t - 1] = t * 10;
  s.typeInUse = 5;
  struct Case {
    uint32_t bits;
    std::vector<int> types;
  };
  const Case cases[] = {
      {0x2Au, {3, 1, 5}},           // bits 1, 3, 5
      {0x01u, {}},                  // only AUTOSEL
      {0x3Fu, {3, 4, 1, 2, 5}},
      {0xFFFFFFC0u, {}},            // bits beyond the table
  };
  for (const Case& c : cases) {
    const std::vector<SignalRow> rows = SignalRows(c.bits, s);
    std::vector<int> types;
    for (const SignalRow& row : rows) types.push_back(row.type);
    EXPECT_EQ(types, c.types) << c.bits;
    for (const SignalRow& row : rows) {
      EXPECT_EQ(row.value, row.type * 10);
      EXPECT_EQ(row.inUse, row.type == 5);
    }
  }
  EXPECT_STREQ(TypeName(3), "CDMA_1x");
  EXPECT_STREQ(TypeName(6), "");
  // Unlike the rows, the offered types keep bit order and include type 0: 0x29 has bits 0, 3 and
  // 5.
  EXPECT_EQ(OfferedTypes(0x29u), (std::vector<int>{0, 3, 5}));
}

// A negative signal draws an empty bar (it drew full when compared unsigned).
TEST(DialModel, BarsClampTheSignalAndTakeTheColourOfItsBand) {
  struct Case {
    int32_t value;
    int drawn;
    bool filled;
    uint32_t rgb;
  };
  // The values sit on both sides of each band edge: 24 and 25, 49 and 50, 74 and 75. Clamping
  // comes first, so 150 is drawn as 100 and INT32_MIN as 0.
  const Case cases[] = {
      {-5, 0, false, 0xFF0000},  {0, 0, false, 0xFF0000},   {1, 1, true, 0xFF0000},
      {24, 24, true, 0xFF0000},  {25, 25, true, 0xFFFF00},  {49, 49, true, 0xFFFF00},
      {50, 50, true, 0x00FF00},  {74, 74, true, 0x00FF00},  {75, 75, true, 0x339966},
      {100, 100, true, 0x339966}, {150, 100, true, 0x339966}, {INT32_MIN, 0, false, 0xFF0000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DrawnSignal(c.value), c.drawn) << c.value;
    const Bar bar = BarOf(300, DrawnSignal(c.value));
    EXPECT_EQ(bar.filled, c.filled) << c.value;
    // An empty bar has no fill to colour, so its colour is left open here.
    if (c.filled) {
      EXPECT_EQ(bar.rgb, c.rgb) << c.value;
    }
    EXPECT_EQ(bar.frameLeft, 161);
    EXPECT_EQ(bar.frameRight, 293);
  }
  // The fill is not a plain proportion: signal 50 reaches 60 where 100 reaches 125, while half of
  // 125 would be 62.
  EXPECT_EQ(BarOf(300, 100).fillRight, 162 + 125);
  EXPECT_EQ(BarOf(300, 50).fillRight, 162 + 60);
}

// A record period has 8 bytes, a schedule section only the first 7. StoreSchedule therefore has to
// write into the existing periods; building them anew would lose the eighth byte.
TEST(DialModel, PeriodsGoThroughAWeekScheduleAndKeepTheirEighthByte) {
  Record r{};
  std::memset(r.periods, 0xA5, sizeof r.periods);
  r.periods[2][1] = {1, 8, 30, 0, 17, 45, 59, 0xA5};
  auto week = ScheduleOf(r);
  EXPECT_EQ(week.sections[2][1].enable, 1);
  EXPECT_EQ(week.sections[2][1].endMinute, 45);
  // Hours out of range pass through unchanged, so a period nobody edits is stored as it was read.
  EXPECT_EQ(week.sections[0][0].beginHour, 0xA5);
  week.sections[6][5] = {1, 1, 2, 3, 24, 0, 0};
  StoreSchedule(week, r);
  EXPECT_EQ(r.periods[6][5].beginHour, 1);
  EXPECT_EQ(r.periods[6][5].endHour, 24);
  EXPECT_EQ(r.periods[6][5].reserved7, 0xA5);
  EXPECT_EQ(r.periods[2][1].beginMinute, 30);
}

TEST(DialModel, ASaveCutsTextsToTheirFieldsAndKeepsTheTypeWhenNoneIsChosen) {
  Record r{};
  std::memset(&r, 0x5A, sizeof r);
  Choice c;
  c.enable = true;
  // The two byte character would take bytes 126 and 127, but index 127 is needed for the closing
  // zero. It is dropped whole, which leaves 126 letters and no broken UTF-8.
  c.apn = std::string(126, 'a') + "\xC3\xA9";  // 128 bytes, the last character two bytes
  c.user = "card";
  c.keepAlive = 45;
  Store(c, r);
  EXPECT_EQ(FieldText(r.apn, sizeof r.apn), std::string(126, 'a'));
  EXPECT_EQ(r.apn[127], 0);
  EXPECT_STREQ(r.user, "card");
  EXPECT_STREQ(r.dialNumber, "");
  EXPECT_EQ(r.enable, 1);
  EXPECT_EQ(r.activation, 0);
  EXPECT_EQ(r.keepAlive, 45);
  // No type was chosen yet, so the old value stays. Texts and switches differ: those left unset
  // are written as empty or 0.
  EXPECT_EQ(r.type, 0x5A5A5A5A);
  EXPECT_EQ(r.reserved922[0], 0x5A);
  EXPECT_EQ(r.loggedIn, 0x5A5A5A5A);
  c.type = 3;
  Store(c, r);
  EXPECT_EQ(r.type, 3);
}

}  // namespace
}  // namespace dial_model_test
}  // namespace tavix::extrapages
