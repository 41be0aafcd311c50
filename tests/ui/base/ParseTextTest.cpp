/*
 * Runs tables of short texts through the parsers for numbers, colours, points, rectangles, layout
 * values, dates and split strings, and compares each result with a value worked out by hand. Much
 * of it pins down what malformed text gives: numbers fall back to 0 or are clamped, missing commas
 * trigger a restart at the beginning of the text, and bad dates become the default date. The date
 * constants hold only while the process runs in the CET/CEST zone, so that must be set before the
 * date test runs.
 */
#include <cstdint>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/base/ParseText.h"

namespace tavix {
namespace {

// Local times of the test zone (CET/CEST), worked out by hand from UTC.
constexpr time_t kDefaultDate = 946681200;   // 2000-01-01 00:00:00 CET
// CEST is two hours ahead of UTC, so this is 05:08:09 UTC.
constexpr time_t k20090506070809 = 1241586489;  // 2009-05-06 07:08:09 CEST
constexpr time_t k20090501 = 1241128800;     // 2009-05-01 00:00:00 CEST
// CET is one hour ahead of UTC, so this is 23:00 UTC on 2 March. It is the result for 31 February:
// 2009 has 28 days in that month, leaving 3 days in March.
constexpr time_t k20090303 = 1236034800;     // 2009-03-03 00:00:00 CET
constexpr time_t k20091231235959 = 1262300399;  // 2009-12-31 23:59:59 CET

// Each byte has a different value, so that any swap of two channels shows.
TEST(ParseTextTest, ColourMacrosPlaceRedLowest) {
  EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
  EXPECT_EQ(GetRValue(0x00ABCDEF), 0xEF);
  EXPECT_EQ(GetGValue(0x00ABCDEF), 0xCD);
  EXPECT_EQ(GetBValue(0x00ABCDEF), 0xAB);
}

TEST(ParseTextTest, DecimalLikeAtoiButClamped) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // A sign counts only when a digit follows directly, so "- 5" reads 0. The 2147483648 row is one
  // past the maximum and must clamp, not wrap to a negative number.
  const std::vector<Case> cases = {
      {"", 0},           {"abc", 0},         {"12", 12},          {"  -7x", -7},
      {"+5", 5},         {"- 5", 0},         {"12 34", 12},        {"007", 7},
      {"2147483647", std::numeric_limits<int32_t>::max()},
      {"2147483648", std::numeric_limits<int32_t>::max()},
      {"99999999999999999999999", std::numeric_limits<int32_t>::max()},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"-99999999999999999999999", std::numeric_limits<int32_t>::min()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseDecimal(c.text), c.value) << '"' << c.text << '"';
  }
}

// A field without a closing comma reads 0, and the next field starts again at the beginning of the
// text. For "10,20" red takes 10, green finds no comma after "20" and gets 0, and blue reads
// "10,20" from the start as 10.
TEST(ParseTextTest, ColourFieldsAndRestartRule) {
  struct Case {
    const char* text;
    int r, g, b;
  };
  // Values outside a byte keep their low 8 bits instead of being clamped: 300 - 256 = 44, and -1
  // becomes 255.
  const std::vector<Case> cases = {
      {"179,179,179", 179, 179, 179},
      {"", 0, 0, 0},
      {"   ", 0, 0, 0},
      {"0 , 128 , 255", 0, 128, 255},
      {"  12,34,56\t", 12, 34, 56},
      {"300,0,0", 44, 0, 0},
      {"256,-1,0", 0, 255, 0},
      {"255", 0, 0, 255},           // no comma: blue is the whole text
      {"10,20", 10, 0, 10},         // one comma: blue restarts at the text's start
      {"1,2,3,4", 1, 2, 3},         // the rest "3,4" reads 3
      {"a,b,c", 0, 0, 0},
      {",,", 0, 0, 0},
      {"99999999999,0,0", 255, 0, 0},  // clamped to INT32_MAX, low byte 0xFF
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseColor(c.text), RGB(c.r, c.g, c.b));
    // Start at 1, so that a field the parser fails to write does not pass as an expected 0.
    uint8_t r = 1, g = 1, b = 1;
    ParseColorParts(c.text, r, g, b);
    EXPECT_EQ(r, c.r);
    EXPECT_EQ(g, c.g);
    EXPECT_EQ(b, c.b);
  }
}

TEST(ParseTextTest, PointAndSize) {
  struct Case {
    const char* text;
    CPoint point;
  };
  // The restart rule explains "12": x has no comma and gets 0, then y reads the whole text as 12.
  const std::vector<Case> cases = {
      {"", {0, 0}},       {"12,34", {12, 34}},  {" -5 , 6 ", {-5, 6}},
      {"12", {0, 12}},    {"12,", {12, 0}},     {",7", {0, 7}},
      {"1,2,3", {1, 2}},  {"x,y", {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParsePoint(c.text), c.point);
    // ParseSize must follow the same rules as ParsePoint, so it reuses the expected numbers.
    EXPECT_EQ(ParseSize(c.text), (CSize{c.point.x, c.point.y}));
  }
}

TEST(ParseTextTest, RectangleKeepsTextOrderAndRestartRule) {
  struct Case {
    const char* text;
    CRect rect;
  };
  // With "1,2,3" the third field has no comma and gets 0, so the fourth restarts and reads 1. With
  // "10,20" the restart comes one field earlier, which leaves the 20 for the last field.
  const std::vector<Case> cases = {
      {"", {0, 0, 0, 0}},
      {"1,2,3,4", {1, 2, 3, 4}},
      {" 10 , 20 , 30 , 40 ", {10, 20, 30, 40}},
      {"1,2,3", {1, 2, 0, 1}},
      {"1,2,3,4,5", {1, 2, 3, 4}},
      {"10,20", {10, 0, 10, 20}},
      {"7", {0, 0, 0, 7}},
      {"-1,-2,-3,-4", {-1, -2, -3, -4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseRect(c.text), c.rect);
  }
}

// The text order A,B,C,D,E,F is stored as A,C,D,B,E,F. A seventh number is ignored, because the
// last field stops reading at the comma.
TEST(ParseTextTest, LayoutValuesMoveTheSecondNumberToFourth) {
  struct Case {
    const char* text;
    LayoutValues values;
  };
  const std::vector<Case> cases = {
      {"", {{0, 0, 0, 0, 0, 0}}},
      {"1,2,3,4,5,6", {{1, 3, 4, 2, 5, 6}}},
      {"10,20,30,40,50,60,70", {{10, 30, 40, 20, 50, 60}}},
      // "1,2,3": A=1, B=2, C=0 (restart), D=1, E=2, rest "3" = F.
      {"1,2,3", {{1, 0, 1, 2, 2, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseLayoutValues(c.text), c.values);
  }
}

TEST(ParseTextTest, ParsersLeaveTheCallersTextAlone) {
  // Blanks at both ends and commas inside would reveal a parser that trims or cuts the string in
  // place.
  const std::string text = " 1,2,3 ";
  ParseColor(text);
  ParseRect(text);
  ParseDateText(text);
  EXPECT_EQ(text, " 1,2,3 ");
}

TEST(ParseTextTest, DateText) {
  // ASSERT stops the test here, since in another zone the expected values below would be shifted
  // too and each row would fail for the same cause.
  ASSERT_EQ(DefaultDateTime(), kDefaultDate) << "the test main pins TZ to CET/CEST";
  struct Case {
    const char* text;
    time_t value;
  };
  // The day is checked against 1 to 31 whatever the month, so 31 April is accepted and carried
  // over while 32 gives the default date. The day field ends at a blank, which is why the form
  // with "T" is rejected.
  const std::vector<Case> cases = {
      {"2009-05-06 07:08:09", k20090506070809},
      {" 2009-5-6 7:8:9 ", k20090506070809},
      {"2009 - 05 -06  07 : 08 : 09", k20090506070809},
      {"2009-12-31 23:59:59", k20091231235959},
      {"2009-04-31 00:00:00", k20090501},  // day 31 of April carries into May
      {"2009-02-31 00:00:00", k20090303},
      {"", kDefaultDate},
      {"no digits here", kDefaultDate},
      {"1999-05-06 07:08:09", kDefaultDate},
      {"2009-13-06 07:08:09", kDefaultDate},
      {"2009-00-06 07:08:09", kDefaultDate},
      {"2009-05-32 07:08:09", kDefaultDate},
      {"2009-05-00 07:08:09", kDefaultDate},
      {"2009-05-06 24:08:09", kDefaultDate},
      {"2009-05-06 07:60:09", kDefaultDate},
      {"2009-05-06 07:08:60", kDefaultDate},
      {"2009-05-06 -1:08:09", kDefaultDate},
      {"2009-05-06", kDefaultDate},         // no blank: the day reads 0
      {"2009-05- 06 07:08:09", kDefaultDate},  // the day ends at the first blank: empty
      {"2009-05-06 07:08", kDefaultDate},
      {"2009-05-06T07:08:09", kDefaultDate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDateText(c.text), c.value);
  }
}

TEST(ParseTextTest, DateRangeUsesTheSharedBounds) {
  struct Case {
    unsigned year, month, day;
    bool inRange;
  };
  // Years 2000 to 2037 are accepted, both ends included. The parameters are unsigned, so
  // 4294967295 is what a year of -1 turns into, and it must be refused.
  const std::vector<Case> cases = {
      {2000, 1, 1, true},    {1999, 12, 31, false}, {2020, 12, 31, true},
      {2021, 1, 1, true},    {2026, 6, 15, true},   {2037, 12, 31, true},
      {2038, 1, 1, false},   {2000, 0, 5, false},   {2000, 13, 1, false},
      {2000, 1, 0, false},   {2000, 1, 32, false},  {4294967295u, 1, 1, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsDateInRange(c.year, c.month, c.day), c.inRange)
        << c.year << '-' << c.month << '-' << c.day;
  }
}

// A separator at the very end adds no empty piece after it, but empty pieces elsewhere are kept:
// ";;" gives two, not three. Empty text still gives one empty piece, and an empty separator
// returns the text whole.
TEST(ParseTextTest, SplitStringKeepsTailAndEmptyPieces) {
  struct Case {
    std::string text;
    std::string separator;
    std::vector<std::string> pieces;
  };
  // Matching runs from left to right, so "x<>>y" leaves ">y". In the last row the literal is split
  // before "b" because the hex escape would otherwise take it as another digit.
  const std::vector<Case> cases = {
      {"a;b;", ";", {"a", "b"}},
      {"a;b", ";", {"a", "b"}},
      {"abc", ";", {"abc"}},
      {";", ";", {""}},
      {"", ";", {""}},
      {"a;;b", ";", {"a", "", "b"}},
      {";;", ";", {"", ""}},
      {";a", ";", {"", "a"}},
      {"abc", "", {"abc"}},
      {"a<>b<>", "<>", {"a", "b"}},
      {"x<>>y", "<>", {"x", ">y"}},
      {"\xC3\xA4;\xE2\x82\xAC;", ";", {"\xC3\xA4", "\xE2\x82\xAC"}},
      {"a\xC2\xB7" "b", "\xC2\xB7", {"a", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" at \"" + c.separator + "\"");
    std::vector<std::string> out;
    EXPECT_EQ(SplitString(c.text, c.separator, out), 0);
    EXPECT_EQ(out, c.pieces);
  }
}

TEST(ParseTextTest, SplitStringAppendsAndHasNoLengthLimit) {
  std::string text;
  // Gives 10 * 6 + 90 * 7 + 400 * 8 = 3890 characters.
  for (int i = 0; i < 500; ++i) text += "item" + std::to_string(i) + ";";
  ASSERT_GT(text.size(), 1024u);
  // An entry already present shows that the output is appended to, not cleared first.
  std::vector<std::string> out = {"kept"};
  SplitString(text, ";", out);
  // One kept entry plus 500 items; the final ";" adds nothing. ASSERT guards the element accesses
  // that follow.
  ASSERT_EQ(out.size(), 501u);
  EXPECT_EQ(out.front(), "kept");
  EXPECT_EQ(out[1], "item0");
  EXPECT_EQ(out.back(), "item499");
}

}  // namespace
}  // namespace tavix
