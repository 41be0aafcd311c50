// A device message through the core's alarm road: record-plan actions, arming, link
// actions, the recent alarm list, the alarm log, the messages and the looping sound.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "config/CClientConfig.h"
#include "config/LogQuery.h"
#include "core/CClientCore.h"
#include "platform/AppMessages.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "platform/Log.h"
#include "platform/SoundPlayer.h"
#include "tests/support/FakeSoundPlayer.h"
#include "tests/BuildPaths.h"
#include "tests/support/ClientConfigTestSupport.h"
#include "tests/support/QuietCoreParts.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;
using Message = std::tuple<uint32_t, intptr_t, intptr_t>;

// Feeds device messages into a client core and checks what comes out: queued actions, window
// messages, the recent alarm list, the alarm log and the sound. Start writes the operator's alarm
// files and builds the core on them, Send delivers a state message for the lobby, and Delivered
// and AlarmLog collect the results. A fake sound player notes its calls, and the manual clock
// holds the time still. Two cases need no core: one fills an action queue directly, the other
// checks the static type and name tables.
constexpr int kLobby = 1002;  // 4 channels, 2 inputs, login handle 55
// AlarmLog asks for March 2026, so moving this time to another month means changing that query as
// well.
constexpr int64_t kMondayNineMs = 1772438400000;  // 2026-03-02 09:00 in the tests' zone

// Motion armed on channels 0 and 2 of the lobby; motion's type flag as given.
std::string EnableFile(int motionFlag) {
  // The file counts channels from one and the messages from zero: num 1 and 3 are bytes 0 and 2 of
  // a motion message. Channel 1 has no entry, which makes it the disarmed one in the arming test.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AlarmEnable>\n  <ByType>\n"
         "    <MotionDetect enable=\"" + std::to_string(motionFlag) +
         "\" Sunday=\"2\" Monday=\"2\" Tuesday=\"2\" Wednesday=\"2\" Thursday=\"2\" Friday=\"2\" Saturday=\"2\"/>\n"
         "    <ExternalAlarm enable=\"1\" Sunday=\"2\" Monday=\"2\" Tuesday=\"2\" Wednesday=\"2\" Thursday=\"2\" Friday=\"2\" "
         "Saturday=\"2\"/>\n"
         "  </ByType>\n  <ByDevice>\n    <Device id=\"1002\" harddisk=\"0\" outside=\"0\">\n"
         "      <Channel num=\"1\" motion=\"1\" lost=\"0\" cover=\"0\" ivs=\"0\"/>\n"
         "      <Channel num=\"3\" motion=\"1\" lost=\"0\" cover=\"0\" ivs=\"0\"/>\n"
         "    </Device>\n  </ByDevice>\n</AlarmEnable>\n";
}

// Ids join device and zero-based channel as device * 10000 + channel: 10020002 is channel 2 of
// device 1002. An alarm there yields two actions: camera 10020003 shown in window 2 at preset 5
// for 20 seconds, and camera 10010001 recorded for 60 seconds without a preset.
const char* kLinkFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AlarmLink>\n  <AlarmDevice id=\"10020002\">\n"
    "    <MotionDetect resumeTask=\"1\" notice=\"1\" view=\"1\" popVideo=\"0\">\n"
    "      <Policy cameraId=\"10020003\" window=\"2\" prePoint=\"5\" action=\"0\" stay=\"20\"/>\n"
    "      <Policy cameraId=\"10010001\" window=\"0\" prePoint=\"255\" action=\"1\" stay=\"60\"/>\n"
    "    </MotionDetect>\n  </AlarmDevice>\n</AlarmLink>\n";

// Only motion and the external alarm have a sound. The ChangeWndNum value 4 returns as the
// parameter of the message for a shown camera. The sound test edits this text by searching for
// parts of it, so changes here can break that test.
const char* kGlobalFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AlarmGlobal>\n  <Notice>\n"
    "    <MotionDetect sound=\"1\" view=\"1\" file=\"motion.wav\" linkPriorty=\"1\"/>\n"
    "    <VideoLost sound=\"0\" view=\"1\" file=\"\" linkPriorty=\"0\"/>\n"
    "    <HardDisk sound=\"0\" view=\"1\" file=\"\" linkPriorty=\"0\"/>\n"
    "    <ExternalAlarm sound=\"1\" view=\"1\" file=\"door.wav\" linkPriorty=\"0\"/>\n"
    "    <VideoShelter sound=\"0\" view=\"0\" file=\"\" linkPriorty=\"0\"/>\n"
    "  </Notice>\n  <Other>\n    <VideoStay value=\"30\"/>\n    <AlarmStay value=\"15\"/>\n"
    "    <PlaySoundLoop value=\"10\"/>\n    <AutoSelWnd value=\"1\"/>\n    <ChangeWndNum value=\"4\"/>\n"
    "    <CoverPrevious value=\"1\"/>\n  </Other>\n</AlarmGlobal>\n";

// Motion on the lobby's channel 2 (and others) in the state message's per-channel bytes.
std::vector<uint8_t> Motion(std::initializer_list<uint8_t> channels) { return std::vector<uint8_t>(channels); }

class AlarmRoadTest : public ::testing::Test {
 protected:
  // Keeps the earlier clock so that TearDown can put it back.
  void SetUp() override { previousClock_ = platform::SetClockSource(&clock_); }
  void TearDown() override {
    // The core was built on a reference to the config and must go before it. The message target
    // and the clock are members of the fixture, so both are detached before it is destroyed.
    core_.reset();
    config_.reset();
    platform::SetMainWindowTarget(nullptr);
    platform::SetClockSource(previousClock_);
  }

  // Can be called again within one test, as the arming cases do; each call makes a program folder
  // and a core of its own.
  void Start(int motionFlag, int keepDisarmed, const std::string& plans = {}) {
    program_ = test::MakeProgramFolder("", "[Login_Info]\nAddNotDefendAlarmInfoToRecord=" +
                                               std::to_string(keepDisarmed) + "\n");
    // The alarm files are in place before the config and the core are built, because Start does
    // not reload them afterwards.
    test::WriteFile(fs::path(program_) / "AlarmEnable.xml", EnableFile(motionFlag));
    test::WriteFile(fs::path(program_) / "AlarmLink.xml", kLinkFile);
    test::WriteFile(fs::path(program_) / "AlarmGlobal.xml", kGlobalFile);
    if (!plans.empty()) fs::copy_file(plans, fs::path(program_) / "AlarmRecordPlan.xml");
    config_ = std::make_unique<CClientConfig>(program_);
    config_->SetSaveOnDestroy(false);
    CoreParts parts = test::QuietCoreParts();
    auto sound = std::make_unique<platform::FakeSoundPlayer>();
    // The pointer is taken before ownership passes to the core, so sound_ is valid only as long as
    // that core lives.
    sound_ = sound.get();
    parts.soundPlayer = std::move(sound);
    core_ = std::make_unique<CClientCore>(*config_, std::move(parts));
    DeviceInfo lobby;
    lobby.id = kLobby;
    SetText(lobby.title, "Lobby & Hall");
    // Device messages carry a login handle and no device id; 55 is what ties those from Send to
    // the lobby.
    lobby.loginHandle = 55;
    lobby.loggedIn = 1;
    lobby.channelCount = 4;
    lobby.alarmInCount = 2;
    ASSERT_EQ(core_->Devices().AddDevice(lobby), 0);
    platform::SetMainWindowTarget(&receiver_);
  }

  // For motion the payload has one byte per channel, 1 for motion and 0 for none.
  void Send(int command, const std::vector<uint8_t>& bytes) {
    core_->HandleDeviceMessage(command, 55, bytes.data(), static_cast<uint32_t>(bytes.size()));
  }

  std::vector<Message> Delivered() {
    // The messages are posted as Qt events and no event loop runs here, so they are delivered by
    // hand. Taking the list also empties it, and the next call returns only what came since.
    QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
    return std::exchange(messages_, {});
  }

  std::vector<LogEntry> AlarmLog() {
    core_->LogDb().Close();
    LogQuery query;
    query.year = 2026;
    query.month = 3;
    // This kind selects the alarm entries, whose own logType is 2.
    query.kind = 1;
    core_->LogDb().Query(query);
    return query.results;
  }

  platform::ManualClock clock_{0, kMondayNineMs};
  platform::IClockSource* previousClock_ = nullptr;
  std::string program_;
  std::unique_ptr<CClientConfig> config_;
  std::unique_ptr<CClientCore> core_;
  platform::FakeSoundPlayer* sound_ = nullptr;
  std::vector<Message> messages_;
  platform::AppMessageReceiver receiver_{[this](uint32_t m, intptr_t w, intptr_t l) { messages_.emplace_back(m, w, l); }};
};

TEST_F(AlarmRoadTest, AnArmedMotionAlarmTravelsTheWholeRoad) {
  Start(1, 0);
  // The third byte is channel 2, which is armed and has the two link policies.
  Send(0x2102, Motion({0, 0, 1, 0}));

  // The order counts: the link actions are announced first, in the order of their policies, then
  // the map is told, and the arrival message comes last.
  const std::vector<Message> expected = {
      {platform::WM_ALARM_LINK_ACTION, 0, 4},  // a shown camera: "ChangeWndNum"
      {platform::WM_ALARM_LINK_ACTION, 0, 1},  // a recording action
      {platform::WM_EMAP_ALARM, 0x2102, 10020002},
      {platform::WM_ALARMS_ARRIVED, 0, 0},
  };
  EXPECT_EQ(Delivered(), expected);
  AlarmLinkAction first, second, none;
  ASSERT_EQ(core_->TakeLinkAction(first), 0);
  ASSERT_EQ(core_->TakeLinkAction(second), 0);
  // Two policies give two actions, so a third take finds the queue empty and returns -1.
  EXPECT_EQ(core_->TakeLinkAction(none), -1);
  // Read from the left: target device, channel, preset, seconds and window. The seconds appear
  // again as the ninth word, the eleventh is the policy's action (0 show, 1 record), and the last
  // three are the source device, its channel and alarm type 3.
  const std::array<int32_t, 14> shown = {1002, 3, 5, 20, 2, 1, 1, 1, 20, 0, 0, 1002, 2, 3};
  const std::array<int32_t, 14> recorded = {1001, 1, 255, 60, 0, 1, 1, 1, 60, 0, 1, 1002, 2, 3};
  EXPECT_EQ(first.words, shown);
  EXPECT_EQ(second.words, recorded);
  // A stop comes before the play even though nothing was sounding yet.
  EXPECT_EQ(sound_->calls, (std::vector<std::string>{"stop", "play motion.wav"}));
  EXPECT_EQ(core_->LastAlarmSound(), "motion.wav");

  // The same sound does not restart; after a stop it plays again.
  Send(0x2102, Motion({0, 0, 0, 0}));
  Send(0x2102, Motion({0, 0, 1, 0}));
  // Still the two calls of the first alarm: the new alarm wants the file that is already looping.
  EXPECT_EQ(sound_->calls.size(), 2u);
  core_->StopAlarmSound();
  Send(0x2102, Motion({0, 0, 0, 0}));
  Send(0x2102, Motion({0, 0, 1, 0}));
  EXPECT_EQ(sound_->calls.back(), "play motion.wav");
  EXPECT_EQ(core_->LastAlarmSound(), "motion.wav");

  const std::vector<LogEntry> log = AlarmLog();
  // Motion began three times and each gives an entry, whether or not the sound restarted; the zero
  // messages add none.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].logType, 2);
  EXPECT_EQ(log[0].subType, 3000);
  EXPECT_EQ(log[0].srcDeviceId, kLobby);
  EXPECT_EQ(log[0].srcChannelIndex, 2);
  EXPECT_NE(log[0].information.find("Motion Detect"), std::string::npos) << log[0].information;
}

// The type flag is asked first: 0 drops the alarm even on an armed channel, while 1 and 2 leave
// the decision to the channel. A disarmed channel is neither announced nor logged, but the
// keepDisarmed setting still puts it in the recent list.
TEST_F(AlarmRoadTest, ArmingDecidesWhatIsListedLoggedAndAnnounced) {
  struct Case {
    const char* name;
    int motionFlag;
    int keepDisarmed;
    int channel;
    bool announced;
    bool listed;
  } cases[] = {
      {"armed channel", 1, 0, 2, true, true},
      {"type flag 2 still asks the channel: armed", 2, 0, 2, true, true},
      {"type flag 2 on a disarmed channel", 2, 0, 1, false, false},
      {"type switched off", 0, 0, 2, false, false},
      {"disarmed channel, kept in the list", 1, 1, 1, false, true},
      {"disarmed channel, dropped", 1, 0, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.motionFlag, c.keepDisarmed);
    std::vector<uint8_t> bytes(4, 0);
    bytes[static_cast<size_t>(c.channel)] = 1;
    Send(0x2102, bytes);
    const std::vector<Message> got = Delivered();
    // Only the map message is counted, since an armed channel 2 also brings link and arrival
    // messages. Exactly one is expected, so a doubled announcement would fail as well.
    const bool announced = std::count_if(got.begin(), got.end(), [](const Message& m) {
                             return std::get<0>(m) == platform::WM_EMAP_ALARM;
                           }) == 1;
    EXPECT_EQ(announced, c.announced);
    std::vector<AlarmInfoRecord> listed;
    core_->RecentAlarms().Query(-1, 0, listed);
    EXPECT_EQ(listed.size(), c.listed ? 1u : 0u);
    if (c.listed && !c.announced) {
      ASSERT_EQ(listed.size(), 1u);
      // An entry kept for a disarmed channel is told apart by state 0 and by the ending of its
      // description.
      EXPECT_EQ(listed[0].state, 0);
      EXPECT_TRUE(listed[0].description.ends_with(" Alarm isn't defend")) << listed[0].description;
    }
    EXPECT_EQ(AlarmLog().size(), c.announced ? 1u : 0u);
    EXPECT_EQ(sound_->calls.empty(), !c.announced);
    // The next Start replaces the config before the core, so the old core must be gone by then. It
    // also takes the sound player with it, hence the check on sound_ above.
    core_.reset();
  }
}

// Loading the operator's set names each sound file that is missing once; a present one and
// a type without sound say nothing.
TEST_F(AlarmRoadTest, AMissingAlarmSoundIsLoggedOnceWhenTheSetIsLoaded) {
  Start(1, 0);
  const std::string present = (fs::path(program_) / "present.wav").string();
  // Four bytes are enough here: the file only has to exist to raise no warning.
  test::WriteFile(present, "RIFF");
  std::string global = kGlobalFile;
  global.replace(global.find("motion.wav"), 10, present);
  global.replace(global.find("sound=\"0\" view=\"1\" file=\"\""), 27, "sound=\"1\" view=\"1\" file=\"door.wav\"");
  test::WriteFile(fs::path(program_) / "AlarmGlobal.xml", global);
  std::vector<std::string> warnings;
  // Set after Start, so warnings from building the core are not collected, only those of the
  // reload below.
  platform::LogSink previous = platform::SetLogSink([&](platform::LogLevel level, const std::string& line) {
    if (level == platform::LogLevel::Warning && line.find("alarm sound") != std::string::npos) warnings.push_back(line);
  });
  core_->LoadUserConfig();
  // Restored before the assertions: the sink refers to the local list, and a failed ASSERT leaves
  // the test at once.
  platform::SetLogSink(previous);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("\"door.wav\" cannot be found"), std::string::npos) << warnings[0];
}

TEST_F(AlarmRoadTest, WithHandlingOffOnlyTheRecordPlanActs) {
  const fs::path plans = fs::path(TAVIX_SOURCE_DIR) / "tests" / "config" / "fixtures" / "AlarmRecordPlan.xml";
  Start(1, 0, plans.string());
  DeviceInfo gate;
  // A second device with a handle of its own, 77, so its message cannot be taken for one from the
  // lobby.
  gate.id = 1001;
  gate.loginHandle = 77;
  gate.loggedIn = 1;
  gate.channelCount = 4;
  ASSERT_EQ(core_->Devices().AddDevice(gate), 0);
  // Switches off the general handling before the message arrives. The record plan still queues its
  // actions, while the map message, the log entry and the sound stay away.
  core_->SetAlarmHandlingEnabled(0);
  const std::vector<uint8_t> motion = {1, 0, 0, 0};
  core_->HandleDeviceMessage(0x2102, 77, motion.data(), 4);

  EXPECT_EQ(Delivered(), (std::vector<Message>{{platform::WM_ALARM_RECORD_ACTION, 0, 1},
                                               {platform::WM_ALARM_RECORD_ACTION, 0, 1}}));
  AlarmLinkAction a, b, none;
  // Plan actions wait in a queue of their own, separate from the one that TakeLinkAction reads.
  ASSERT_EQ(core_->TakeAlarmListAction(a), 0);
  ASSERT_EQ(core_->TakeAlarmListAction(b), 0);
  EXPECT_EQ(core_->TakeAlarmListAction(none), -1);
  // One alarm on channel 0 of the gate sets off two recordings: the channel itself for 30 seconds
  // without a preset, and channel 4 of device 1002 for 120 seconds at preset 17. Both name the
  // gate as their source.
  EXPECT_EQ(a.words, (std::array<int32_t, 14>{1001, 0, 255, 30, 0, 0, 0, 0, 30, 0, 1, 1001, 0, 3}));
  EXPECT_EQ(b.words, (std::array<int32_t, 14>{1002, 4, 17, 120, 0, 0, 0, 0, 120, 0, 1, 1001, 0, 3}));
  EXPECT_TRUE(AlarmLog().empty());
  EXPECT_TRUE(sound_->calls.empty());
}

TEST_F(AlarmRoadTest, AFullActionQueueDropsTheOldestAndCountsIt) {
  AlarmActionQueue queue("test", 3);
  std::vector<std::string> lines;
  queue.SetLog([&lines](const std::string& line) { lines.push_back(line); });
  // The queue holds three, so action 4 pushes out 1 and action 5 pushes out 2, leaving 3, 4 and 5.
  for (int i = 1; i <= 5; ++i) {
    AlarmLinkAction action;
    action[AlarmLinkAction::kDevice] = i;
    queue.Push(action);
  }
  EXPECT_EQ(queue.Dropped(), 2u);
  // Two actions were lost but only the first loss wrote a line; the total follows when the next
  // Take ends the burst.
  ASSERT_EQ(lines.size(), 1u);  // once when the burst begins
  AlarmLinkAction out;
  ASSERT_EQ(queue.Take(out), 0);
  EXPECT_EQ(out[AlarmLinkAction::kDevice], 3);
  ASSERT_EQ(lines.size(), 2u);  // and once with its count
  EXPECT_NE(lines[1].find("2 actions"), std::string::npos) << lines[1];
}

TEST_F(AlarmRoadTest, NamesAndTypesOfAlarms) {
  struct Case {
    int code, type, subType;
  } cases[] = {{0x2101, 2, 3003}, {0x2102, 3, 3000}, {0x2103, 1, 3001}, {0x2104, 4, 3002}, {0x2106, 0, 3200}};
  // The log numbers follow the codes in another order than the alarm types do: 0x2101 is type 2
  // with 3003, while 0x2102 is type 3 with 3000.
  for (const Case& c : cases) {
    EXPECT_EQ(CClientCore::AlarmTypeOfCode(c.code), c.type) << c.code;
    EXPECT_EQ(CClientCore::AlarmLogSubType(c.code), c.subType) << c.code;
  }
  AlarmLinkAction action;
  // These names are also part of the file names of alarm recordings, so renaming one changes how
  // new files are called.
  const std::pair<int, const char*> names[] = {{1, "VideoLost"}, {2, "OutAlarm"}, {3, "Motion"}, {4, "VideoShelter"},
                                               {7, "OtherAlarm"}};
  for (const auto& [type, name] : names) {
    action[AlarmLinkAction::kAlarmType] = type;
    EXPECT_EQ(CClientCore::GetAlarmTypeName(action), name);
  }
}

}  // namespace
}  // namespace tavix
