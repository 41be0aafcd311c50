// The helper's text rules as tables: dotted addresses, digit-only edits, clamped numbers.
#include <gtest/gtest.h>

#include "controls/extrapages/model/PageHelperText.h"

namespace tavix::extrapages::helpertext {
namespace {

TEST(PageHelperTextTest, DottedTextsGiveFourBytes) {
  struct Row {
    const char* text;
    const char* shown;
  };
  // A part above 255 keeps its low byte: 300 - 256 = 44 and 1000 - 3 * 256 = 232. Missing parts
  // and parts without digits give 0, a fifth part is dropped, and a number too long for an integer
  // still ends as 255.
  const Row rows[] = {
      {"192.168.1.10", "192.168.1.10"},   {"192.168.1.300", "192.168.1.44"}, {"", "0.0.0.0"},
      {"  10.0.0.5  ", "10.0.0.5"},       {"10. 1.2 .3x", "10.1.2.3"},       {"1.2", "1.2.0.0"},
      {"a.b.c.d", "0.0.0.0"},             {"256.257.1000.65535", "0.1.232.255"},
      {"1.2.3.4.5", "1.2.3.4"},           {"99999999999999999999.1.1.1", "255.1.1.1"},
  };
  for (const Row& row : rows) EXPECT_EQ(FormatIpText(ParseIpText(row.text)), row.shown) << row.text;
}

TEST(PageHelperTextTest, DigitOnlyEditsLoseWholeCharacters) {
  struct Row {
    const char* text;
    size_t limit;
    bool stays;
    const char* kept;
  };
  // No value means the edit is left as it is. With a limit of 5, the six bytes of "12a456" are
  // still filtered, while the eight of "12345678" are not touched.
  const Row rows[] = {
      {"123", 5, true, ""},
      {"", 5, true, ""},
      {"1a2", 5, false, "12"},
      {"1\xE4\xB8\xAD" "2", 8, false, "12"},  // a three-byte character before a digit
      {"12345678", 5, true, ""},             // longer than the limit and one: left alone
      {"12a456", 5, false, "12456"},
  };
  for (const Row& row : rows) {
    const auto kept = KeepDigits(row.text, row.limit);
    EXPECT_EQ(!kept.has_value(), row.stays) << row.text;
    if (kept) {
      EXPECT_EQ(*kept, row.kept) << row.text;
    }
  }
}

TEST(PageHelperTextTest, NumbersAreHeldToTheirRange) {
  struct Row {
    const char* text;
    uint32_t minimum, maximum;
    const char* shown;  // "" the edit stays
  };
  // Digits are picked out before the range is applied, so "3a00" is 300 and becomes 255. An empty
  // text is replaced only when the minimum is above 0. "007" is in range and keeps its zeros, and
  // 99999999999 is held at the 32-bit maximum instead of wrapping.
  const Row rows[] = {
      {"3a00", 0, 255, "255"}, {"12", 0, 255, ""},       {"", 10, 100, "10"},   {"", 0, 100, ""},
      {"5", 10, 100, "10"},    {"x7", 0, 255, "7"},      {"65536", 0, 65535, "65535"},
      {"99999999999", 0, 4294967295u, "4294967295"},     {"007", 0, 255, ""},
  };
  for (const Row& row : rows) {
    const auto clamped = ClampNumber(row.text, row.minimum, row.maximum);
    EXPECT_EQ(clamped.value_or(""), row.shown) << row.text;
  }
}

}  // namespace
}  // namespace tavix::extrapages::helpertext
