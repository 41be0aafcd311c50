/*
 * Checks the text helpers of the option host: parameter texts, shifted user names, paths below the
 * module folder and texts looked up in a language file. Parameter texts are tested by reading, by
 * adding entries and by parsing back what DeviceWindowParamText builds. The tests share no state,
 * and the language test writes its own file into a temporary folder.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/optionhost/model/ExParamText.h"
#include "controls/optionhost/model/HostTexts.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::optionhost {
namespace {

TEST(ParamTextPiecesTest, KeysReadWithoutCaseTheLastNonEmptyLineWinning) {
  struct Case {
    const char* text;
    const char* key;
    const char* value;
  };
  // The prefix Exparam[]= is matched with case and marks the parameter form, while keys ignore
  // case. A line splits at its first [:], so a later one stays in the value. Text without the
  // prefix is taken whole as the value of IP, and other keys read as empty.
  const Case cases[] = {
      {"Exparam[]=IP[:]10.1.2.3", "IP", "10.1.2.3"},  // no final line break
      {"  Exparam[]=IP[:] 10.1.2.3 \r\n", "IP", "10.1.2.3"},
      {"Exparam[]=IP[:]10.1.2.3\r\nIP[:]10.9.9.9\r\n", "IP", "10.9.9.9"},
      {"Exparam[]=IP[:]10.1.2.3\r\nIP[:]  \r\n", "IP", "10.1.2.3"},
      {"Exparam[]=IP[:]10.1.2.3\r\n", "ip", "10.1.2.3"},
      {"Exparam[]=\tOcxTag [:]OCX_IPC_HD\r\nPORT[:]8000\r\n", "ocxtag", "OCX_IPC_HD"},
      {"Exparam[]=IniFile[:]/x/a[:]b.ini\r\n", "IniFile", "/x/a[:]b.ini"},
      {"Exparam[]=IP[:]10.1.2.3\r\n", "PORT", ""},
      {"Exparam[]=no separator\r\n[:]orphan\r\n", "IP", ""},
      {"Exparam[]=", "IP", ""},
      {" 10.1.2.3 ", "IP", "10.1.2.3"},  // bare address
      {"10.1.2.3", "PORT", ""},
      {"exparam[]=IP[:]10.1.2.3", "IP", "exparam[]=IP[:]10.1.2.3"},  // lower-case prefix: bare
      {"", "IP", ""},
  };
  for (const Case& c : cases) {
    const CExParamText text(c.text);
    EXPECT_EQ(text.Get(c.key), c.value) << c.text << " / " << c.key;
  }
}

TEST(ParamTextPiecesTest, EntriesAreAddedOnlyToTheParameterForm) {
  CExParamText text("Exparam[]=OcxTag[:]X");
  // The old text had no line break, so one is put in before the new entry. The added line keeps
  // the blank before the address and loses the one after it, and Get trims what is left.
  EXPECT_EQ(text.AddEntry(ExParamEntry("IP", " 10.0.0.7 ")), "Exparam[]=OcxTag[:]X\r\nIP[:] 10.0.0.7\r\n");
  EXPECT_EQ(text.Get("IP"), "10.0.0.7");
  EXPECT_EQ(text.Get("OcxTag"), "X");

  CExParamText bare("10.0.0.1");
  // A bare address has no place for entries, so the text comes back unchanged.
  EXPECT_EQ(bare.AddEntry("IP[:]10.0.0.7"), "10.0.0.1");
  EXPECT_EQ(bare.Get("IP"), "10.0.0.1");

  const std::string window = DeviceWindowParamText("192.0.2.5", "/opt/tavix/Rules.ini");
  EXPECT_EQ(window, "Exparam[]=IP[:]192.0.2.5\r\nIniFile[:]/opt/tavix/Rules.ini\r\n");
  const CExParamText parsed(window);
  EXPECT_EQ(parsed.Get("IP"), "192.0.2.5");
  EXPECT_EQ(parsed.Get("INIFILE"), "/opt/tavix/Rules.ini");
}

TEST(ParamTextPiecesTest, ShiftedUserNamesHaveTheVariantsShape) {
  // A zero padding byte plus the shift is the shift itself, so this is what padding looks like in
  // the result.
  const char s = static_cast<char>(kUserNameShift);
  const auto up = [](char c) { return static_cast<char>(c + kUserNameShift); };
  // Short names fill an 8-byte field, the padding shifted too.
  EXPECT_EQ(ShiftUserName("abc"), (std::string{up('a'), up('b'), up('c'), s, s, s, s, s}));
  EXPECT_EQ(ShiftUserName(""), std::string(8, s));
  // From 8 bytes on only the first byte moves; names stop at 31 bytes.
  EXPECT_EQ(ShiftUserName("operator"), std::string(1, up('o')) + "perator");
  const std::string longName(40, 'q');
  // The 40 bytes are cut to 31: one shifted byte and 30 plain ones.
  EXPECT_EQ(ShiftUserName(longName), std::string(1, up('q')) + std::string(30, 'q'));
  // Bytes wrap instead of overflowing.
  EXPECT_EQ(static_cast<unsigned char>(ShiftUserName("\xFE")[0]), (0xFE + kUserNameShift) & 0xFF);
}

TEST(ParamTextPiecesTest, RelativePathsResolveUnderTheModuleFolder) {
  struct Case {
    const char* path;
    const char* folder;
    const char* resolved;
  };
  // The folder may come with or without its closing slash. Blanks are trimmed before the path is
  // tested for being absolute, and an empty path gives the folder itself.
  const Case cases[] = {
      {"Lang/English.ini", "/opt/tavix/lib/", "/opt/tavix/lib/Lang/English.ini"},
      {"  DevConfig.ini ", "/opt/tavix/lib", "/opt/tavix/lib/DevConfig.ini"},
      {"/etc/rules.ini", "/opt/tavix/lib/", "/etc/rules.ini"},
      {" /etc/rules.ini\t", "/opt/tavix/lib/", "/etc/rules.ini"},
      {"", "/opt/tavix/lib/", "/opt/tavix/lib/"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveModulePath(c.path, c.folder), c.resolved) << c.path;
  const std::string own = OwnModuleFolder();
  // Has to stop the test, because back() on an empty string is undefined.
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(own.back(), '/');
}

TEST(ParamTextPiecesTest, HostTextsSkipValuesStartingWithZero) {
  const auto dir = tavix::test::MakeTempDir("lang");
  const std::string ini = (dir / "English.ini").string();
  // GPS stands only in the other section, so looking it up must give the key back. The long value
  // has 400 characters, of which 299 are returned.
  ASSERT_TRUE(tavix::test::WriteFile(ini, "[String]\nConfiguration=Device setup\nZero=0\nUnit=0 s\nEmpty=\n"
                                   "Long=" + std::string(400, 'w') + "\n[Other]\nGPS=elsewhere\n"));
  struct Case {
    const char* key;
    std::string text;
  };
  const Case cases[] = {
      {"Configuration", "Device setup"}, {"configuration", "Device setup"}, {"Zero", "Zero"},
      {"Unit", "Unit"},                   {"Empty", "Empty"},               {"GPS", "GPS"},
      {"", ""},                           {"Long", std::string(299, 'w')},
  };
  const CHostTexts texts(ini);
  for (const Case& c : cases) EXPECT_EQ(texts.Text(c.key), c.text) << c.key;
  // A file that is missing, or was never named, gives the key itself as the text.
  EXPECT_EQ(GetHostLangText((dir / "missing.ini").string(), "Configuration"), "Configuration");
  EXPECT_EQ(CHostTexts().Text("Configuration"), "Configuration");
}

}  // namespace
}  // namespace tavix::optionhost
