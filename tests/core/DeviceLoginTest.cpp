// Device login and logout against devsim on loopback: directly, through devsim's DDNS
// server and through the device proxy (relayhub with its registration plug-in).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "core/CDeviceManager.h"
#include "core/RelayHubApi.h"
#include "core/internal/ProbeConnect.h"
#include "platform/AppMessages.h"
#include "platform/Folders.h"
#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/NotifyPackets.h"
#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/DdnsServer.h"
#include "sim/devsim/DeviceServer.h"
#include "sim/devsim/RegistrationClient.h"
#include "tests/support/NetSdkRecorder.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace device_login_test {
namespace {

using Strings = std::vector<std::string>;
// Item keys in the device record are built from this id: channel i has key 1001 * 10000 + i, so
// channel 0 is 10010000. Alarm inputs add another 1000 and alarm outputs 4000.
constexpr int kId = 1001;
constexpr int kWaitMs = test::kDeviceWaitMs;
// The SDK wait of the logins: long enough for the proxy road on a loaded two-core machine
// under the sanitizers.
constexpr int kLoginWaitMs = 10000;
namespace block = devsim::block;

// The user and password must agree with what AddDevice below stores, or the login is refused. The
// tests also lean on other values here: 16 channels, 2 disks, and the firmware text, whose tail
// "build 12" is used as a refused version.
devsim::DeviceProfile Nvr(const std::string& user = "admin") {
  devsim::DeviceProfile p;
  p.deviceId = "NVR-16";
  p.serial = "TVX0031";
  p.deviceType = 31;
  p.channels = 16;
  p.alarmInputs = 4;
  p.alarmOutputs = 2;
  p.disks = 2;
  p.user = user;
  p.password = "12345";
  p.firmware = "3.1.0 build 12";
  return p;
}

// Names count from 1 while channel indexes count from 0, so channels[15] is expected to be
// "Cam-16".
Strings Names(int count) {
  Strings names;
  for (int i = 0; i < count; ++i) names.push_back("Cam-" + std::to_string(i + 1));
  return names;
}

// A port on which nothing listens.
uint16_t ClosedPort() {
  // Port 0 in the bind lets the kernel pick a free port, and getsockname tells which one. The
  // socket is closed without ever listening, so a later connect finds no one there. The port is
  // not reserved after that: another process may take it. 0 comes back when the bind or the query
  // fails.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof sa;
  uint16_t port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0) {
    port = ntohs(sa.sin_port);
  }
  close(fd);
  return port;
}

// Loopback only: dotted texts resolve to themselves, every name fails; connection tests
// are real.
class LoopbackProbe : public IHostProbe {
 public:
  std::vector<std::string> Resolve(const std::string& host) override {
    // The host is noted before the check, so failed lookups are recorded too.
    resolved.push_back(host);
    in_addr a{};
    if (inet_pton(AF_INET, host.c_str(), &a) == 1) return {host};
    return {};
  }
  bool Probe(const std::string& address, uint16_t port, int waitMs) override {
    probes.push_back(address + ":" + std::to_string(port));
    // The wait is kept so that a test can check that the manager hands its SDK wait time on to the
    // connection test.
    waits.push_back(waitMs);
    return SystemHostProbe().Probe(address, port, waitMs);
  }
  Strings resolved;
  Strings probes;
  std::vector<int> waits;
};

struct Message {
  uint32_t message;
  intptr_t wParam;
  intptr_t lParam;
  // Lets whole vectors of messages be compared in one expectation, which checks order and number
  // as well as content.
  bool operator==(const Message&) const = default;
};

class DeviceLogin : public ::testing::Test {
 protected:
  // The SDK is initialised before the callback is registered. The recorder's address travels
  // through the SDK as the user value and comes back in OnMessage.
  void SetUp() override {
    platform::SetMainWindowTarget(&receiver_);
    ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
    ASSERT_EQ(NetSdk_SetMessageCallback(&OnMessage, reinterpret_cast<intptr_t>(&recorder_)), 1);
    manager_.SetHostProbe(&probe_);
    manager_.SetSdkWaitTime(kLoginWaitMs);
  }
  // The SDK is shut down first, while the server, the recorder and the receiver still exist. Tests
  // that stop their server themselves have it stopped a second time here. The window target is
  // cleared because receiver_ dies with the fixture.
  void TearDown() override {
    NetSdk_Cleanup();
    if (server_) server_->Stop();
    platform::SetMainWindowTarget(nullptr);
  }

  // Static because the SDK takes a plain function pointer; the recorder is recovered from the user
  // value. The bytes are copied into a vector of their own, and a null address is recorded as an
  // empty text.
  static int32_t OnMessage(int32_t command, int32_t login, const uint8_t* buffer, uint32_t length,
                           const char* address, int32_t port, intptr_t user) {
    reinterpret_cast<test::Recorder*>(user)->AddMessage(
        {command, login, std::vector<uint8_t>(buffer, buffer + length), address ? address : "", port, {}});
    return 1;
  }

  // Each call replaces server_ and destroys the server before it, so a reference from an earlier
  // call must not be used afterwards. The tests that loop over cases take a new reference in each
  // round.
  devsim::DeviceServer& StartServer(devsim::DeviceProfile profile = Nvr()) {
    server_ = std::make_unique<devsim::DeviceServer>(devsim::DeviceServer::Settings{}, profile);
    EXPECT_TRUE(server_->Start());
    server_->SetChannelNames(Names(profile.channels));
    return *server_;
  }

  // The ASSERT leaves this helper alone, not the calling test; a failure here is still reported,
  // but the test goes on.
  void AddDevice(uint16_t port, const char* user = "admin") {
    DeviceInfo d;
    d.id = kId;
    SetText(d.title, "Gate");
    SetText(d.ip, "127.0.0.1");
    d.port = port;
    SetText(d.user, user);
    SetText(d.password, "12345");
    ASSERT_EQ(manager_.AddDevice(d), 0);
  }

  // Posted messages wait in the Qt event queue, and no event loop runs in these tests, so they are
  // pushed through by hand. The result holds every message since the test began: got_ is not
  // cleared between calls.
  std::vector<Message> Delivered() {
    QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
    return got_;
  }

  // Changes one 32-bit word of a device-wide block and keeps the other bytes. A record shorter
  // than size is padded with zeros, a longer one is cut. The block must already exist in the
  // server's configuration, and at + 4 must not exceed size.
  void PutWord(uint16_t command, size_t size, size_t at, uint32_t value) {
    std::vector<uint8_t> record = *server_->config().Get(command, devproto::kDeviceWide);
    record.resize(size);
    devproto::WriteU32(&record[at], value);
    server_->config().Put(command, devproto::kDeviceWide, record);
  }

  std::vector<Message> got_;
  // Member order matters here. got_ comes before receiver_, whose callback writes to it, and
  // probe_ comes before manager_, which is given its address. Members are destroyed in reverse
  // order, so both outlive their users.
  platform::AppMessageReceiver receiver_{[this](uint32_t m, intptr_t w, intptr_t l) { got_.push_back({m, w, l}); }};
  test::Recorder recorder_;
  LoopbackProbe probe_;
  CDeviceManager manager_;
  std::unique_ptr<devsim::DeviceServer> server_;
};

const Strings kSubscriptions = {"subscribe 1", "subscribe 2", "subscribe 3",  "subscribe 4",
                                "subscribe 5", "subscribe 6", "subscribe 7", "subscribe 10"};

// Builds the request trace expected of a full login: the part that the automatic and the manual
// login share, then the given tail. The numbers are decimal, so "state 257" is the query that the
// logout hooks further down call 0x101.
Strings Road(const Strings& tail) {
  Strings road = {"probe", "login", "config 15", "state 257", "names 1", "config 17", "config 9", "config 4",
                  "config 8"};
  road.insert(road.end(), tail.begin(), tail.end());
  return road;
}

TEST_F(DeviceLogin, AutomaticLoginFillsTheRecordFromDevsimAndRunsTheRoadInOrder) {
  devsim::DeviceServer& server = StartServer();
  PutWord(block::kStreamCaps, block::kStreamCapsSize, block::kStreamCapsWordOffset, 5);  // main + second extra
  {
    // Talk formats 2, 7 (unknown), 4, 0: the unknown one is left out.
    std::vector<uint8_t> talk(block::kTalkFormatsSize, 0);
    // The block starts with a 32-bit count, and the entries follow from byte 4, each
    // kTalkFormatEntry bytes long with its encoding in the first word.
    devproto::WriteU32(talk.data(), 4);
    const uint32_t encodings[] = {2, 7, 4, 0};
    for (size_t i = 0; i < 4; ++i) {
      devproto::WriteU32(&talk[4 + i * block::kTalkFormatEntry], encodings[i]);
      talk[4 + i * block::kTalkFormatEntry + 8] = static_cast<uint8_t>(0x40 + i);  // marks the entry
    }
    server.config().Put(block::kTalkFormats, devproto::kDeviceWide, talk);
    std::vector<uint8_t> states(block::kRecordStateSize, 0);
    // Gives a value that can be worked out for any index: 5 % 4 = 1 and 255 % 4 = 3, the two
    // entries checked below.
    for (size_t i = 0; i < states.size(); ++i) states[i] = static_cast<uint8_t>(i % 4);
    server.config().Put(block::kRecordState, devproto::kDeviceWide, states);
  }
  AddDevice(server.port());

  ASSERT_EQ(manager_.AutoLoginDevice(kId), 0);

  const DeviceInfo d = manager_.GetDevice(kId);
  EXPECT_EQ(d.loggedIn, 1);
  EXPECT_GT(d.loginHandle, 0);
  EXPECT_EQ(GetText(d.type), "NVR");
  EXPECT_EQ(d.channelCount, 16);
  EXPECT_EQ(d.alarmInCount, 4);
  EXPECT_EQ(d.alarmOutCount, 2);
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.channels[i].key, kId * 10000 + i);
    EXPECT_EQ(GetText(d.channels[i].name), "Cam-" + std::to_string(i + 1));
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(d.alarmIns[i].key, kId * 10000 + 1000 + i);
    EXPECT_EQ(GetText(d.alarmIns[i].name), "AlarmChannel" + std::to_string(i + 1));
  }
  EXPECT_EQ(d.alarmOuts[1].key, kId * 10000 + 4000 + 1);
  EXPECT_EQ(GetText(d.alarmOuts[1].name), "AlarmOutputChannel2");
  EXPECT_EQ(d.streamCapsRead, 1);
  // The word 5 has bits 0 and 2 set. Bit 0 gives mainStream 1, while the extra streams keep their
  // bit value, hence 4 and not 2 or 1. The device-wide word is also applied to index 255, far
  // beyond the 16 channels in use.
  EXPECT_EQ(d.channels[0].mainStream, 1);
  EXPECT_EQ(d.channels[0].extraStreams, 4);
  EXPECT_EQ(d.channels[255].extraStreams, 4);
  ASSERT_EQ(d.talkFormats.count, 3);
  EXPECT_EQ(d.talkFormats.entries[0].Encoding(), 2);
  EXPECT_EQ(d.talkFormats.entries[1].Encoding(), 4);
  // Dropping encoding 7 moves the later entries up. The entry with encoding 4 was third in the
  // block and marked 0x40 + 2, so finding 0x42 at index 1 shows that the whole entry moved, not
  // just its encoding.
  EXPECT_EQ(d.talkFormats.entries[1].bytes[8], 0x42);
  EXPECT_EQ(d.talkFormats.entries[2].Encoding(), 0);
  EXPECT_EQ(d.diskCount, 2);
  EXPECT_EQ(d.diskTotalMB, 2000000);
  EXPECT_EQ(d.diskFreeMB, 1000000);
  EXPECT_EQ(d.recordState[5], 1);
  EXPECT_EQ(d.recordState[255], 3);
  EXPECT_GT(d.loginTime, 0);

  Strings tail = kSubscriptions;
  // The automatic login ends with a read of block 3, after the subscriptions; the manual login
  // leaves it out.
  tail.push_back("config 3");
  ASSERT_TRUE(server.WaitForTrace("probe", kWaitMs));  // noted when the test connection's end is seen
  EXPECT_EQ(server.trace(), Road(tail));
  EXPECT_EQ(probe_.waits, std::vector<int>{kLoginWaitMs}) << "the connection test waits the SDK wait time";
  EXPECT_EQ(Delivered(), (std::vector<Message>{{platform::WM_DEVICE_LOGIN_STATE, kId, 1}}));

  // Logged in already: nothing more is asked.
  EXPECT_EQ(manager_.AutoLoginDevice(kId), 0);
  EXPECT_EQ(server.trace().size(), Road(tail).size());
}

// Level 4 makes the manager ask for alarm reports; level 5, or a device without the block, makes
// it subscribe to each kind of notification. The rest of the road is the same in the three cases.
TEST_F(DeviceLogin, BlockEightChoosesNotificationsOrAlarmReports) {
  struct Case {
    const char* name;
    int level;  // -1: block 8 missing
    Strings tail;
  };
  const Case cases[] = {
      {"level 4", 4, {"alarms"}},
      {"level 5", 5, kSubscriptions},
      {"no block 8", -1, kSubscriptions},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devsim::DeviceServer& server = StartServer();
    if (c.level < 0) {
      server.config().Remove(block::kProtocolLevel, devproto::kDeviceWide);
    } else {
      PutWord(block::kProtocolLevel, block::kProtocolLevelSize, 0, static_cast<uint32_t>(c.level));
    }
    AddDevice(server.port());
    ASSERT_EQ(manager_.LoginDevice(kId), 0);
    // LoginDevice can return before the server has read the last subscription, so the trace is
    // compared after its final entry has arrived.
    ASSERT_TRUE(server.WaitForTrace(c.tail.back(), kWaitMs));  // subscriptions have no reply
    ASSERT_TRUE(server.WaitForTrace("probe", kWaitMs));
    EXPECT_EQ(server.trace(), Road(c.tail)) << "the manual login reads no block 3";
    EXPECT_TRUE(Delivered().empty()) << "only the automatic login posts";
    ASSERT_EQ(manager_.LogoutDevice(kId), 0);
    ASSERT_TRUE(server.WaitForTrace("logout", kWaitMs));
    // The manager lives through all cases, so the device is removed to let the next round add the
    // same id with the new server's port.
    ASSERT_EQ(manager_.RemoveDevice(kId), 0);
    server.Stop();
  }
}

TEST_F(DeviceLogin, FailedTalkFormatQueryStillFinishesTheLoginAndDeliversAlarms) {
  devsim::DeviceServer& server = StartServer();
  // With the block gone the query for talk formats fails. The request still shows up in the trace,
  // and the steps after it still run.
  server.config().Remove(block::kTalkFormats, devproto::kDeviceWide);
  AddDevice(server.port());
  DeviceInfo before = manager_.GetDevice(kId);
  before.talkFormats.count = 1;  // formats of an earlier login are replaced
  ASSERT_EQ(manager_.SetDevice(kId, before), 0);

  ASSERT_EQ(manager_.AutoLoginDevice(kId), 0);

  const DeviceInfo d = manager_.GetDevice(kId);
  EXPECT_EQ(d.loggedIn, 1);
  EXPECT_EQ(d.talkFormats.count, 0);
  EXPECT_EQ(d.diskCount, 2);
  Strings tail = kSubscriptions;
  tail.push_back("config 3");
  ASSERT_TRUE(server.WaitForTrace("probe", kWaitMs));  // noted when the test connection's end is seen
  EXPECT_EQ(server.trace(), Road(tail));
  // Subscriptions get no reply, so a finished login does not prove that the server has registered
  // them. A notification sent too early would reach no one, and the count of 1 below would fail.
  ASSERT_TRUE(server.WaitForSubscribers(devproto::kind::kMotion, 1, kWaitMs));
  EXPECT_EQ(server.SendNotification(devproto::kind::kMotion, {0, 1}), 1u);
  EXPECT_TRUE(recorder_.WaitMessagesOf(d.loginHandle, 1)) << "alarms reach the message callback";
}

TEST_F(DeviceLogin, RefusedVersionGivesMinusOneAndLogsOut) {
  devsim::DeviceServer& server = StartServer();
  AddDevice(server.port());
  // An entry need not be the whole version: "build 12" is just the end of "3.1.0 build 12" and
  // still refuses the device. "9.9" does not occur in it, so the list is searched past its first
  // entry.
  manager_.SetRefusedVersions({"9.9", "build 12"});

  EXPECT_EQ(manager_.LoginDevice(kId), -1);

  const DeviceInfo d = manager_.GetDevice(kId);
  EXPECT_EQ(d.loggedIn, 0);
  EXPECT_EQ(d.loginHandle, 0);
  // The device itself accepted the login, so no error code is stored; the refusal shows in the
  // result -1 alone.
  EXPECT_EQ(d.lastError, 0);
  EXPECT_TRUE(server.WaitForTrace("logout", kWaitMs));
  EXPECT_TRUE(server.WaitForTrace("probe", kWaitMs));
  // The refusal comes right after block 15 is read: no state, names or further blocks are asked
  // for before the logout.
  EXPECT_EQ(server.trace(), (Strings{"probe", "login", "config 15", "logout"}));

  // The new list replaces the old one instead of adding to it, so "build 12" no longer refuses and
  // the same device logs in.
  manager_.SetRefusedVersions({"9.9"});
  EXPECT_EQ(manager_.LoginDevice(kId), 0);
}

// Each raised byte goes up by 3: "admin" becomes "dgplq", and the three zero bytes that fill the
// 8-byte field become 0x03. For "operator" the field is full and just the 'o' turns into 'r'.
TEST_F(DeviceLogin, MakerVariantOneShiftsTheUserBytesTheDeviceSees) {
  struct Case {
    const char* stored;
    std::string sent;
  };
  const Case cases[] = {
      {"admin", std::string("dgplq\x03\x03\x03", 8)},  // short: all 8 bytes of the field raised
      {"operator", "rperator"},                          // 8 characters: only the first
  };
  manager_.SetManufactureType(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // The simulated device knows the shifted name as its user, so the login succeeds only if the
    // manager sends exactly those bytes. The password stays as stored.
    devsim::DeviceServer& server = StartServer(Nvr(c.sent));
    AddDevice(server.port(), c.stored);
    EXPECT_EQ(manager_.LoginDevice(kId), 0);
    EXPECT_EQ(server.loginUsers(), Strings{c.sent});
    ASSERT_EQ(manager_.LogoutDevice(kId), 0);
    ASSERT_EQ(manager_.RemoveDevice(kId), 0);
    server.Stop();
  }
}

// Result -2 stands for an address that cannot be reached and -1 for a login the device turns down.
// The first two cases end the same way, although one fails at the lookup and the other at the
// connection test.
TEST_F(DeviceLogin, AddressFailuresKeepTheDeviceLoggedOutWithTheirCodes) {
  struct Case {
    const char* name;
    const char* ip;
    bool listening;
    int result;
    int lastError;
  };
  const Case cases[] = {
      {"name does not resolve", "nvr.example.invalid", true, -2, 9},
      {"nothing accepts", "127.0.0.1", false, -2, 9},
      {"wrong password", "127.0.0.1", true, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devsim::DeviceServer& server = StartServer(Nvr());
    DeviceInfo d;
    d.id = kId;
    SetText(d.ip, c.ip);
    d.port = c.listening ? server.port() : ClosedPort();
    SetText(d.user, "admin");
    SetText(d.password, c.result == -1 ? "wrong" : "12345");
    // A value none of the cases expects, so the check below proves that the failed login wrote its
    // own code.
    d.lastError = 77;
    ASSERT_EQ(manager_.AddDevice(d), 0);
    EXPECT_EQ(manager_.LoginDevice(kId), c.result);
    const DeviceInfo after = manager_.GetDevice(kId);
    EXPECT_EQ(after.loggedIn, 0);
    EXPECT_EQ(after.lastError, c.lastError);
    EXPECT_EQ(manager_.GetLoginErrorText(kId), c.lastError == 9 ? "Host is not find!" : "Password is wrong!");
    ASSERT_EQ(manager_.RemoveDevice(kId), 0);
    server.Stop();
  }
}

// The failure text is there only while the last login failed: none before the first try,
// the reason after a failure, none once a login succeeded.
TEST_F(DeviceLogin, TheFailureTextFollowsTheLastLogin) {
  devsim::DeviceServer& server = StartServer(Nvr());
  DeviceInfo d;
  d.id = kId;
  SetText(d.ip, "127.0.0.1");
  d.port = server.port();
  SetText(d.user, "admin");
  SetText(d.password, "wrong");
  ASSERT_EQ(manager_.AddDevice(d), 0);
  EXPECT_EQ(manager_.GetLoginFailureText(kId), "");
  EXPECT_EQ(manager_.LoginDevice(kId), -1);
  EXPECT_EQ(manager_.GetLoginFailureText(kId), "Password is wrong!");
  // The record is read back and changed in one field, so the rest of what the failed login left in
  // it is stored again unchanged.
  DeviceInfo fixed = manager_.GetDevice(kId);
  SetText(fixed.password, "12345");
  ASSERT_EQ(manager_.SetDevice(kId, fixed), 0);
  EXPECT_EQ(manager_.LoginDevice(kId), 0);
  EXPECT_EQ(manager_.GetLoginFailureText(kId), "");
  // An id the manager does not know gives an empty text as well.
  EXPECT_EQ(manager_.GetLoginFailureText(kId + 1), "");
  manager_.LogoutDevice(kId);
}

// The cases fail one step later each time: lookup of the DDNS server, connection to it, the name
// within it, and then success. devsim runs throughout, so a failure comes from the DDNS step and
// not from the device.
TEST_F(DeviceLogin, DdnsRoadLooksTheAddressUpFirst) {
  devsim::DeviceServer& server = StartServer();
  devsim::DdnsServer ddns;
  ASSERT_TRUE(ddns.Start());
  ddns.SetAddress("gate-nvr", "127.0.0.1");
  struct Case {
    const char* name;
    const char* ddnsIp;
    uint16_t ddnsPort;
    const char* devName;
    int result;
    int lastError;  // 77: as before (not stored, or a login that succeeded)
  };
  const Case cases[] = {
      {"server name does not resolve", "ddns.example.invalid", ddns.port(), "gate-nvr", -2, 77},
      {"server does not answer", "127.0.0.1", ClosedPort(), "gate-nvr", -2, 0},
      {"name unknown to the server", "127.0.0.1", ddns.port(), "yard-nvr", -2, 16},
      {"found", "127.0.0.1", ddns.port(), "gate-nvr", 0, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceInfo d;
    d.id = kId;
    d.useDdns = 1;
    SetText(d.ddnsIp, c.ddnsIp);
    d.ddnsPort = c.ddnsPort;
    SetText(d.ddnsDevName, c.devName);
    // DDNS supplies just the address, which is why ip is left empty here; the port still comes
    // from the stored record.
    d.port = server.port();
    SetText(d.user, "admin");
    SetText(d.password, "12345");
    d.lastError = 77;
    ASSERT_EQ(manager_.AddDevice(d), 0);
    EXPECT_EQ(manager_.LoginDevice(kId), c.result);
    const DeviceInfo after = manager_.GetDevice(kId);
    EXPECT_EQ(after.lastError, c.lastError);
    if (c.result == 0) {
      EXPECT_EQ(GetText(after.ip), "127.0.0.1");
      EXPECT_EQ(after.loggedIn, 1);
      // The failed cases send nothing to the device, so the first trace entry belongs to this
      // login.
      EXPECT_EQ(server.trace().front(), "login") << "the DDNS road tests no device connection";
      EXPECT_EQ(manager_.LogoutDevice(kId), 0);
    } else {
      EXPECT_EQ(GetText(after.ip), "");
    }
    ASSERT_EQ(manager_.RemoveDevice(kId), 0);
  }
  // Two of the four cases reach the DDNS server: the unknown name and the one that is found.
  EXPECT_EQ(ddns.queries(), 2u);
  ddns.Stop();
}

// The last logout seen by the counting table below, and what it saw then.
struct LogoutWatch {
  DeviceLogin* test = nullptr;
  devsim::DeviceServer* server = nullptr;
  int calls = 0;
  size_t messagesBefore = 0;
  size_t sessionsBefore = 0;
};
// The entries of NetSdkApi are plain function pointers and cannot carry captured state, so the
// hook reaches its data through globals. They must be set before the table is installed.
LogoutWatch* gWatch = nullptr;
// got_ is protected in the fixture and out of reach for a free function, so the test lends its
// address.
std::vector<Message>* gDelivered = nullptr;

// Pending messages are delivered first, so one posted before this call is counted and one posted
// later is not. The session count is likewise taken before the real logout ends the session.
int32_t WatchedLogout(int32_t login) {
  QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
  ++gWatch->calls;
  gWatch->messagesBefore = gDelivered->size();
  gWatch->sessionsBefore = gWatch->server->sessions();
  return NetSdk_Logout(login);
}

TEST_F(DeviceLogin, LogoutWithNotificationPostsBeforeTheDeviceSeesTheLogout) {
  devsim::DeviceServer& server = StartServer();
  AddDevice(server.port());
  // Just the logout is replaced; the other entries keep their defaults, so the login still talks
  // to devsim.
  NetSdkApi api;
  api.Logout = &WatchedLogout;
  LogoutWatch watch{this, &server};
  gWatch = &watch;
  gDelivered = &got_;
  manager_.SetNetSdkApi(&api);
  ASSERT_EQ(manager_.LoginDevice(kId), 0);

  EXPECT_EQ(manager_.LogoutDeviceAndNotify(kId), 0);

  EXPECT_EQ(watch.calls, 1);
  EXPECT_EQ(watch.messagesBefore, 1u) << "WM_USER + 107 (id, 0) was posted before the SDK logout";
  EXPECT_EQ(watch.sessionsBefore, 1u);
  EXPECT_EQ(Delivered(), (std::vector<Message>{{platform::WM_DEVICE_LOGIN_STATE, kId, 0}}));
  EXPECT_TRUE(server.WaitForTrace("logout", kWaitMs));
  const DeviceInfo d = manager_.GetDevice(kId);
  EXPECT_EQ(d.loggedIn, 0);
  EXPECT_EQ(d.loginHandle, 0);
  EXPECT_GT(d.offlineTime, 0);
  // A device that is logged out gives -1 both ways, and the call count stays at 1: the SDK is not
  // asked to log out twice.
  EXPECT_EQ(manager_.LogoutDeviceAndNotify(kId), -1);
  EXPECT_EQ(manager_.LogoutDevice(kId), -1);
  EXPECT_EQ(watch.calls, 1);
  // The table and the watch are local to this test, so the manager and the globals must let go of
  // them before it ends.
  manager_.SetNetSdkApi(nullptr);
  gWatch = nullptr;
  gDelivered = nullptr;
}

std::vector<std::string>* gCalls = nullptr;
// The two stop hooks note the call and report success without entering the SDK, because the talk
// they end exists in the device record alone. The logout hook does call the SDK, since that
// session is real.
int32_t CountedStopCapture() {
  gCalls->push_back("stop capture");
  return 1;
}
int32_t CountedStopTalk(int32_t talk) {
  gCalls->push_back("stop talk " + std::to_string(talk));
  return 1;
}
int32_t CountedLogout(int32_t login) {
  gCalls->push_back("logout");
  return NetSdk_Logout(login);
}

TEST_F(DeviceLogin, BothLogoutsEndARunningTalkFirst) {
  devsim::DeviceServer& server = StartServer();
  AddDevice(server.port());
  std::vector<std::string> calls;
  gCalls = &calls;
  NetSdkApi api;
  api.StopAudioCapture = &CountedStopCapture;
  api.StopTalk = &CountedStopTalk;
  api.Logout = &CountedLogout;
  manager_.SetNetSdkApi(&api);
  for (const bool notify : {false, true}) {
    SCOPED_TRACE(notify);
    calls.clear();
    ASSERT_EQ(manager_.LoginDevice(kId), 0);
    // The running talk is made up by writing its marks into the record and naming the device as
    // the talking one. Handle 77 comes from no SDK call; it must reappear in "stop talk 77".
    DeviceInfo d = manager_.GetDevice(kId);
    d.talking = 1;
    d.talkHandle = 77;
    d.talkFormatInUse[1] = 1;
    ASSERT_EQ(manager_.SetDevice(kId, d), 0);
    manager_.SetTalkDevice(kId);

    EXPECT_EQ(notify ? manager_.LogoutDeviceAndNotify(kId) : manager_.LogoutDevice(kId), 0);

    EXPECT_EQ(calls, (Strings{"stop capture", "stop talk 77", "logout"}));
    EXPECT_EQ(manager_.TalkDevice(), 0);
    const DeviceInfo after = manager_.GetDevice(kId);
    EXPECT_EQ(after.talking, 0);
    EXPECT_EQ(after.talkHandle, 0);
    EXPECT_EQ(after.talkFormatInUse[1], 0);
    EXPECT_EQ(after.loggedIn, 0);
  }
  manager_.SetNetSdkApi(nullptr);
  gCalls = nullptr;
}

// Logs the device out from inside one step of the login, as another thread may.
CDeviceManager* gManager = nullptr;
int gLogoutAtBlock = 0;  // configuration block whose query logs out; 0x101 / 1: the state / names query
// The real query runs first, so the device sees the request and the login gets a good answer; the
// logout then happens before the login can use it. It runs on the same thread, inside the login
// call, so a manager holding a non-recursive lock across SDK queries would hang here.
int32_t LogoutDuringConfig(int32_t login, int32_t block, void* buffer, uint32_t size, uint32_t* length,
                           int32_t waitMs) {
  const int32_t result = NetSdk_GetDevConfig(login, block, buffer, size, length, waitMs);
  if (block == gLogoutAtBlock) gManager->LogoutDevice(kId);
  return result;
}
int32_t LogoutDuringState(int32_t login, int32_t type, void* buffer, uint32_t size, uint32_t* length,
                          int32_t waitMs) {
  const int32_t result = NetSdk_QueryDevState(login, type, buffer, size, length, waitMs);
  if (gLogoutAtBlock == 0x101) gManager->LogoutDevice(kId);
  return result;
}
int32_t LogoutDuringNames(int32_t login, void* buffer, uint32_t size, int32_t* count, int32_t waitMs) {
  const int32_t result = NetSdk_QueryChannelNames(login, buffer, size, count, waitMs);
  // Value 1 also passes through the comparison in the configuration hook, but the login road reads
  // no block 1, so it triggers at the names query alone.
  if (gLogoutAtBlock == 1) gManager->LogoutDevice(kId);
  return result;
}

// After each of these queries the login looks at the device again and stops with a code of its
// own, -3 to -7, if it has been logged out. After block 8 it no longer looks, so the result is 0
// although the device ends up logged out.
TEST_F(DeviceLogin, ALogoutDuringTheLoginStopsItAtThatStep) {
  struct Case {
    int step;  // the query during which the device is logged out
    int result;
    const char* last;  // the last request the device sees before the logout
  };
  const Case cases[] = {
      {0x101, -3, "state 257"}, {1, -4, "names 1"},  {17, -5, "config 17"},
      {9, -6, "config 9"},      {4, -7, "config 4"},
      {8, 0, "config 8"},  // past the last re-read: the login has succeeded
  };
  NetSdkApi api;
  api.GetDevConfig = &LogoutDuringConfig;
  api.QueryDevState = &LogoutDuringState;
  api.QueryChannelNames = &LogoutDuringNames;
  gManager = &manager_;
  manager_.SetNetSdkApi(&api);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    devsim::DeviceServer& server = StartServer();
    AddDevice(server.port());
    gLogoutAtBlock = c.step;
    EXPECT_EQ(manager_.AutoLoginDevice(kId), c.result);
    const DeviceInfo d = manager_.GetDevice(kId);
    EXPECT_EQ(d.loggedIn, 0);
    EXPECT_EQ(d.loginHandle, 0);
    ASSERT_TRUE(server.WaitForTrace("logout", kWaitMs));
    const Strings trace = server.trace();
    // Keeps the index size() - 2 below from wrapping around on a short trace.
    ASSERT_GE(trace.size(), 2u);
    // The step's own request stands directly before the logout, so nothing more was asked of the
    // device in between.
    EXPECT_EQ(trace[trace.size() - 2], c.last);
    EXPECT_EQ(trace.back(), "logout");
    ASSERT_EQ(manager_.RemoveDevice(kId), 0);
    server.Stop();
  }
  manager_.SetNetSdkApi(nullptr);
  gManager = nullptr;
}

TEST_F(DeviceLogin, AutomaticLoginOfADeviceWithoutChannelsNotesItInTheProgramFolder) {
  devsim::DeviceProfile profile = Nvr();
  profile.channels = 0;
  devsim::DeviceServer& server = StartServer(profile);
  AddDevice(server.port());
  const std::string file = platform::ProgramFolder() + "channelerror.txt";
  // The whole content is compared below, so a file left by an earlier run must go first.
  std::remove(file.c_str());

  EXPECT_EQ(manager_.AutoLoginDevice(kId), 0);

  // A device with no channels still counts as logged in; the note, here "1001  channelerror:  0",
  // is the sign of it.
  EXPECT_EQ(test::ReadFile(file), std::to_string(kId) + "  channelerror:  0\n");
  EXPECT_EQ(manager_.GetDevice(kId).channelCount, 0);
}

TEST_F(DeviceLogin, ProxyLoginGoesThroughRelayhubToTheRegisteredDevice) {
  const RelayHubApi& proxy = RealRelayHubApi();
  ASSERT_EQ(proxy.Init(), 1);
  devsim::DeviceProfile profile = Nvr();
  devsim::DeviceServer& server = StartServer(profile);
  uint16_t registrationPort = 0;
  uint16_t clientPort = 0;
  ProxyDeviceHandle handle = 0;
  for (int attempt = 0; attempt < 20 && handle <= 0; ++attempt) {  // a port may be taken meanwhile
    registrationPort = ClosedPort();
    clientPort = ClosedPort();
    ProxyDeviceRecord r;
    // Fields not set below stay zero.
    std::memset(&r, 0, sizeof r);
    std::strcpy(r.registrationIp, "127.0.0.1");
    r.registrationPort = registrationPort;
    std::strcpy(r.userName, "admin");
    std::strcpy(r.password, "12345");
    // Matches the deviceId in the profile that the registration client is started with.
    std::strcpy(r.registrationName, "NVR-16");
    std::strcpy(r.clientIp, "127.0.0.1");
    r.clientPort = clientPort;
    r.memberChannels = 16;
    r.combinedChannels = 16;
    handle = proxy.AddDeviceEx(1, &r, 1);
  }
  ASSERT_GT(handle, 0) << std::hex << proxy.GetLastError();
  {
    // This block ends the client's life before the proxy entry is deleted and the proxy shut down.
    devsim::RegistrationClient::Settings settings;
    settings.serverPort = registrationPort;
    devsim::RegistrationClient device(settings, profile);
    // Server and client are joined before the client starts, so the link is in place by the time
    // the device registers.
    server.AttachRegistration(device);
    ASSERT_TRUE(device.Start());
    ASSERT_TRUE(device.WaitForState(devsim::RegistrationClient::State::Online, kWaitMs));

    DeviceInfo d;
    d.id = kId;
    // Selects the road through the proxy. The port below is therefore the one relayhub opens for
    // clients, not the port devsim listens on.
    d.loginType = 2;
    SetText(d.ip, "nvr.example.invalid");  // not used: the proxy is on this machine
    d.port = clientPort;
    SetText(d.user, "admin");
    SetText(d.password, "12345");
    ASSERT_EQ(manager_.AddDevice(d), 0);
    // The device learns it is online as its last media link is bound; the proxy may still be
    // taking the member in, so a login is tried again until the wait runs out.
    int result = manager_.LoginDevice(kId);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (result != 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      result = manager_.LoginDevice(kId);
    }
    ASSERT_EQ(result, 0);
    const DeviceInfo after = manager_.GetDevice(kId);
    EXPECT_EQ(GetText(after.type), "NVR");
    EXPECT_EQ(after.channelCount, 16);
    EXPECT_EQ(GetText(after.channels[15].name), "Cam-16");
    EXPECT_EQ(after.diskCount, 2);
    EXPECT_TRUE(probe_.probes.empty()) << "the proxy road tests no connection";
    EXPECT_TRUE(server.WaitForSubscribers(devproto::kind::kMotion, 1, kWaitMs));
    EXPECT_EQ(manager_.LogoutDevice(kId), 0);
    // Shuts down from the client side inwards: SDK, device, proxy entry, proxy. TearDown calls the
    // SDK cleanup once more.
    NetSdk_Cleanup();
    device.Stop();
  }
  EXPECT_EQ(proxy.DeleteDevice(handle), 1);
  EXPECT_EQ(proxy.Cleanup(), 1);
}

TEST(HostProbe, ResolvesDottedTextsAndTestsConnectionsOnLoopback) {
  IHostProbe& probe = SystemHostProbe();
  EXPECT_EQ(probe.Resolve("127.0.0.1"), Strings{"127.0.0.1"});
  EXPECT_TRUE(probe.Resolve("").empty());
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof sa;
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  // No accept follows: the kernel completes connections to a listening socket by itself, which is
  // all the probe needs.
  ASSERT_EQ(listen(fd, 4), 0);
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len), 0);
  const uint16_t open = ntohs(sa.sin_port);
  EXPECT_TRUE(probe.Probe("127.0.0.1", open, 3000));
  const ReachableAddress found = FindReachableAddress(probe, "127.0.0.1", open, 3000);
  EXPECT_TRUE(found.resolved);
  EXPECT_EQ(found.address, "127.0.0.1");
  close(fd);
  EXPECT_FALSE(probe.Probe("127.0.0.1", ClosedPort(), 3000));
  // The port is still a real one, but a text that is no address gives false.
  EXPECT_FALSE(probe.Probe("not an address", open, 3000));
}

// With no one listening, a connect from the probed port to itself completes (a TCP
// self-connection, as when the kernel hands out the probed port as the source port);
// the probe does not take that as a device that answers.
TEST(HostProbe, RefusesASelfConnection) {
  const auto loopback = [](uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(port);
    return sa;
  };
  const int on = 1;

  // The fault itself: a plain socket bound to a port no one listens on connects to it.
  const sockaddr_in shown = loopback(ClosedPort());
  ASSERT_NE(shown.sin_port, 0);
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // Lets the bind succeed even if an earlier connection on this port has not fully expired in the
  // kernel.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&shown), sizeof shown), 0);
  // The socket is both ends of the connection: its SYN arrives at its own port, which TCP treats
  // as a simultaneous open, so connect returns 0 without any listener.
  ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&shown), sizeof shown), 0);
  close(fd);

  // The probe makes the same connection on a fresh port and refuses it.
  const sockaddr_in sa = loopback(ClosedPort());
  ASSERT_NE(sa.sin_port, 0);
  // The second argument is the local address to connect from. Making it equal to the target forces
  // the self-connection instead of waiting for the kernel to pick that port by chance.
  EXPECT_FALSE(ProbeConnect(sa, &sa, 3000));
  // From a port of the kernel's choice a listener there is accepted.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&sa), sizeof sa), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  // Null leaves the source port to the kernel. The same target that was refused above is now
  // accepted, so the refusal depends on the connection's two ends being equal and not on the port.
  EXPECT_TRUE(ProbeConnect(sa, nullptr, 3000));
  close(listener);
}

}  // namespace
}  // namespace device_login_test
}  // namespace tavix
