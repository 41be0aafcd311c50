// The record time's order, clamping and second of the day, and the record type texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/records/RecordFileRecord.h"

namespace tavix::records {
namespace {

RecordTime T(int y, int mo, int d, int h, int mi, int s) { return RecordTime{y, mo, d, h, mi, s}; }

// Compares all six fields at once, the date included. Raw bytes will do, because a time is 24
// bytes of six 4-byte fields and has no padding that could differ.
bool Same(const RecordTime& a, const RecordTime& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Each pair goes through both comparisons, so equal times must answer false twice and neither
// function may mean "or equal". In the first three rows the later date has the smaller second of
// the day, which fails an order that looks at the time first. In the last row 0:90:00 is 5,400
// seconds and so later than 1:00:00 with 3,600, although its hour is smaller.
TEST(RecordTimeTest, OrdersByDateThenSecondOfTheDay) {
  struct Case {
    RecordTime a, b;
    bool earlier, later;
  } cases[] = {
      {T(2009, 1, 31, 23, 59, 59), T(2009, 2, 1, 0, 0, 0), true, false},
      {T(2009, 12, 31, 23, 59, 59), T(2010, 1, 1, 0, 0, 0), true, false},
      {T(2010, 1, 1, 0, 0, 0), T(2009, 12, 31, 23, 59, 59), false, true},
      {T(2010, 5, 5, 10, 0, 0), T(2010, 5, 5, 10, 0, 0), false, false},
      {T(2010, 5, 5, 10, 0, 1), T(2010, 5, 5, 10, 0, 0), false, true},
      {T(2010, 5, 5, 9, 59, 59), T(2010, 5, 5, 10, 0, 0), true, false},
      // Fields out of range compare by the second of the day, not field by field.
      {T(2010, 5, 5, 0, 90, 0), T(2010, 5, 5, 1, 0, 0), false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RecordTimeIsEarlier(c.a, c.b), c.earlier) << c.a.month << "/" << c.a.day << " " << SecondOfDay(c.a);
    EXPECT_EQ(RecordTimeIsLater(c.a, c.b), c.later) << c.a.month << "/" << c.a.day << " " << SecondOfDay(c.a);
  }
}

TEST(RecordTimeTest, SecondOfTheDayIgnoresTheDate) {
  EXPECT_EQ(SecondOfDay(T(2012, 3, 5, 23, 59, 59)), 86399);
  EXPECT_EQ(SecondOfDay(T(1999, 1, 1, 0, 0, 0)), 0);
  // 13 * 3600 + 30 * 60 + 15 = 48,615; the way back keeps the date and replaces only the time.
  EXPECT_EQ(SecondOfDay(T(2012, 3, 5, 13, 30, 15)), 48615);
  EXPECT_TRUE(Same(AtSecondOfDay(T(2012, 3, 5, 1, 2, 3), 48615), T(2012, 3, 5, 13, 30, 15)));
  // 90,000 lies past the last second, 86,399, so the time stops at 23:59:59 and does not run into
  // the next day.
  EXPECT_TRUE(Same(AtSecondOfDay(T(2012, 3, 5, 1, 2, 3), 90000), T(2012, 3, 5, 23, 59, 59)));
}

// The reversed ranges show that the first limit that applies ends the work: 05:00 is raised to lo,
// 10:00, and is not then lowered to hi, 08:00, as min(max(t, lo), hi) would do.
TEST(RecordTimeTest, ClampsIntoTheRangeTestingItsStartFirst) {
  const RecordTime lo = T(2010, 1, 1, 0, 0, 0);
  const RecordTime hi = T(2010, 1, 1, 23, 59, 59);
  struct Case {
    const char* name;
    RecordTime t, lo, hi, expected;
  } cases[] = {
      {"before the range", T(2009, 12, 31, 23, 50, 0), lo, hi, lo},
      {"after the range", T(2010, 1, 2, 0, 10, 0), lo, hi, hi},
      {"inside", T(2010, 1, 1, 12, 0, 0), lo, hi, T(2010, 1, 1, 12, 0, 0)},
      {"at the start", lo, lo, hi, lo},
      {"at the end", hi, lo, hi, hi},
      {"reversed range, earlier than lo", T(2010, 1, 1, 5, 0, 0), T(2010, 1, 1, 10, 0, 0), T(2010, 1, 1, 8, 0, 0),
       T(2010, 1, 1, 10, 0, 0)},
      {"reversed range, later than lo", T(2010, 1, 1, 11, 0, 0), T(2010, 1, 1, 10, 0, 0), T(2010, 1, 1, 8, 0, 0),
       T(2010, 1, 1, 8, 0, 0)},
  };
  for (const Case& c : cases) EXPECT_TRUE(Same(ClampRecordTime(c.t, c.lo, c.hi), c.expected)) << c.name;
}

TEST(RecordFileRecordTest, TypeTexts) {
  const std::pair<uint8_t, std::string> cases[] = {
      {0, "Common Record File"}, {1, "Alarm Record File"}, {2, "Motion Detect"},   {3, "Card Record File"},
      {4, "Picture"},            {255, "Download By Time"}, {5, "Other Record File"}, {15, "Other Record File"},
  };
  // Values without a text of their own, here 5 and 15, share the general one. The int() makes a
  // failure print the number and not a character.
  for (const auto& [type, text] : cases) EXPECT_EQ(RecordTypeText(type), text) << int(type);
}

// Reads the record as raw bytes at fixed offsets, so a field that is moved, resized or padded
// differently fails here, while code that uses the field names would still compile.
TEST(RecordFileRecordTest, BytesLieWhereTheSdkPutsThem) {
  RecordFileRecord record{};
  record.channel = 0x01020304;
  std::strcpy(record.fileName, "ch01_0800.tvr");
  record.sizeKb = 0x0A0B0C0D;
  record.start = T(2012, 3, 5, 8, 0, 0);
  record.end = T(2012, 3, 5, 8, 5, 0);
  record.serial = 0x11223344;
  record.recordType = kTypeMotion;
  uint8_t bytes[sizeof record];
  std::memcpy(bytes, &record, sizeof record);
  // The lowest byte comes first: 0x01020304 begins with 0x04. Size and serial are checked by their
  // low byte in the same way.
  EXPECT_EQ(bytes[0], 0x04);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 4)), "ch01_0800.tvr");
  EXPECT_EQ(bytes[132], 0x0D);
  int32_t year = 0;
  std::memcpy(&year, bytes + 136, 4);
  EXPECT_EQ(year, 2012);
  int32_t endMinute = 0;
  // The end time begins at 160, 24 bytes after the start time at 136, and the minute is its fifth
  // 4-byte field, so 16 bytes in.
  std::memcpy(&endMinute, bytes + 160 + 16, 4);
  EXPECT_EQ(endMinute, 5);
  EXPECT_EQ(bytes[188], 0x44);
  EXPECT_EQ(bytes[192], kTypeMotion);
}

}  // namespace
}  // namespace tavix::records
