/*
 * Checks how a rule with tokens in braces becomes a file name, and how texts are cleaned and
 * capped on the way. Tables of rules and expected names run through ExpandFileNameRule, while the
 * cleaning functions and the database path conversion are also called directly. Times are built
 * from local calendar fields, so the expected digits hold in whichever time zone the tests run.
 */
#include "config/FileNameRule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/config/LogTestSupport.h"
#include "ui/base/TextConvert.h"

namespace tavix {
namespace {

using test::LocalTime;

struct RuleCase {
  const char* rule;
  const char* expected;
};

TEST(FileNameRuleTest, EveryTokenExpands) {
  // 2012-03-05 08:07:09 local; texts: device id "17", channel "3", device "Gate",
  // channel "Door", record type "Alarm", alarm info "Motion".
  const time_t t = LocalTime(2012, 3, 5, 8, 7, 9);
  const std::vector<RuleCase> cases = {
      {"{Y4}", "2012"},      {"{Y2}", "12"},        {"{M}", "3"},          {"{M2}", "03"},
      {"{D}", "5"},          {"{D2}", "05"},        {"{H}", "8"},          {"{H2}", "08"},
      {"{m}", "7"},          {"{m2}", "07"},        {"{S}", "9"},          {"{S2}", "09"},
      {"{DEVID}", "17"},     {"{DEVNM}", "Gate"},   {"{CHNIDX}", "3"},     {"{CHNNM}", "Door"},
      {"{RECTYPE}", "Alarm"}, {"{ALARMINFO}", "Motion"},
      {"Ch{CHNIDX}-{Y4}-{M2}-{D2}-{H2}.{m2}.{S2}", "Ch3-2012-03-05-08.07.09"},
      {"{Y2}-{M}-{D}", "12-3-5"},
      {"{M}{m}", "37"},
      {"{y4}{X}{M", "{y4}{X}{M"},  // unknown braces and case variants stay
      {"{M}{M}.jpg", "33.jpg"},    // every occurrence
      {"a:b", "a:b"},              // a colon stays
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExpandFileNameRule(c.rule, "17", "3", "Gate", "Door", "Alarm", t, "Motion"), c.expected) << c.rule;
  }
}

TEST(FileNameRuleTest, ZeroFillingAndLateHours) {
  // {Y2} keeps its leading zero, so 2009 starts the name with "09"; the unpadded tokens have two
  // digits here anyway.
  const time_t t = LocalTime(2009, 12, 31, 23, 59, 58);
  EXPECT_EQ(ExpandFileNameRule("{Y2}{M}{D}{H}{m}{S}", "", "", "", "", "", t, ""), "091231235958");
  // Midnight of the first day and a late hour of the last day both stay in month 03; a conversion
  // to UTC could move one of them into a neighbouring month.
  EXPECT_EQ(ExpandFileNameRule("{Y4}_{M2}.db", "", "", "", "", "", LocalTime(2012, 3, 1, 0, 0, 0), ""), "2012_03.db");
  EXPECT_EQ(ExpandFileNameRule("Alarm_{Y4}_{M2}.db", "", "", "", "", "", LocalTime(2012, 3, 31, 23, 0, 0), ""),
            "Alarm_2012_03.db");
}

TEST(FileNameRuleTest, DeviceTextsAreNeverPathsOrTokens) {
  const time_t t = LocalTime(2012, 3, 5, 8, 7, 9);
  struct DeviceCase {
    const char* rule;
    const char* deviceName;
    const char* expected;
  };
  // In the first row, dropping the slashes leaves "....etcpasswd"; only then do all four dots lead
  // the name and go.
  const std::vector<DeviceCase> cases = {
      {"{DEVNM}.mp4", "../../etc/passwd", "etcpasswd.mp4"},  // separators, then leading dots go
      {"{DEVNM}", "..", ""},
      {"{DEVNM}", ".", ""},
      {"{DEVNM}_x", ".hidden", "hidden_x"},
      {"{DEVNM}", "a\\b/c;d*e?f\"g<h>i|j", "abcdefghij"},
      {"{DEVNM}", "tab\there\nnew\x7f" "line", "tabherenewline"},
      {"{DEVNM}-{CHNIDX}", "{CHNIDX}", "{CHNIDX}-3"},  // a substituted text is not expanded again
      {"dir\\{Y4}/x", "", "dir2012x"},                  // the rule's own separators go too
  };
  for (const auto& c : cases) {
    std::string name = ExpandFileNameRule(c.rule, "17", "3", c.deviceName, "", "", t, "");
    EXPECT_EQ(name, c.expected) << c.deviceName;
    EXPECT_EQ(name.find('/'), std::string::npos);
  }
}

TEST(FileNameRuleTest, LongNamesAreCappedKeepingExtensionAndCharacters) {
  // The 400 bytes are 200 characters of two bytes, so a cut in the middle of one would fail
  // IsValidUtf8.
  std::string longName;
  for (int i = 0; i < 200; ++i) longName += "\xC3\xA9";  // 400 bytes of 'é'
  const std::string name = ExpandFileNameRule("{DEVNM}.mp4", "", "", longName, "", "", 0, "");
  EXPECT_LE(name.size(), kMaxRuleFileNameBytes);
  EXPECT_TRUE(IsValidUtf8(name));
  // With a name under 4 bytes the unsigned subtraction below would wrap and substr would throw.
  ASSERT_GE(name.size(), 4u);
  EXPECT_EQ(name.substr(name.size() - 4), ".mp4");

  const std::string plain(300, 'x');
  EXPECT_EQ(CleanFileName(plain).size(), kMaxRuleFileNameBytes);
}

TEST(FileNameRuleTest, SanitizeRemovesOnlyForbiddenCharacters) {
  EXPECT_EQ(SanitizeFileName("a\\/;*?\"<>|b:c.d {Y4}"), "ab:c.d {Y4}");
  EXPECT_EQ(SanitizeFileName(".keep"), ".keep");  // only CleanFileName removes leading dots
}

TEST(FileNameRuleTest, DatabasePathLimit) {
  EXPECT_EQ(WideToUtf8("/tmp/x.db"), "/tmp/x.db");
  // The limit itself still fits; one byte more gives an empty string, not a shortened path that
  // would name another file.
  EXPECT_EQ(WideToUtf8(std::string(kMaxDatabasePathBytes, 'a')).size(), kMaxDatabasePathBytes);
  EXPECT_EQ(WideToUtf8(std::string(kMaxDatabasePathBytes + 1, 'a')), "");
}

}  // namespace
}  // namespace tavix
