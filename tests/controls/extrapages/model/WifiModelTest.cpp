// The Wi-Fi page's model on hand-written records: the key rules each type and format
// announce and enforce, the checks before a save, what a save writes (the key area cleared
// first), the search rows and what a double click takes from one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/extrapages/model/WifiModel.h"

namespace tavix::extrapages {
namespace wifi_model_test {
namespace {

using namespace wifi;

TEST(WifiModel, KeysMustBeWhatThePromptAnnounces) {
  struct Case {
    int type;
    bool ascii;
    std::string key;
    bool fits;
  };
  const std::string hex64(64, 'a');
  // WEP takes an exact length: 5 characters or 10 hex digits for 64 bits, 13 or 26 for 128. WPA
  // takes 8 to 63 characters, or exactly 64 hex digits. The rows sit on both sides of these
  // limits, and "012345678g" has the right length but a wrong digit.
  const Case cases[] = {
      {kWep64, true, "abcde", true},        {kWep64, true, "abcd", false},
      {kWep64, true, "abcdef", false},      {kWep64, false, "0123456789", true},
      {kWep64, false, "012345678g", false}, {kWep64, false, "012345678", false},
      {kWep128, true, "abcdefghijklm", true}, {kWep128, true, "abcdefghijkl", false},
      {kWep128, false, std::string(26, 'F'), true}, {kWep128, false, std::string(26, 'x'), false},
      {kWpaAes, true, "12345678", true},    {kWpaAes, true, "1234567", false},
      {kWpaTkip, true, std::string(63, 'k'), true}, {kWpaTkip, true, std::string(64, 'k'), false},
      {kWpaAes, false, hex64, true},        {kWpaAes, false, std::string(63, 'a'), false},
      {kWpaAes, false, std::string(63, 'a') + "z", false},
      {kWpaAes, true, "caf\xC3\xA9-key", false},  // not ASCII
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyFits(c.type, c.ascii, c.key), c.fits) << c.type << " " << c.ascii << " " << c.key;
    // An accepted key must fit the announced limit, or the rule would allow a key that can't be
    // typed in. Refused keys count as 0 and pass.
    EXPECT_LE(c.fits ? c.key.size() : 0u, static_cast<size_t>(KeyRuleOf(c.type, c.ascii).limit));
  }
  EXPECT_STREQ(KeyRuleOf(kWep64, true).prompt, "Please input 5 ASIIC !");
  EXPECT_STREQ(KeyRuleOf(kWep128, false).prompt, "Please input 26 HEX  !");
  EXPECT_EQ(KeyRuleOf(kWpaTkip, true).limit, 63);
  EXPECT_EQ(KeyRuleOf(kWpaAes, false).limit, 64);
  // Three bytes would end inside the two-byte character, so the cut goes back to two.
  EXPECT_EQ(CutKey("ab\xC3\xA9", 3), "ab");  // never half a character
}

// A choice that passes all checks, for the tests to break in one place. keyIndex counts from 0, so
// the active key "abcde" is the one Check reports as 2.
Choice WepChoice() {
  Choice c;
  c.enable = true;
  c.ssid = "Lab";
  c.encryptionOn = true;
  c.typeItem = kWep64;
  c.ascii = true;
  c.keyIndex = 1;
  c.keys = {"", "abcde", "", ""};
  c.checks = c.keys;
  return c;
}

TEST(WifiModel, ChecksNameTheFirstMismatchThenTheBadKeyInUse) {
  Choice c = WepChoice();
  EXPECT_EQ(Check(c).refusal, Refusal::None);
  c.checks[1] = "abcdX";
  EXPECT_EQ(Check(c).refusal, Refusal::Mismatch);
  EXPECT_EQ(Check(c).key, 2);
  EXPECT_EQ(MismatchText(2), "Input Keys int ID 2 are differ!");
  c = WepChoice();
  // Key and repeat are changed together; otherwise the mismatch would be reported first and the
  // length rule not reached.
  c.keys[1] = c.checks[1] = "abcd";  // the active key, four characters
  EXPECT_EQ(Check(c).refusal, Refusal::BadKey);
  EXPECT_EQ(Check(c).key, 2);
  c = WepChoice();
  // Empty unused keys pass, as the unchanged choice shows. A given one is held to the same five
  // characters, and this one has seven.
  c.keys[3] = c.checks[3] = "toolong";  // an unused key must fit too when given
  EXPECT_EQ(Check(c).key, 4);
  c = WepChoice();
  c.encryptionOn = false;
  // The repeat still says "abcde", so this would be both a mismatch and a bad key if encryption
  // were on.
  c.keys[1] = "x";
  EXPECT_EQ(Check(c).refusal, Refusal::None) << "keys do not count with encryption off";
}

TEST(WifiModel, ASaveClearsTheKeyAreaAndKeepsTheRest) {
  Record r{};
  // Fills the record with a visible value, so cleared bytes and bytes left alone can be told
  // apart.
  std::memset(&r, 0x5A, sizeof r);
  Choice c = WepChoice();
  c.typeItem = kWpaAes;
  c.keys = {"short-key", "", "", ""};
  c.checks = c.keys;
  Store(c, r);
  // The record stores the opposite of the choice: enable true gives disabled 0.
  EXPECT_EQ(r.disabled, 0);
  EXPECT_STREQ(r.ssid, "Lab");
  EXPECT_EQ(r.encryption, 5);
  EXPECT_EQ(r.keyFormat, 1);
  // The active index is stored as chosen even for WPA, while the WPA key itself goes to the first
  // slot.
  EXPECT_EQ(r.keyIndex, 1);
  EXPECT_STREQ(&r.keys[0][0], "short-key");
  // "short-key" takes bytes 0 to 8. From 9 on, the loop runs through the rest of the first slot
  // and the other three, which must all be zero.
  for (size_t i = 9; i < sizeof r.keys; ++i) EXPECT_EQ((&r.keys[0][0])[i], 0) << i;
  for (uint8_t b : r.reserved184) EXPECT_EQ(b, 0x5A);
  // WEP: each key in its slot, the last byte of each slot 0.
  c = WepChoice();
  c.keys = {"11111", "22222", "33333", "44444"};
  c.checks = c.keys;
  Store(c, r);
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(std::string(r.keys[n]), std::string(5, static_cast<char>('1' + n)));
    EXPECT_EQ(r.keys[n][31], 0);
  }
  c.encryptionOn = false;
  c.enable = false;
  Store(c, r);
  EXPECT_EQ(r.encryption, 0);
  EXPECT_EQ(r.disabled, 1);
  // The choice still holds four keys here. With encryption off none of them is written, and the
  // ones from the save before are wiped.
  for (size_t i = 0; i < sizeof r.keys; ++i) EXPECT_EQ((&r.keys[0][0])[i], 0);
}

TEST(WifiModel, ShowsTheKeysOfTheEncryption) {
  Record r{};
  std::strcpy(r.keys[0], "one");
  std::strcpy(r.keys[2], "three");
  struct Case {
    int32_t encryption;
    int typeItem;
    std::array<std::string, 4> keys;
  };
  // WEP shows all four slots, WPA only the first, so "three" is hidden for 4 and 5. Off and the
  // unknown 9 show no keys and fall back to the 64-bit WEP item.
  const Case cases[] = {
      {0, kWep64, {"", "", "", ""}},
      {1, kWep64, {"one", "", "three", ""}},
      {3, kWep128, {"one", "", "three", ""}},
      {4, kWpaTkip, {"one", "", "", ""}},
      {5, kWpaAes, {"one", "", "", ""}},
      {9, kWep64, {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    r.encryption = c.encryption;
    EXPECT_EQ(TypeItemOf(c.encryption), c.typeItem) << c.encryption;
    EXPECT_EQ(KeysOf(r), c.keys) << c.encryption;
  }
}

TEST(WifiModel, SearchRowsListTenAndNameUnknownValues) {
  SearchRecord r{};
  // More than the ten rows that are listed, so the count from the device must be held down.
  r.count = 12;
  for (int n = 0; n < 12; ++n) std::snprintf(r.entries[n].ssid, sizeof r.entries[n].ssid, "N%d", n);
  // Values without a name: the mode is shown as "Auto" and the encryption as "XXXXXXX".
  r.entries[0].linkMode = 7;
  r.entries[0].encryption = 9;
  r.entries[1].linkMode = 1;
  r.entries[1].encryption = 3;
  r.entries[2].linkMode = 2;
  r.entries[2].encryption = 0;
  std::memset(r.entries[3].ssid, 'S', sizeof r.entries[3].ssid);  // no terminator
  const std::vector<SearchRow> rows = SearchRows(r);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0].ssid, "N0");
  EXPECT_STREQ(rows[0].mode, "Auto");
  EXPECT_STREQ(rows[0].encryption, "XXXXXXX");
  EXPECT_STREQ(rows[1].mode, "Adhoc");
  EXPECT_STREQ(rows[1].encryption, "WEP128bit");
  EXPECT_STREQ(rows[2].mode, "Infrastructure");
  EXPECT_STREQ(rows[2].encryption, "off");
  // The name fills its 36 bytes without a zero, so the row has to stop at the field's size and not
  // read into what follows.
  EXPECT_EQ(rows[3].ssid, std::string(36, 'S'));
  r.count = 3;
  EXPECT_EQ(SearchRows(r).size(), 3u);
}

TEST(WifiModel, APickedRowSetsHexKeysForAKnownEncryption) {
  // The prefix makes a translated text differ from the plain one, so the test can tell which of
  // the two PickRow compares with.
  const auto tr = [](const std::string& t) { return "T_" + t; };
  Picked p = PickRow(std::string(40, 'x'), "T_Adhoc", "T_WEP128bit", tr);
  // The 36-byte field keeps one byte for the terminator, so 40 characters are cut to 35.
  EXPECT_EQ(p.ssid.size(), 35u);
  EXPECT_EQ(p.linkMode, 1);
  EXPECT_EQ(p.encryption, 3);
  Record r{};
  r.keyFormat = 1;
  ApplyPicked(p, r);
  // Encryption 3 was recognised, so the format goes from 1, characters, to 0, hex.
  EXPECT_EQ(r.keyFormat, 0);
  EXPECT_EQ(std::string(r.ssid), std::string(35, 'x'));
  p = PickRow("A", "Adhoc", "T_off", tr);  // untranslated texts match nothing
  EXPECT_EQ(p.linkMode, 0);
  EXPECT_EQ(p.encryption, 0);
  r.keyFormat = 1;
  ApplyPicked(p, r);
  // "T_off" gives encryption 0, and for that ApplyPicked leaves the key format as it was.
  EXPECT_EQ(r.keyFormat, 1);
}

}  // namespace
}  // namespace wifi_model_test
}  // namespace tavix::extrapages
