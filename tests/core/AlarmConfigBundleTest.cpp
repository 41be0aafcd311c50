// The core's alarm configuration bundle: the three alarm stores taken over and written in
// one step, the type switch, channel arming and the removal of a deleted device.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "platform/Clock.h"
#include "tests/support/ClientConfigTestSupport.h"
#include "tests/support/QuietCoreParts.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

// Each test gets a program folder and a configuration from SetUp, builds the core with MakeCore,
// and hands it stores filled locally. Results are then checked from up to three sides: new stores
// loaded from the files on disk, the core's own stores fetched with CopyAlarmConfig, and the log
// rows that SaveRows returns. The core is built on *config_, so the configuration has to outlive
// it, and a test can redirect a file by changing a path in config_ after the core exists.
class AlarmConfigBundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = test::MakeProgramFolder("");
    config_ = std::make_unique<CClientConfig>(program_);
    config_->SetSaveOnDestroy(false);
    // The log test expects this name as the userId of the row that the save writes.
    config_->UserName = "operator1";
    config_->PublishSnapshot();
  }
  void TearDown() override {
    // The core goes first because it was built from *config_; the opposite order would leave it
    // with a reference to a destroyed object.
    core_.reset();
    config_.reset();
  }

  void MakeCore() { core_ = std::make_unique<CClientCore>(*config_, test::QuietCoreParts()); }

  // The operation log rows of sub type 2 written so far this month.
  std::vector<LogEntry> SaveRows() {
    core_->LogDb().Close();
    const time_t now = platform::WallTime();
    tm local{};
    // The query covers one calendar month of local time. tm_year counts from 1900 and tm_mon from
    // 0, so March 2026 arrives as 126 and 2 and is asked for as 2026 and 3.
    localtime_r(&now, &local);
    LogQuery query;
    query.year = local.tm_year + 1900;
    query.month = local.tm_mon + 1;
    query.subType = 2;
    // An ASSERT macro returns without a value and would not compile in a function that returns a
    // vector. A failed query is therefore recorded as a failure and the results are still
    // returned.
    EXPECT_EQ(core_->LogDb().Query(query), 0);
    return query.results;
  }

  // Three stores that differ from the empty ones in every file.
  struct Stores {
    CAlarmGlobalConfig global;
    CAlarmEnableConfig enable;
    CAlarmLinkConfig link;
  };
  // Type 3 is set in all three stores. The link keys are the device id times 10000 plus the
  // channel: source 10020002 is channel 2 of device 1002, and its policy acts on camera 10020001,
  // channel 1 of the same device.
  static void Fill(Stores& s) {
    s.global.Settings().changeWndNum = 4;
    s.global.GetTypeSetting(3)->sound = 1;
    s.enable.SetTypeEnabled(3, 1);
    s.enable.AddDevice("1002")->Channel(2).motion = 1;
    AlarmLinkEntry policy;
    policy.cameraId = "10020001";
    policy.policyAction = 1;
    s.link.AddDevice("10020002")->AddTypeConfig(3)->AddPolicy(policy);
  }

  std::string program_;
  std::unique_ptr<CClientConfig> config_;
  std::unique_ptr<CClientCore> core_;
};

TEST_F(AlarmConfigBundleTest, SaveWritesTheThreeFilesAndLogsOneRow) {
  MakeCore();
  Stores given;
  Fill(given);
  ASSERT_EQ(core_->SaveAlarmConfig(given.global, given.enable, given.link), 0);

  // The files read back into what was handed over.
  Stores read;
  ASSERT_EQ(read.global.Load(config_->AlarmGlobalFile), 0);
  ASSERT_EQ(read.enable.Load(config_->AlarmEnableFile), 0);
  ASSERT_EQ(read.link.Load(config_->AlarmLinkFile), 0);
  EXPECT_EQ(read.global.Settings().changeWndNum, 4);
  EXPECT_EQ(read.global.GetTypeSetting(3)->sound, 1);
  EXPECT_EQ(read.enable.IsTypeEnabled(3), 1);
  ASSERT_NE(read.enable.FindDevice("1002"), nullptr);
  EXPECT_EQ(read.enable.FindDevice("1002")->Channel(2).motion, 1);
  EXPECT_TRUE(read.link.SameContent(given.link));

  // The core took the copies over.
  Stores held;
  core_->CopyAlarmConfig(held.global, held.enable, held.link);
  EXPECT_EQ(held.global.Settings(), given.global.Settings());
  EXPECT_EQ(held.enable.TypePlans(), given.enable.TypePlans());
  EXPECT_TRUE(held.link.SameContent(given.link));

  const std::vector<LogEntry> rows = SaveRows();
  // One call writes three files but counts as one save, so a row per file would fail here.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].logType, 0);
  EXPECT_EQ(rows[0].subType, 2);
  EXPECT_EQ(rows[0].information, "AlarmConfig Save succeed!");
  EXPECT_EQ(rows[0].userId, "operator1");
  EXPECT_EQ(rows[0].srcDeviceId, 0);
}

// A file that cannot be written (its folder is a regular file, which holds for root too)
// makes the save fail: no success is logged, the other files are still written and the
// core keeps the new content.
TEST_F(AlarmConfigBundleTest, AFileThatCannotBeWrittenFailsTheSaveWithoutASuccessRow) {
  const std::string blocker = program_ + "not-a-folder";
  ASSERT_TRUE(test::WriteFile(blocker, "x"));
  // Pointers to members let one loop body break any of the three paths and compare which one is
  // broken. The paths belong to a new configuration object in each round, so plain pointers to the
  // strings would dangle.
  std::string CClientConfig::*const files[] = {&CClientConfig::AlarmGlobalFile, &CClientConfig::AlarmEnableFile,
                                               &CClientConfig::AlarmLinkFile};
  for (std::string CClientConfig::*const failing : files) {
    // The fixture is rebuilt by hand for each round, the first included. blocker was computed
    // before the loop and keeps its own copy of the path, so it stays the same when SetUp assigns
    // program_ again.
    SetUp();
    MakeCore();
    // The path is changed after the core was built, and the save still has to fail: the core takes
    // the path from the configuration when it writes.
    config_.get()->*failing = blocker + "/file.xml";
    Stores given;
    Fill(given);
    EXPECT_EQ(core_->SaveAlarmConfig(given.global, given.enable, given.link), -1);
    EXPECT_TRUE(SaveRows().empty());
    for (std::string CClientConfig::*const other : files) {
      if (other != failing) {
        EXPECT_TRUE(std::filesystem::exists(config_.get()->*other)) << config_.get()->*other;
      }
    }
    Stores held;
    core_->CopyAlarmConfig(held.global, held.enable, held.link);
    EXPECT_EQ(held.global.Settings(), given.global.Settings());
    EXPECT_EQ(held.enable.TypePlans(), given.enable.TypePlans());
    EXPECT_TRUE(held.link.SameContent(given.link));
    // The framework calls TearDown once more after the body; by then both pointers are null and
    // reset does nothing.
    TearDown();
  }
}

TEST_F(AlarmConfigBundleTest, ToggleClearsAnArmedTypeAndArmsItWithFullDaysForEmptyOnes) {
  MakeCore();
  Stores given;
  given.enable.SetTypeEnabled(3, 1);
  // Days are numbered 1 to 7 and stored at index day - 1, so the 5 given for day 2 is found at
  // index 1 of the array below. The other days are 0, which arming treats as empty.
  for (int day = 1; day <= 7; ++day) given.enable.SetTypeDay(3, day == 2 ? 5 : 0, day);
  ASSERT_EQ(core_->SaveAlarmConfig(given.global, given.enable, given.link), 0);

  // Each call fetches a new copy from the core, so off and on are separate states taken after
  // their own toggle.
  auto plan = [this] {
    Stores held;
    core_->CopyAlarmConfig(held.global, held.enable, held.link);
    return held.enable.TypePlans().at(3);
  };
  EXPECT_EQ(core_->ToggleAlarmType(3), 0);
  AlarmTypePlan off = plan();
  EXPECT_EQ(off.enable, 0);
  EXPECT_EQ(off.day, (std::array<int32_t, 7>{0, 5, 0, 0, 0, 0, 0})) << "the week plan stays";

  EXPECT_EQ(core_->ToggleAlarmType(3), 0);
  AlarmTypePlan on = plan();
  EXPECT_EQ(on.enable, 1);
  // Arming replaces each 0 by 2 and leaves the 5 alone: {0,5,0,0,0,0,0} becomes {2,5,2,2,2,2,2}.
  EXPECT_EQ(on.day, (std::array<int32_t, 7>{2, 5, 2, 2, 2, 2, 2}));

  CAlarmEnableConfig file;
  ASSERT_EQ(file.Load(config_->AlarmEnableFile), 0);
  EXPECT_EQ(file.TypePlans().at(3), on);
  // The first save and the two accepted toggles make three rows. The refused types below must
  // leave the count at three.
  EXPECT_EQ(SaveRows().size(), 3u);

  for (int type : {0, 8, -1}) EXPECT_EQ(core_->ToggleAlarmType(type), -1) << type;
  EXPECT_EQ(SaveRows().size(), 3u);
}

TEST_F(AlarmConfigBundleTest, ChannelArmingCreatesTheDeviceAndRefusesChannelsOutsideTheTable) {
  MakeCore();
  struct Case {
    int channel;
    int type;
    int result;
  } cases[] = {
      {0, 3, 0},     // motion
      {255, 1, 0},   // video loss, the last channel
      {7, 4, 0},     // video cover
      {256, 3, -1},  // would be channel 0 by its low byte
      {-1, 1, -1},   // would be channel 255
      {-256, 4, -1},
      {3, 2, -1},  // alarm inputs are not armed here
      {3, 5, -1},
  };
  // The cases share one core and one device, so accepted flags add up while refused calls must
  // leave nothing behind. Nobody adds device 1005 beforehand; the first accepted call creates it.
  for (const Case& c : cases) {
    EXPECT_EQ(core_->SetChannelAlarmEnable(1005, c.channel, c.type, 1), c.result) << c.channel << " " << c.type;
  }
  CAlarmEnableConfig file;
  ASSERT_EQ(file.Load(config_->AlarmEnableFile), 0);
  const AlarmEnableDevice* device = file.FindDevice("1005");
  ASSERT_NE(device, nullptr);
  // Whole channels are compared, not just the three that were armed. If -256 were cut to its low
  // byte, for example, cover would appear on channel 0, where only motion is expected.
  for (int i = 0; i < 256; ++i) {
    AlarmChannelFlags expected;
    expected.channel = static_cast<uint8_t>(i);
    expected.motion = i == 0;
    expected.lost = i == 255;
    expected.cover = i == 7;
    EXPECT_EQ(device->Channel(i), expected) << "channel " << i;
  }
  EXPECT_EQ(core_->SetChannelAlarmEnable(1005, 255, 1, 0), 0);
  ASSERT_EQ(file.Load(config_->AlarmEnableFile), 0);
  EXPECT_EQ(file.FindDevice("1005")->Channel(255).lost, 0);
  EXPECT_TRUE(SaveRows().empty()) << "arming a channel is not logged";
}

TEST_F(AlarmConfigBundleTest, ChannelArmingThatCannotBeWrittenSaysSo) {
  MakeCore();
  ASSERT_TRUE(test::WriteFile(program_ + "not-a-folder", "x"));
  config_->AlarmEnableFile = program_ + "not-a-folder/AlarmEnable.xml";
  // The result -2 tells a failed write apart from the -1 of a refused channel or type. The flag
  // was already set in memory at that point and is not taken back.
  EXPECT_EQ(core_->SetChannelAlarmEnable(1005, 1, 3, 1), -2);
  Stores held;
  core_->CopyAlarmConfig(held.global, held.enable, held.link);
  ASSERT_NE(held.enable.FindDevice("1005"), nullptr);
  EXPECT_EQ(held.enable.FindDevice("1005")->Channel(1).motion, 1) << "the store keeps the flag";
}

TEST_F(AlarmConfigBundleTest, RemovingADeviceCleansItsSourcesCamerasAndArming) {
  MakeCore();
  Stores given;
  given.enable.AddDevice("1005")->Channel(0).motion = 1;
  given.enable.AddDevice("1002")->Channel(0).motion = 1;
  // The window number goes into second, so two policies for one camera still differ in content.
  auto policy = [](const char* camera, int window) {
    AlarmLinkEntry p;
    p.cameraId = camera;
    p.second = static_cast<uint8_t>(window);
    return p;
  };
  // Keys of inputs carry an extra 1000: 10050000 and 10050001 are channels 0 and 1 of device 1005,
  // 10051000 and 10051001 are its inputs 0 and 1. The last key is a source of device 1002, which
  // stays.
  for (const char* source : {"10050000", "10050001", "10051000", "10051001", "10020000"}) {
    AlarmLinkTypeConfig* type = given.link.AddDevice(source)->AddTypeConfig(3);
    type->AddPolicy(policy("10020001", 0));
  }
  // This source survives, but some of its policies and actions point at cameras of the removed
  // device. They have to be taken out one by one, including two neighbours with the same camera,
  // where a loop that skips an element after erasing would leave one behind.
  AlarmLinkTypeConfig* kept = given.link.FindDevice("10020000")->GetTypeConfig(3);
  kept->AddPolicy(policy("10050000", 1));
  kept->AddPolicy(policy("10050000", 2));  // two policies naming the same camera
  kept->AddPolicy(policy("10050001", 3));
  AlarmLinkEntry action = AlarmLinkEntry::NewAction();
  action.cameraId = "10050001";
  kept->AddAction(action);
  action.cameraId = "10020001";
  kept->AddAction(action);
  ASSERT_EQ(core_->SaveAlarmConfig(given.global, given.enable, given.link), 0);
  RecordTaskInfo plan;
  ASSERT_EQ(core_->RecordSchedule().AddChannelPlan(1005, 0, plan), 0);
  ASSERT_EQ(core_->RecordSchedule().AddChannelPlan(1002, 0, plan), 0);

  // The counts decide which source keys belong to the device: two channels and one input give
  // 10050000, 10050001 and 10051000.
  DeviceInfo device;
  device.id = 1005;
  device.channelCount = 2;
  device.alarmInCount = 1;
  EXPECT_EQ(core_->RemoveDeviceAlarmConfig(device), 0);
  EXPECT_EQ(core_->RecordSchedule().PlanExists({1005, 0}), 0);
  EXPECT_EQ(core_->RecordSchedule().PlanExists({1002, 0}), 1);

  CAlarmEnableConfig enable;
  CAlarmLinkConfig link;
  ASSERT_EQ(enable.Load(config_->AlarmEnableFile), 0);
  ASSERT_EQ(link.Load(config_->AlarmLinkFile), 0);
  EXPECT_EQ(enable.FindDevice("1005"), nullptr);
  EXPECT_NE(enable.FindDevice("1002"), nullptr);
  std::vector<std::string> sources;
  for (const auto& [key, source] : link.Devices()) sources.push_back(key);
  // Input 1 of the device lies beyond its one alarm input: not its source.
  EXPECT_EQ(sources, (std::vector<std::string>{"10020000", "10051001"}));
  const AlarmLinkTypeConfig* left = link.FindDevice("10020000")->GetTypeConfig(3);
  ASSERT_NE(left, nullptr);
  ASSERT_EQ(left->Policies().size(), 1u);
  EXPECT_EQ(left->Policies()[0].cameraId, "10020001");
  ASSERT_EQ(left->Actions().size(), 1u);
  EXPECT_EQ(left->Actions()[0].cameraId, "10020001");

  Stores held;
  core_->CopyAlarmConfig(held.global, held.enable, held.link);
  EXPECT_TRUE(held.link.SameContent(link)) << "the core's store and the file agree";
  // One row comes from the save that prepared the stores, the other from the removal.
  EXPECT_EQ(SaveRows().size(), 2u) << "the removal saves the bundle once";

  DeviceInfo gone;
  EXPECT_EQ(core_->RemoveDeviceAlarmConfig(gone), -1);
}

}  // namespace
}  // namespace tavix
