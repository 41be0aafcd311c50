/*
 * Checks the text conversions between record values and what the page's edit fields show: dates,
 * IP addresses, bounded numbers and names. Each test runs a table of inputs through one or two
 * functions that keep no state between calls. The tables concentrate on malformed input, where the
 * functions repair or cut the text instead of refusing it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "controls/paramdesk/model/PageText.h"

namespace tavix::paramdesk::pagetext {
namespace page_text_test {
namespace {

TEST(PageText, DatesFollowTheLocaleOrder) {
  struct Case {
    std::string pattern;
    std::string date;  // 2009-03-07 in the pattern's order; empty: no order
  };
  // Only the order of day, month and year is taken from the pattern. Separators and widths are
  // not, so M/d/yy still gives 03-07-2009.
  for (const Case& c : {Case{"dd/MM/yyyy", "07-03-2009"}, Case{"yyyy-MM-dd", "2009-03-07"},
                        Case{"M/d/yy", "03-07-2009"}, Case{"d. MMMM", "07-03-2009"}, Case{"", ""}}) {
    SCOPED_TRACE(c.pattern);
    const std::optional<int> order = DateOrderOf(c.pattern);
    EXPECT_EQ(order ? FormatDate(*order, 2009, 3, 7) : std::string(), c.date);
  }
}

TEST(PageText, AddressesFormatAndParse) {
  EXPECT_EQ(FormatIp({0, 0, 0, 0}), "");
  EXPECT_EQ(FormatIp({127, 0, 0, 1}), "127.0.0.1");
  EXPECT_EQ(ParseIp(""), std::nullopt);
  struct Case {
    std::string text;
    std::array<uint8_t, 4> fields;
  };
  // Each field keeps its low eight bits: 300 becomes 44 and -1 becomes 255. Digits before a letter
  // count, a field without digits is 0, missing fields are 0 and a fifth is ignored.
  for (const Case& c : {Case{"192.168.1.20", {192, 168, 1, 20}}, Case{"  10.0.0.7 ", {10, 0, 0, 7}},
                        Case{"300.1.2.3", {44, 1, 2, 3}}, Case{"1.2", {1, 2, 0, 0}}, Case{"1.2.3.4.5", {1, 2, 3, 4}},
                        Case{"-1.x.7a.2", {255, 0, 7, 2}}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseIp(c.text), c.fields);
  }
}

TEST(PageText, NumberEditsAreHeldToTheirRange) {
  struct Case {
    std::string text;
    uint32_t minimum, maximum;
    std::optional<std::string> result;  // nullopt: left as it is
  };
  // Non-digits are removed before the range is applied, so 3a00 is read as 300 and held to 255.
  // Empty text is left alone only where 0 is allowed.
  for (const Case& c : {
           Case{"3a00", 1, 255, "255"},
           Case{"0", 1, 255, "1"},
           Case{"17", 1, 255, std::nullopt},
           Case{"", 1, 255, "1"},
           Case{"", 0, 65535, std::nullopt},
           Case{"x", 0, 65535, ""},
           Case{"70000", 0, 65535, "65535"},
           Case{"99999999999999999999", 0, 65535, "65535"},
           Case{"4\xC3\xA9" "2", 0, 65535, "42"},  // a two-byte character goes whole
           Case{"4294967295", 0, 4294967295u, std::nullopt},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ClampNumberText(c.text, c.minimum, c.maximum), c.result);
  }
}

TEST(PageText, NameFieldsLoseOnlyWhatIsCutOrMalformed) {
  struct Case {
    const char* name;
    std::string field;  // up to 12 bytes, zero-padded
    std::string text;
  };
  for (const Case& c : {
           Case{"plain", "camera", "camera"},
           Case{"all twelve bytes", "abcdefghijkl", "abcdefghijkl"},
           Case{"a three-byte character cut after two bytes", "abcdefghij\xE4\xB8", "abcdefghij"},
           Case{"a whole three-byte character at the end", "abcdefghi\xE4\xB8\xAD", "abcdefghi\xE4\xB8\xAD"},
           Case{"a stray continuation byte skipped", "a\x80" "b", "ab"},
           Case{"stops at the first zero", std::string("ab\0cd", 5), "ab"},
       }) {
    SCOPED_TRACE(c.name);
    uint8_t field[12] = {};
    // The zeroed array pads short names. The twelve-byte case has no terminator, so the conversion
    // must stop at the field's end.
    std::memcpy(field, c.field.data(), std::min(c.field.size(), sizeof field));
    EXPECT_EQ(Utf8FieldToText(field), c.text);
  }
  EXPECT_EQ(Utf8FieldToText(nullptr), "");
}

}  // namespace
}  // namespace page_text_test
}  // namespace tavix::paramdesk::pagetext
