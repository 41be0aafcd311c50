/*
 * Drives CDeviceRuleFile against small local web servers: it downloads a rule file into a
 * temporary directory, answers values and switches from it, and fetches a script's text without
 * keeping a file. Each test makes its own directory and lists its entries where leftovers matter.
 * The request log of PictureServer shows what was asked for, and an injected NameLookup makes host
 * names succeed or fail on demand. A download has to succeed before values can be read, and a
 * later failed one takes them away again.
 */
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/optionhost/model/RuleFile.h"
#include "tests/support/PictureServer.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::optionhost {
namespace {

namespace fs = std::filesystem;
using tavix::test::PictureServer;

// Sorted because directory_iterator gives entries in no specified order, and the result is
// compared as a list.
std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A port nobody listens on: a server's, after it stopped.
uint16_t DeadPort() {
  auto server = std::make_unique<PictureServer>();
  // The port must be read while the server still exists; destroying it afterwards leaves the
  // number without a listener.
  const uint16_t port = server->Port();
  server.reset();
  return port;
}

// The odd entries are deliberate inputs: a value of 1,500 bytes is longer than what is returned,
// "[playfunc]" differs in case from the section asked for, and Text is five bytes long, with a
// two-byte character at either end.
const std::string kRules =
    "[CfgFunction]\nVideoColor=1\nLongValue=" + std::string(1500, 'v') + "\n"
    "[playfunc]\nInsert_GPS=1\nHide_IP_Filter=0\nInsert_DNS=yes\nInsert_Lost_Focus=\nOSD_Enable=12x\n"
    "Insert_PTZPoint=-1\nText=\xC3\xA9t\xC3\xA9\n";

TEST(RuleFilePiecesTest, ADownloadedRuleFileAnswersValuesAndSwitches) {
  PictureServer server;
  server.SetFile("/local.png", kRules);
  const fs::path dir = tavix::test::MakeTempDir("program");
  CDeviceRuleFile rules(dir.string());
  EXPECT_EQ(rules.GetValue("PlayFunc", "Insert_GPS", "d"), "") << "no rule file yet: not even the default";
  ASSERT_TRUE(rules.Download("127.0.0.1", server.Port()));
  // The name joins address and port, so the same address with another port gets another file.
  const std::string file = "DevConfig-127.0.0.1-" + std::to_string(server.Port()) + ".ini";
  EXPECT_EQ(rules.Path(), (dir / file).string());
  EXPECT_EQ(tavix::test::ReadFile(dir / file), kRules);
  // The rule file is the sole entry, so the download leaves no temporary file beside it.
  EXPECT_EQ(Entries(dir), std::vector<std::string>{file});
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].method, "GET");
  EXPECT_EQ(server.Requests()[0].path, "/local.png");

  struct Case {
    const char* key;
    int on;
  };
  // A switch is on when the number at the start of its value is not zero: "12x" and "-1" give 1,
  // while "yes", an empty value and a missing key give 0. The case of the key does not matter.
  const Case switches[] = {{"Insert_GPS", 1}, {"insert_gps", 1},        {"Hide_IP_Filter", 0}, {"Insert_DNS", 0},
                           {"Insert_Lost_Focus", 0}, {"OSD_Enable", 1}, {"Insert_PTZPoint", 1}, {"Missing", 0}};
  for (const Case& c : switches) EXPECT_EQ(rules.GetSwitch(CDeviceRuleFile::kSwitchSection, c.key), c.on) << c.key;
  EXPECT_EQ(rules.GetValue("CFGFUNCTION", "videocolor", ""), "1");
  EXPECT_EQ(rules.GetValue("CfgFunction", "Missing", "fallback"), "fallback");
  // 1,500 bytes are cut to 1,023.
  EXPECT_EQ(rules.GetValue("CfgFunction", "LongValue", "").size(), 1023u);

  // The value callback: never more than the caller's size, always terminated, never a
  // split character.
  struct Copy {
    const char* section;
    const char* key;
    size_t size;
    std::string text;
  };
  // The size includes the terminator. Text starts with a two-byte character and a "t": size 4
  // holds all three bytes, size 3 holds the character alone, and size 2 leaves one free byte, too
  // few for it, so the result is empty. A null section or key also gives an empty text.
  const Copy copies[] = {
      {"CfgFunction", "VideoColor", 2048, "1"},
      {"CfgFunction", "LongValue", 2048, std::string(1023, 'v')},
      {"CfgFunction", "LongValue", 8, std::string(7, 'v')},
      {"PlayFunc", "Text", 4, "\xC3\xA9t"},
      {"PlayFunc", "Text", 3, "\xC3\xA9"},
      {"PlayFunc", "Text", 2, ""},
      {"CfgFunction", "Missing", 2048, ""},
      {nullptr, "VideoColor", 2048, ""},
      {"CfgFunction", nullptr, 2048, ""},
  };
  for (const Copy& c : copies) {
    // Eight extra bytes after the stated size keep their '#' only if the copy stops in time.
    std::vector<char> out(c.size + 8, '#');
    rules.CopyConfigValue(out.data(), c.size, c.section, c.key);
    EXPECT_EQ(std::string(out.data()), c.text) << (c.key ? c.key : "null") << " in " << c.size;
    EXPECT_EQ(std::string(out.data() + c.size, 8), std::string(8, '#')) << "past the size";
  }
  // With size 0 not even a terminator may be written, and the null buffer below must be tolerated
  // too.
  char untouched = '#';
  rules.CopyConfigValue(&untouched, 0, "CfgFunction", "VideoColor");
  EXPECT_EQ(untouched, '#');
  rules.CopyConfigValue(nullptr, 16, "CfgFunction", "VideoColor");
}

// Each failure follows a successful download to the same directory, so the test shows that the
// earlier file and its values are dropped and do not live on as outdated rules.
TEST(RuleFilePiecesTest, AFailedDownloadLeavesNoRuleFile) {
  const std::string tooLarge(10 * 1024 * 1024, 'x');
  struct Case {
    const char* name;
    enum { NotFound, TooLarge, NoServer, Unresolved } failure;
  };
  const Case cases[] = {
      {"no rule file on the server", Case::NotFound},
      {"a 10 MiB body", Case::TooLarge},
      {"no web server", Case::NoServer},
      {"a name that does not resolve", Case::Unresolved},
  };
  for (const Case& c : cases) {
    PictureServer server;
    server.SetFile("/local.png", kRules);
    const fs::path dir = tavix::test::MakeTempDir("program");
    std::vector<int> pauses;
    NameLookup lookup;
    // Knows one name; "gone.test" gets an empty list at the first lookup and again at the retry.
    lookup.resolve = [](const std::string& host) {
      return host == "camera.test" ? std::vector<std::string>{"127.0.0.1"} : std::vector<std::string>{};
    };
    lookup.sleep = [&](int ms) { pauses.push_back(ms); };
    CDeviceRuleFile rules(dir.string(), lookup);
    ASSERT_TRUE(rules.Download("camera.test", server.Port())) << c.name;
    // The file name carries the host name as given, not the address it resolved to.
    EXPECT_EQ(rules.Path(), (dir / ("DevConfig-camera.test-" + std::to_string(server.Port()) + ".ini")).string());
    ASSERT_EQ(rules.GetSwitch("PlayFunc", "Insert_GPS"), 1) << c.name;

    std::string address = "camera.test";
    uint16_t port = server.Port();
    // Replaces the file set above with a 404 answer that has no body.
    if (c.failure == Case::NotFound) server.SetRawAnswer([](const tavix::test::PictureRequest& r) {
      return "HTTP/1.1 404 Not Found\r\nCSeq: " + r.cseq + "\r\nContent-Length: 0\r\n\r\n";
    });
    if (c.failure == Case::TooLarge) server.SetFile("/local.png", tooLarge);
    if (c.failure == Case::NoServer) port = DeadPort();
    if (c.failure == Case::Unresolved) address = "gone.test";
    EXPECT_FALSE(rules.Download(address, port)) << c.name;
    EXPECT_EQ(rules.Path(), "") << c.name;
    EXPECT_EQ(rules.GetValue("PlayFunc", "Insert_GPS", "d"), "") << c.name;
    EXPECT_EQ(rules.GetSwitch("PlayFunc", "Insert_GPS"), 0) << c.name;
    EXPECT_TRUE(Entries(dir).empty()) << c.name;
    // Only the unresolved name costs a pause, a single one of 50 ms before the retry; the other
    // failures come after the name is resolved.
    EXPECT_EQ(pauses, c.failure == Case::Unresolved ? std::vector<int>{50} : std::vector<int>{}) << c.name;
  }
}

// Both objects share one directory and one address; only the port in the file name keeps the
// second download from overwriting the first.
TEST(RuleFilePiecesTest, EachControlKeepsItsOwnRuleFile) {
  PictureServer first;
  PictureServer second;
  first.SetFile("/local.png", "[PlayFunc]\nInsert_GPS=1\n");
  second.SetFile("/local.png", "[PlayFunc]\nInsert_GPS=0\nInsert_DNS=1\n");
  const fs::path dir = tavix::test::MakeTempDir("program");
  CDeviceRuleFile a(dir.string());
  CDeviceRuleFile b(dir.string());
  ASSERT_TRUE(a.Download("127.0.0.1", first.Port()));
  ASSERT_TRUE(b.Download("127.0.0.1", second.Port()));
  EXPECT_NE(a.Path(), b.Path());
  EXPECT_EQ(a.GetSwitch("PlayFunc", "Insert_GPS"), 1);
  EXPECT_EQ(a.GetSwitch("PlayFunc", "Insert_DNS"), 0);
  EXPECT_EQ(b.GetSwitch("PlayFunc", "Insert_GPS"), 0);
  EXPECT_EQ(b.GetSwitch("PlayFunc", "Insert_DNS"), 1);
  // An empty address changes nothing.
  EXPECT_FALSE(b.Download("", first.Port()));
  EXPECT_EQ(b.GetSwitch("PlayFunc", "Insert_DNS"), 1);
  // One request for each successful download, so the call with an empty address contacted neither
  // server.
  EXPECT_EQ(first.Requests().size() + second.Requests().size(), 2u);
}

TEST(RuleFilePiecesTest, TheWebPageTextComesByTheSameRoad) {
  PictureServer server;
  const std::string olp = std::string(3000, ' ') + "ver='#version=2,0,1,7' ;";
  server.SetFile("/olp.js", olp);
  const fs::path dir = tavix::test::MakeTempDir("program");
  CDeviceRuleFile rules(dir.string());
  // Without a third argument the file asked for is olp.js.
  EXPECT_EQ(rules.FetchText("127.0.0.1", server.Port()), olp);
  EXPECT_EQ(server.Requests().back().path, "/olp.js");
  EXPECT_EQ(rules.FetchText("127.0.0.1", server.Port(), "missing.js"), "");
  // One byte over the limit gives an empty text, not a shortened one.
  server.SetFile("/olp.js", std::string(CDeviceRuleFile::kMaxBytes + 1, 'x'));
  EXPECT_EQ(rules.FetchText("127.0.0.1", server.Port()), "");
  EXPECT_EQ(rules.FetchText("", server.Port()), "");
  EXPECT_TRUE(Entries(dir).empty()) << "nothing is left behind";
  EXPECT_EQ(rules.Path(), "") << "the rule file is not touched";
}

TEST(RuleFilePiecesTest, FileNamesKeepToPlainCharacters) {
  EXPECT_EQ(CDeviceRuleFile::FileNameFor("10.0.0.2", 80), "DevConfig-10.0.0.2-80.ini");
  // Slashes and blanks become underscores while dots stay, so an address cannot lead the file into
  // another directory.
  EXPECT_EQ(CDeviceRuleFile::FileNameFor("../etc/x y", 8080), "DevConfig-.._etc_x_y-8080.ini");
}

}  // namespace
}  // namespace tavix::optionhost
