/*
 * Checks how the alarm enabling store reads, changes, copies and writes its XML file: plans by
 * alarm type, armed inputs and channels by device, and week plans. The tests load either the
 * fixture or a short text through LoadText, then compare result codes and getters, and in the
 * round trip also the saved file. Loading fills the store piece by piece, so what was read before
 * an error stays in it. The tests also pin the numbering: types, days and the channel numbers in
 * the file count from 1, while inputs and channels in memory count from 0.
 */
#include <gtest/gtest.h>

#include "config/CAlarmEnableConfig.h"
#include "tests/config/XmlStoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

using test::CanonicalXmlFile;
using test::CopyFixture;
using test::MakeTempDir;
using test::WriteFile;

constexpr const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Writes the text to a file in a temporary folder and returns the code of Load. The caller owns
// the store, so a test can fill it first and see what loading leaves in place.
int LoadText(CAlarmEnableConfig& store, const std::string& body) {
  auto path = MakeTempDir("enable") / "AlarmEnable.xml";
  WriteFile(path, std::string(kHead) + body);
  return store.Load(path.string());
}

TEST(AlarmEnableStore, FixtureRoundTripsWithEveryElement) {
  auto source = CopyFixture("AlarmEnable.xml");
  CAlarmEnableConfig store;
  ASSERT_EQ(store.Load(source.string()), 0);

  EXPECT_EQ(store.IsTypeEnabled(3), 1);
  EXPECT_EQ(store.IsTypeEnabled(1), 0);
  EXPECT_EQ(store.IsTypeEnabled(7), 0xFF);  // "-1": the low byte is the flag
  int value = 0;
  // Days count from 1, Sunday, to 7, Saturday. The return value is a result code; the plan comes
  // back through the last argument.
  ASSERT_EQ(store.GetTypeDay(6, 1, value), 0);
  EXPECT_EQ(value, -1);  // written as unsigned, read back as the same 32 bits
  ASSERT_EQ(store.GetTypeDay(5, 7, value), 0);
  EXPECT_EQ(value, 9);

  const AlarmEnableDevice* dev = store.FindDevice("1001");
  ASSERT_NE(dev, nullptr);
  EXPECT_EQ(dev->DiskArmed(), 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(dev->InputArmed(i), 0) << i;
  EXPECT_EQ(dev->InputArmed(5), 1);
  // The first field is the index in memory, the others are motion, lost, cover and ivs. The index
  // is one less than the number in the file, so 0 to 255 stand for 1 to 256.
  EXPECT_EQ(dev->Channel(0), (AlarmChannelFlags{0, 1, 0, 0, 0}));
  EXPECT_EQ(dev->Channel(3), (AlarmChannelFlags{3, 0, 1, 1, 1}));
  EXPECT_EQ(dev->Channel(255), (AlarmChannelFlags{255, 1, 1, 1, 1}));
  // A channel without any flag set can still be asked for.
  EXPECT_FALSE(dev->Channel(1).AnySet());
  const AlarmEnableDevice* utf8 = store.FindDevice("设备7");
  ASSERT_NE(utf8, nullptr);
  EXPECT_EQ(utf8->InputArmed(2), 0);
  EXPECT_EQ(utf8->InputArmed(3), 1);
  ASSERT_EQ(store.WeekPlans().size(), 2u);
  EXPECT_EQ(store.WeekPlans().at("10021003").day[6], 7);

  auto saved = MakeTempDir("enable-out") / "AlarmEnable.xml";
  ASSERT_EQ(store.Save(saved.string()), 0);
  // Both files are compared in canonical form, so a difference in mere layout does not fail the
  // test.
  EXPECT_EQ(CanonicalXmlFile(saved), CanonicalXmlFile(source));

  CAlarmEnableConfig copy;
  ASSERT_EQ(copy.CopyFrom(&store), 0);
  auto copied = MakeTempDir("enable-copy") / "AlarmEnable.xml";
  ASSERT_EQ(copy.Save(copied.string()), 0);
  // Comparing the saved copy with the source also covers values that the getters above do not look
  // at.
  EXPECT_EQ(CanonicalXmlFile(copied), CanonicalXmlFile(source));
  store.FindDevice("1001")->SetInputArmed(0, 1);
  EXPECT_EQ(copy.FindDevice("1001")->InputArmed(0), 0);  // deep copy
}

TEST(AlarmEnableStore, ResultCodesStopAtTheFirstError) {
  const std::string dev1 = "<Device id=\"1\" harddisk=\"1\" outside=\"1\"/>";
  // Leaves out Saturday, so one case can add it and another can go without it.
  const std::string week = " Sunday=\"1\" Monday=\"1\" Tuesday=\"1\" Wednesday=\"1\" Thursday=\"1\" Friday=\"1\"";
  struct Case {
    const char* name;
    std::string body;
    int rc;
    bool device1Kept;
    bool device2Added = false;  // a device's channels are read after it is added
  };
  // The codes tell what is missing: -201 the root, -202 ByType, -203 ByDevice, -401 an attribute
  // read as a number, -402 one read as text. That is why a missing outside, a row of characters,
  // gives -402 and a missing harddisk -401. An id of 32 characters counts as missing text. Device
  // 1 stands before the faulty piece to show that it stays loaded.
  const std::vector<Case> cases = {
      {"no root", "<Other/>", -201, false},
      {"no ByType", "<AlarmEnable/>", -202, false},
      {"no ByDevice", "<AlarmEnable><ByType/></AlarmEnable>", -203, false},
      {"no id", "<AlarmEnable><ByType/><ByDevice>" + dev1 + "<Device harddisk=\"0\" outside=\"0\"/></ByDevice></AlarmEnable>", -402, true},
      {"no harddisk", "<AlarmEnable><ByType/><ByDevice>" + dev1 + "<Device id=\"2\" outside=\"0\"/></ByDevice></AlarmEnable>", -401, true},
      {"no outside", "<AlarmEnable><ByType/><ByDevice>" + dev1 + "<Device id=\"2\" harddisk=\"0\"/></ByDevice></AlarmEnable>", -402, true},
      {"id too long", "<AlarmEnable><ByType/><ByDevice>" + dev1 + "<Device id=\"" + std::string(32, '9') + "\" harddisk=\"0\" outside=\"0\"/></ByDevice></AlarmEnable>", -402, true},
      {"channel without ivs", "<AlarmEnable><ByType/><ByDevice>" + dev1 + "<Device id=\"2\" harddisk=\"0\" outside=\"0\"><Channel num=\"1\" motion=\"1\" lost=\"0\" cover=\"0\"/></Device></ByDevice></AlarmEnable>", -401, true, true},
      {"week plan without AlarmId", "<AlarmEnable><ByType/><ByDevice>" + dev1 + "</ByDevice><ByWeekInfoExt><WeekInfoExt" + week + " Saturday=\"1\"/></ByWeekInfoExt></AlarmEnable>", -402, true},
      {"week plan without Saturday", "<AlarmEnable><ByType/><ByDevice>" + dev1 + "</ByDevice><ByWeekInfoExt><WeekInfoExt AlarmId=\"a\"" + week + "/></ByWeekInfoExt></AlarmEnable>", -401, true},
      {"no ByWeekInfoExt", "<AlarmEnable><ByType/><ByDevice>" + dev1 + "</ByDevice></AlarmEnable>", 0, true},
  };
  for (const Case& c : cases) {
    // A new store for each case, so a device found below can only come from this text.
    CAlarmEnableConfig store;
    EXPECT_EQ(LoadText(store, c.body), c.rc) << c.name;
    EXPECT_EQ(store.FindDevice("1") != nullptr, c.device1Kept) << c.name;
    EXPECT_EQ(store.FindDevice("2") != nullptr, c.device2Added) << c.name;
  }
}

TEST(AlarmEnableStore, TypePlansFollowTheFile) {
  CAlarmEnableConfig store;
  store.SetTypeEnabled(4, 1);
  // The value comes before the day: this sets 9 for day 2. GetTypeDay takes the day first, so the
  // check below asks for (4, 2).
  store.SetTypeDay(4, 9, 2);
  // VideoShelter present without "enable": its plan stays; Fiber absent: reset.
  ASSERT_EQ(LoadText(store, "<AlarmEnable><ByType><VideoShelter Sunday=\"5\"/><MotionDetect enable=\"1\" Monday=\"2\"/>"
                            "</ByType><ByDevice/></AlarmEnable>"),
            0);
  int value = 0;
  EXPECT_EQ(store.IsTypeEnabled(4), 1);
  // Still the 9 set before loading: without "enable" the whole element is passed over, its Sunday
  // included.
  ASSERT_EQ(store.GetTypeDay(4, 2, value), 0);
  EXPECT_EQ(value, 9);
  ASSERT_EQ(store.GetTypeDay(3, 2, value), 0);
  EXPECT_EQ(value, 2);
  ASSERT_EQ(store.GetTypeDay(3, 1, value), 0);
  EXPECT_EQ(value, 0);  // a missing day reads as 0
  ASSERT_EQ(store.GetTypeDay(6, 1, value), 0);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(store.IsTypeEnabled(6), 0);
  EXPECT_TRUE(store.WeekPlans().empty());
}

TEST(AlarmEnableStore, ChannelNumbersOutsideTheTableAreRefused) {
  CAlarmEnableConfig store;
  // Each character of outside stands for one input, counted from 0. After 298 zeros the '2' falls
  // on position 298 and the 'x' on 299, past the last input, 255.
  ASSERT_EQ(LoadText(store, "<AlarmEnable><ByType/><ByDevice><Device id=\"7\" harddisk=\"0\" outside=\"" +
                                std::string(298, '0') + "2x\">"
                                "<Channel num=\"0\" motion=\"1\" lost=\"1\" cover=\"1\" ivs=\"1\"/>"
                                "<Channel num=\"257\" motion=\"1\" lost=\"1\" cover=\"1\" ivs=\"1\"/>"
                                "<Channel num=\"-3\" motion=\"1\" lost=\"1\" cover=\"1\" ivs=\"1\"/>"
                                "<Channel num=\"2\" motion=\"3\" lost=\"0\" cover=\"0\" ivs=\"0\"/>"
                                "</Device></ByDevice></AlarmEnable>"),
            0);
  const AlarmEnableDevice* dev = store.FindDevice("7");
  ASSERT_NE(dev, nullptr);
  EXPECT_FALSE(dev->Channel(255).AnySet());  // num 0 once landed here
  EXPECT_FALSE(dev->Channel(0).AnySet());    // num 257 once landed here
  EXPECT_FALSE(dev->Channel(253).AnySet());
  // File number 2 is index 1. The flag keeps its number 3 and is not reduced to 1.
  EXPECT_EQ(dev->Channel(1).motion, 3);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(dev->InputArmed(i), 0) << i;  // the '2' and 'x' lie beyond input 255
  // The second load replaces device 7. Its four characters disarm input 0, arm inputs 1 and 2 and
  // disarm input 3: '2' and 'x' arm an input just as '1' does.
  ASSERT_EQ(LoadText(store, "<AlarmEnable><ByType/><ByDevice><Device id=\"7\" harddisk=\"0\" outside=\"02x0\"/>"
                            "</ByDevice></AlarmEnable>"),
            0);
  EXPECT_EQ(store.FindDevice("7")->InputArmed(1), 1);
  EXPECT_EQ(store.FindDevice("7")->InputArmed(2), 1);
  EXPECT_EQ(store.FindDevice("7")->InputArmed(3), 0);
}

TEST(AlarmEnableStore, OperationsOnAnEmptyStore) {
  CAlarmEnableConfig store;
  int value = 42;
  // A day outside 1 to 7 gives -2, and a type without a plan gives -1. Both leave the caller's
  // value alone, as the 42 shows.
  EXPECT_EQ(store.GetTypeDay(1, 8, value), -2);
  EXPECT_EQ(store.GetTypeDay(1, 3, value), -1);
  EXPECT_EQ(value, 42);
  store.SetTypeDay(5, 7, 1);
  store.SetTypeDay(5, 7, 0);  // ignored
  ASSERT_EQ(store.GetTypeDay(5, 1, value), 0);
  EXPECT_EQ(value, 7);
  // Setting a day creates the plan but does not enable the type.
  EXPECT_EQ(store.IsTypeEnabled(5), 0);
  EXPECT_EQ(store.RemoveDevice("9"), -1);
  // The limit for an id is 31 characters; a longer or empty one gives null and adds nothing.
  EXPECT_EQ(store.AddDevice(std::string(32, '1')), nullptr);
  EXPECT_EQ(store.AddDevice(""), nullptr);
  ASSERT_NE(store.AddDevice(std::string(31, '1')), nullptr);
  AlarmEnableDevice* dev = store.AddDevice("12");
  dev->SetInputArmed(256 + 3, 1);  // low byte: input 3
  EXPECT_EQ(dev->InputArmed(3), 1);
  // Adding an id that exists starts a fresh record, so dev must not be used from here on.
  EXPECT_EQ(store.AddDevice("12")->InputArmed(3), 0);  // replaced by a new record
  EXPECT_EQ(store.RemoveDevice("12"), 0);
  EXPECT_EQ(store.FindDevice("12"), nullptr);
  EXPECT_EQ(store.CopyFrom(nullptr), -1);
  EXPECT_EQ(store.Load(""), -101);
  EXPECT_EQ(store.Save(""), -101);
}

TEST(AlarmEnableStore, TruncatedFilesGiveTheirCodes) {
  // Runs the function on shortened copies of the fixture and counts how often each code came back.
  auto results = test::TruncationSweep("AlarmEnable.xml", -102, [](const std::string& path) {
    CAlarmEnableConfig store;
    return store.Load(path);
  });
  for (const auto& [rc, count] : results) {
    // A cut file is no longer well-formed (-102), lacks the root (-201), or lost nothing that
    // matters (0).
    EXPECT_TRUE(rc == 0 || rc == -102 || rc == -201) << rc;
  }
  // Makes sure the sweep really tried many cuts. A code that never occurred would be counted as 0
  // and fail here.
  EXPECT_GT(results[-102], 100);
}

}  // namespace
}  // namespace tavix
