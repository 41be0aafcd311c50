// The alarm information output rules store and its file.
#include <gtest/gtest.h>

#include <barrier>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/alarms/CAlarmInfoOutput.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

// Holds a repeated key, an element without PlusInfo and a non-ASCII text. A rule's key is device *
// 10000 + type * 1000 + index, so the last element has 4 * 10000 + 1 * 1000 + 5 = 41005.
const char* kValid =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<AlarmInfoOutput AlarmInfoOutputRule=\"{DEVNM}/{CHNNM}\" OtherAlarmTypeOutputEnable=\"1\" "
    "OtherAlarmTypePlusInfo=\"others\">\n"
    "<Channel DevID=\"3\" ChannelType=\"0\" ChannelIndex=\"2\" PlusInfo=\"first\"/>\n"
    "<Channel DevID=\"3\" ChannelType=\"0\" ChannelIndex=\"2\" PlusInfo=\"second\"/>\n"
    "<Channel DevID=\"3\" ChannelType=\"1\" ChannelIndex=\"0\"/>\n"
    "<Channel DevID=\"4\" ChannelType=\"1\" ChannelIndex=\"5\" PlusInfo=\"Tor \xC3\xBC\"/>\n"
    "</AlarmInfoOutput>\n";

TEST(AlarmInfoOutputTest, LoadResultsAndKeptContent) {
  const auto dir = test::MakeTempDir("rules");
  struct Case {
    std::string name;
    std::string content;
    int result;
  };
  // The results tell the failures apart: -1 for a file that is absent or not well formed, -2 for a
  // wrong root, -3 for a missing root attribute and -4 for an enable value of 2.
  const std::vector<Case> cases = {
      {"valid.xml", kValid, 0},
      {"enable2.xml", "<AlarmInfoOutput AlarmInfoOutputRule=\"x\" OtherAlarmTypeOutputEnable=\"2\" OtherAlarmTypePlusInfo=\"\"/>", -4},
      {"noattr.xml", "<AlarmInfoOutput AlarmInfoOutputRule=\"x\" OtherAlarmTypeOutputEnable=\"0\"/>", -3},
      {"noroot.xml", "<Other/>", -2},
      {"broken.xml", "<AlarmInfoOutput", -1},
      {"missing.xml", "", -1},
  };
  for (const Case& c : cases) {
    // Empty content means that the file is not created, which makes the case of the missing file.
    if (!c.content.empty()) {
      ASSERT_TRUE(test::WriteFile(dir / c.name, c.content));
    }
    CAlarmInfoOutput store;
    // Set before loading to show that a failed load leaves the store's content as it was.
    store.SetRuleText("kept");
    EXPECT_EQ(store.Load((dir / c.name).string()), c.result) << c.name;
    if (c.result != 0) {
      EXPECT_EQ(store.GetRuleText(), "kept") << c.name;
      continue;
    }
    EXPECT_EQ(store.GetRuleText(), "{DEVNM}/{CHNNM}");
    EXPECT_EQ(store.GetOtherEnable(), 1);
    EXPECT_EQ(store.GetOtherPlusInfo(), "others");
    EXPECT_EQ(store.RuleCount(), 2u);  // duplicate key: first wins; incomplete element skipped
    AlarmInfoOutputRule rule;
    ASSERT_EQ(store.GetRule(3, 0, 2, rule), 0);
    EXPECT_EQ(rule.plusInfo, "first");
    EXPECT_EQ(rule.key, 30002);
    ASSERT_EQ(store.GetRuleByKey(41005, rule), 0);
    EXPECT_EQ(rule.plusInfo, "Tor \xC3\xBC");
    // The element without PlusInfo was left out without failing the load.
    EXPECT_EQ(store.GetRule(3, 1, 0, rule), -1);
  }
}

TEST(AlarmInfoOutputTest, SaveKeepsUtf8AndLongTexts) {
  const auto dir = test::MakeTempDir("rules");
  const std::string path = (dir / "AlarmInfoOutPutConfig.xml").string();
  const std::string longText(5000, 'L');
  CAlarmInfoOutput out;
  out.SetRuleText("\xE6\x8A\xA5\xE8\xAD\xA6 {DEVNM}");
  out.SetOtherPlusInfo(longText);
  out.SetOtherEnable(1);
  AlarmInfoOutputRule rule;
  rule.plusInfo = "a & b <c>";
  // Adding also fills in the key of the rule passed in: 7 * 10000 + 1 * 1000 + 3 = 71003.
  out.AddRule(7, 1, 3, rule);
  EXPECT_EQ(rule.key, 71003);
  EXPECT_EQ(out.Save(path), 0);
  const std::string file = test::ReadFile(path);
  EXPECT_EQ(file.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", 0), 0u);
  EXPECT_NE(file.find("\xE6\x8A\xA5\xE8\xAD\xA6"), std::string::npos);  // real UTF-8 on disk

  CAlarmInfoOutput in;
  ASSERT_EQ(in.Load(path), 0);
  EXPECT_EQ(in.GetRuleText(), "\xE6\x8A\xA5\xE8\xAD\xA6 {DEVNM}");
  EXPECT_EQ(in.GetOtherPlusInfo(), longText);
  ASSERT_EQ(in.GetRule(7, 1, 3, rule), 0);
  // The characters & and < have a meaning in XML, so they must be escaped on saving and restored
  // on loading.
  EXPECT_EQ(rule.plusInfo, "a & b <c>");
}

TEST(AlarmInfoOutputTest, RulesReplaceRemoveAndWalkInKeyOrder) {
  CAlarmInfoOutput store;
  AlarmInfoOutputRule a;
  a.plusInfo = "old";
  store.AddRule(2, 0, 1, a);
  AlarmInfoOutputRule b;
  b.plusInfo = "new";
  // The same device, type and index give the same key, 20001, so this replaces the first rule and
  // the count stays at 2 after the next add.
  store.AddRule(2, 0, 1, b);
  AlarmInfoOutputRule c;
  store.AddRule(1, 1, 0, c);
  EXPECT_EQ(store.RuleCount(), 2u);
  std::vector<int32_t> keys;
  // Returning 0 lets the walk go on. Key 11000 comes before 20001 although it was added last.
  store.ForEachRule([&](const AlarmInfoOutputRule& r, uintptr_t) {
    keys.push_back(r.key);
    return 0;
  }, 0);
  EXPECT_EQ(keys, (std::vector<int32_t>{11000, 20001}));
  AlarmInfoOutputRule got;
  store.GetRuleByKey(20001, got);
  EXPECT_EQ(got.plusInfo, "new");
  store.RemoveRule(20001);
  EXPECT_EQ(store.GetRuleByKey(20001, got), -1);
  EXPECT_EQ(store.Save(), -3);  // never loaded: no file name

  CAlarmInfoOutput copy;
  copy.CopyFrom(store);
  EXPECT_EQ(copy.RuleCount(), 1u);
  EXPECT_TRUE(copy.FileName().empty());
}

TEST(AlarmInfoOutputTest, RemoveDeviceRewritesTheFile) {
  const auto dir = test::MakeTempDir("rules");
  const std::string path = (dir / "rules.xml").string();
  ASSERT_TRUE(test::WriteFile(path, kValid));
  CAlarmInfoOutput store;
  // LoadFile gives the store its file name, and RemoveDevice writes to that file without being
  // told a path.
  ASSERT_EQ(store.LoadFile(path), 0);
  EXPECT_EQ(store.RemoveDevice(3), 0);
  CAlarmInfoOutput reread;
  ASSERT_EQ(reread.Load(path), 0);
  // Of the two rules loaded, 30002 belonged to device 3, and 41005 of device 4 is left.
  EXPECT_EQ(reread.RuleCount(), 1u);
  AlarmInfoOutputRule rule;
  EXPECT_EQ(reread.GetRuleByKey(30002, rule), -1);
  // A target folder that does not exist gives -4; it is not created.
  EXPECT_EQ(store.Save((dir / "no-such-folder" / "x.xml").string()), -4);
}

TEST(AlarmInfoOutputTest, TwoStoresSavingOneFileAtOnceBothSucceed) {
  const auto dir = test::MakeTempDir("rules");
  const std::string path = (dir / "AlarmInfoOutPutConfig.xml").string();
  CAlarmInfoOutput first;
  CAlarmInfoOutput second;
  first.SetRuleText(std::string(3000, 'a'));
  second.SetRuleText(std::string(2000, 'b'));
  // Both saves hold their temporary files open at the same moment before going on.
  std::barrier<> bothOpen(2);
  std::mutex mutex;
  std::set<std::string> temps;
  // Runs inside both saving threads at each step of the atomic write. Only the Write step waits,
  // and returning 0 lets the save go on.
  platform::SetAtomicWriteHookForTesting([&](platform::AtomicWriteStep step, int, const std::string& temp) {
    if (step == platform::AtomicWriteStep::Write) {
      {
        // The lock must be released before the wait below. Held across it, it would keep the other
        // save from adding its name and reaching the barrier, and both would hang.
        std::lock_guard<std::mutex> guard(mutex);
        temps.insert(temp);
      }
      bothOpen.arrive_and_wait();
    }
    return 0;
  });
  // Each thread writes its own element, and the joins come before the reads, so no lock is needed.
  // Starting at -1 keeps an unset result from passing as success.
  int results[2] = {-1, -1};
  std::thread a([&] { results[0] = first.Save(path); });
  std::thread b([&] { results[1] = second.Save(path); });
  a.join();
  b.join();
  // The hook is process-wide and refers to locals of this test, so it has to be taken out before
  // they go away.
  platform::SetAtomicWriteHookForTesting({});
  EXPECT_EQ(results[0], 0);
  EXPECT_EQ(results[1], 0);
  EXPECT_EQ(temps.size(), 2u) << "each save needs a temporary file of its own";
  CAlarmInfoOutput reread;
  ASSERT_EQ(reread.Load(path), 0);
  const std::string text = reread.GetRuleText();
  // Either save may come last, but the file must hold one whole text: 3000 times a or 2000 times
  // b, never a mixture.
  EXPECT_TRUE(text == first.GetRuleText() || text == second.GetRuleText()) << text.size();
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
  // Only the target is left; both temporary files have been renamed or removed.
  EXPECT_EQ(entries, 1u);
}

TEST(AlarmInfoOutputTest, SavesWhileAnotherFileIsLoadedNeverMixFiles) {
  // Each file must only ever receive its own content, whichever file is current when a
  // save takes its snapshot.
  const auto dir = test::MakeTempDir("rules");
  const std::string pathA = (dir / "a.xml").string();
  const std::string pathB = (dir / "b.xml").string();
  // Many rules make each load long, and with it any moment in which name and content
  // disagree.
  const auto content = [](const char* text) {
    std::string xml = std::string("<AlarmInfoOutput AlarmInfoOutputRule=\"") + text +
                      "\" OtherAlarmTypeOutputEnable=\"0\" OtherAlarmTypePlusInfo=\"\">";
    for (int i = 0; i < 200; ++i) {
      xml += "<Channel DevID=\"" + std::to_string(i) + "\" ChannelType=\"0\" ChannelIndex=\"0\" PlusInfo=\"p\"/>";
    }
    return xml + "</AlarmInfoOutput>";
  };
  ASSERT_TRUE(test::WriteFile(pathA, content("A")));
  ASSERT_TRUE(test::WriteFile(pathB, content("B")));
  CAlarmInfoOutput store;
  // Gives the store a name and content before the threads start, so even the first Save has a file
  // to write to.
  ASSERT_EQ(store.LoadFile(pathA), 0);
  platform::SetAtomicWriteSync(false);  // hundreds of saves; durability is not under test
  constexpr int kRounds = 300;
  std::thread loader([&] {
    // Starts with the other file and alternates, so every load changes both name and content under
    // the saver.
    for (int i = 0; i < kRounds; ++i) store.LoadFile(i % 2 == 0 ? pathB : pathA);
  });
  std::thread saver([&] {
    for (int i = 0; i < kRounds; ++i) {
      store.Save();
      const std::string name = store.FileName();
      // The name may change between the save and this read, so either path is accepted, but not an
      // empty or half-written one.
      EXPECT_TRUE(name == pathA || name == pathB) << name;
    }
  });
  loader.join();
  saver.join();
  // The setting is process-wide and is put back for the tests that follow.
  platform::SetAtomicWriteSync(true);
  for (const auto& [path, text] : {std::pair{pathA, "A"}, std::pair{pathB, "B"}}) {
    CAlarmInfoOutput reread;
    ASSERT_EQ(reread.Load(path), 0) << path;
    // A save that paired one file's name with the other's content would leave the wrong letter
    // here.
    EXPECT_EQ(reread.GetRuleText(), text) << path;
  }
}

TEST(AlarmInfoOutputTest, DotBackslashNamesLiveInTheProgramFolder) {
  // A leading dot and backslash stand for the program folder, whose name already ends in a
  // separator. Backslashes elsewhere in a path become slashes.
  EXPECT_EQ(CAlarmInfoOutput::ResolvePath(".\\AlarmInfoOutPutConfig.xml"),
            platform::ProgramFolder() + "AlarmInfoOutPutConfig.xml");
  EXPECT_EQ(CAlarmInfoOutput::ResolvePath("/a\\b.xml"), "/a/b.xml");
  CAlarmInfoOutput store;
  store.SetOtherEnable(1);
  EXPECT_EQ(store.Save(".\\AlarmInfoOutPutConfig.xml"), 0);
  EXPECT_FALSE(test::ReadFile(platform::ProgramFolder() + "AlarmInfoOutPutConfig.xml").empty());
}

}  // namespace
}  // namespace tavix
