/*
 * Runs tables of cases through the free functions that map platform numbers to pages, split lists
 * and key/value pairs, resolve host names and normalize URLs. FakeLookup takes the place of the
 * name resolver: its two callbacks record the hosts asked for and the pauses taken, so the retry
 * can be checked without a real wait. Output strings and slots start with stale text where the
 * function has to replace it. One check in the resolving test uses the system's own resolver
 * instead.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/optionhost/model/PlatformPages.h"

namespace tavix::optionhost {
namespace {

// The page type is not always the number itself: 2 gives 1, 10 gives 5 and 12 gives 2, while 24,
// 52 and even -7 come back unchanged under the name "PlatForm". The blank at the end of "kiGPS "
// belongs to the name and takes part in the comparison.
TEST(PlatformPiecesTest, PlatformNumbersGiveTheirPages) {
  struct Case {
    int32_t number;
    int32_t pageType;
    const char* name;
  };
  const Case cases[] = {
      {2, 1, "qumo"},    {10, 5, "rimo"},     {23, 15, "ruve"},  {24, 24, "PlatForm"}, {3, 0, "PlatForm"},
      {1, 0, "PlatForm"}, {5, 0, "PlatForm"}, {12, 2, "lufen"},  {31, 31, "lufen"},    {34, 34, "kiGPS "},
      {53, 53, "NAKL"},  {52, 52, "PlatForm"}, {0, 0, "PlatForm"}, {-7, -7, "PlatForm"},
  };
  for (const Case& c : cases) {
    const PlatformPage page = PlatformPageForType(c.number);
    EXPECT_EQ(page.pageType, c.pageType) << c.number;
    EXPECT_EQ(page.name, c.name) << c.number;
  }
}

TEST(PlatformPiecesTest, DoubleAmpListsFillSlots) {
  struct Case {
    const char* text;
    size_t maxSlots;
    size_t slotSize;
    // The number of slots filled, or -1 when the text has more pieces than maxSlots. A separator
    // at the end opens one more, empty slot, so "2:a&&10:b&&" gives 3, yet an empty text gives 0.
    int result;
    std::vector<std::string> slots;
  };
  const Case cases[] = {
      {"2:a&&10:b&&", 32, 1024, 3, {"2:a", "10:b", ""}},
      {"2:a&&10:b", 32, 1024, 2, {"2:a", "10:b"}},
      {"&&", 32, 1024, 2, {"", ""}},
      {"", 32, 1024, 0, {}},
      {" x && y ", 32, 1024, 2, {" x ", " y "}},  // no trimming
      {"abcdef&&gh", 32, 4, 2, {"abc", "gh"}},    // a slot keeps slotSize - 1 bytes
      {"a&&b&&c", 2, 1024, -1, {"a", "b"}},       // too many: the first ones stay
  };
  for (const Case& c : cases) {
    // The old entry must be gone in each case, also for the empty text that fills no slot.
    std::vector<std::string> slots{"stale"};
    EXPECT_EQ(SplitDoubleAmpList(c.text, slots, c.maxSlots, c.slotSize), c.result) << c.text;
    EXPECT_EQ(slots, c.slots) << c.text;
  }
}

TEST(PlatformPiecesTest, KeyValueTakesThePartBeforeTheFirstColon) {
  struct Case {
    const char* text;
    // The size counts a terminator: 4 keeps "123" of "123456", and 0 leaves no room even for that,
    // so the call fails.
    size_t keySize;
    int result;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"10:b:c", 32, 0, "10", "b:c"}, {":x", 32, 0, "", "x"},      {"no colon", 32, -1, "", ""},
      {"123456:x", 4, 0, "123", "x"}, {"1:x", 0, -1, "", ""},
  };
  for (const Case& c : cases) {
    // On failure both outputs are emptied, which shows only because they start out filled.
    std::string key = "stale";
    std::string value = "stale";
    EXPECT_EQ(SplitKeyValue(c.text, key, c.keySize, &value), c.result) << c.text;
    EXPECT_EQ(key, c.key) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

// A resolver of fixed answers that counts its calls; the sleep records its pauses.
struct FakeLookup {
  std::map<std::string, std::vector<std::vector<std::string>>> answers;  // per host, per call
  std::vector<std::string> asked;
  std::vector<int> pauses;
  // The callbacks hold this object's address, so the FakeLookup must stay in place and outlive the
  // NameLookup it returns.
  NameLookup Lookup() {
    NameLookup lookup;
    lookup.resolve = [this](const std::string& host) {
      // Counted before the host is added to the list, so the first call for a host has index 0.
      const size_t call = static_cast<size_t>(std::count(asked.begin(), asked.end(), host));
      asked.push_back(host);
      auto it = answers.find(host);
      // A host without an entry, or one asked more often than it has answers, gets an empty list,
      // which stands for a failed lookup.
      if (it == answers.end() || call >= it->second.size()) return std::vector<std::string>{};
      return it->second[call];
    };
    lookup.sleep = [this](int ms) { pauses.push_back(ms); };
    return lookup;
  }
};

TEST(PlatformPiecesTest, NamesResolveWithOneRetryAfterFiftyMilliseconds) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> answers;
    bool ok;
    const char* resolved;
    size_t lookups;
    std::vector<int> pauses;
  };
  const Case cases[] = {
      {"127.0.0.1", {}, true, "127.0.0.1", 0, {}},
      {"cam.local", {{"127.0.0.9", "127.0.0.10"}}, true, "127.0.0.9", 1, {}},
      {"cam.local", {{}, {"127.0.0.8"}}, true, "127.0.0.8", 2, {50}},
      {"cam.local", {{}, {}}, false, "cam.local", 2, {50}},
      {"1.2.3", {}, false, "1.2.3", 2, {50}},  // not dotted IPv4: looked up
  };
  for (const Case& c : cases) {
    FakeLookup fake;
    fake.answers[c.name] = c.answers;
    // The name is input and output: success replaces it with the first address found, failure
    // leaves it as it was. The pause lies between the two lookups, so a second failure adds no
    // further one.
    std::string name = c.name;
    EXPECT_EQ(ResolveHostName(name, fake.Lookup()), c.ok) << c.name;
    EXPECT_EQ(name, c.resolved) << c.name;
    EXPECT_EQ(fake.asked.size(), c.lookups) << c.name;
    EXPECT_EQ(fake.pauses, c.pauses) << c.name;
  }
  // The system's resolver answers loopback names without a network.
  std::string local = "localhost";
  EXPECT_TRUE(ResolveHostName(local, SystemNameLookup()));
  EXPECT_TRUE(IsDottedIpv4(local)) << local;
}

TEST(PlatformPiecesTest, UrlsAreLowerCasedWithTheirHostResolved) {
  struct Case {
    const char* url;
    bool ok;
    const char* host;
    const char* normalized;
  };
  const Case cases[] = {
      {"HTTP://Camera.Example:8080/", true, "127.0.0.5", "http://127.0.0.5:8080/"},
      {"https://camera.example/Local.PNG", true, "127.0.0.5", "https://127.0.0.5/local.png"},
      {"http://127.0.0.3:80/", true, "127.0.0.3", "http://127.0.0.3:80/"},
      {"http://camera.example", true, "127.0.0.5", "http://127.0.0.5"},
      {"ftp://camera.example:21/", false, "", ""},
      {"http://unknown.example:80/", false, "", ""},
      {"http://:80/", false, "", ""},
  };
  for (const Case& c : cases) {
    FakeLookup fake;
    // The key is in lower case and the fake compares exactly, so "Camera.Example" resolves only if
    // the URL is lower-cased before the lookup.
    fake.answers["camera.example"] = {{"127.0.0.5"}};
    const NormalizedUrl out = NormalizeUrl(c.url, fake.Lookup());
    EXPECT_EQ(out.ok, c.ok) << c.url;
    EXPECT_EQ(out.host, c.host) << c.url;
    EXPECT_EQ(out.url, c.normalized) << c.url;
  }
  // Dotted texts only: four numbers of at most 255.
  for (const char* text : {"0.0.0.0", "127.255.255.254", "127.0.0.1"}) EXPECT_TRUE(IsDottedIpv4(text)) << text;
  // "0001.2.3.4" is refused although its first number is just 1, and so is an address followed by
  // a blank.
  for (const char* text : {"256.0.0.1", "1.2.3", "1.2.3.4.5", "1..3.4", "a.b.c.d", "1.2.3.4 ", "", "0001.2.3.4"}) {
    EXPECT_FALSE(IsDottedIpv4(text)) << text;
  }
}

}  // namespace
}  // namespace tavix::optionhost
