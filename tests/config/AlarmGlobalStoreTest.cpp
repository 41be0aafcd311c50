/*
 * Checks the store of the alarm notices and the general alarm settings: reading, copying and
 * saving its XML file, the codes for missing pieces, and the length limits of its texts. Most
 * broken inputs are the fixture with one piece cut out by FixtureWithout, so a change to the
 * fixture's text can affect many cases at once. Load works through the file in order and keeps
 * what it read before an error. The tests use this to show where it stopped.
 */
#include <gtest/gtest.h>

#include "config/CAlarmGlobalConfig.h"
#include "tests/config/XmlStoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

using test::CanonicalXmlFile;
using test::CopyFixture;
using test::MakeTempDir;
using test::ReadFile;
using test::WriteFile;

std::string FixtureWithout(const std::string& piece) {
  // Cuts out the first place where the piece occurs. If the fixture no longer contains it, the
  // check reports that, because the case would otherwise run on an intact file. The guard before
  // erase is needed, since erasing at npos throws.
  std::string text = ReadFile(test::XmlFixture("AlarmGlobal.xml"));
  size_t at = text.find(piece);
  EXPECT_NE(at, std::string::npos) << piece;
  if (at != std::string::npos) text.erase(at, piece.size());
  return text;
}

TEST(AlarmGlobalStore, FixtureRoundTripsWithEveryElement) {
  auto source = CopyFixture("AlarmGlobal.xml");
  CAlarmGlobalConfig store;
  ASSERT_EQ(store.Load(source.string()), 0);
  const AlarmNotice* motion = store.GetTypeSetting(3);
  ASSERT_NE(motion, nullptr);
  EXPECT_EQ(*motion, (AlarmNotice{1, 3, 1, 1, "/opt/tavix/sound/motion.wav"}));
  // The file has "&amp;" here; the store holds the plain "&" and the round trip below must write
  // it escaped again.
  EXPECT_EQ(store.GetTypeSetting(5)->file, "/opt/tavix/sound/disk & drive.wav");
  EXPECT_EQ(store.GetTypeSetting(2)->file, "/home/op/声音/报警.wav");
  EXPECT_EQ(store.GetTypeSetting(7)->view, 1);
  // Types run from 1 to 7, and a number outside them gives null. The calls above may follow the
  // pointer unchecked because their types lie in that range.
  EXPECT_EQ(store.GetTypeSetting(0), nullptr);
  EXPECT_EQ(store.GetTypeSetting(8), nullptr);
  const AlarmGlobalSettings& s = store.Settings();
  EXPECT_EQ(s.videoStay, 30);
  EXPECT_EQ(s.alarmStay, 15);
  EXPECT_EQ(s.playSoundLoop, 10);
  EXPECT_EQ(s.autoSelWnd, 1);
  EXPECT_EQ(s.coverPrevious, 1);
  EXPECT_EQ(s.shell, "/usr/bin/true");
  EXPECT_EQ(s.cmdline, "--alarm \"x\"");
  // The file holds 4294967295, which as a signed 32-bit number is -1. Saving has to write the
  // large number again, or the comparison below fails.
  EXPECT_EQ(s.alarmLinkVideoAlone, -1);

  auto saved = MakeTempDir("global-out") / "AlarmGlobal.xml";
  ASSERT_EQ(store.Save(saved.string()), 0);
  EXPECT_EQ(CanonicalXmlFile(saved), CanonicalXmlFile(source));

  CAlarmGlobalConfig copy;
  ASSERT_EQ(copy.CopyFrom(&store), 0);
  EXPECT_EQ(copy.Settings(), store.Settings());
  for (int type = 1; type <= 7; ++type) EXPECT_EQ(*copy.GetTypeSetting(type), *store.GetTypeSetting(type));
  EXPECT_EQ(copy.CopyFrom(nullptr), -1);
}

TEST(AlarmGlobalStore, MissingPiecesGiveTheirCodesAndKeepWhatWasRead) {
  // The two flags tell how far Load got. VideoLost is type 1 and has view 1 in the file;
  // ExternalAlarm is type 2 and has sound 1. A new store has 0 in both places, so a 1 must have
  // been read.
  struct Case {
    const char* name;
    std::string text;
    int rc;
    bool videoLostRead;  // read before the failing piece
    bool externalRead;
  };
  // A missing element has its own code: -201 the root, -202 Notice, -203 a required type, -204
  // Other, -205 VideoStay or AlarmStay. A missing attribute gives -301 when it is a number, such
  // as sound or value, and -302 when it is text, such as file or cmdline. Types are read by
  // number: without HardDisk (5) the types 1 and 2 would be set, yet external is not, so the order
  // is the store's own.
  const std::vector<Case> cases = {
      {"no root", "<?xml version=\"1.0\"?><Other/>", -201, false, false},
      {"no Notice", "<?xml version=\"1.0\"?><AlarmGlobal/>", -202, false, false},
      {"HardDisk missing", FixtureWithout(R"(<HardDisk sound="1" view="0" file="/opt/tavix/sound/disk &amp; drive.wav" linkPriorty="0"/>)"), -203, true, false},
      {"HardDisk without file", FixtureWithout(R"(file="/opt/tavix/sound/disk &amp; drive.wav")"), -302, true, false},
      {"ExternalAlarm without linkPriorty", FixtureWithout(R"(file="/home/op/声音/报警.wav" linkPriorty="1")"), -302, true, false},
      {"VideoLost without sound", FixtureWithout(R"(sound="0" view="1" )"), -301, false, false},
      {"Fiber without view", FixtureWithout(R"(file="fiber.wav")"), -302, true, true},
      {"not well-formed", FixtureWithout(R"(<Other>)"), -102, false, false},
      {"no Other", "<?xml version=\"1.0\"?><AlarmGlobal><Notice><MotionDetect sound=\"0\" view=\"0\" file=\"\" linkPriorty=\"0\"/><VideoLost sound=\"0\" view=\"1\" file=\"\" linkPriorty=\"0\"/><HardDisk sound=\"0\" view=\"0\" file=\"\" linkPriorty=\"0\"/><ExternalAlarm sound=\"1\" view=\"0\" file=\"\" linkPriorty=\"0\"/><VideoShelter sound=\"0\" view=\"0\" file=\"\" linkPriorty=\"0\"/></Notice></AlarmGlobal>", -204, true, true},
      {"no VideoStay", FixtureWithout(R"(<VideoStay value="30"/>)"), -205, true, true},
      {"AlarmStay without value", FixtureWithout(R"(<AlarmStay value="15"/>)"), -205, true, true},
      {"PlaySoundLoop without value", FixtureWithout(R"(value="10")"), -301, true, true},
      {"ShellExecute without cmdline", FixtureWithout(R"(cmdline="--alarm &quot;x&quot;")"), -302, true, true},
      {"ShellExecute without enable", FixtureWithout(R"(enable="0")"), -301, true, true},
      {"AlarmLinkVideoAlone without value", FixtureWithout(R"(value="4294967295")"), -301, true, true},
      {"optional pieces absent", FixtureWithout(R"(<Fiber sound="1" view="0" file="fiber.wav" linkPriorty="1"/>)"), 0, true, true},
  };
  for (const Case& c : cases) {
    auto path = MakeTempDir("global") / "AlarmGlobal.xml";
    WriteFile(path, c.text);
    CAlarmGlobalConfig store;
    EXPECT_EQ(store.Load(path.string()), c.rc) << c.name;
    EXPECT_EQ(store.GetTypeSetting(1)->view, c.videoLostRead ? 1 : 0) << c.name;
    EXPECT_EQ(store.GetTypeSetting(2)->sound, c.externalRead ? 1 : 0) << c.name;
  }
  // The misspelt attribute is the only name read: the correct spelling is not.
  std::string text = ReadFile(test::XmlFixture("AlarmGlobal.xml"));
  // The search ends because the correct spelling does not contain the misspelt one; 11 is the
  // length of the name replaced.
  for (size_t at; (at = text.find("linkPriorty")) != std::string::npos;) text.replace(at, 11, "linkPriority");
  auto path = MakeTempDir("global") / "AlarmGlobal.xml";
  WriteFile(path, text);
  CAlarmGlobalConfig store;
  // Without the expected attribute the load stops with the code for a missing number.
  EXPECT_EQ(store.Load(path.string()), -301);
}

TEST(AlarmGlobalStore, AbsentOptionalTypesKeepTheirValues) {
  CAlarmGlobalConfig store;
  // Type 6 is Fiber. Its values are set before loading, so the checks can tell "left alone" from
  // "read" or "reset". The alarm enabling store differs: there an absent Fiber is reset.
  store.GetTypeSetting(6)->SetFile("keep.wav");
  store.GetTypeSetting(6)->sound = 1;
  auto path = MakeTempDir("global") / "AlarmGlobal.xml";
  std::string text = FixtureWithout(R"(<Fiber sound="1" view="0" file="fiber.wav" linkPriorty="1"/>)");
  WriteFile(path, text);
  ASSERT_EQ(store.Load(path.string()), 0);
  EXPECT_EQ(store.GetTypeSetting(6)->file, "keep.wav");
  EXPECT_EQ(store.GetTypeSetting(6)->type, 6);
}

TEST(AlarmGlobalStore, LongPathsAreKeptToTheirLimit) {
  CAlarmGlobalConfig store;
  // A sound path past 255 characters is refused whole; one of exactly 255 is kept.
  ASSERT_TRUE(store.GetTypeSetting(3)->SetFile("old.wav"));
  // 1 + 299 = 300 characters, over the limit. The old path must stay, not a shortened one.
  const std::string longPath = "/" + std::string(299, 'p');
  EXPECT_FALSE(store.GetTypeSetting(3)->SetFile(longPath));
  EXPECT_EQ(store.GetTypeSetting(3)->file, "old.wav");
  std::string widePath;
  // "é" takes two bytes in UTF-8, so 255 of them are 510 bytes. That they are accepted shows that
  // the limit counts characters; one more "x" makes 256 and is refused.
  for (int i = 0; i < 255; ++i) widePath += "é";
  EXPECT_TRUE(store.GetTypeSetting(3)->SetFile(widePath));
  EXPECT_FALSE(store.GetTypeSetting(3)->SetFile(widePath + "x"));
  EXPECT_EQ(store.GetTypeSetting(3)->file, widePath);
  std::string wide;
  for (int i = 0; i < 300; ++i) wide += "声";
  // The program path is cut and not refused: of 300 characters 255 remain, and at three bytes each
  // that makes 765.
  store.SetShell(wide);
  EXPECT_EQ(store.Settings().shell.size(), 255u * 3);  // characters, never a split sequence
  store.Settings().runProgram = 1;
  store.SetCmdline("-x");
  auto path = MakeTempDir("global") / "AlarmGlobal.xml";
  ASSERT_EQ(store.Save(path.string()), 0);
  CAlarmGlobalConfig again;
  ASSERT_EQ(again.Load(path.string()), 0);
  // Texts at the limit have to come back whole, so reading must count characters in the same way
  // as setting.
  EXPECT_EQ(again.Settings(), store.Settings());
  EXPECT_EQ(*again.GetTypeSetting(3), *store.GetTypeSetting(3));
}

TEST(AlarmGlobalStore, TruncatedFilesGiveTheirCodes) {
  // The lambda makes a new store for each shortened file, so no result depends on an earlier load.
  auto results = test::TruncationSweep("AlarmGlobal.xml", -102, [](const std::string& path) {
    CAlarmGlobalConfig store;
    return store.Load(path);
  });
  for (const auto& [rc, count] : results) EXPECT_TRUE(rc == 0 || rc == -102 || rc == -201) << rc;
}

}  // namespace
}  // namespace tavix
