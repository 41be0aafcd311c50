// Device maintenance against simulated devices on loopback: the health check's recording
// states, the clock with a restart, talk moving between devices, renaming a channel above
// 128 and switching an alarm output.
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "config/CLogDb.h"
#include "core/CDeviceManager.h"
#include "core/CoreLogWriter.h"
#include "core/alarms/CDeviceCommand.h"
#include "platform/AppMessages.h"
#include "platform/Clock.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sim/devsim/DeviceServer.h"
#include "tests/core/RecordConfigBlock.h"
#include "tests/support/DevsimLogin.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

using Message = std::tuple<uint32_t, intptr_t, intptr_t>;

// The alarm-output commands a device saw.
size_t Controls(const devsim::DeviceServer& server) {
  size_t n = 0;
  // An entry counts when it equals the whole text, so trace lines of other requests add nothing.
  for (const std::string& entry : server.trace()) n += entry == "control 101" ? 1 : 0;
  return n;
}

// Each test drives the real SDK and a real manager against simulated servers in the same process.
// The usual path is StartDevice, then AddLoggedIn, then a call on manager_; the result is then
// checked on the server's side, in the stored device record and, for renames, in device.xml.
class DeviceMaintenanceDevsimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
    // Messages posted by the manager end up in messages_ through this receiver, so it is
    // registered before a device is added.
    platform::SetMainWindowTarget(&receiver_);
    logDb_.SetBaseDir(test::MakeTempDir("logs").string() + "/");
    manager_.SetLogWriter(&writer_);
    // Replaces the maintenance pauses with a no-op, so the tests do not wait them out.
    manager_.SetMaintenanceSleep([](int) {});
    command_.Set({5000, 0, 0, 0, 0});
    // The manager gets the address of command_, which therefore has to outlive it; the order of
    // the members below sees to that.
    manager_.SetDeviceCommand(&command_);
    home_ = test::MakeTempDir("home");
    manager_.SetProgramFolder(home_.string());
    // No device.xml has been written to the home folder yet, and loading must return 0 all the
    // same. The load also tells the manager which file later renames are saved to.
    ASSERT_EQ(manager_.LoadOrganization(DeviceFile()), 0);
  }

  std::string DeviceFile() const { return (home_ / "device.xml").string(); }

  // The "title" of a child ("Channel", "Alarm", "AlarmOutputChnl") of a device in the file;
  // "-" when the file, the device or the child is missing.
  std::string TitleInFile(int id, const char* child, int num) const {
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(DeviceFile().c_str()) != tinyxml2::XML_SUCCESS) return "-";
    const tinyxml2::XMLElement* root = doc.FirstChildElement("Organization");
    // A file without the root element starts the loop with null, so the search ends at the final
    // "-".
    for (const auto* d = root ? root->FirstChildElement("Device") : nullptr; d; d = d->NextSiblingElement("Device")) {
      if (d->IntAttribute("id") != id) continue;
      for (const auto* c = d->FirstChildElement(child); c; c = c->NextSiblingElement(child)) {
        // A child that exists without a title gives an empty string, which keeps it apart from the
        // "-" of a missing one. The num values count from 1, so channel index 150 is looked up as
        // 151.
        if (c->IntAttribute("num") == num) return c->Attribute("title") ? c->Attribute("title") : "";
      }
    }
    return "-";
  }

  // The SDK is closed while the servers still run, and the servers are stopped after that. The
  // message target is cleared because receiver_ dies with the fixture and the global pointer to it
  // would otherwise dangle.
  void TearDown() override {
    NetSdk_Cleanup();
    for (auto& s : servers_) s->Stop();
    platform::SetMainWindowTarget(nullptr);
  }

  // The returned reference stays valid when a test starts a second device: servers_ holds
  // pointers, so growing the vector moves those and not the servers.
  devsim::DeviceServer& StartDevice(uint8_t channels, uint8_t outputs = 2) {
    devsim::DeviceProfile profile;
    profile.deviceType = 31;
    profile.channels = channels;
    profile.alarmInputs = 4;
    profile.alarmOutputs = outputs;
    profile.user = "admin";
    profile.password = "12345";
    servers_.push_back(std::make_unique<devsim::DeviceServer>(devsim::DeviceServer::Settings{}, profile));
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns one.
    EXPECT_TRUE(servers_.back()->Start());
    return *servers_.back();
  }

  // Logs in with the SDK directly and stores the record as a login leaves it.
  int AddLoggedIn(devsim::DeviceServer& server, int id, const std::string& title) {
    NetSdkDeviceInfo info{};
    DeviceInfo d = test::LoginDevsimDevice(server, id, title, &info);
    const int32_t login = d.loginHandle;
    d.alarmInCount = info.alarmInputs;
    d.alarmOutCount = info.alarmOutputs;
    const std::vector<std::string> names = server.channelNames();
    // Names beyond the record's channel table are dropped; the loop stops at whichever of the two
    // sizes is smaller.
    for (size_t i = 0; i < names.size() && i < kMaxDeviceChannels; ++i) SetText(d.channels[i].name, names[i]);
    std::vector<uint8_t> formats(4932, 0);
    uint32_t length = 0;
    EXPECT_EQ(NetSdk_GetDevConfig(login, 9, formats.data(), 4932, &length, 3000), 1);
    std::memcpy(&d.talkFormats.count, formats.data(), 4);
    // The count comes from the device, so it is cut to the size of the table before the loop
    // copies that many entries.
    d.talkFormats.count = std::min(d.talkFormats.count, kMaxTalkFormats);
    for (int i = 0; i < d.talkFormats.count; ++i) {
      // The entries follow the 4-byte count and take 76 bytes each, so entry 2 starts at byte 4 +
      // 2 * 76 = 156.
      std::memcpy(d.talkFormats.entries[i].bytes, formats.data() + 4 + i * 76, 76);
    }
    EXPECT_EQ(manager_.AddDevice(d), 0);
    return login;
  }

  // Messages wait as posted Qt events until they are sent here, since no event loop runs in these
  // tests. The result holds what has arrived since the test began, not just what is new since the
  // last call.
  std::vector<Message> Delivered() {
    QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
    return messages_;
  }

  std::vector<Message> messages_;
  // The lambda writes to messages_, which is declared first and so is built before the receiver
  // and destroyed after it.
  platform::AppMessageReceiver receiver_{[this](uint32_t m, intptr_t w, intptr_t l) { messages_.emplace_back(m, w, l); }};
  CLogDb logDb_;
  CoreLogWriter writer_{logDb_, [] { return std::string("operator1"); }};
  CDeviceCommand command_;
  // Declared after writer_ and command_, whose addresses it holds, so that it is destroyed before
  // them.
  CDeviceManager manager_;
  std::vector<std::unique_ptr<devsim::DeviceServer>> servers_;
  std::filesystem::path home_;
};

// The four channels cover the combinations of "inside a scheme period" and "recording found". The
// device clock is fixed first, because the periods are compared with the device's time.
TEST_F(DeviceMaintenanceDevsimTest, HealthRecordStateFollowsScheduleAndRecordings) {
  devsim::DeviceServer& server = StartDevice(4);
  const int32_t login = AddLoggedIn(server, 1001, "Gate");
  // Tuesday noon on the device.
  const NetSdkTime noon{2026, 3, 10, 12, 0, 0};
  ASSERT_EQ(NetSdk_SetDeviceTime(login, &noon), 1);
  struct Case {
    // Masks 4 and 5 contain the bit with value 4, which makes the period count for the scheme;
    // mask 1 does not, so channel 1 ends with state 1 although noon lies within its hours.
    int32_t mask;
    int32_t start[3];
    int32_t end[3];
    bool recorded;
    uint8_t expected;
  };
  const Case cases[] = {
      {4, {11, 0, 0}, {13, 0, 0}, true, 2},   // in a scheme period, recording
      {1, {11, 0, 0}, {13, 0, 0}, true, 1},   // the period lacks the scheme bit
      {5, {12, 0, 0}, {23, 59, 59}, false, 3},  // in a period (start bound), nothing recorded
      {4, {13, 0, 0}, {14, 0, 0}, false, 0},  // outside, nothing recorded
  };
  std::vector<test::RecordPeriod> periods;
  for (int ch = 0; ch < 4; ++ch) {
    const Case& c = cases[ch];
    // The second value is the day of the week, 2 for Tuesday, which matches the date set on the
    // device.
    periods.push_back({ch, 2, 3, c.mask, {c.start[0], c.start[1], c.start[2]}, {c.end[0], c.end[1], c.end[2]}});
    // Channels 2 and 3 lose their recordings for that day; channels 0 and 1 keep what the
    // simulated schedule provides.
    if (!c.recorded) server.recordings().schedule().ClearDay(ch, devproto::DeviceTime{2026, 3, 10, 0, 0, 0});
  }
  // One block carries the periods of the four channels, and it has to be in place before the
  // health check reads it.
  server.config().Put(5, devproto::kAllChannels, test::RecordConfigBlock(4, periods));

  // The id -1 asks for a check of the whole device table, which holds one device here.
  EXPECT_EQ(manager_.CheckDeviceHealth(-1), 0);
  const DeviceInfo d = manager_.GetDevice(1001);
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(d.recordState[ch], cases[ch].expected) << "channel " << ch;
  EXPECT_GT(d.diskTotalMB, 0);
  EXPECT_EQ(d.streamCapsRead, 1);
  EXPECT_EQ(d.channels[0].mainStream, 1);
  EXPECT_EQ(d.channels[3].extraStreams, 6);
}

TEST_F(DeviceMaintenanceDevsimTest, SyncTimeWithRestartSetsTheClockLogsAndReboots) {
  devsim::DeviceServer& server = StartDevice(4);
  AddLoggedIn(server, 1001, "Gate");
  // An hour before now, so the device clock runs 3600 s behind the host's.
  const time_t before = time(nullptr) - 3600;
  ASSERT_EQ(manager_.SyncDeviceTime(1001, before, 1), 0);
  // The offset is read some time after "before" was computed, so a minute of slack is allowed.
  EXPECT_NEAR(static_cast<double>(server.clockOffset()), -3600.0, 60.0);
  EXPECT_EQ(server.reboots(), 1u);
  EXPECT_EQ(Delivered(), (std::vector<Message>{{platform::WM_CONNECTION_LOST, 1001, 0}}));

  // Rows can still be pending in the log, so it is closed before the query reads it back.
  logDb_.Close();
  const time_t now = platform::WallTime();
  tm local{};
  localtime_r(&now, &local);
  LogQuery query;
  // The tm fields count years from 1900 and months from 0, so 126 and 2 become 2026 and 3.
  query.year = local.tm_year + 1900;
  query.month = local.tm_mon + 1;
  ASSERT_EQ(logDb_.Query(query), 0);
  ASSERT_EQ(query.results.size(), 1u);
  const LogEntry& row = query.results[0];
  EXPECT_EQ(row.logType, 1);
  EXPECT_EQ(row.subType, 1013);
  EXPECT_EQ(row.information, "[Gate]:Reboot");
  EXPECT_EQ(row.otherInfo, "");
  EXPECT_EQ(row.userId, "operator1");
  EXPECT_EQ(row.srcDeviceId, 0);
  // The month file follows the host's clock, not the time an hour back that was sent to the
  // device.
  EXPECT_TRUE(std::filesystem::exists(logDb_.MonthFilePath(now, 0)));
}

TEST_F(DeviceMaintenanceDevsimTest, SyncTimeWithoutRestartOnlySetsTheClock) {
  devsim::DeviceServer& server = StartDevice(4);
  AddLoggedIn(server, 1001, "Gate");
  // The last argument 0 leaves out the restart, and with it the connection message and the log row
  // checked below.
  ASSERT_EQ(manager_.SyncDeviceTime(1001, time(nullptr) + 7200, 0), 0);
  EXPECT_NEAR(static_cast<double>(server.clockOffset()), 7200.0, 60.0);
  EXPECT_EQ(server.reboots(), 0u);
  EXPECT_TRUE(Delivered().empty());
  EXPECT_EQ(logDb_.PendingRows(), 0u);
  // An id that is not in the table gives -1.
  EXPECT_EQ(manager_.SyncDeviceTime(4242, time(nullptr), 1), -1);
}

TEST_F(DeviceMaintenanceDevsimTest, TalkMovesFromOneDeviceToAnother) {
  devsim::DeviceServer& a = StartDevice(4);
  devsim::DeviceServer& b = StartDevice(4);
  AddLoggedIn(a, 1001, "A");
  AddLoggedIn(b, 1002, "B");
  // The talk is started with format index 0, which is valid only if the login stored at least one
  // format.
  ASSERT_GE(manager_.GetDevice(1001).talkFormats.count, 1);

  ASSERT_EQ(manager_.DeviceOperation(1001, 2, 0), 0);
  EXPECT_EQ(a.talk().activeTalks(), 1u);
  EXPECT_EQ(manager_.TalkDevice(), 1001);

  // Starting on B must end the talk on A first, since the manager keeps one talk at a time. Both
  // servers are checked, so a talk left open on A would show up.
  ASSERT_EQ(manager_.DeviceOperation(1002, 2, 0), 0);
  EXPECT_EQ(a.talk().activeTalks(), 0u);
  EXPECT_EQ(b.talk().activeTalks(), 1u);
  EXPECT_EQ(manager_.TalkDevice(), 1002);
  EXPECT_EQ(manager_.GetDevice(1001).talking, 0);
  EXPECT_EQ(manager_.GetDevice(1002).talking, 1);
  EXPECT_EQ(manager_.DeviceOperation(1002, 2, 0), -1);  // B already talks
  // The captured audio reaches B through the talk callback.
  EXPECT_TRUE(b.talk().WaitForBytes(1, 5000));

  EXPECT_EQ(manager_.DeviceOperation(1002, 3, 0), 0);
  EXPECT_EQ(b.talk().activeTalks(), 0u);
  // An id of 0 means that no device is talking.
  EXPECT_EQ(manager_.TalkDevice(), 0);
}

// With no logout function set, the manager logs the device out itself: it clears the login fields
// and posts a login-state message with 0. The simulated device counts the shutdown among its
// reboots.
TEST_F(DeviceMaintenanceDevsimTest, ShutDownLogsTheDeviceOut) {
  devsim::DeviceServer& server = StartDevice(4);
  AddLoggedIn(server, 1001, "Gate");
  ASSERT_EQ(manager_.DeviceOperation(1001, 1, 0), 0);
  EXPECT_EQ(server.reboots(), 1u);
  const DeviceInfo d = manager_.GetDevice(1001);
  EXPECT_EQ(d.loggedIn, 0);
  EXPECT_EQ(d.loginHandle, 0);
  const std::vector<Message> delivered = Delivered();
  ASSERT_FALSE(delivered.empty());
  EXPECT_EQ(delivered.front(), Message(platform::WM_DEVICE_LOGIN_STATE, 1001, 0));
  EXPECT_EQ(manager_.DeviceOperation(1001, 1, 0), -1);  // no longer logged in
  EXPECT_EQ(manager_.DeviceOperation(1001, 0, 0), -1);
  EXPECT_EQ(manager_.DeviceOperation(1001, 4, 0), -1);
  EXPECT_EQ(manager_.DeviceOperation(4242, 0, 0), -1);
}

TEST_F(DeviceMaintenanceDevsimTest, ShutDownUsesTheLogoutItIsGiven) {
  devsim::DeviceServer& server = StartDevice(4);
  AddLoggedIn(server, 1001, "Gate");
  std::vector<int> loggedOut;
  // The given function takes the place of the manager's own logout, and its result becomes the
  // result of the operation, here 7. The shutdown command still reaches the device once.
  manager_.SetDeviceLogout([&](int id) {
    loggedOut.push_back(id);
    return 7;
  });
  EXPECT_EQ(manager_.DeviceOperation(1001, 1, 0), 7);
  EXPECT_EQ(loggedOut, std::vector<int>{1001});
  EXPECT_EQ(server.reboots(), 1u);
}

TEST_F(DeviceMaintenanceDevsimTest, RenamingChannel150ReachesTheDevice) {
  devsim::DeviceServer& server = StartDevice(160);
  AddLoggedIn(server, 1001, "Hall");
  const std::vector<std::string> before = server.channelNames();
  ASSERT_EQ(before.size(), 160u);

  ASSERT_EQ(manager_.RenameChannel(1001, 150, "Dock 150"), 0);
  const std::vector<std::string> after = server.channelNames();
  EXPECT_EQ(after[150], "Dock 150");
  // The first and last names are compared too, because a write at a wrong offset could change a
  // neighbour while channel 150 looks right.
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[159], before[159]);
  EXPECT_EQ(GetText(manager_.GetDevice(1001).channels[150].name), "Dock 150");
  EXPECT_EQ(TitleInFile(1001, "Channel", 151), "Dock 150");
}

TEST_F(DeviceMaintenanceDevsimTest, RenamingRefusesBadIndexesAndNames) {
  devsim::DeviceServer& server = StartDevice(4);
  AddLoggedIn(server, 1001, "Hall");
  const std::string name33(33, 'n');
  // With four channels the valid indexes are 0 to 3, so 4 and -1 give -2. A name that is too long
  // gives -3 and an empty one -4.
  const std::tuple<int, std::string, int> cases[] = {{4, "x", -2}, {-1, "x", -2}, {3, name33, -3}, {3, "", -4}};
  for (const auto& [channel, name, expected] : cases) {
    SCOPED_TRACE(channel);
    EXPECT_EQ(manager_.RenameChannel(1001, channel, name), expected);
  }
  // Index 3 carries the device's own name "Channel 4", which shows that the refused names did not
  // reach it.
  EXPECT_EQ(server.channelNames()[3], "Channel 4");
  EXPECT_FALSE(std::filesystem::exists(DeviceFile()));  // refusals write nothing
  EXPECT_EQ(manager_.RenameAlarmInput(1001, 4, "x"), -2);
  EXPECT_EQ(manager_.RenameAlarmInput(1001, 0, name33), -3);
  EXPECT_EQ(manager_.RenameAlarmInput(1001, 0, ""), -4);
  EXPECT_FALSE(std::filesystem::exists(DeviceFile()));
  // The first accepted rename creates the file that the refusals left unwritten.
  EXPECT_EQ(manager_.RenameAlarmInput(1001, 0, "Door"), 0);
  EXPECT_EQ(GetText(manager_.GetDevice(1001).alarmIns[0].name), "Door");
  EXPECT_EQ(TitleInFile(1001, "Alarm", 1), "Door");
}

TEST_F(DeviceMaintenanceDevsimTest, AlarmOutputReachesTheDeviceOnlyInRange) {
  devsim::DeviceServer& server = StartDevice(4, 2);
  AddLoggedIn(server, 1001, "Gate");
  ASSERT_EQ(manager_.SetAlarmOutput(1001, 1, 1), 0);
  EXPECT_EQ(Controls(server), 1u);
  EXPECT_EQ(server.alarmOutputs(), (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(manager_.GetDevice(1001).alarmOuts[1].state, 1);

  // Index 2 equals the output count, 64 lies beyond the table and -1 before it. The count of
  // commands stays at 1 below, so these were refused before anything was sent.
  EXPECT_EQ(manager_.SetAlarmOutput(1001, 2, 1), -1);
  EXPECT_EQ(manager_.SetAlarmOutput(1001, 64, 1), -1);
  EXPECT_EQ(manager_.SetAlarmOutput(1001, -1, 1), -1);
  EXPECT_EQ(Controls(server), 1u);

  ASSERT_EQ(manager_.SetAlarmOutput(1001, 1, 0), 0);
  EXPECT_EQ(server.alarmOutputs(), (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(manager_.GetDevice(1001).alarmOuts[1].state, 0);
}

TEST_F(DeviceMaintenanceDevsimTest, RenamingAlarmOutputsWorksLoggedOut) {
  // The record is built by hand and keeps its default login fields, so the device counts as logged
  // out and no server is needed.
  DeviceInfo d;
  d.id = 1001;
  SetText(d.title, "Off");
  d.alarmOutCount = 2;
  d.alarmInCount = 2;
  ASSERT_EQ(manager_.AddDevice(d), 0);
  EXPECT_EQ(manager_.RenameAlarmOutput(1001, 0, "Siren"), 0);
  EXPECT_EQ(GetText(manager_.GetDevice(1001).alarmOuts[0].name), "Siren");
  EXPECT_EQ(TitleInFile(1001, "AlarmOutputChnl", 1), "Siren");
  // Two outputs make 0 and 1 the valid indexes. The failures of an output rename share the code
  // -1, unlike the separate codes for channels.
  EXPECT_EQ(manager_.RenameAlarmOutput(1001, 2, "Siren"), -1);
  EXPECT_EQ(manager_.RenameAlarmOutput(1001, 0, ""), -1);
  // Input and channel names need a login, while output names are kept on this side alone.
  EXPECT_EQ(manager_.RenameAlarmInput(1001, 0, "Door"), -1);
  // The earlier rename already created the file; removing it proves that the failing channel
  // rename below is what writes it again.
  std::filesystem::remove(DeviceFile());
  EXPECT_EQ(manager_.RenameChannel(1001, 0, "Cam"), -1);
  EXPECT_TRUE(std::filesystem::exists(DeviceFile()));  // still written, with the old names
  EXPECT_EQ(manager_.SetAlarmOutput(1001, 0, 1), -1);
  EXPECT_EQ(manager_.GetDevice(1001).alarmOuts[0].state, 0);
}

}  // namespace
}  // namespace tavix
