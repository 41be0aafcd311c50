/*
 * Covers a splitter that cuts text at a separator string and hands out the pieces by index or
 * through a cursor. Separator and trimming are set before Split, which replaces the previous
 * tokens and puts the cursor back to the start. A failed split leaves no tokens behind.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/base/CTextSplitter.h"

namespace tavix {
namespace {

TEST(TextSplitterTest, SplitsAtEverySeparatorKeepingEmptyTokens) {
  struct Case {
    const char* text;
    const char* separator;
    bool trim;
    std::vector<std::string> tokens;
  };
  // The separator is matched as a whole string, so "[:]" is not a set of characters. Tokens number
  // one more than the separators found: "&&" alone gives two empty ones. Trimming works on each
  // token after the cut.
  const Case cases[] = {
      {"a&&b", "&&", true, {"a", "b"}},
      {"a&&&&b", "&&", true, {"a", "", "b"}},
      {"a&&b&&", "&&", true, {"a", "b", ""}},
      {"&&a", "&&", true, {"", "a"}},
      {"&&", "&&", true, {"", ""}},
      {"  whole text\r\n", "&&", true, {"whole text"}},
      {"  whole text\r\n", "&&", false, {"  whole text\r\n"}},
      {" x : y ", ":", true, {"x", "y"}},
      {" x : y ", ":", false, {" x ", " y "}},
      {"k[:]v[:]w", "[:]", true, {"k", "v", "w"}},
      {"l1\r\nl2\r\n", "\r\n", true, {"l1", "l2", ""}},
      {"\t \r\n", ":", true, {""}},
  };
  for (const Case& c : cases) {
    CTextSplitter splitter;
    splitter.SetSeparator(c.separator);
    splitter.SetTrim(c.trim);
    EXPECT_TRUE(splitter.Split(c.text)) << c.text;
    EXPECT_EQ(splitter.Tokens(), c.tokens) << c.text;
    EXPECT_EQ(splitter.GetCount(), static_cast<int>(c.tokens.size())) << c.text;
  }
}

TEST(TextSplitterTest, EmptyTextOrSeparatorGivesNoTokensAndDropsTheLastSplit) {
  CTextSplitter splitter;
  // No separator has been set yet, so this relies on the default, which splits at the colon.
  ASSERT_TRUE(splitter.Split("a:b"));
  EXPECT_FALSE(splitter.Split(""));
  EXPECT_EQ(splitter.GetCount(), 0);
  ASSERT_TRUE(splitter.Split("a:b"));
  splitter.SetSeparator("");
  EXPECT_EQ(splitter.GetCount(), 2) << "a new separator does not split again";
  EXPECT_FALSE(splitter.Split("a:b"));
  EXPECT_EQ(splitter.GetCount(), 0);
  EXPECT_EQ(splitter.GetToken(-1), "");
}

TEST(TextSplitterTest, TokensComeByIndexOrOneAfterTheOther) {
  CTextSplitter splitter;
  splitter.SetSeparator("&&");
  ASSERT_TRUE(splitter.Split("a&&b"));
  // Index -1 reads the token at the cursor and moves on. Past the end it yields the empty text,
  // which looks the same as an empty token.
  EXPECT_EQ(splitter.GetToken(-1), "a");
  EXPECT_EQ(splitter.GetToken(-1), "b");
  EXPECT_EQ(splitter.GetToken(-1), "");

  // An index sets the cursor after it; past the end both forms give the empty text.
  ASSERT_TRUE(splitter.Split("a&&b"));
  EXPECT_EQ(splitter.GetToken(5), "");
  EXPECT_EQ(splitter.GetToken(-1), "");
  EXPECT_EQ(splitter.GetToken(0), "a");
  EXPECT_EQ(splitter.GetToken(-1), "b");

  // A new split starts the cursor again.
  ASSERT_TRUE(splitter.Split("7&&x&& -12 "));
  // Zero also stands for non-numeric and missing tokens, so the result alone cannot tell them from
  // a real 0.
  EXPECT_EQ(splitter.GetTokenNumber(-1), 7);
  EXPECT_EQ(splitter.GetTokenNumber(-1), 0) << "non-numeric";
  EXPECT_EQ(splitter.GetTokenNumber(-1), -12);
  EXPECT_EQ(splitter.GetTokenNumber(-1), 0) << "past the end";
}

}  // namespace
}  // namespace tavix
