// The main dialog's alarm link actions: a record policy starts (or, for a logged-out
// camera, queues) an alarm-link recording and never stops the camera's recordings.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/DiskSpaceProvider.h"
#include "sim/devsim/DeviceServer.h"
#include "tests/app/MainDlgChildrenFixture.h"
#include "tests/support/DevsimLogin.h"
#include "tests/support/FakeSoundPlayer.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

using namespace platform;

// Checks what a motion alarm does to a camera served by a simulated device on the same machine.
// The fixture writes an arming file and a link file, has the core load them, and each alarm then
// goes in through the core's filter, as Motion shows. The first two tests read the outcome from
// the core's lists: AlarmRecordings(1) holds the link recordings, AlarmRecordings(0) the planned
// ones, and PendingAlarmVideos what waits for a login. The last test posts window states and reads
// the log instead. The drive stub reports 100000 MiB free, so the result does not depend on the
// disk of the test machine.
class RoomyDrive : public IDiskSpaceProvider {
 public:
  uint64_t FreeBytes(const std::string&) override { return uint64_t{100000} * 1048576; }
  std::string Drive(const std::string&) override { return "D"; }
};

// Motion on 1001's channel 2 (number 3) records camera 1001/1 for 60 s.
const char kEnableFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AlarmEnable>\n  <ByType>\n"
    "    <MotionDetect enable=\"1\" Sunday=\"2\" Monday=\"2\" Tuesday=\"2\" Wednesday=\"2\" Thursday=\"2\" "
    "Friday=\"2\" Saturday=\"2\"/>\n"
    "  </ByType>\n  <ByDevice>\n    <Device id=\"1001\" harddisk=\"0\" outside=\"0\">\n"
    "      <Channel num=\"3\" motion=\"1\" lost=\"0\" cover=\"0\" ivs=\"0\"/>\n"
    "    </Device>\n  </ByDevice>\n</AlarmEnable>\n";
// The ids join device and channel as device * 10000 + channel: 10010002 is channel 2 of 1001, the
// alarm source, and 10010001 is channel 1, the camera to record. Here the channel is the plain
// index, while the arming file above counts it from one.
const char kLinkFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AlarmLink>\n  <AlarmDevice id=\"10010002\">\n"
    "    <MotionDetect resumeTask=\"1\" notice=\"1\" view=\"1\" popVideo=\"0\">\n"
    "      <Policy cameraId=\"10010001\" window=\"0\" prePoint=\"255\" action=\"1\" stay=\"60\"/>\n"
    "    </MotionDetect>\n  </AlarmDevice>\n</AlarmLink>\n";

// The core parts receive only a pointer to this drive, so it has to outlive every core; a function
// static lasts until the program ends.
RoomyDrive& Drive() {
  static RoomyDrive drive;
  return drive;
}

class AlarmVideoMessagesTest : public test::MainDlgChildrenFixture {
 protected:
  // LiveParts is static because it runs before the members of this class exist. The order in the
  // body matters too: the recording folder and both alarm files must be in place before
  // LoadUserConfig, or the core would load its settings without them.
  AlarmVideoMessagesTest() : MainDlgChildrenFixture(LiveParts()) {
    devsim::DeviceProfile profile;
    profile.deviceType = 31;
    profile.channels = 4;
    profile.user = "admin";
    profile.password = "12345";
    devsim::DeviceServer::Settings settings;
    settings.sharedClip = true;
    server_ = std::make_unique<devsim::DeviceServer>(settings, profile);
    EXPECT_TRUE(server_->Start());
    recordings_ = test::MakeTempDir("alarm-link-records").string();
    skin.Config().RecordDefalutDir = recordings_;
    EXPECT_TRUE(test::WriteFile(skin.Config().AlarmEnableFile, kEnableFile));
    EXPECT_TRUE(test::WriteFile(skin.Config().AlarmLinkFile, kLinkFile));
    core.LoadUserConfig();
  }
  ~AlarmVideoMessagesTest() override {
    // Recordings end before the logout and the logout comes before the server stops, so each step
    // still has the connection it needs. The core belongs to the base class and is still alive
    // here.
    core.StopAlarmLinkRecords(1001, -1);
    core.StopAlarmRecords(1001, -1);
    core.LogoutDevice(1001, 0);
    server_->Stop();
  }
  static CoreParts LiveParts() {
    CoreParts parts;
    parts.proxy = &test::QuietProxyApi();
    parts.vorn = &test::QuietVornApi();
    parts.soundPlayer = std::make_unique<platform::FakeSoundPlayer>();
    parts.diskSpace = &Drive();
    return parts;
  }
  void AddCamera(bool loggedIn) {
    DeviceInfo d = loggedIn ? test::LoginDevsimDevice(*server_, 1001, "dev1001") : AddDevice(1001, 4, "dev1001");
    if (loggedIn) {
      ASSERT_EQ(core.Devices().AddDevice(d), 0);
    }
  }
  // Motion on channel 2 of 1001, through the core's arming and link filter.
  void Motion() {
    AlarmInfoRecord record;
    record.deviceId = 1001;
    record.index = 2;
    record.alarmCode = 0x2102;
    record.state = 1;
    std::vector<AlarmInfoRecord> records{record};
    core.FilterArmedAlarms(records);
    Deliver();
  }

  std::unique_ptr<devsim::DeviceServer> server_;
  std::string recordings_;
};

TEST_F(AlarmVideoMessagesTest, RecordPolicyStartsAndExtendsOneLinkRecording) {
  AddCamera(true);
  // Gives camera 1001/1 a planned recording before the alarm, with the same stay time and preset
  // as the link policy. The checks below can then tell a second recording beside it from one that
  // replaced or stopped it.
  ASSERT_EQ(core.StartAlarmRecord([] {
    AlarmLinkAction planned;
    planned[AlarmLinkAction::kDevice] = 1001;
    planned[AlarmLinkAction::kChannel] = 1;
    planned[AlarmLinkAction::kStaySeconds] = 60;
    planned[AlarmLinkAction::kPreset] = 255;
    planned[AlarmLinkAction::kAlarmType] = 3;
    return planned;
  }()), 0);
  Motion();
  const std::vector<VideoWndInfo> linked = core.AlarmRecordings(1);
  ASSERT_EQ(linked.size(), 1u);
  EXPECT_EQ(linked[0].pictures[0].deviceId, 1001);
  EXPECT_EQ(linked[0].pictures[0].channel, 1);
  EXPECT_TRUE(std::filesystem::exists(linked[0].pictures[0].recordPath));
  EXPECT_EQ(core.AlarmRecordings(0).size(), 1u) << "the camera's plan recording goes on";
  Motion();
  EXPECT_EQ(core.AlarmRecordings(1).size(), 1u) << "a repeat extends the same recording";
  EXPECT_EQ(log.Count("IAlarmLinkVideo::OnAlarm 1001 1"), 0);
}

TEST_F(AlarmVideoMessagesTest, LoggedOutCameraRecordsAfterItsLogin) {
  AddCamera(false);
  Motion();
  EXPECT_TRUE(core.AlarmRecordings(1).empty());
  const std::vector<ActiveAlarmAction> pending = core.PendingAlarmVideos();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].kind, 1);

  const DeviceInfo live = test::LoginDevsimDevice(*server_, 1001, "dev1001");
  // The table must hold the live login before the state message is posted, because the queued
  // recording is started in answer to that message.
  ASSERT_EQ(core.Devices().SetDevice(1001, live), 0);
  Post(WM_DEVICE_LOGIN_STATE, 1001, 1);
  EXPECT_EQ(core.AlarmRecordings(1).size(), 1u);
  EXPECT_TRUE(core.AlarmRecordings(0).empty());
  EXPECT_TRUE(core.PendingAlarmVideos().empty());
}

// The alarm windows' state messages (grid 2) go to the alarm video dialog, not the grid.
TEST_F(AlarmVideoMessagesTest, AlarmWindowStatesReachTheAlarmVideoDialog) {
  Grid().SetWindowState(1, 5, 1);
  // The low byte of the last argument is the grid, the next byte one state and the third byte
  // another: 258 is 2 + 1 * 256, logged as "1 0", and 2 + 65536 is logged as "0 1".
  Post(WM_VIDEO_STATE, 1, 258);
  Post(WM_VIDEO_STATE, 2, 2 + 65536);
  EXPECT_EQ(log.Count("IAlarmLinkVideo::OnWindowState 1 1 0"), 1);
  EXPECT_EQ(log.Count("IAlarmLinkVideo::OnWindowState 2 0 1"), 1);
  EXPECT_EQ(Grid().GetWindowState(1, 5), 1) << "the main grid's window 1 is left alone";
}

}  // namespace
}  // namespace tavix
