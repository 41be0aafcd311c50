// The settings snapshot that threads other than the UI thread read.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "config/CClientConfig.h"
#include "platform/ProfileIni.h"
#include "tests/support/ClientConfigTestSupport.h"

namespace tavix {
namespace {

// Every way the UI thread changes the settings: the change shows in the next snapshot, in
// exactly one new publication (no half-done load is ever published), and a snapshot taken
// before keeps its values.
TEST(ClientConfigSnapshotTest, EachChangeIsPublishedOnceAndEarlierSnapshotsStay) {
  const std::string program = test::MakeProgramFolder();
  const std::string mainFile = program + "Tavix_Config.ini";
  const std::string operatorFile = program + "UserLogin.ini";
  const std::string other = program + "Operators/bob/";
  CClientConfig cfg(program);
  // Ids other than "bob" get a default UserInfo. The lambda reads the folder by reference, which
  // works because that string is declared before cfg and so outlives it.
  cfg.SetUserLookup([&](const std::string& id) {
    UserInfo user;
    if (id == "bob") user.systemdir = other;
    return user;
  });

  using Field = std::function<std::string(const ClientSettingsSnapshot&)>;
  // The cases run in this order on one cfg and build on each other. The reload of the operator
  // file has to come before the switch to bob, because afterwards the operator settings come from
  // bob's folder and no longer from operatorFile.
  struct Case {
    const char* name;
    std::function<void()> change;
    Field field;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"member write, then publish",
       [&] {
         cfg.RecordFileNameRule = "{Y4}_{CH}.tvr";
         cfg.PublishSnapshot();
       },
       [](const auto& s) { return s.RecordFileNameRule; }, "{Y4}_{CH}.tvr"},
      {"member write, then save",
       [&] {
         cfg.MaxAlarmRecordInfo = 77;
         cfg.SaveGeneral();
       },
       [](const auto& s) { return std::to_string(s.MaxAlarmRecordInfo); }, "77"},
      {"reload of the operator file",
       [&] {
         // Two keys change in one load and are compared as one joined string, so a publication
         // that carried only the folder or only the hour would fail.
         platform::WritePrivateProfileString("Login_Info", "RecordDefalutDir", program + "Rec/", operatorFile);
         platform::WritePrivateProfileString("Login_Info", "AutoSyncTime_Hour", "4", operatorFile);
         cfg.LoadAll(false);
       },
       [](const auto& s) { return s.RecordDefalutDir + " " + std::to_string(s.AutoSyncTime_Hour); },
       program + "Rec/ 4"},
      {"full reload",
       [&] {
         platform::WritePrivateProfileString("Version_Info", "Tavix_AlarmInfoOutputPort", "40001", mainFile);
         cfg.LoadAll(true);
       },
       [](const auto& s) { return std::to_string(s.Tavix_AlarmInfoOutputPort); }, "40001"},
      {"operator switch",
       [&] { cfg.SetUserDataDir("bob"); },
       [](const auto& s) { return s.UserDataDir + " " + s.RecordListFile; },
       other + " " + other + "RecordList.db"},
      {"special settings",
       [&] {
         // The list is stored as a count plus keys numbered from 1, so DonotTalkDevType1 ends up
         // at index 0. Before this case the list may be empty, which is why the field reader
         // checks that first.
         platform::WritePrivateProfileString("SpecialSetting", "DonotTalkDevType_Count", "1", mainFile);
         platform::WritePrivateProfileString("SpecialSetting", "DonotTalkDevType1", "NVR8", mainFile);
         cfg.LoadSpecialSettings();
       },
       [](const auto& s) { return s.SpecialSettings.DonotTalkDevType.empty() ? "" : s.SpecialSettings.DonotTalkDevType[0]; },
       "NVR8"},
      {"remembered login",
       [&] {
         platform::WritePrivateProfileString("Login_Info", "UserName", "carol", mainFile);
         cfg.LoadRememberedLogin();
       },
       [](const auto& s) { return s.UserName; }, "carol"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Holding the shared_ptr keeps the old snapshot alive through the change, so its values can be
    // read again below.
    std::shared_ptr<const ClientSettingsSnapshot> before = cfg.Snapshot();
    ASSERT_NE(before, nullptr);
    const std::string oldValue = c.field(*before);
    // If the value already matched, the case would pass without the change having done anything,
    // so it stops here.
    ASSERT_NE(oldValue, c.expected);
    const uint64_t oldGeneration = before->generation;

    c.change();
    std::shared_ptr<const ClientSettingsSnapshot> after = cfg.Snapshot();
    EXPECT_EQ(c.field(*after), c.expected);
    // A difference of 0 would mean the change was never published; 2 would mean that a step inside
    // the operation published as well.
    EXPECT_EQ(after->generation, oldGeneration + 1);
    EXPECT_EQ(c.field(*before), oldValue);
    EXPECT_EQ(before->generation, oldGeneration);
  }
}

// The UI thread keeps changing settings and publishing while reader threads take snapshots.
// Each reader sees whole publications in order: the rule, the folder and the time written
// together always agree. Meant for ThreadSanitizer too: the readers never touch cfg's
// members, only its snapshots.
TEST(ClientConfigSnapshotTest, ReadersSeeWholePublicationsWhileTheUiThreadChangesThem) {
  CClientConfig cfg(test::MakeProgramFolder());
  constexpr int kRounds = 400;
  constexpr int kReaders = 3;
  std::atomic<bool> done{false};
  std::vector<std::thread> readers;
  // Sized before the threads start and not resized later. Each reader increments just its own
  // element, so the counters need no lock.
  std::vector<int> seen(kReaders, 0);
  for (int r = 0; r < kReaders; ++r) {
    // r is captured by value because the loop variable moves on while the thread runs.
    readers.emplace_back([&cfg, &done, &seen, r] {
      uint64_t lastGeneration = 0;
      int lastTime = 0;
      bool last = false;
      while (!last) {
        // The flag must be read before the snapshot is taken. With the opposite order the last
        // publication could fall between the two, and the reader would stop on an older snapshot.
        last = done.load();  // one more look after the writer finished
        std::shared_ptr<const ClientSettingsSnapshot> s = cfg.Snapshot();
        // A failed ASSERT returns from this lambda only: that reader ends, while the writer and
        // the other readers go on.
        ASSERT_NE(s, nullptr);
        ASSERT_GE(s->generation, lastGeneration);
        ASSERT_GE(s->RecordTime, lastTime);
        // Lower times belong to the settings from before the first round, whose texts do not
        // follow the pattern. For 1007 the rule must be "r1007_{Y4}.tvr", the folder
        // "/pictures/1007/" and the user "operator1007".
        if (s->RecordTime >= 1000) {
          const std::string n = std::to_string(s->RecordTime);
          ASSERT_EQ(s->RecordFileNameRule, "r" + n + "_{Y4}.tvr");
          ASSERT_EQ(s->CapturePicDefalutDir, "/pictures/" + n + "/");
          ASSERT_EQ(s->UserName, "operator" + n);
        }
        lastGeneration = s->generation;
        lastTime = s->RecordTime;
        ++seen[static_cast<size_t>(r)];
      }
      // The last round writes 1000 + 400 - 1 = 1399, and the extra look guarantees that each
      // reader gets to it.
      EXPECT_EQ(lastTime, 1000 + kRounds - 1);
    });
  }
  for (int i = 0; i < kRounds; ++i) {
    const std::string n = std::to_string(1000 + i);
    // The four members change one after another without being published, so a reader that saw a
    // mixture of two rounds would have caught a half-written state.
    cfg.RecordTime = 1000 + i;
    cfg.RecordFileNameRule = "r" + n + "_{Y4}.tvr";
    cfg.CapturePicDefalutDir = "/pictures/" + n + "/";
    cfg.UserName = "operator" + n;
    // True for i = 0, 50, ... 350, so 8 of the 400 rounds publish through the save.
    if (i % 50 == 0) {
      cfg.SaveRememberedLogin();  // an operation that publishes by itself
    } else {
      cfg.PublishSnapshot();
    }
  }
  done.store(true);
  // Joining comes before the counters are read and before cfg goes out of scope, since the readers
  // use both by reference.
  for (auto& reader : readers) reader.join();
  for (int count : seen) EXPECT_GE(count, 1);
}

}  // namespace
}  // namespace tavix
