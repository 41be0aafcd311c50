/*
 * Runs the client core from construction through reloads to shutdown and destruction, with fake
 * SDK, proxy and decoder-server tables that write each call into one shared list. The fixture
 * builds a configuration in a program folder of its own, then a core from that configuration and a
 * set of CoreParts. Messages the core posts to the main window wait in Qt's event queue until
 * Delivered() hands them over. The core keeps using the configuration it was given, so it has to
 * be destroyed first. Some tests use real loopback sockets, against a simulated device, a search
 * responder or the core's own publish server.
 */
#include "core/CClientCore.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/CClientConfig.h"
#include "core/decoders/CVornServerMgr.h"
#include "platform/AppMessages.h"
#include "platform/Clock.h"
#include "sim/devsim/DeviceServer.h"
#include "sim/devsim/LanSearchResponder.h"
#include "tests/support/ClientConfigTestSupport.h"
#include "tests/support/FakeDecoders.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

using Message = std::tuple<uint32_t, intptr_t, intptr_t>;

// What the fake SDK, proxy and decoder-server tables saw, in order.
std::vector<std::string>& Calls() {
  // The fake table entries capture nothing, so what they record lives in function-local statics
  // like this one. These outlive a test, which is why SetUp clears them.
  static std::vector<std::string> calls;
  return calls;
}
NetSdkNetworkParam& LastParam() {
  static NetSdkNetworkParam param{};
  return param;
}

const NetSdkApi& CountingSdk() {
  // Built once and shared by the tests. Entries not assigned here keep the defaults of NetSdkApi.
  static const NetSdkApi api = [] {
    NetSdkApi a;
    a.Init = [](NetSdkDisconnectCallback, intptr_t) {
      Calls().push_back("sdk init");
      return int32_t{1};
    };
    a.Cleanup = [] { Calls().push_back("sdk cleanup"); };
    a.SetNetworkParam = [](const NetSdkNetworkParam* p) {
      Calls().push_back("sdk network param");
      LastParam() = *p;
      return int32_t{1};
    };
    a.SetMessageCallback = [](NetSdkMessageCallback cb, intptr_t) {
      // Clearing the callback is recorded under a different text, so the lifecycle test can tell
      // the core's detaching from its attaching.
      Calls().push_back(cb ? "sdk message callback" : "sdk message callback off");
      return int32_t{1};
    };
    return a;
  }();
  return api;
}

std::map<std::string, int>& ProxySerials() {
  static std::map<std::string, int> serials;
  return serials;
}
std::vector<ProxyDeviceHandle>& ProxyDeleted() {
  static std::vector<ProxyDeviceHandle> handles;
  return handles;
}

const RelayHubApi& CountingProxy() {
  static const RelayHubApi api = [] {
    RelayHubApi a;
    a.Init = [] {
      Calls().push_back("proxy init");
      return int32_t{1};
    };
    a.Cleanup = [] {
      Calls().push_back("proxy cleanup");
      return int32_t{1};
    };
    a.AddDevice = [](int32_t kind, const ProxyDeviceRecord* r) {
      Calls().push_back("proxy add " + std::to_string(kind) + " " + r->registrationName);
      ++ProxySerials()[r->registrationName];
      // The handle is the number of different names seen so far: the first device gets 1, the
      // second 2. Clearing ProxySerials therefore starts the numbering again.
      return ProxyDeviceHandle{static_cast<int32_t>(ProxySerials().size())};
    };
    a.DeleteDevice = [](ProxyDeviceHandle handle) {
      Calls().push_back("proxy delete");
      ProxyDeleted().push_back(handle);
      return int32_t{1};
    };
    return a;
  }();
  return api;
}

const VornApi& CountingVorn() {
  static const VornApi api{[](VornNotifyCallback, intptr_t) {
                             Calls().push_back("vorn init");
                             return int32_t{1};
                           },
                           [] { Calls().push_back("vorn cleanup"); }};
  return api;
}

class ClientCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Calls().clear();
    ProxySerials().clear();
    ProxyDeleted().clear();
    LastParam() = {};
    platform::SetMainWindowTarget(&receiver_);
  }
  void TearDown() override {
    // The core goes before the configuration it refers to, and the window target goes last, so
    // that messages posted on the way down still have a receiver.
    core_.reset();
    config_.reset();
    platform::SetMainWindowTarget(nullptr);
  }

  void MakeConfig(const std::string& mainIni) {
    // File names are appended to this path directly, so it must end in a separator.
    program_ = test::MakeProgramFolder(mainIni);
    config_ = std::make_unique<CClientConfig>(program_);
    // Tests change settings in memory; this is meant to keep them from being written back when the
    // object goes.
    config_->SetSaveOnDestroy(false);
  }

  CoreParts FakeParts(bool withTrace = true) {
    CoreParts parts;
    parts.netSdk = &CountingSdk();
    parts.proxy = &CountingProxy();
    parts.vorn = &CountingVorn();
    // One decoder, known by its login handle.
    auto decoders = std::make_unique<test::FakeDecoders>();
    // Id 7 and login handle 55 differ on purpose: callbacks report the handle, while the posted
    // messages have to carry the id.
    NvdDeviceInfo& wall = decoders->records[7];
    wall.id = 7;
    wall.loginHandle = 55;
    std::strcpy(wall.title, "Wall");
    parts.decoders = std::move(decoders);
    // Trace steps go into the same list as the fake calls, so one comparison shows which library
    // call happened within which step.
    if (withTrace) parts.trace = [](const char* step) { Calls().push_back(step); };
    return parts;
  }

  std::vector<Message> Delivered() {
    // Runs just the queued application messages and leaves other Qt events alone. The result is
    // everything received since the test began, not only what is new.
    QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
    return messages_;
  }

  std::string program_;
  std::unique_ptr<CClientConfig> config_;
  std::unique_ptr<CClientCore> core_;
  std::vector<Message> messages_;
  // Declared after messages_, so the receiver is destroyed before the vector it writes to.
  platform::AppMessageReceiver receiver_{[this](uint32_t m, intptr_t w, intptr_t l) { messages_.emplace_back(m, w, l); }};
};

TEST_F(ClientCoreTest, NetworkRateTypeSetsTheSdkWordsAndTheWaitTime) {
  struct Case {
    int rate;
    std::vector<int32_t> words;  // words 1 to 7
    int32_t wait;
  } cases[] = {
      {0, {5000, 2000, 2, 50, 2000, 0, 2000}, 5000},
      {1, {3000, 1500, 1, 10, 1500, 0, 1500}, 3000},
      {2, {8000, 3000, 3, 100, 3000, 0, 3000}, 8000},
      {3, {13000, 5000, 5, 1000, 5000, 0, 5000}, 13000},
      {4, {40000, 15000, 8, 2000, 10000, 0, 10000}, 40000},
      {7, {0, 0, 0, 0, 0, 0, 0}, 3000},
  };
  for (const Case& c : cases) {
    MakeConfig("[Version_Info]\nNetworkRateType=" + std::to_string(c.rate) + "\n");
    core_ = std::make_unique<CClientCore>(*config_, FakeParts(false));
    std::vector<int32_t> words(LastParam().words, LastParam().words + 7);
    EXPECT_EQ(words, c.words) << "rate " << c.rate;
    // The structure has twelve words or more; the five after the configured ones must stay zero at
    // every rate.
    for (int i = 7; i < 12; ++i) EXPECT_EQ(LastParam().words[i], 0);
    EXPECT_EQ(core_->Timeouts().words[0], c.wait) << "rate " << c.rate;
    // The next round replaces the configuration, so the core that refers to it has to be gone by
    // then.
    core_.reset();
  }
}

TEST_F(ClientCoreTest, LifecycleRunsItsStepsInOrder) {
  MakeConfig("");
  core_ = std::make_unique<CClientCore>(*config_, FakeParts());
  EXPECT_EQ(CClientCore::Instance(), core_.get());
  // The steps of one configuration load. Construction and a later LoadUserConfig share them, so
  // both expectations are built from this list; the proxy delete entry is filtered out because no
  // device is registered.
  const std::vector<std::string> reload = {
      "LoadUserConfig", "CVornServerMgr::Load", "CRecordListDb::Open", "CDeviceManager::LoadOrganization",
      "CMonitorSchemeStore::Load", "RegisterProxyDevices", "proxy delete" /* none */, "alarm stores",
      "CRecordScheme::LoadFile", "CVdcOutputConfig::Load", "CUserStore::Load", "CNvdManager::Load", "CAlarmRecordPlanStore::LoadFile",
      "CAlarmLinkVideoOutput::LoadFile", "CAlarmInfoOutput::LoadFile", "CExtScreenConfig::Load"};
  // Trace names and fake calls alternate: a step is announced first and its library call follows.
  std::vector<std::string> expected = {"TPStartup", "NetSdk_Init", "sdk init", "NetSdk_SetNetworkParam",
                                       "sdk network param", "NetSdk_SetMessageCallback", "sdk message callback",
                                       "CDevProxy::Init", "proxy init"};
  for (const std::string& s : reload) {
    if (s != "proxy delete") expected.push_back(s);
  }
  for (const char* s : {"VORN_Init", "vorn init", "CDeviceCommand::Set", "CLogDb::SetBaseDir", "constructed"}) {
    expected.push_back(s);
  }
  EXPECT_EQ(Calls(), expected);

  Calls().clear();
  // A reload repeats the loading steps alone and starts none of the libraries again.
  EXPECT_EQ(core_->LoadUserConfig(), 0);
  std::vector<std::string> again;
  for (const std::string& s : reload) {
    if (s != "proxy delete") again.push_back(s);
  }
  EXPECT_EQ(Calls(), again);

  Calls().clear();
  // Shutdown stops publishing and the SDK before it cancels downloads and cleans up the proxy.
  EXPECT_EQ(core_->Shutdown(), 0);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Shutdown", "CAlarmPublishServer::Stop", "NetSdk_Cleanup",
                                               "sdk cleanup", "CDownloadQueue::CancelAll", "CDevProxy::DeleteAll",
                                               "proxy cleanup"}));

  Calls().clear();
  const int64_t before = platform::MonotonicMs();
  core_.reset();
  // The destructor detaches the message callback before cleaning up the SDK. That cleanup runs a
  // second time here, after the one in Shutdown, while the proxy's does not.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"NetSdk_SetMessageCallback(null)", "sdk message callback off",
                                               "NetSdk_Cleanup", "sdk cleanup", "VORN_Cleanup", "vorn cleanup",
                                               "destroyed"}));
  EXPECT_LT(platform::MonotonicMs() - before, 1000);  // no wait after Shutdown
  EXPECT_EQ(CClientCore::Instance(), nullptr);
}

// A window that never closed its video leaves its port open: the core closes it as it goes,
// so the decode workers stop drawing into it.
TEST_F(ClientCoreTest, PlayPortsLeftOpenAreClosedWithTheCore) {
  MakeConfig("");
  core_ = std::make_unique<CClientCore>(*config_, FakeParts(false));
  const int32_t port = core_->PlayPorts().OpenStreamPort(0x4711, 0);
  const int32_t file = core_->PlayPorts().OpenStreamPort(0, 1);
  ASSERT_GE(port, 0);
  ASSERT_GE(file, 0);
  // The return value serves as a probe: 1 means the port is open, 0 that it is not. Checking it
  // now gives the zeroes after the reset their meaning.
  EXPECT_EQ(PlaySdk_SetDrawCallback(file, nullptr, 0), 1);  // a file port draws nothing anyway
  core_.reset();
  EXPECT_EQ(PlaySdk_SetDrawCallback(port, nullptr, 0), 0) << "port " << port << " still open";
  EXPECT_EQ(PlaySdk_SetDrawCallback(file, nullptr, 0), 0) << "port " << file << " still open";
}

TEST_F(ClientCoreTest, ReloadArmsMissingAlarmDaysAndRebuildsHotKeys) {
  MakeConfig("");
  config_->ShortKeyCount = 2;
  config_->ShortKey_ItemName[0] = "Lock";
  config_->ShortKey_ItemKey[0] = "Ctrl+L";
  config_->ShortKey_KeyValue[0] = 'L';
  config_->ShortKey_ItemName[1] = "Exit";
  // Hot keys are taken over while the core is built, so the settings above must be filled in
  // before this line.
  core_ = std::make_unique<CClientCore>(*config_, FakeParts(false));
  std::vector<HotKeyEntry> keys;
  // An empty name asks for the whole list, a given name for that entry. SetHotKeys accepts no
  // empty name, so a change always targets one entry.
  EXPECT_EQ(core_->GetHotKeys("", keys), 0);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(core_->GetHotKeys("Exit", keys), 0);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].name, "Exit");

  HotKeyEntry changed{"Exit", "Ctrl+Q", 'Q', 2};
  EXPECT_EQ(core_->SetHotKeys("", changed), -1);
  EXPECT_EQ(core_->SetHotKeys("Exit", changed), 0);
  // The change goes through to the configuration at the same position, index 1, and not just into
  // the core's own list.
  EXPECT_EQ(config_->ShortKey_ItemKey[1], "Ctrl+Q");
  EXPECT_EQ(config_->ShortKey_KeyValue[1], 'Q');
  EXPECT_EQ(config_->ShortKey_ItemName[1], "Exit");

  // A reload takes the configuration's hot keys as they are now.
  config_->ShortKeyCount = 1;
  core_->LoadUserConfig();
  EXPECT_EQ(core_->GetHotKeys("", keys), 0);
  EXPECT_EQ(keys.size(), 1u);
}

TEST_F(ClientCoreTest, DeviceTypeShownAndSoundPath) {
  MakeConfig("[SpecialSetting]\nEnableNVROpenReal=0\n");
  core_ = std::make_unique<CClientCore>(*config_, FakeParts(false));
  // The setting hides the NVR type alone; other types, and a device without a type, stay visible.
  EXPECT_EQ(core_->IsDeviceTypeShown("NVR"), 0);
  EXPECT_EQ(core_->IsDeviceTypeShown("DVR"), 1);
  EXPECT_EQ(core_->IsDeviceTypeShown(""), 1);
  EXPECT_EQ(core_->GetAlarmSoundPath(), program_ + "AlarmSound.wav");
}

TEST_F(ClientCoreTest, DebugLogAppendsOneLinePerTextOnCrLf) {
  MakeConfig("");
  core_ = std::make_unique<CClientCore>(*config_, FakeParts(false));
  // One text ends in a line feed and the other does not; both must come out as a single line with
  // one CR LF.
  core_->WriteDebugLog("first\n");
  core_->WriteDebugLog("second");
  // The log file is named after the local day, so the name is rebuilt here from the same clock the
  // platform layer offers.
  char day[16];
  const time_t now = platform::WallTime();
  tm local{};
  localtime_r(&now, &local);
  std::strftime(day, sizeof(day), "%Y%m%d", &local);
  const std::string text = test::ReadFile(program_ + "Log_" + day + ".log");
  ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  // The bracket before the text and the one right after the line end show that both lines start
  // with a bracketed prefix.
  EXPECT_NE(text.find("] first\r\n["), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 8), "second\r\n");
}

TEST_F(ClientCoreTest, ProxyDevicesAreRegisteredOncePerSerial) {
  // Of the three devices below, the first two share a serial and have login type 2. The third has
  // a serial of its own but login type 0, so it must not be offered to the proxy.
  MakeConfig("[Version_Info]\nTavix_InitiativeListenIP=127.0.0.1\n");
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Organization MaxDeviceId=\"1003\">\n"
      "<Device id=\"1001\" title=\"A\" ip=\"127.0.0.1\" port=\"40001\" user=\"admin\" password=\"1\" "
      "logintype=\"2\" cardsn=\"SN-1\"/>\n"
      "<Device id=\"1002\" title=\"B\" ip=\"127.0.0.1\" port=\"40002\" user=\"admin\" password=\"1\" "
      "logintype=\"2\" cardsn=\"SN-1\"/>\n"
      "<Device id=\"1003\" title=\"C\" ip=\"127.0.0.1\" port=\"40003\" user=\"admin\" password=\"1\" "
      "logintype=\"0\" cardsn=\"SN-3\"/>\n</Organization>\n";
  ASSERT_TRUE(test::WriteFile(program_ + "device.xml", xml));
  core_ = std::make_unique<CClientCore>(*config_, FakeParts(false));
  std::vector<DeviceInfo> listed;
  core_->Devices().ListAllDevices(listed);
  // If the file failed to load, the proxy would see no devices either; these checks tell that
  // apart from a registration that went wrong.
  ASSERT_EQ(listed.size(), 3u) << "device.xml fixture did not load";
  ASSERT_EQ(listed[0].loginType, 2);
  ASSERT_EQ(GetText(listed[0].cardSn), "SN-1");
  // The second device with the same serial is refused by the wrapper, never offered.
  EXPECT_EQ(ProxySerials(), (std::map<std::string, int>{{"SN-1", 1}}));
}

TEST_F(ClientCoreTest, LogOffTakesTheOperatorsDevicesOutOfTheProxyUntilTheNextLogin) {
  MakeConfig("");
  // Writes one device per serial with ids from 1001 upwards and ports of 40000 plus the id, such
  // as 41001, so no two entries clash.
  const auto deviceList = [](const std::vector<std::string>& serials) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Organization MaxDeviceId=\"1010\">\n";
    int id = 1001;
    for (const std::string& serial : serials) {
      xml += "<Device id=\"" + std::to_string(id) + "\" title=\"T" + std::to_string(id) + "\" ip=\"127.0.0.1\" port=\"" +
             std::to_string(40000 + id) + "\" user=\"admin\" password=\"1\" logintype=\"2\" cardsn=\"" + serial + "\"/>\n";
      ++id;
    }
    return xml + "</Organization>\n";
  };
  ASSERT_TRUE(test::WriteFile(program_ + "device.xml", deviceList({"SN-1", "SN-2"})));
  core_ = std::make_unique<CClientCore>(*config_, FakeParts(false));
  ASSERT_EQ(core_->DevProxy().DeviceCount(), 2u);
  ASSERT_TRUE(ProxyDeleted().empty());

  EXPECT_EQ(core_->DevProxy().RemoveAllDevices(), 0);
  EXPECT_EQ(core_->DevProxy().DeviceCount(), 0u);
  std::vector<ProxyDeviceHandle> deleted = ProxyDeleted();
  // The order of deletion is not promised, so the handles are sorted before they are compared; a
  // handle deleted twice would still show up.
  std::sort(deleted.begin(), deleted.end());
  EXPECT_EQ(deleted, (std::vector<ProxyDeviceHandle>{1, 2})) << "each device the library holds, once";
  EXPECT_EQ(core_->DevProxy().RemoveAllDevices(), 0);
  EXPECT_EQ(ProxyDeleted().size(), 2u) << "nothing is deleted twice";
  EXPECT_EQ(core_->DevProxy().State(), 1) << "the library stays started for the next operator";

  // The next operator's login registers that operator's devices only.
  ASSERT_TRUE(test::WriteFile(program_ + "device.xml", deviceList({"SN-9"})));
  // Forgets the first operator's registrations, so the map below holds just what this reload adds.
  ProxySerials().clear();
  EXPECT_EQ(core_->LoadUserConfig(), 0);
  EXPECT_EQ(core_->DevProxy().DeviceCount(), 1u);
  EXPECT_EQ(ProxySerials(), (std::map<std::string, int>{{"SN-9", 1}}));
  // Still the two deletions from the log-off: the reload found nothing left over to remove.
  EXPECT_EQ(ProxyDeleted().size(), 2u);
}

TEST_F(ClientCoreTest, DecoderReportPostsItsFirstByte) {
  MakeConfig("");
  core_ = std::make_unique<CClientCore>(*config_, FakeParts(false));
  // The first byte is read as signed: 0xFE is 254, and 254 - 256 gives the -2 expected in the
  // message.
  const uint8_t report[] = {0xFE, 1};
  core_->HandleDeviceMessage(0x210f, 55, report, sizeof(report));
  core_->HandleDeviceMessage(0x210f, 56, report, sizeof(report));  // no such decoder
  EXPECT_EQ(Delivered(), (std::vector<Message>{{platform::WM_DECODE_ABILITY, 7, -2}}));
}

TEST_F(ClientCoreTest, DisconnectsOfUnknownHandlesPostNothingAndDecodersPostKindOne) {
  MakeConfig("");
  core_ = std::make_unique<CClientCore>(*config_, FakeParts(false));
  // The callback is static and reaches the core through the single live instance, so a core must
  // exist before it is called. Handle 999 belongs to neither a device nor a decoder.
  CClientCore::OnDisconnect(999, "127.0.0.1", 1, 0);
  EXPECT_TRUE(Delivered().empty());
  CClientCore::OnDisconnect(55, "127.0.0.1", 1, 0);
  CClientCore::OnVornDisconnect(55, 3, 0, 0);  // event codes other than 0 are ignored
  // The message names the decoder's id 7, not its handle 55. The last value tells the kinds apart:
  // 1 here, 0 for the device in the simulated run further down.
  EXPECT_EQ(Delivered(), (std::vector<Message>{{platform::WM_CONNECTION_LOST, 7, 1}}));
}

TEST_F(ClientCoreTest, FoundDeviceQueueIsBoundedOldestFirst) {
  MakeConfig("");
  core_ = std::make_unique<CClientCore>(*config_, FakeParts(false));
  ::FoundDeviceRecord out{};
  out.port = 4242;
  EXPECT_EQ(core_->TakeFoundDevice(out), -1);
  EXPECT_EQ(out.port, 4242);  // unchanged
  // Three more records than the queue holds: ports 0, 1 and 2 are pushed out and counted as
  // dropped, so port 3 is the oldest one left.
  for (size_t i = 0; i < CClientCore::kMaxFoundDevices + 3; ++i) {
    ::FoundDeviceRecord r{};
    r.port = static_cast<uint16_t>(i);
    core_->QueueFoundDevice(r);
  }
  EXPECT_EQ(core_->FoundDevicesDropped(), 3u);
  ASSERT_EQ(core_->TakeFoundDevice(out), 0);
  EXPECT_EQ(out.port, 3);
}

// Whole road against devsim on loopback: the real SDK, a device that logs in and drops.
class ClientCoreDevsimTest : public ClientCoreTest {};

TEST_F(ClientCoreDevsimTest, DroppedDeviceIsPostedAndLogged) {
  devsim::DeviceProfile profile;
  profile.deviceType = 31;
  profile.channels = 4;
  profile.user = "admin";
  profile.password = "12345";
  devsim::DeviceServer server(devsim::DeviceServer::Settings{}, profile);
  ASSERT_TRUE(server.Start());
  MakeConfig("");
  config_->UserName = "operator1";
  // Publishes the changed user name before the core starts; the offline row checked at the end has
  // to carry it.
  config_->PublishSnapshot();
  const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Organization MaxDeviceId=\"1001\">\n"
                          "<Device id=\"1001\" title=\"Gate\" ip=\"127.0.0.1\" port=\"" +
                          std::to_string(server.port()) +
                          "\" user=\"admin\" password=\"12345\" logintype=\"0\"/>\n</Organization>\n";
  ASSERT_TRUE(test::WriteFile(program_ + "device.xml", xml));
  // No SDK table is given here, so the core works with the real one; the proxy stays a fake.
  CoreParts parts;
  parts.proxy = &CountingProxy();
  core_ = std::make_unique<CClientCore>(*config_, std::move(parts));
  ASSERT_EQ(core_->LoginDevice(1001), 0);
  server.DropLinks();
  // The disconnect callback runs on the SDK's thread; wait for its message.
  const int64_t deadline = platform::MonotonicMs() + 10000;
  bool lost = false;
  while (!lost && platform::MonotonicMs() < deadline) {
    // Delivered() returns old messages again, which does no harm since the flag only ever turns
    // true. The bounded processEvents call lets the loop look at the clock again.
    for (const Message& m : Delivered()) lost = lost || m == Message{platform::WM_CONNECTION_LOST, 1001, 0};
    if (!lost) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  ASSERT_TRUE(lost);
  core_->Shutdown();
  core_->LogDb().Close();
  const time_t now = platform::WallTime();
  tm local{};
  localtime_r(&now, &local);
  LogQuery query;
  // The C library counts years from 1900 and months from 0, while the query takes calendar values.
  query.year = local.tm_year + 1900;
  query.month = local.tm_mon + 1;
  ASSERT_EQ(core_->LogDb().Query(query), 0);
  size_t offline = 0;
  for (const LogEntry& row : query.results) {
    // Rows of other kinds may lie in the same month, so only this sub type is counted, and a
    // single drop must leave exactly one.
    if (row.subType != 1014) continue;
    ++offline;
    EXPECT_EQ(row.logType, 1);
    EXPECT_EQ(row.information, "Device[Gate]:Device offline!");
    EXPECT_EQ(row.srcDeviceId, 1001);
    EXPECT_EQ(row.userId, "operator1");
  }
  EXPECT_EQ(offline, 1u);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// A loopback TCP port that was free a moment ago.
int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // sin_port is still 0 from the initialisation, which asks the system to pick a free port;
  // getsockname then reads back which one it was.
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  socklen_t len = sizeof(a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  // Socket addresses hold the port in network byte order, so it is converted before it is written
  // into a configuration as a number.
  return ntohs(a.sin_port);
}

// Whether something accepts a connection on the loopback port.
bool AcceptsOnLoopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool accepted = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  close(fd);
  return accepted;
}

TEST_F(ClientCoreTest, AlarmOutputEnabledStartsThePublishServerOnItsPort) {
  const int port = FreeLoopbackPort();
  MakeConfig("[Version_Info]\nTavix_SupportAlarmInfoOutput=1\nTavix_AlarmInfoOutputIP=127.0.0.1\n"
             "Tavix_AlarmInfoOutputPort=" + std::to_string(port) + "\n");
  core_ = std::make_unique<CClientCore>(*config_, FakeParts(false));
  EXPECT_EQ(core_->AlarmInfoOutputEnabled(), 1);
  // No call starts the server; building the core with the setting on must be enough, and Shutdown
  // must release the port again.
  EXPECT_TRUE(AcceptsOnLoopback(port));
  core_->Shutdown();
  EXPECT_FALSE(AcceptsOnLoopback(port));  // stopped
}

// Switched on while the program runs (the settings dialog), publishing waits for the next
// program start: a login's reload does not start the server.
TEST_F(ClientCoreTest, AlarmOutputSwitchedOnAtRunTimeWaitsForTheNextStart) {
  const int port = FreeLoopbackPort();
  MakeConfig("[Version_Info]\nTavix_SupportAlarmInfoOutput=0\nTavix_AlarmInfoOutputIP=127.0.0.1\n"
             "Tavix_AlarmInfoOutputPort=" + std::to_string(port) + "\n");
  core_ = std::make_unique<CClientCore>(*config_, FakeParts(false));
  // Changes the setting behind a running core. The enabled state was fixed at construction, so
  // after the reload it is still 0 and the port stays closed.
  config_->Tavix_SupportAlarmInfoOutput = 1;
  core_->LoadUserConfig();
  EXPECT_EQ(core_->AlarmInfoOutputEnabled(), 0);
  EXPECT_FALSE(AcceptsOnLoopback(port)) << "no server before the next start";
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

TEST_F(ClientCoreTest, LanSearchOnLoopbackQueuesFoundDevices) {
  devsim::DeviceProfile device;
  device.serial = "A1";
  device.mac = {0x02, 0, 0, 0, 0, 11};
  device.servicePort = 37011;
  // Port 0 lets the system choose, which is why the configuration is written after Start, with the
  // port the responder really got.
  devsim::LanSearchResponder responder({"127.0.0.1", 0}, {device});
  ASSERT_TRUE(responder.Start());
  MakeConfig("[Version_Info]\nTavix_LanSearchIP=127.0.0.1\nTavix_LanSearchPort=" + std::to_string(responder.port()) +
             "\n");
  core_ = std::make_unique<CClientCore>(*config_, FakeParts(false));
  ASSERT_EQ(core_->StartDeviceSearch(0), 1);
  const int64_t deadline = platform::MonotonicMs() + 10000;
  bool posted = false;
  while (!posted && platform::MonotonicMs() < deadline) {
    // The message carries no data of its own, just zeroes; it tells the window to fetch the record
    // from the queue with TakeFoundDevice.
    for (const Message& m : Delivered()) posted = posted || m == Message{platform::WM_DEVICE_FOUND, 0, 0};
    if (!posted) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  EXPECT_TRUE(posted);
  ::FoundDeviceRecord found{};
  ASSERT_EQ(core_->TakeFoundDevice(found), 0);
  // Pins the record's size at compile time, so a change to its layout can't go unnoticed.
  static_assert(sizeof(found) == 104);
  EXPECT_EQ(core_->StopDeviceSearch(), 0);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// A decoder server that is logged in and records the tasks it is sent.
class RecordingVornServers : public CVornServerMgr {
 public:
  // Server 5 is the only one known; other ids give a default record, which the core must treat as
  // not logged in.
  VornServerInfo GetServer(int id) override {
    VornServerInfo s;
    if (id == 5) {
      s.id = 5;
      s.loggedIn = 1;
      std::strcpy(s.ip, "127.0.0.9");
      std::strcpy(s.localAddress, kLongLocal);
    }
    return s;
  }
  int MakeTask(const VornServerInfo&, int taskWindow, const std::vector<VornTaskRecord>& records) override {
    tasks.emplace_back(taskWindow, records);
    return 0;
  }
  int SetPlan(const VornServerInfo&, int planWindow, int number, int kind) override {
    plans.push_back({planWindow, number, kind});
    // The answer can be set by the test, so a refusal by the server can be played through as well.
    return planAnswer;
  }
  // 32 characters: one more than a task record's address holds.
  static constexpr const char* kLongLocal = "127.0.0.1_local_address_0123456";
  int planAnswer = 0;
  std::vector<std::pair<int, std::vector<VornTaskRecord>>> tasks;
  std::vector<std::vector<int>> plans;
};

TEST_F(ClientCoreTest, DecoderServerTasksCarryTheDevicesAndRefuseTextsTooLongForTheirFields) {
  MakeConfig("");
  auto servers = std::make_unique<RecordingVornServers>();
  // The core takes over the object, so this reference, taken before the move, is the way to look
  // at what was sent. It is valid as long as the core lives.
  RecordingVornServers& sent = *servers;
  CoreParts parts = FakeParts(false);
  parts.vornServers = std::move(servers);
  core_ = std::make_unique<CClientCore>(*config_, std::move(parts));

  DeviceInfo shortName, longName;
  shortName.id = 1001;
  SetText(shortName.ip, "127.0.0.1");
  SetText(shortName.user, "admin");
  SetText(shortName.password, "pw");
  shortName.port = 37777;
  longName.id = 1002;
  // 48 characters fit the device record but not the address of a task; the device has to be left
  // out, since a shortened host name would point somewhere else.
  SetText(longName.ip, std::string(40, 'h') + ".example");  // longer than the 32-byte field
  ASSERT_EQ(core_->Devices().AddDevice(shortName), 0);
  ASSERT_EQ(core_->Devices().AddDevice(longName), 0);
  MonitorTask task;
  task.name = "Lobby";
  task.id = 3;
  task.windowCount = 4;
  // Three entries for window 1: a usable device, the one with the long name, and 1009, which is
  // not in the table. The first one's 2 and 1 return below as channel and stream type.
  task.windows[1] = {{1001, 2, 1, 10, -1}, {1002, 0, 0, 10, -1}, {1009, 0, 0, 10, -1}};
  ASSERT_EQ(core_->MonitorSchemes().SetTask("Lobby", task), 0);

  EXPECT_EQ(core_->SendSchemeToVornServer(4, 0, "Lobby", 1), -1);  // not logged in
  EXPECT_TRUE(sent.tasks.empty());
  EXPECT_EQ(core_->SendSchemeToVornServer(5, 2, "Lobby", 1), 0);
  ASSERT_EQ(sent.tasks.size(), 1u);
  ASSERT_EQ(sent.tasks[0].second.size(), 1u);  // the long name is refused, the unknown device skipped
  const VornTaskRecord& r = sent.tasks[0].second[0];
  EXPECT_STREQ(r.address, "127.0.0.1");
  EXPECT_EQ(r.port, 37777);
  EXPECT_STREQ(r.user, "admin");
  EXPECT_EQ(r.channel, 2);
  EXPECT_EQ(r.streamType, 1);
  EXPECT_EQ(r.windowCount, 4);
  // The position in task.windows becomes the window number of the record, so the entry from
  // windows[1] carries 1.
  EXPECT_EQ(r.window, 1);

  // A plan of prepared records: an empty address becomes the local address the server was
  // reached from, cut to 31 characters; a given one stays.
  sent.tasks.clear();
  VornTaskRecord own{};
  VornTaskRecord given{};
  std::strcpy(given.address, "127.0.0.5");
  // An empty plan is refused, and the single task counted below shows that nothing was sent for
  // it.
  EXPECT_EQ(core_->SetVornPlan(5, 7, {}), -1);
  EXPECT_EQ(core_->SetVornPlan(5, 7, {own, given}), 0);
  ASSERT_EQ(sent.tasks.size(), 1u);
  EXPECT_EQ(sent.tasks[0].first, 0);
  EXPECT_EQ(std::string(sent.tasks[0].second[0].address), std::string(RecordingVornServers::kLongLocal, 31));
  EXPECT_STREQ(sent.tasks[0].second[1].address, "127.0.0.5");
  // The plan window 7 goes into the SetPlan call, while the records themselves were sent as a task
  // for window 0.
  EXPECT_EQ(sent.plans.back(), (std::vector<int>{7, 0, 1}));
  // A refused plan reaches the caller with the library's code.
  sent.planAnswer = -12;
  EXPECT_EQ(core_->SetVornPlan(5, 7, {own}), -12);
}

}  // namespace
}  // namespace tavix
