// The library as the program uses it: a copy of librelayhub.so loaded from a folder of
// its own, which takes its plug-ins from that folder only.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <thread>

#include "ProxyTestSupport.h"
#include "libs/relayhub/net/NetFailureLog.h"
#include "platform/Folders.h"
#include "sim/devsim/DeviceServer.h"
#include "tests/BuildPaths.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::relayhub::test {
namespace {

// Loads a private copy of the library and looks up its functions by name. The constructor cannot
// report failure: if the copy or the load fails, it returns early and all pointers stay null, so a
// test has to check module or complete() before it calls anything.
struct RelayHubLibrary {
  explicit RelayHubLibrary(const std::filesystem::path& folder) {
    if (!CopyModule(TAVIX_RELAYHUB_LIBRARY, folder, "librelayhub.so")) return;
    // The copy is a file of its own, so it gets its own state, separate from the relay code linked
    // into the test program. RTLD_LOCAL keeps its symbols from being used to resolve those of
    // other modules.
    module = dlopen((folder / "librelayhub.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return;
    init = reinterpret_cast<int32_t (*)()>(dlsym(module, "PROXY_Init"));
    cleanup = reinterpret_cast<int32_t (*)()>(dlsym(module, "PROXY_Cleanup"));
    lastError = reinterpret_cast<uint32_t (*)()>(dlsym(module, "PROXY_GetLastError"));
    version = reinterpret_cast<uint32_t (*)()>(dlsym(module, "PROXY_GetSDKVersion"));
    add = reinterpret_cast<int32_t (*)(int32_t, const ProxyDeviceRecord*)>(dlsym(module, "PROXY_AddDevice"));
    remove = reinterpret_cast<int32_t (*)(int32_t)>(dlsym(module, "PROXY_DeleteDevice"));
    status = reinterpret_cast<int32_t (*)(int32_t, ProxyDeviceStatus*)>(dlsym(module, "PROXY_QueryDeviceStatus"));
    addEx = reinterpret_cast<int32_t (*)(int32_t, const ProxyDeviceRecord*, int32_t)>(
        dlsym(module, "PROXY_AddDeviceEx"));
    setLogFolder = reinterpret_cast<int32_t (*)(const char*)>(dlsym(module, "PROXY_SetLogFolder"));
  }
  ~RelayHubLibrary() {
    if (module) dlclose(module);
  }
  bool complete() const { return init && cleanup && lastError && version && add && remove && status && addEx && setLogFolder; }

  void* module = nullptr;
  int32_t (*init)() = nullptr;
  int32_t (*cleanup)() = nullptr;
  uint32_t (*lastError)() = nullptr;
  uint32_t (*version)() = nullptr;
  int32_t (*add)(int32_t, const ProxyDeviceRecord*) = nullptr;
  int32_t (*remove)(int32_t) = nullptr;
  int32_t (*status)(int32_t, ProxyDeviceStatus*) = nullptr;
  int32_t (*addEx)(int32_t, const ProxyDeviceRecord*, int32_t) = nullptr;
  int32_t (*setLogFolder)(const char*) = nullptr;
};

TEST(RelayHubExportsTest, ExportsOnlyItsInterface) {
  const auto folder = tavix::test::MakeTempDir("relayhub");
  RelayHubLibrary library(folder);
  ASSERT_NE(library.module, nullptr) << dlerror();
  EXPECT_TRUE(library.complete());
  // Nothing of the inside is reachable.
  EXPECT_EQ(dlsym(library.module, "_ZN5tavix8relayhub12CProxyServer5StartEv"), nullptr);
  // The version can be asked for without calling init first.
  EXPECT_EQ(library.version(), PROXY_SDK_VERSION);
}

TEST(RelayHubExportsTest, PluginsComeFromTheLibrarysOwnFolder) {
  const auto folder = tavix::test::MakeTempDir("relayhub");
  // The only plug-in in the folder. Kind 1 can therefore be opened further down, while kind 0
  // fails.
  ASSERT_TRUE(CopyModule(TAVIX_FIXTURE_ENROLLEE, folder, "libenrollee.so"));
  RelayHubLibrary library(folder);
  ASSERT_TRUE(library.complete());
  devsim::DeviceProfile profile;
  profile.password = "pw-1234";
  devsim::DeviceServer device({}, profile);
  ASSERT_TRUE(device.Start());

  EXPECT_EQ(library.version(), PROXY_SDK_VERSION);
  ASSERT_EQ(library.init(), 1);
  EXPECT_EQ(library.version(), PROXY_SDK_VERSION);
  const ProxyDeviceRecord record = MakeRecord(device.port(), "admin", "pw-1234", "DEV-0001", 0, 4);
  const int32_t handle = library.add(1, &record);
  ASSERT_GT(handle, 0) << std::hex << library.lastError();
  ProxyDeviceStatus status{};
  ASSERT_EQ(library.status(handle, &status), 1);
  EXPECT_EQ(library.add(0, &record), 0);  // no tape plug-in in this folder
  EXPECT_EQ(library.lastError(), PROXY_ERROR_OPEN_FAILED);
  // A null record list is refused as a bad argument, even though the count says there is one
  // record.
  EXPECT_EQ(library.addEx(1, nullptr, 1), 0);
  EXPECT_EQ(library.lastError(), PROXY_ERROR_BAD_ARGUMENT);
  EXPECT_EQ(library.remove(handle), 1);
  // A handle is good for one removal; the second attempt finds nothing and sets its own error.
  EXPECT_EQ(library.remove(handle), 0);
  EXPECT_EQ(library.lastError(), PROXY_ERROR_NO_SUCH_HANDLE);
  EXPECT_EQ(library.cleanup(), 1);
}

TEST(RelayHubExportsTest, WithoutItsPluginTheAutoRegistrationKindFailsToOpen) {
  const auto folder = tavix::test::MakeTempDir("relayhub");
  RelayHubLibrary library(folder);
  ASSERT_TRUE(library.complete());
  ASSERT_EQ(library.init(), 1);
  // Calls to init are counted. The second one succeeds as well and needs a cleanup of its own,
  // which is why two are made at the end before the surplus one.
  ASSERT_EQ(library.init(), 1);
  // No device listens on port 1, and none is needed: opening already fails because the plug-in is
  // not there.
  const ProxyDeviceRecord record = MakeRecord(1, "admin", "pw", "DEV-0001", 0, 4);
  EXPECT_EQ(library.add(1, &record), 0);
  EXPECT_EQ(library.lastError(), PROXY_ERROR_OPEN_FAILED);
  // Starts at 1, so the 0 expected below can come only from the call. The last error is kept per
  // thread: the new thread sees none, although this one has just failed.
  uint32_t other = 1;
  std::thread([&] { other = library.lastError(); }).join();
  EXPECT_EQ(other, 0u);
  EXPECT_EQ(library.cleanup(), 1);
  EXPECT_EQ(library.cleanup(), 1);
  EXPECT_EQ(library.cleanup(), 1);  // one too many: nothing happens
}

TEST(RelayHubExportsTest, TheFailureLogGoesToTheFolderSet) {
  const auto logs = tavix::test::MakeTempDir("logs");
  // Calls the function linked into the test program, not a loaded copy, so that it acts on the
  // same log settings as WriteNetFailureLog below.
  ASSERT_EQ(PROXY_SetLogFolder(logs.c_str()), 1);
  relaynet::WriteNetFailureLog("IOCP AcceptEx Failed, SOCKET=3, WSAGetLastError=1-2!\n");
  // An exact match: the text is written as given, with no time stamp or other prefix.
  EXPECT_EQ(tavix::test::ReadFile(logs / "ProxyLog.txt"), "IOCP AcceptEx Failed, SOCKET=3, WSAGetLastError=1-2!\n");
  // The folder is a setting of the whole process and would otherwise still point to the temporary
  // folder in later tests.
  ASSERT_EQ(PROXY_SetLogFolder(nullptr), 1);  // back to the program folder
  EXPECT_EQ(relaynet::NetLogPath(), platform::ProgramFolder() + "ProxyLog.txt");
}

}  // namespace
}  // namespace tavix::relayhub::test
