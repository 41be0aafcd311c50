/*
 * Checks conversion between UTF-8 and wide text, along with validity, length, truncation and
 * trimming. Malformed input is not rejected: it turns into U+FFFD, and decoding, counting and
 * validity checking must agree about the same bytes. One mixed string with sequences of one to
 * four bytes serves as the common sample, and the converter objects must give the same results as
 * the free functions.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/base/TextConvert.h"

namespace tavix {
namespace {

// "pä€😀": one code point each of 1, 2, 3 and 4 bytes.
const std::string kMixed = "p\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80";
// One element per code point. The last value does not fit in 16 bits, so this relies on the 32-bit
// wchar_t of Linux.
const std::wstring kMixedWide = {L'p', wchar_t(0xE4), wchar_t(0x20AC), wchar_t(0x1F600)};

TEST(TextConvertTest, WideAndUtf8RoundTrip) {
  EXPECT_EQ(Utf8FromWide(kMixedWide), kMixed);
  EXPECT_EQ(WideFromUtf8(kMixed), kMixedWide);
  EXPECT_EQ(Utf8FromWide(L""), "");
  EXPECT_EQ(WideFromUtf8(""), L"");
}

TEST(TextConvertTest, InvalidUtf8BecomesReplacementCharacters) {
  const wchar_t R = 0xFFFD;
  struct Case {
    const char* name;
    std::string bytes;
    std::wstring wide;
  };
  // A valid but cut-off start of a sequence gives one replacement: E2 82 becomes a single U+FFFD.
  // Bytes that cannot begin a valid sequence together are replaced one by one, so ED A0 80 gives
  // three. Some literals are split in two because a hex escape would otherwise take the following
  // letter as another digit.
  const std::vector<Case> cases = {
      {"lone continuation byte", "a\x80" "b", {L'a', R, L'b'}},
      {"byte never used", "\xFF", {R}},
      {"overlong slash", "\xC0\xAF", {R, R}},
      {"overlong three-byte", "\xE0\x80\xAF", {R, R, R}},
      {"encoded surrogate", "\xED\xA0\x80", {R, R, R}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"truncated at end", "a\xE2\x82", {L'a', R}},
      {"truncated before ASCII", "\xE2\x82" "A", {R, L'A'}},
      {"truncated four-byte", "\xF0\x9F\x98" "x", {R, L'x'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WideFromUtf8(c.bytes), c.wide);
    EXPECT_FALSE(IsValidUtf8(c.bytes));
    EXPECT_EQ(Utf8Length(c.bytes), c.wide.size());
    EXPECT_TRUE(IsValidUtf8(Utf8FromWide(WideFromUtf8(c.bytes))));
  }
}

TEST(TextConvertTest, SurrogatesInWideText) {
  const std::string replacement = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::wstring wide;
    std::string utf8;
  };
  // Surrogate pairs are joined even though wchar_t could hold the code point directly: D83D DE00
  // becomes U+1F600. Halves without a partner are replaced.
  const std::vector<Case> cases = {
      {"pair is joined", {wchar_t(0xD83D), wchar_t(0xDE00)}, "\xF0\x9F\x98\x80"},
      {"lone high at end", {L'a', wchar_t(0xD83D)}, "a" + replacement},
      {"lone high before text", {wchar_t(0xD83D), L'b'}, replacement + "b"},
      {"lone low", {wchar_t(0xDE00)}, replacement},
      {"beyond Unicode", {wchar_t(0x110000)}, replacement},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8FromWide(c.wide), c.utf8);
  }
}

TEST(TextConvertTest, ValidityAndLength) {
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8(kMixed));
  EXPECT_TRUE(IsValidUtf8("\xF4\x8F\xBF\xBF"));  // U+10FFFF
  // The explicit length keeps the NUL and the letter after it in the string. NUL is valid UTF-8.
  EXPECT_TRUE(IsValidUtf8(std::string("a\0b", 3)));
  EXPECT_EQ(Utf8Length(""), 0u);
  EXPECT_EQ(Utf8Length(kMixed), 4u);
  EXPECT_EQ(Utf8Length("abc"), 3u);
}

TEST(TextConvertTest, TruncationNeverSplitsASequence) {
  struct Case {
    size_t limit;
    std::string byChars;
    std::string byBytes;
  };
  // The sample's code points end after bytes 1, 3, 6 and 10. A limit of 5 bytes therefore falls
  // back to 3, while 5 characters already cover the whole text.
  const std::vector<Case> cases = {
      {0, "", ""},
      {1, "p", "p"},
      {2, "p\xC3\xA4", "p"},
      {3, "p\xC3\xA4\xE2\x82\xAC", "p\xC3\xA4"},
      {4, kMixed, "p\xC3\xA4"},
      {5, kMixed, "p\xC3\xA4"},
      {6, kMixed, "p\xC3\xA4\xE2\x82\xAC"},
      {9, kMixed, "p\xC3\xA4\xE2\x82\xAC"},
      {10, kMixed, kMixed},
      {100, kMixed, kMixed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    EXPECT_EQ(Utf8TruncateChars(kMixed, c.limit), c.byChars);
    EXPECT_EQ(Utf8TruncateBytes(kMixed, c.limit), c.byBytes);
  }
}

TEST(TextConvertTest, TrimBlanksRemovesAsciiWhiteSpaceOnly) {
  EXPECT_EQ(TrimBlanks(""), "");
  EXPECT_EQ(TrimBlanks(" \t\r\n\v\f"), "");
  EXPECT_EQ(TrimBlanks("  a b \t"), "a b");
  // A no-break space (C2 A0) is not ASCII white space and stays whole.
  EXPECT_EQ(TrimBlanks("\xC2\xA0x\xC2\xA0 "), "\xC2\xA0x\xC2\xA0");
}

TEST(TextConvertTest, ConverterObjectsHaveNoLengthLimit) {
  std::wstring longWide;
  for (int i = 0; i < 1500; ++i) longWide += wchar_t(0x20AC);  // 4,500 bytes in UTF-8
  const CWideToAnsi narrow(longWide);
  EXPECT_EQ(narrow.str().size(), 4500u);
  EXPECT_EQ(Utf8Length(static_cast<const char*>(narrow)), 1500u);
  EXPECT_EQ(WideFromUtf8(narrow.str()), longWide);
}

TEST(TextConvertTest, ConverterObjectsOfEmptyNullAndUtf8Input) {
  EXPECT_STREQ(static_cast<const char*>(CWideToAnsi(L"")), "");
  // The cast selects the wide-pointer constructor. A null pointer gives the empty text.
  EXPECT_STREQ(static_cast<const char*>(CWideToAnsi(static_cast<const wchar_t*>(nullptr))), "");
  EXPECT_EQ(CWideToAnsi(kMixed).str(), kMixed);  // UTF-8 input is copied as it is
  EXPECT_EQ(CWideToAnsi(kMixedWide.c_str()).str(), kMixed);
  EXPECT_EQ(WideFromUtf8(kMixed), kMixedWide);
  EXPECT_EQ(WideFromUtf8("a\xFF"), (std::wstring{L'a', wchar_t(0xFFFD)}));
}

}  // namespace
}  // namespace tavix
