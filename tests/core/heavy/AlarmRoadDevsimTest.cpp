// A motion alarm from a simulated device through the network library's message callback
// into a client core logged in to it: filtered by arming, turned into link actions, listed,
// logged in the monthly alarm database, published to a loopback subscriber and sounded.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "config/CClientConfig.h"
#include "config/LogQuery.h"
#include "core/CClientCore.h"
#include "platform/AppMessages.h"
#include "platform/Clock.h"
#include "platform/SoundPlayer.h"
#include "tests/support/FakeSoundPlayer.h"
#include "sim/devsim/DeviceServer.h"
#include "tests/config/LogTestSupport.h"
#include "tests/core/alarms/PublishTestSupport.h"
#include "tests/support/ClientConfigTestSupport.h"
#include "tests/support/QuietCoreParts.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;
using Message = std::tuple<uint32_t, intptr_t, intptr_t>;

// The set-up waits for a subscriber to this kind, and SendMotion sends the channel states under
// it.
constexpr uint8_t kMotionKind = 2;

// The steady clock as the monotonic clock (the links keep real time) and a wall clock
// that stands still, so that the alarm's time and month file are known.
class FixedWallClock : public platform::IClockSource {
 public:
  explicit FixedWallClock(int64_t wallMs) : wallMs_(wallMs) {}
  int64_t MonotonicMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  int64_t WallMs() override { return wallMs_; }

 private:
  const int64_t wallMs_;
};

// The title is written escaped and read as "Lobby & Hall": the log rows later show the plain form,
// the published text the escaped one. The port is filled in at run time because the simulated
// device has to be started first.
std::string DeviceList(uint16_t port) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Organization MaxDeviceId=\"1002\">\n"
         "<Device id=\"1002\" title=\"Lobby &amp; Hall\" ip=\"127.0.0.1\" port=\"" +
         std::to_string(port) + "\" user=\"admin\" password=\"12345\" logintype=\"0\"/>\n</Organization>\n";
}

// Motion armed on channels 0 and 2 (numbers 1 and 3) of the lobby, every day.
const char kEnableFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AlarmEnable>\n  <ByType>\n"
    "    <MotionDetect enable=\"1\" Sunday=\"2\" Monday=\"2\" Tuesday=\"2\" Wednesday=\"2\" Thursday=\"2\" "
    "Friday=\"2\" Saturday=\"2\"/>\n"
    "  </ByType>\n  <ByDevice>\n    <Device id=\"1002\" harddisk=\"0\" outside=\"0\">\n"
    "      <Channel num=\"1\" motion=\"1\" lost=\"0\" cover=\"0\" ivs=\"0\"/>\n"
    "      <Channel num=\"3\" motion=\"1\" lost=\"0\" cover=\"0\" ivs=\"0\"/>\n"
    "    </Device>\n  </ByDevice>\n</AlarmEnable>\n";

// Motion on the lobby's channel 2 shows camera 3 in window 2 and records camera 1.
const char kLinkFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AlarmLink>\n  <AlarmDevice id=\"10020002\">\n"
    "    <MotionDetect resumeTask=\"1\" notice=\"1\" view=\"1\" popVideo=\"0\">\n"
    "      <Policy cameraId=\"10020003\" window=\"2\" prePoint=\"5\" action=\"0\" stay=\"20\"/>\n"
    "      <Policy cameraId=\"10020001\" window=\"0\" prePoint=\"255\" action=\"1\" stay=\"60\"/>\n"
    "    </MotionDetect>\n  </AlarmDevice>\n</AlarmLink>\n";

// Motion is the only type with a sound, the motion.wav that the player is expected to get.
// ChangeWndNum comes back as the 4 in the first link message.
const char kGlobalFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AlarmGlobal>\n  <Notice>\n"
    "    <MotionDetect sound=\"1\" view=\"1\" file=\"motion.wav\" linkPriorty=\"1\"/>\n"
    "    <VideoLost sound=\"0\" view=\"1\" file=\"\" linkPriorty=\"0\"/>\n"
    "    <HardDisk sound=\"0\" view=\"1\" file=\"\" linkPriorty=\"0\"/>\n"
    "    <ExternalAlarm sound=\"0\" view=\"1\" file=\"\" linkPriorty=\"0\"/>\n"
    "    <VideoShelter sound=\"0\" view=\"0\" file=\"\" linkPriorty=\"0\"/>\n"
    "  </Notice>\n  <Other>\n    <VideoStay value=\"30\"/>\n    <AlarmStay value=\"15\"/>\n"
    "    <PlaySoundLoop value=\"10\"/>\n    <AutoSelWnd value=\"1\"/>\n    <ChangeWndNum value=\"4\"/>\n"
    "    <CoverPrevious value=\"1\"/>\n  </Other>\n</AlarmGlobal>\n";

// For channel index 2 the rule gives "Lobby &amp; Hall-3-Motion Detect": the text shows the
// channel number counted from 1, while ChannelIndex here counts from 0. PlusInfo comes out as
// alarminfoext.
const char kOutputRules[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<AlarmInfoOutput AlarmInfoOutputRule=\"{DEVNM}-{CHNIDX}-{ALARMINFO}\" OtherAlarmTypeOutputEnable=\"0\" "
    "OtherAlarmTypePlusInfo=\"\">\n"
    "<Channel DevID=\"1002\" ChannelType=\"0\" ChannelIndex=\"2\" PlusInfo=\"P3\"/>\n</AlarmInfoOutput>\n";

// SetUp builds the road from its far end: clock and message target, the simulated device, the
// configuration files, then the core that logs in to the device. A test only sends motion states
// and looks at each place where an alarm comes out: posted messages, link actions, the recent
// list, the month database, the subscriber and the sound player. The proxy and the decoder-server
// library are replaced by quiet ones, so nothing else adds messages.
class AlarmRoadDevsimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is changed before the core exists, so the core never sees the real date. The old
    // one is kept for TearDown.
    previousClock_ = platform::SetClockSource(&clock_);
    platform::SetMainWindowTarget(&receiver_);
    devsim::DeviceProfile profile;
    profile.deviceType = 31;
    profile.channels = 4;
    profile.alarmInputs = 2;
    profile.user = "admin";
    profile.password = "12345";
    server_ = std::make_unique<devsim::DeviceServer>(devsim::DeviceServer::Settings{}, profile);
    ASSERT_TRUE(server_->Start());

    program_ = test::MakeProgramFolder(
        "[Version_Info]\nTavix_SupportAlarmInfoOutput=1\nTavix_AlarmInfoOutputIP=127.0.0.1\n"
        "Tavix_AlarmInfoOutputPort=0\n",
        "[Login_Info]\nAddNotDefendAlarmInfoToRecord=0\n");
    config_ = std::make_unique<CClientConfig>(program_);
    config_->SetSaveOnDestroy(false);
    // The files are written between the two constructors: their paths come from the configuration,
    // and they have to be there when the core is built.
    ASSERT_TRUE(test::WriteFile(config_->DeviceFile, DeviceList(server_->port())));
    ASSERT_TRUE(test::WriteFile(config_->AlarmEnableFile, kEnableFile));
    ASSERT_TRUE(test::WriteFile(config_->AlarmLinkFile, kLinkFile));
    ASSERT_TRUE(test::WriteFile(config_->AlarmGlobalFile, kGlobalFile));
    ASSERT_TRUE(test::WriteFile(config_->AlarmInfoOutPutConfigFile, kOutputRules));
    CoreParts parts;
    parts.proxy = &test::QuietProxyApi();
    parts.vorn = &test::QuietVornApi();
    auto sound = std::make_unique<platform::FakeSoundPlayer>();
    // The core takes over the player, so this plain pointer is valid only until core_ is reset.
    sound_ = sound.get();
    parts.soundPlayer = std::move(sound);
    core_ = std::make_unique<CClientCore>(*config_, std::move(parts));
    ASSERT_EQ(core_->LoginDevice(1002), 0);
    // A login that gave 0 does not yet mean that the device has a subscriber for motion; a state
    // sent before that would reach nobody.
    ASSERT_TRUE(server_->WaitForSubscribers(kMotionKind, 1, 20000));
    ASSERT_TRUE(subscriber_.Connect(core_->AlarmPublisher()));
    // Messages still waiting in the queue are delivered first, so that the clear below catches
    // them too. Otherwise they would turn up among those of the first alarm.
    QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
    messages_.clear();  // the login's
  }
  // The core goes before the configuration it refers to and before the device it is connected to.
  // The target and the clock are set back last, but they must be set back: both point to members
  // of this fixture, which is about to be destroyed.
  void TearDown() override {
    core_.reset();
    config_.reset();
    if (server_) server_->Stop();
    platform::SetMainWindowTarget(nullptr);
    platform::SetClockSource(previousClock_);
  }

  // Sends the device's motion states, one message after the other, and collects the posted
  // messages until `until`, which the last message brings, has come.
  std::vector<Message> SendMotion(const std::vector<std::vector<uint8_t>>& states, const Message& until) {
    // The result is the number of subscribers reached, and the core is the only one.
    for (const std::vector<uint8_t>& s : states) EXPECT_EQ(server_->SendNotification(kMotionKind, s), 1u);
    std::vector<Message> got;
    // The limit is taken from the steady clock because the platform's wall clock stands still
    // here. When it runs out, the messages so far are returned and the caller's comparison fails.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limit) {
      QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
      // The exchange empties messages_ as it reads, so nothing is collected twice, neither in this
      // loop nor by a later call.
      for (const Message& m : std::exchange(messages_, {})) got.push_back(m);
      if (std::find(got.begin(), got.end(), until) != got.end()) break;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return got;
  }

  // Year and month can be fixed because the clock is. Kind 1 is the alarm log, the same number
  // that gives the file name Alarm_2026_12.db. A query that fails shows as too few rows in the
  // tests.
  std::vector<LogEntry> AlarmLog() {
    core_->LogDb().Close();
    LogQuery query;
    query.year = 2026;
    query.month = 12;
    query.kind = 1;
    core_->LogDb().Query(query);
    return query.results;
  }

  // Has to stand before clock_: members are initialised in the order they are declared, and the
  // clock is made from this value, turned from seconds into milliseconds.
  const time_t now_ = test::LocalTime(2026, 12, 17, 9, 30, 0);
  FixedWallClock clock_{static_cast<int64_t>(now_) * 1000};
  platform::IClockSource* previousClock_ = nullptr;
  std::unique_ptr<devsim::DeviceServer> server_;
  std::string program_;
  std::unique_ptr<CClientConfig> config_;
  std::unique_ptr<CClientCore> core_;
  platform::FakeSoundPlayer* sound_ = nullptr;
  test::PublishSubscriber subscriber_;
  std::vector<Message> messages_;
  platform::AppMessageReceiver receiver_{[this](uint32_t m, intptr_t w, intptr_t l) { messages_.emplace_back(m, w, l); }};
};

TEST_F(AlarmRoadDevsimTest, DeviceMotionTravelsTheWholeRoad) {
  const Message arrived{platform::WM_ALARMS_ARRIVED, 0, 0};
  // One value per channel: the 1 in third place is channel index 2, which the files and texts that
  // count from 1 call number 3.
  const std::vector<Message> got = SendMotion({{0, 0, 1, 0}}, arrived);
  // The whole list is compared, so the order counts as well. 10020002 is device 1002 times 10000
  // plus channel index 2.
  const std::vector<Message> expected = {
      {platform::WM_ALARM_LINK_ACTION, 0, 4},  // a shown camera: "ChangeWndNum"
      {platform::WM_ALARM_LINK_ACTION, 0, 1},  // a recording action
      {platform::WM_EMAP_ALARM, 0x2102, 10020002},
      arrived,
  };
  EXPECT_EQ(got, expected);

  AlarmLinkAction shown, recorded, none;
  ASSERT_EQ(core_->TakeLinkAction(shown), 0);
  ASSERT_EQ(core_->TakeLinkAction(recorded), 0);
  EXPECT_EQ(core_->TakeLinkAction(none), -1);
  // The first five words come from the policy: camera 10020003 as 1002 and 3, prePoint 5, stay 20
  // and window 2. The stay stands again in ninth place and the action in eleventh; after it come
  // the alarm's own device 1002 and channel 2. The recording policy gives 1002, 1, 255, 60, 0 in
  // the same way.
  EXPECT_EQ(shown.words, (std::array<int32_t, 14>{1002, 3, 5, 20, 2, 1, 1, 1, 20, 0, 0, 1002, 2, 3}));
  EXPECT_EQ(recorded.words, (std::array<int32_t, 14>{1002, 1, 255, 60, 0, 1, 1, 1, 60, 0, 1, 1002, 2, 3}));

  std::vector<AlarmInfoRecord> listed;
  core_->RecentAlarms().Query(-1, 0, listed);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].deviceId, 1002);
  EXPECT_EQ(listed[0].index, 2);
  EXPECT_EQ(listed[0].state, 1);

  // alarmchannel is the index 2, while alarminfo shows number 3 for the same channel. The time is
  // that of the fixed clock, so the text can be compared whole.
  const std::string golden = "datatype=0&&devname=Lobby &amp; Hall&&useddns=0&&devip=127.0.0.1&&devport=" +
                             std::to_string(server_->port()) +
                             "&&ddnsip=&&ddnspport=0&&ddnsdevname=&&alarmtype=3000&&alarmchannel=2"
                             "&&alarmtime=2026-12-17 09:30:00&&alarminfo=Lobby &amp; Hall-3-Motion Detect"
                             "&&alarminfoext=P3";
  EXPECT_EQ(subscriber_.ReadMessage(), test::ExpectedPublishMessage(golden));
  EXPECT_EQ(sound_->calls, (std::vector<std::string>{"stop", "play motion.wav"}));

  // The motion ends and begins again: listed and logged again, the same sound not restarted.
  SendMotion({{0, 0, 0, 0}, {0, 0, 1, 0}}, arrived);
  // Still only the stop and play of the first alarm.
  EXPECT_EQ(sound_->calls.size(), 2u);

  const std::vector<LogEntry> log = AlarmLog();
  EXPECT_TRUE(fs::exists(core_->LogDb().MonthFilePath(now_, 1)));
  EXPECT_EQ(fs::path(core_->LogDb().MonthFilePath(now_, 1)).filename(), "Alarm_2026_12.db");
  // Three states were sent in all, but there are two rows: each beginning is logged, the end
  // between them is not.
  ASSERT_EQ(log.size(), 2u);
  for (const LogEntry& row : log) {
    EXPECT_EQ(row.logType, 2);
    EXPECT_EQ(row.subType, 3000);
    EXPECT_EQ(row.srcDeviceId, 1002);
    EXPECT_EQ(row.srcChannelIndex, 2);
    EXPECT_NE(row.information.find("Lobby & Hall"), std::string::npos) << row.information;
    EXPECT_NE(row.information.find("Motion Detect"), std::string::npos) << row.information;
  }
}

TEST_F(AlarmRoadDevsimTest, MotionOnADisarmedChannelStopsAtTheFilter) {
  // Channel 1 is not armed; channel 0 is, and its alarm marks where the first message ended.
  const Message armed{platform::WM_EMAP_ALARM, 0x2102, 10020000};
  // An alarm that is dropped leaves nothing to wait for. Sending a second state that does bring an
  // alarm lets the wait end on a real event, and shows that channel 1 was filtered and is not
  // merely late.
  const std::vector<Message> got = SendMotion({{0, 1, 0, 0}, {1, 1, 0, 0}}, armed);
  EXPECT_EQ(std::count(got.begin(), got.end(), armed), 1);
  // All kinds of messages are searched, so no message whose last value is channel 1's id may have
  // been posted.
  EXPECT_EQ(std::count_if(got.begin(), got.end(),
                          [](const Message& m) { return std::get<2>(m) == 10020001; }),
            0);
  std::vector<AlarmInfoRecord> listed;
  core_->RecentAlarms().Query(-1, 0, listed);
  // The filter comes before the list and the log alike: both hold the alarm of channel 0 and
  // nothing of channel 1, though the second state reported motion on both.
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].index, 0);
  const std::vector<LogEntry> log = AlarmLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].srcChannelIndex, 0);
}

}  // namespace
}  // namespace tavix
