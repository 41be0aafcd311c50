// The plug-in loader and the server's device table: modules from one folder only, empty
// entries, the outside plug-ins, error codes and the records handed to a plug-in.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "ProxyBench.h"
#include "libs/relayhub/internal/CDevicePlugin.h"
#include "sdk/devproto/ConfigPackets.h"
#include "tests/BuildPaths.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::relayhub::test {
namespace {

// Each test passes a folder of its own, so the server finds just the modules that the test copied
// there. One worker and one poll thread are enough here, and a stop gets at most 5000 ms.
CProxyServer::Options OptionsFor(const std::filesystem::path& folder) {
  CProxyServer::Options options;
  options.moduleFolder = folder.string();
  options.stopBoundMs = 5000;
  options.engineWorkers = 1;
  options.enginePollThreads = 1;
  return options;
}

// The record itself is well formed, so a failure comes from the kind or its module. Handle 0 means
// failure; the error is read at once and on the same thread, because a later call may replace it
// and other threads do not see it.
int32_t AddAndFail(CProxyServer& server, int kind) {
  const ProxyDeviceRecord record = MakeRecord(1, "admin", "pw", "DEV", 0, 4);
  EXPECT_EQ(server.AddDevice(kind, &record, 1), 0);
  return static_cast<int32_t>(CProxyServer::GetLastError());
}

// The result is the index where the file name starts, letter case ignored, or -1. "/opt/tavix/"
// has 11 characters, hence 11. The last index accepted is 1023: a slash and 1022 letters put the
// name there, and one letter more moves it to 1024, where it is no longer found.
TEST(DevicePluginTest, FindsItsOwnFileNameOnlyInTheFirstPositions) {
  struct Case {
    std::string path;
    int position;
  };
  const std::vector<Case> cases = {
      {"/opt/tavix/librelayhub.so", 11},
      {"/OPT/TAVIX/LIBRELAYHUB.SO", 11},
      {"/" + std::string(1022, 'a') + "librelayhub.so", 1023},
      {"/" + std::string(1023, 'a') + "librelayhub.so", -1},
      {"/opt/tavix/relayhub.so", -1},
      {"", -1},
  };
  // A failure prints the length instead of the path, since two of the paths have more than 1000
  // characters.
  for (const Case& c : cases) {
    EXPECT_EQ(CDevicePlugin::FindOwnName(c.path), c.position) << c.path.size();
  }
  EXPECT_EQ(CDevicePlugin::PluginFolderFor("/opt/tavix/librelayhub.so"), "/opt/tavix/");
  EXPECT_EQ(CDevicePlugin::PluginFolderFor("lib/librelayhub.so"), "");  // never a relative folder
  EXPECT_EQ(CDevicePlugin::PluginFolderFor("/opt/tavix/libother.so"), "");
}

TEST(DevicePluginTest, MissingOrIncompleteModulesLeaveTheirKindUnusable) {
  const auto folder = tavix::test::MakeTempDir("plugins");
  EXPECT_EQ(CDevicePlugin::LoadModule(PluginKind::Enrollee, folder.string()), -1);  // missing
  EXPECT_EQ(CDevicePlugin::LoadModule(PluginKind::Enrollee, "relative/folder"), -1);
  // The copy takes the file name the loader looks for, so the module is found this time and the
  // load fails on the missing entry, not on a missing file.
  ASSERT_TRUE(CopyModule(TAVIX_FIXTURE_NOENTRY, folder, "libenrollee.so"));  // no clean-up entry
  EXPECT_EQ(CDevicePlugin::LoadModule(PluginKind::Enrollee, folder.string()), -1);

  CProxyServer server(OptionsFor(folder));
  ASSERT_EQ(server.Start(), 1);  // absent plug-ins do not stop the start
  // Kinds 0 to 2 are known, so the add gets as far as opening the device and fails there for want
  // of a module. The numbers in the next loop belong to no kind and end with a different code.
  for (int kind : {0, 1, 2}) EXPECT_EQ(AddAndFail(server, kind), static_cast<int32_t>(PROXY_ERROR_OPEN_FAILED));
  for (int kind : {3, -1, 100}) EXPECT_EQ(AddAndFail(server, kind), static_cast<int32_t>(PROXY_ERROR_NO_MEMORY));
  // A failed add must leave no entry behind in the device table.
  EXPECT_EQ(server.deviceCount(), 0u);
  EXPECT_EQ(server.Stop(), 1);
}

TEST(DevicePluginTest, OutsidePluginsResolveEveryEntryAndFailToOpenCleanly) {
  const auto folder = tavix::test::MakeTempDir("plugins");
  ASSERT_TRUE(CopyModule(TAVIX_TAPEPLUG_LIBRARY, folder, "libtapeplug.so"));
  ASSERT_TRUE(CopyModule(TAVIX_BASEPLUG_LIBRARY, folder, "libbaseplug.so"));
  CProxyServer server(OptionsFor(folder));
  ASSERT_EQ(server.Start(), 1);
  EXPECT_TRUE(CDevicePlugin::IsModuleLoaded(PluginKind::Tape));
  EXPECT_TRUE(CDevicePlugin::IsModuleLoaded(PluginKind::Base));
  // Both modules are loaded at this point, so the same error code now comes from the open itself
  // and not from an absent module.
  for (int kind : {0, 2}) EXPECT_EQ(AddAndFail(server, kind), static_cast<int32_t>(PROXY_ERROR_OPEN_FAILED));

  // A plug-in object without an open device: every call is refused, the heartbeat idles.
  for (PluginKind kind : {PluginKind::Tape, PluginKind::Base}) {
    auto plugin = CDevicePlugin::Create(static_cast<int>(kind), nullptr);
    ASSERT_TRUE(plugin);
    PluginDeviceRecord record{};
    EXPECT_EQ(plugin->OpenDevice(&record, 0, "", "", ""), -1);
    EXPECT_EQ(plugin->OpenDeviceEx(&record, 1), -1);
    EXPECT_EQ(plugin->Connect(), -1);
    EXPECT_EQ(plugin->Heartbeat(), 1);
    EXPECT_EQ(plugin->SendData(nullptr, 0, 0, 0), -1);
    EXPECT_EQ(plugin->CloseCommand(1), -1);
    // The array is filled with 7 so that a write by a refused call would show.
    int32_t words[4] = {7, 7, 7, 7};
    // The base kind has no device-information entry: 0 and the output untouched.
    EXPECT_EQ(plugin->GetDeviceInfo(words), kind == PluginKind::Base ? 0 : -1);
    EXPECT_EQ(words[0], 7);
  }
  EXPECT_EQ(server.Stop(), 1);
  // The server's single start has been taken back by the stop, and the modules are unloaded with
  // it.
  EXPECT_FALSE(CDevicePlugin::IsModuleLoaded(PluginKind::Tape));
}

// The plug-in object is created with a null owner, so even a well-formed delivery has nobody to go
// to.
TEST(DevicePluginTest, DataForNoTargetOrWithoutOwnerIsRefusedAndItsBlockFreed) {
  auto plugin = CDevicePlugin::Create(static_cast<int>(PluginKind::Enrollee), nullptr);
  ASSERT_TRUE(plugin);
  const ProxyTarget target{1, 0};
  struct Case {
    const ProxyTarget* targets;
    int32_t count;
    int32_t length;
  };
  // The first four rows each break one argument: no targets, a null list, no data, too many
  // targets. The count above the limit has to be refused before the list is walked, as there is a
  // single target behind the pointer. The last row is well formed and fails for the missing owner.
  for (const Case& c : {Case{&target, 0, 4}, Case{nullptr, 1, 4}, Case{&target, 1, 0},
                        Case{&target, CDevicePlugin::kMaxTargets + 1, 4}, Case{&target, 1, 4}}) {
    // A block handed over without copy is the proxy's: freed also on refusal (the sanitizer
    // build reports it otherwise).
    auto* block = static_cast<uint8_t*>(CDevicePlugin::AllocCallback(4, 1));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(plugin->DeliverData(c.targets, c.count, block, c.length, false), -1);
  }
  EXPECT_EQ(CDevicePlugin::AllocCallback(16, 0), nullptr);
  // A callback whose object is gone finds nothing.
  uint8_t bytes[4] = {};
  // The user value is looked up and not followed as an address: 999999 points to no object, and
  // using it as a pointer would crash.
  EXPECT_EQ(CDevicePlugin::DataCallback(&target, 1, bytes, 4, reinterpret_cast<void*>(intptr_t{999999})), -1);
  EXPECT_EQ(CDevicePlugin::StateCallback(0, 1, nullptr), -1);
}

// The count goes 0, 1, 2 with the starts, then 1 and 0 with the stops. A further stop still
// returns 1 and leaves the count at 0; if it went to -1, the next start would only bring it back
// to 0.
TEST(DevicePluginTest, StartsAreCountedAndAStopWithoutStartChangesNothing) {
  CProxyServer server(OptionsFor(tavix::test::MakeTempDir("plugins")));
  EXPECT_EQ(server.Stop(), 1);
  EXPECT_EQ(server.startCount(), 0);
  ASSERT_EQ(server.Start(), 1);
  ASSERT_EQ(server.Start(), 1);
  EXPECT_EQ(server.Stop(), 1);
  EXPECT_TRUE(server.running());  // the second start is still counted
  EXPECT_EQ(server.Stop(), 1);
  EXPECT_FALSE(server.running());
  EXPECT_EQ(server.Stop(), 1);
  EXPECT_EQ(server.startCount(), 0);
}

TEST(DevicePluginTest, LastErrorsAreKeptPerThread) {
  CProxyServer server(OptionsFor(tavix::test::MakeTempDir("plugins")));
  ASSERT_EQ(server.Start(), 1);
  EXPECT_EQ(server.AddDevice(1, nullptr, 1), 0);
  EXPECT_EQ(CProxyServer::GetLastError(), PROXY_ERROR_BAD_ARGUMENT);
  // Starts at 1 so that the 0 expected below must have come from the other thread, which has had
  // no error. The join makes the value safe to read here.
  uint32_t other = 1;
  std::thread([&] { other = CProxyServer::GetLastError(); }).join();
  EXPECT_EQ(other, 0u);
  const ProxyDeviceRecord record = MakeRecord(1, "a", "b", "c", 0, 1);
  EXPECT_EQ(server.AddDevice(1, &record, 0), 0);
  EXPECT_EQ(CProxyServer::GetLastError(), PROXY_ERROR_BAD_ARGUMENT);
  // Both arguments are bad, and the unknown handle is what gets reported. A known handle with a
  // null status gives the bad-argument code instead, as the next test shows.
  EXPECT_EQ(server.QueryStatus(12345, nullptr), 0);
  EXPECT_EQ(CProxyServer::GetLastError(), PROXY_ERROR_NO_SUCH_HANDLE);
  EXPECT_EQ(server.Stop(), 1);
}

TEST(DevicePluginTest, DeviceHandlesAreValidatedAndDeletedOnce) {
  ProxyBench bench;
  ASSERT_TRUE(bench.Start());
  ProxyDeviceStatus status{};
  EXPECT_EQ(bench.server().QueryStatus(bench.handle(), nullptr), 0);
  EXPECT_EQ(CProxyServer::GetLastError(), PROXY_ERROR_BAD_ARGUMENT);
  // The bench added one device, so the number after its handle belongs to none.
  EXPECT_EQ(bench.server().QueryStatus(bench.handle() + 1, &status), 0);
  EXPECT_EQ(CProxyServer::GetLastError(), PROXY_ERROR_NO_SUCH_HANDLE);
  EXPECT_EQ(bench.server().RemoveDevice(bench.handle()), 1);
  // The first removal retires the handle, so a repeat is an ordinary error and not a second
  // clean-up.
  EXPECT_EQ(bench.server().RemoveDevice(bench.handle()), 0);
  EXPECT_EQ(CProxyServer::GetLastError(), PROXY_ERROR_NO_SUCH_HANDLE);
  EXPECT_EQ(bench.server().QueryStatus(bench.handle(), &status), 0);
  EXPECT_EQ(bench.server().deviceCount(), 0u);
}

TEST(DevicePluginTest, AutoRegistrationRecordsReachThePluginInOneOpen) {
  ProxyBench bench;  // gives the simulated device and the plug-in folder
  ASSERT_TRUE(bench.Start());
  ProxyDeviceRecord records[2] = {
      MakeRecord(bench.device().port(), "admin", "s3cret-pass", "DEV-0001", 0, 8),
      MakeRecord(bench.device().port(), "second-user-name-of-31-bytes-xx", "pw", "DEV-0002", 9, 8)};
  records[0].memberChannels = 4;
  records[0].streamOption = 2;
  std::memset(records[0].reserved1, 0xEE, sizeof records[0].reserved1);  // never read
  // Two records go in with one call and come back as one handle; the plug-in must see both, in
  // order, and no third.
  const int32_t handle = bench.server().AddDevice(1, records, 2);
  ASSERT_GT(handle, 0);
  PluginDeviceRecord first{};
  ASSERT_EQ(bench.hooks().record(0, &first), 0);
  std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(&first), reinterpret_cast<uint8_t*>(&first) + sizeof first);
  // The whole record is compared byte by byte, but the simulator's port can differ from run to
  // run. Bytes 32 to 35 are therefore cleared here, and the golden file must hold zeros there.
  std::fill(bytes.begin() + 32, bytes.begin() + 36, 0);  // the simulated device's port
  EXPECT_EQ(bytes, LoadHex(GoldenPath("plugin_record_enrollee.hex")));
  PluginDeviceRecord second{};
  ASSERT_EQ(bench.hooks().record(1, &second), 0);
  EXPECT_STREQ(second.deviceId, "DEV-0002");
  // The 31 characters must arrive whole and still be terminated.
  EXPECT_STREQ(second.userName, "second-user-name-of-31-bytes-xx");
  EXPECT_EQ(second.clientPort, 9);
  EXPECT_EQ(bench.hooks().record(2, &second), -1);
  EXPECT_EQ(bench.server().RemoveDevice(handle), 1);
}

TEST(DevicePluginTest, AnOutsideKindListensAtOpenAndFailsWhenItsPortIsTaken) {
  devsim::DeviceProfile profile;
  profile.password = "pw-5678";
  devsim::DeviceServer device({}, profile);
  ASSERT_TRUE(device.Start());
  const auto folder = tavix::test::MakeTempDir("plugins");
  // The fixture is copied under the tape plug-in's file name, so kind 0 loads it. The hooks
  // further down bind to this same copy to read the counters of the module the server uses.
  ASSERT_TRUE(CopyModule(TAVIX_FIXTURE_ENROLLEE, folder, "libtapeplug.so"));
  CProxyServer server(OptionsFor(folder));
  ASSERT_EQ(server.Start(), 1);
  FixtureHooks hooks;
  ASSERT_TRUE(hooks.Bind(folder / "libtapeplug.so"));

  // The device simulator's own port is taken: the listener cannot start there.
  ProxyDeviceRecord record = MakeRecord(device.port(), "admin", "pw-5678", "DEV-0001", device.port(), 4);
  EXPECT_EQ(server.AddDevice(0, &record, 1), 0);
  EXPECT_EQ(CProxyServer::GetLastError(), PROXY_ERROR_LISTEN_FAILED);
  // The device is opened before the listener is tried, so a failed listen has to close it again:
  // one open, one close.
  EXPECT_EQ(hooks.counter(3), 1);  // opened
  EXPECT_EQ(hooks.counter(4), 1);  // and closed again

  // Port 0 lets the system choose a free one, which is why the client below asks the server for
  // the port.
  record.clientPort = 0;
  const int32_t handle = server.AddDevice(0, &record, 1);
  ASSERT_GT(handle, 0);
  ProxyDeviceStatus status{};
  ASSERT_EQ(server.QueryStatus(handle, &status), 1);
  EXPECT_EQ(status.deviceOpen, 1);
  EXPECT_EQ(status.listening, 1);
  EXPECT_EQ(status.deviceInfo, 4);
  RawClient client;
  ASSERT_TRUE(client.Connect(server.ClientPort(handle)));
  // The login has to come first, as a names query on a link that is not logged in is answered with
  // a refusal.
  ASSERT_TRUE(client.Send(LoginPacket("admin", "pw-5678")));
  auto login = client.Read();
  ASSERT_TRUE(login);
  EXPECT_EQ(login->U8(8), 0);
  // Replies from an outside plug-in are copied: it reuses its block at once.
  device.SetChannelNames({"One", "Two", "Three", "Four"});
  ASSERT_TRUE(client.Send(devproto::EncodeNamesQuery(devproto::NamesKind::Channels)));
  auto names = client.Read();
  ASSERT_TRUE(names);
  auto decoded = devproto::DecodeNamesReply(*names);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->names, (std::vector<std::string>{"One", "Two", "Three", "Four"}));
  // No connect entry in this module: the connect check says -1.
  CProxyDevice* proxyDevice = server.AcquireDevice(handle);
  ASSERT_NE(proxyDevice, nullptr);
  EXPECT_EQ(proxyDevice->ConnectCommand(), -1);
  // Each acquired device is given back, here before the server is stopped.
  server.ReleaseDevice(proxyDevice);
  EXPECT_EQ(server.Stop(), 1);
  EXPECT_TRUE(client.WaitClosed());
}

TEST(DevicePluginTest, ConnectIsOnlyCheckedNeverCalled) {
  ProxyBench bench;
  ASSERT_TRUE(bench.Start());
  CProxyDevice* device = bench.server().AcquireDevice(bench.handle());
  ASSERT_NE(device, nullptr);
  // The module has a connect entry here, which gives 0; the module without one in the test above
  // gives -1.
  EXPECT_EQ(device->ConnectCommand(), 0);
  bench.server().ReleaseDevice(device);
}

}  // namespace
}  // namespace tavix::relayhub::test
