/*
 * Ties scrambling and unscrambling to exact digit strings through fixed vectors, then covers
 * arbitrary bytes with round trips. One password byte becomes one four-character group holding the
 * signed byte plus an offset that depends on its position. Malformed groups are tried on the
 * reading side alone, since the writing side yields whole groups.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/base/PasswordScramble.h"

namespace tavix {
namespace {

// Golden vectors worked out by hand from the stored format (docs/password-scrambling.md):
// offset(i) = (i * 7 + 3) % 41, each UTF-8 byte as a signed number plus the offset, "%04d".
struct Golden {
  const char* name;
  std::string password;
  std::string digits;
};

// The letter repeated 13 times shows the wrap: 'a' is 97, so position 5 gives 97 + 38 = 135 and
// position 6 gives 97 + 4 = 101.
const std::vector<Golden>& GoldenVectors() {
  static const std::vector<Golden> vectors = {
      {"empty", "", ""},
      {"one letter", "a", "0100"},
      {"abc", "abc", "010001080116"},
      {"Pass123", "Pass123", "0083010701320139008000880055"},
      {"ab twice", "abab", "0100010801140122"},
      {"same letter, offsets wrap at position 6",
       "aaaaaaaaaaaaa", "0100010701140121012801350101010801150122012901360102"},
      {"p a-umlaut", "p\xC3\xA4", "0115-051-075"},
      {"euro sign", "\xE2\x82\xAC", "-027-116-067"},
      {"negative sum padded", "a\xF1", "0100-005"},  // -15 + 10 = -5
      {"extreme bytes", std::string("\x80") + "\x7F", "-1250137"},  // -128+3, 127+10
  };
  return vectors;
}

TEST(PasswordScrambleTest, OffsetsOfTheStoredFormat) {
  const int expected[] = {3, 10, 17, 24, 31, 38, 4, 11, 18, 25, 32, 39, 5};
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(PasswordScrambleOffset(i), expected[i]) << i;
  }
  // 23 * 7 + 3 = 164 = 4 * 41, so the offset can be zero. Position 41 starts the cycle again at 3.
  EXPECT_EQ(PasswordScrambleOffset(23), 0);
  EXPECT_EQ(PasswordScrambleOffset(41), 3);
}

TEST(PasswordScrambleTest, GoldenVectorsBothWays) {
  for (const auto& g : GoldenVectors()) {
    SCOPED_TRACE(g.name);
    EXPECT_EQ(ScramblePassword(g.password, 0), g.digits);
    EXPECT_EQ(UnscramblePassword(g.digits, 0), g.password);
  }
}

TEST(PasswordScrambleTest, RoundTripsAsciiNonAsciiAndEveryByte) {
  std::string everyByte;
  // Built byte by byte because the first value is NUL, which would end a C string. 256 bytes also
  // run through the 41 offsets more than six times.
  for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<char>(b));
  const std::vector<std::string> passwords = {
      "x",
      "correct horse battery staple",
      "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
      "\xE5\xAF\x86\xE7\xA0\x81 \xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C",  // CJK and Cyrillic
      "\xF0\x9F\x94\x91key",
      everyByte,
  };
  for (const auto& p : passwords) {
    const std::string digits = ScramblePassword(p, 0);
    // Sums lie between -128 and 127 + 40 = 167, so four characters hold them, minus sign included.
    EXPECT_EQ(digits.size(), p.size() * 4);
    EXPECT_EQ(UnscramblePassword(digits, 0), p);
  }
}

TEST(PasswordScrambleTest, SameByteAtPositionsWithDifferentOffsetsDiffers) {
  const std::string digits = ScramblePassword("zz", 0);
  ASSERT_EQ(digits.size(), 8u);
  EXPECT_NE(digits.substr(0, 4), digits.substr(4, 4));
}

TEST(PasswordScrambleTest, ShortLastGroupAndMalformedGroups) {
  struct Case {
    const char* name;
    std::string digits;
    std::string password;
  };
  const std::vector<Case> cases = {
      {"short last group", "0100108", "ab"},      // "108" - 10 = 98
      {"one short group", "100", "a"},            // 100 - 3 = 97
      {"minus in last group", "0100-51", "a\xC3"},  // -51 - 10 = -61 = 0xC3
      {"letters read as 0", "abcd", "\xFD"},      // 0 - 3 = -3 = 0xFD
      {"digits then junk", "10x0", "\x07"},       // reads 10: 10 - 3 = 7
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnscramblePassword(c.digits, 0), c.password);
  }
}

// Other modes give the empty text in both directions, the same result as for an empty password.
TEST(PasswordScrambleTest, OnlyModeZero) {
  for (int mode : {-1, 1, 2, 100}) {
    EXPECT_EQ(ScramblePassword("abc", mode), "") << mode;
    EXPECT_EQ(UnscramblePassword("010001080116", mode), "") << mode;
  }
}

}  // namespace
}  // namespace tavix
