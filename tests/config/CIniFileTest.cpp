/*
 * An INI accessor is checked against real files in a temporary folder, by comparing the values it
 * reads and the exact text it writes. It works on the file named by its path at the time of each
 * call, so the tests rewrite the file or change the path under a living accessor and expect the
 * next read to follow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/CIniFile.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

// GoogleTest builds a new fixture object for each test, so each one starts with an empty folder.
// Path only joins names and creates no file.
class CIniFileTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name = "a.ini") { return (folder_ / name).string(); }
  std::filesystem::path folder_ = test::MakeTempDir("ini");
};

TEST_F(CIniFileTest, MissingFileGivesDefaultsAndAWriteCreatesIt) {
  CIniFile ini(Path());
  EXPECT_EQ(ini.ReadString("S", "K", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadInt("S", "K", 7), 7);
  EXPECT_EQ(ini.ReadBool("S", "K", 1), 1);
  EXPECT_EQ(ini.ReadLong("S", "K", 500), 500);
  EXPECT_FALSE(std::filesystem::exists(Path()));
  EXPECT_TRUE(ini.WriteString("Sec", "Key", "v"));
  EXPECT_EQ(test::ReadFile(Path()), "[Sec]\nKey=v\n");
}

// The default applies to a missing key alone. A stored "2" or "yes" reads as 0 even when the
// default is 1.
TEST_F(CIniFileTest, ReadBoolIsOnOnlyForOne) {
  struct Case {
    const char* stored;  // nullptr: key missing
    int defaultValue;
    int expected;
  };
  const std::vector<Case> cases = {
      {"1", 0, 1}, {"2", 1, 0}, {"-1", 1, 0}, {"yes", 1, 0}, {"0", 1, 0}, {nullptr, 1, 1}, {nullptr, 0, 0},
  };
  CIniFile ini(Path());
  for (const Case& c : cases) {
    test::WriteFile(Path(), c.stored ? std::string("[S]\nK=") + c.stored + "\n" : "[S]\n");
    EXPECT_EQ(ini.ReadBool("S", "K", c.defaultValue), c.expected) << (c.stored ? c.stored : "(missing)");
  }
}

// Leading blanks are skipped and reading stops at the first non-digit, so " 42abc" gives 42. Text
// without digits gives 0, not the default 500, and a number too large for an int is held at
// 2147483647.
TEST_F(CIniFileTest, ReadLongConvertsLeadingDigits) {
  struct Case {
    const char* stored;
    int expected;
  };
  const std::vector<Case> cases = {{"-25", -25}, {" 42abc", 42}, {"abc", 0}, {"99999999999", 2147483647}};
  CIniFile ini(Path());
  for (const Case& c : cases) {
    test::WriteFile(Path(), std::string("[S]\nK=") + c.stored + "\n");
    EXPECT_EQ(ini.ReadLong("S", "K", 500), c.expected) << c.stored;
  }
}

TEST_F(CIniFileTest, WritesStoreDecimalTextAndSwitchesAsDigits) {
  CIniFile ini(Path());
  EXPECT_TRUE(ini.WriteBool("S", "On", 1));
  EXPECT_TRUE(ini.WriteBool("S", "Off", 0));
  EXPECT_TRUE(ini.WriteInt("S", "Int", -12));
  EXPECT_TRUE(ini.WriteLong("S", "Long", 500));
  EXPECT_EQ(test::ReadFile(Path()), "[S]\nOn=1\nOff=0\nInt=-12\nLong=500\n");
}

TEST_F(CIniFileTest, LongValueIsCutWithoutSplittingACharacter) {
  CIniFile ini(Path());
  // Values are cut at 1023 bytes, but U has 1022 letters and then a two-byte character. Stopping
  // at 1023 would split it, so it is kept whole, giving 1024 bytes, and the "z" is dropped.
  test::WriteFile(Path(), "[S]\nK=" + std::string(1500, 'x') + "\nU=" + std::string(1022, 'y') + "\xC3\xA9" + "z\n");
  EXPECT_EQ(ini.ReadString("S", "K", ""), std::string(1023, 'x'));
  EXPECT_EQ(ini.ReadString("S", "U", ""), std::string(1022, 'y') + "\xC3\xA9");
}

TEST_F(CIniFileTest, ReplacingThePathRepointsTheAccessor) {
  test::WriteFile(Path("one.ini"), "[S]\nK=one\n");
  test::WriteFile(Path("two.ini"), "[S]\nK=two\n");
  CIniFile ini(Path("one.ini"));
  EXPECT_EQ(ini.ReadString("S", "K", ""), "one");
  ini.path = Path("two.ini");
  EXPECT_EQ(ini.ReadString("S", "K", ""), "two");
}

TEST_F(CIniFileTest, WriteIntoMissingFolderFailsAndCreatesNothing) {
  CIniFile ini(Path("missing/a.ini"));
  // A write creates a missing file but not a missing folder.
  EXPECT_FALSE(ini.WriteInt("S", "K", 1));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "missing"));
}

}  // namespace
}  // namespace tavix
