/*
 * Checks how the control variant is chosen from the tag in the parameter text, the device type and
 * the version found in a web text. RuleIni writes the lists of special types and versions, and
 * SystemRecord and NetworkRecord build the two records that a FakeDevice serves. ChooseVariant
 * gets these with a fetch callback, and the device's call log and the fetched address show how far
 * the choice went before it stopped. The list and version functions are also tested on their own.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/optionhost/model/VariantLists.h"
#include "tests/controls/optionhost/model/PiecesFakeSdk.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::optionhost {
namespace {

// Writes lists with gaps: of the four counted types the second is empty and the third is missing,
// and the fifth lies beyond the count, so two remain. The second version has 1,500 bytes and is
// read back as 1,023.
std::string RuleIni() {
  const auto dir = tavix::test::MakeTempDir("rules");
  const std::string path = (dir / "Rules.ini").string();
  const std::string longItem(1500, 'L');
  EXPECT_TRUE(tavix::test::WriteFile(path,
                                     "[specialsetting]\n"
                                     "CfgOCXSpecialDevType_Count=4\n"
                                     "CfgOCXSpecialDevType1=HDC-9000\n"
                                     "CfgOCXSpecialDevType2=\n"
                                     "CfgOCXSpecialDevType4=HDC-7000\n"
                                     "CfgOCXSpecialDevType5=NotCounted\n"
                                     "CfgOCXSpecialOCXVersion_Count=2\n"
                                     "cfgocxspecialocxversion1=2,0,1,7\n"
                                     "CfgOCXSpecialOCXVersion2=" + longItem + "\n"));
  return path;
}

TEST(VariantPiecesTest, ListsKeepTheCountedNonEmptyItemsInKeyOrder) {
  CSpecialSettingLists lists;
  lists.Load(RuleIni());
  EXPECT_EQ(lists.DevTypes(), (std::vector<std::string>{"HDC-9000", "HDC-7000"}));
  ASSERT_EQ(lists.OcxVersions().size(), 2u);
  // Its key is written in lower case in the file and is found all the same.
  EXPECT_EQ(lists.OcxVersions()[0], "2,0,1,7");
  EXPECT_EQ(lists.OcxVersions()[1], std::string(1023, 'L'));
  EXPECT_TRUE(lists.IsSpecialDevType("HDC-9000"));
  // Types compare with case, unlike the keys.
  EXPECT_FALSE(lists.IsSpecialDevType("hdc-9000"));
  // A version counts as special when it contains a listed one: "2,0,1,7" lies inside "v2,0,1,7b".
  EXPECT_TRUE(lists.IsSpecialVersion("v2,0,1,7b"));
  // Loading another file starts afresh.
  lists.Load((tavix::test::MakeTempDir("none") / "missing.ini").string());
  EXPECT_TRUE(lists.DevTypes().empty());
  EXPECT_TRUE(lists.OcxVersions().empty());
}

TEST(VariantPiecesTest, TheWebVersionLiesBetweenTheMarkAndTheFirstQuoteBlank) {
  struct Case {
    std::string text;
    std::string version;
  };
  // The closing quote and blank are searched for after the mark: in the second text the earlier
  // "x' " is passed over and "3,1" remains. A quote without a blank after it does not end a
  // version.
  const Case cases[] = {
      {"var a='#version=2,0,1,7' ;", "2,0,1,7"},
      {"x' y #version=3,1' z' ", "3,1"},
      {"no mark' here", "no mark"},  // without a mark the cut starts at the beginning
      {"#version=2,0,1,7'", ""},     // no "' "
      {"", ""},
      {std::string(1500, ' ') + "#version=9,9' ", "9,9"},  // past the first 1,023 bytes
  };
  // Only 40 characters go into the message, since one text is longer than 1,500.
  for (const Case& c : cases) EXPECT_EQ(WebVersionOf(c.text), c.version) << c.text.substr(0, 40);
}

std::vector<uint8_t> SystemRecord(const std::string& typeText) {
  std::vector<uint8_t> record(kSystemRecordSize, 0);
  record[kDeviceTypeNumberAt] = 20;
  test::PutText(record, kDeviceTypeTextAt, typeText);
  return record;
}

// The port is stored low byte first: 8081 is 0x1F91, so 0x91 comes before 0x1F.
std::vector<uint8_t> NetworkRecord(uint16_t httpPort) {
  std::vector<uint8_t> record(kNetworkRecordSize, 0);
  record[kHttpPortAt] = static_cast<uint8_t>(httpPort & 0xFF);
  record[kHttpPortAt + 1] = static_cast<uint8_t>(httpPort >> 8);
  return record;
}

// The steps run from cheap to costly and stop early. The tag decides without a device call. A type
// text that is not empty settles the matter, listed or not. Only an empty one leads on to the
// network record, which supplies the web port, and then to the fetch.
TEST(VariantPiecesTest, TheChoiceFollowsTagTypeAndWebVersion) {
  const std::string rules = RuleIni();
  // Puts the mark behind 2,000 other bytes; the version "2,0,1,7,5" matches because it contains
  // the listed "2,0,1,7".
  const std::string pastFirstChunk = std::string(2000, 'x') + "#version=2,0,1,7,5' more";
  struct Case {
    const char* name;
    std::string paramText;
    int32_t login;
    std::string ruleIni;
    bool systemServed;
    std::string typeText;
    bool networkServed;
    std::string olp;
    std::string variant;
    // The expected device calls in order, as "config <record>/<channel> <timeout in ms>". An empty
    // list means the device was not asked.
    std::vector<std::string> calls;
    std::string fetched;  // "<address>:<port>", empty: no fetch
  };
  const std::vector<Case> cases = {
      {"forced by the tag", "Exparam[]=OcxTag[:]OCX_IPC_HD\r\nIP[:]10.0.0.1", 0, "", false, "", false, "",
       kHdVariant, {}, ""},
      {"listed type", "10.0.0.1", 5, rules, true, "HDC-9000", true, "", kHdVariant, {"config 1/0 3000"}, ""},
      {"type in other case", "10.0.0.1", 5, rules, true, "hdc-9000", true, "", "", {"config 1/0 3000"}, ""},
      {"unlisted type", "10.0.0.1", 5, rules, true, "DVR-16", true, "#version=2,0,1,7' ", "",
       {"config 1/0 3000"}, ""},
      {"web version", "Exparam[]=IP[:]10.0.0.1", 5, rules, true, "", true, "v='#version=1,2,0,1,7,3' ;",
       kHdVariant, {"config 1/0 3000", "config 2/0 3000"}, "10.0.0.1:8081"},
      {"version past 1,023 bytes", "10.0.0.1", 5, rules, true, "", true, pastFirstChunk, kHdVariant,
       {"config 1/0 3000", "config 2/0 3000"}, "10.0.0.1:8081"},
      {"unlisted version", "10.0.0.1", 5, rules, true, "", true, "#version=1,0' ", "",
       {"config 1/0 3000", "config 2/0 3000"}, "10.0.0.1:8081"},
      {"no network record: port 80", "10.0.0.1", 5, rules, true, "", false, "#version=2,0,1,7' ", kHdVariant,
       {"config 1/0 3000", "config 2/0 3000"}, "10.0.0.1:80"},
      {"no address", "Exparam[]=OcxTag[:]\r\n", 5, rules, true, "", true, "#version=2,0,1,7' ", "",
       {"config 1/0 3000"}, ""},
      {"system record refused", "10.0.0.1", 5, rules, false, "HDC-9000", true, "", "", {"config 1/0 3000"}, ""},
      {"no rule INI", "10.0.0.1", 5, "", true, "HDC-9000", true, "", "", {}, ""},
      {"no login", "10.0.0.1", 0, rules, true, "HDC-9000", true, "", "", {}, ""},
  };
  for (const Case& c : cases) {
    test::FakeDevice device;
    // A record that is not put here is refused by the device. A refused system record ends the
    // choice, while a refused network record just falls back to port 80.
    if (c.systemServed) device.channelConfigs[{1, 0}] = SystemRecord(c.typeText);
    if (c.networkServed) device.channelConfigs[{2, 0}] = NetworkRecord(8081);
    const HostSdkApi api = device.Api();
    std::string fetched;
    // Notes address and port, so an empty string afterwards proves that no fetch took place.
    const WebTextFetch fetch = [&](const std::string& address, uint16_t port) {
      fetched = address + ":" + std::to_string(port);
      return c.olp;
    };
    CSpecialSettingLists lists;
    const VariantQuery query{c.login, false, c.paramText, c.ruleIni};
    EXPECT_EQ(ChooseVariant(api, query, lists, fetch), c.variant) << c.name;
    EXPECT_EQ(device.calls, c.calls) << c.name;
    EXPECT_EQ(fetched, c.fetched) << c.name;
  }
}

TEST(VariantPiecesTest, LongTimeoutsWaitAMinute) {
  test::FakeDevice device;
  // The empty type text makes the choice go on to the second record, so the long timeout shows in
  // both calls.
  device.channelConfigs[{1, 0}] = SystemRecord("");
  const HostSdkApi api = device.Api();
  CSpecialSettingLists lists;
  const VariantQuery query{5, true, "10.0.0.1", RuleIni()};
  ChooseVariant(api, query, lists, [](const std::string&, uint16_t) { return std::string(); });
  EXPECT_EQ(device.calls, (std::vector<std::string>{"config 1/0 60000", "config 2/0 60000"}));
  EXPECT_EQ(lists.DevTypes().size(), 2u) << "the lists are loaded on the way";
}

}  // namespace
}  // namespace tavix::optionhost
