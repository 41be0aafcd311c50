// The login road through the proxy (login type 2): the network library logs in to the
// proxy library's client port for one simulated device that registered itself with the
// plug-in, and runs the road as against a direct login.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "sdk/devproto/NotifyPackets.h"
#include "sdk/devproto/StreamFrame.h"
#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/DeviceServer.h"
#include "tests/libs/enrollee/EnrolleeRig.h"
#include "tests/libs/enrollee/ProxyLibrary.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::enrollee::test {
namespace {

namespace fs = std::filesystem;
// Milliseconds allowed to each device query and control call below; waits for events use kWaitMs
// instead.
constexpr int32_t kOpMs = 5000;

// Called twice, for the server and for the registration client, so that both present the same
// device. The id, user and password must equal those in Record(), and the login checks its channel
// and alarm input counts later.
devsim::DeviceProfile Device() {
  devsim::DeviceProfile d;
  d.deviceId = "Road-1";
  d.channels = 2;
  d.alarmInputs = 2;
  d.alarmOutputs = 1;
  d.user = "admin";
  d.password = "secret";
  return d;
}

// One member with 2 channels makes up the whole device, so memberChannels and combinedChannels
// agree. The two ports must not be mixed up: the device registers at the first, the network
// library logs in at the second.
ProxyDeviceRecord Record(uint16_t registrationPort, uint16_t clientPort) {
  ProxyDeviceRecord r;
  // The record crosses a C interface, so fields not set below must go over as zero rather than as
  // stack leftovers.
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.registrationIp, "127.0.0.1");
  r.registrationPort = registrationPort;
  std::strcpy(r.userName, "admin");
  std::strcpy(r.password, "secret");
  std::strcpy(r.registrationName, "Road-1");
  std::strcpy(r.clientIp, "127.0.0.1");
  r.clientPort = clientPort;
  r.memberChannels = 2;
  r.combinedChannels = 2;
  return r;
}

// What the network library hands to its callbacks.
struct Received {
  // Guards both vectors: the test thread sleeps in Wait() while the callbacks fill them from
  // another thread.
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::pair<int32_t, Bytes>> messages;  // command, buffer
  std::vector<Bytes> frames;

  // The user value carries the Received pointer given when the callback was set, so that object
  // must outlive the setting. The bytes are copied, so nothing here relies on the buffer after the
  // return.
  static int32_t OnMessage(int32_t command, int32_t, const uint8_t* buffer, uint32_t length, const char*, int32_t,
                           intptr_t user) {
    auto* self = reinterpret_cast<Received*>(user);
    std::lock_guard<std::mutex> lock(self->mutex);
    self->messages.emplace_back(command, Bytes(buffer, buffer + length));
    self->cv.notify_all();
    return 1;
  }
  static void OnData(int32_t, int32_t type, const uint8_t* data, uint32_t length, intptr_t user) {
    auto* self = reinterpret_cast<Received*>(user);
    // Other data types are dropped, because the test decodes each kept entry as a video frame and
    // expects the first to be a key frame.
    if (type != NETSDK_DATA_VIDEO) return;
    std::lock_guard<std::mutex> lock(self->mutex);
    self->frames.emplace_back(data, data + length);
    self->cv.notify_all();
  }
  // The predicate runs with the mutex held: it may read both vectors directly but must not lock
  // again. Entries that came before the call count too, and a timeout gives the predicate's last
  // result.
  template <typename Predicate>
  bool Wait(Predicate done) {
    std::unique_lock<std::mutex> lock(mutex);
    return cv.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return done(*this); });
  }
};

TEST(ProxyLoginRoad, NetSdkRunsTheLoginRoadThroughTheProxyToARegisteredDevice) {
  ASSERT_TRUE(fs::exists(BuiltLibrary("librelayhub.so"))) << "librelayhub.so is not built next to the tests";
  // Declared before the proxy, so it is in place from the loading of the libraries until after
  // they are gone.
  LogCapture log;
  ProxyLibrary proxy(tavix::test::MakeTempDir("proxy-road"));
  ASSERT_TRUE(proxy.ok()) << dlerror();
  ASSERT_EQ(proxy.Start(), 1);
  uint16_t registrationPort = 0;
  uint16_t clientPort = 0;
  ProxyDeviceHandle handle = 0;
  // Each attempt draws both ports anew, and the last pair stays in the outer variables for the
  // device and the login. A handle of 0 or less counts as a failed attempt.
  for (int attempt = 0; attempt < 20 && handle <= 0; ++attempt) {  // a port may be taken meanwhile
    registrationPort = FreePort();
    clientPort = FreePort();
    const ProxyDeviceRecord record = Record(registrationPort, clientPort);
    handle = proxy.addEx(1, &record, 1);
  }
  ASSERT_GT(handle, 0) << std::hex << proxy.lastError();

  // The inner block makes the simulated device and the callback receiver end before the network
  // library and the proxy are taken down.
  ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
  {
    devsim::DeviceServer server(devsim::DeviceServer::Settings{}, Device());
    ASSERT_TRUE(server.Start());
    server.SetChannelNames({"Gate", "Yard"});
    devsim::RegistrationClient::Settings settings;
    // The device dials the proxy's registration port and the login goes to the client port. The
    // test never connects to the server directly, so the answers have to travel over the
    // registered links.
    settings.serverPort = registrationPort;
    devsim::RegistrationClient device(settings, Device());
    server.AttachRegistration(device);
    ASSERT_TRUE(device.Start());
    ASSERT_TRUE(device.WaitForState(devsim::RegistrationClient::State::Online, kWaitMs));
    // The Online state is the device's own view; the log line is awaited as well, so that the
    // login does not run ahead of the proxy side.
    ASSERT_TRUE(log.WaitFor({"\"Road-1\" is online"}));

    NetSdkDeviceInfo info{};
    int32_t error = -1;
    const int32_t login = NetSdk_LoginEx("127.0.0.1", clientPort, "admin", "secret", 2, nullptr, &info, &error);
    ASSERT_GT(login, 0) << std::hex << NetSdk_GetLastError() << " login error " << error;
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.alarmInputs, 2);

    // The login road's configuration blocks, at the sizes the device keeps.
    std::vector<uint8_t> buffer(256 * 1024);
    for (uint16_t block : {3, 4, 8, 9, 10, 15, 17, 28}) {
      SCOPED_TRACE(block);
      uint32_t length = 0;
      ASSERT_EQ(NetSdk_GetDevConfig(login, block, buffer.data(), static_cast<uint32_t>(buffer.size()), &length, kOpMs),
                1)
          << std::hex << NetSdk_GetLastError();
      const auto record = server.config().Get(block, devproto::kDeviceWide);
      ASSERT_TRUE(record);
      // The length must be right before the bytes are compared, since the next line takes its
      // range from it.
      ASSERT_EQ(length, record->size());
      EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + length), *record);
    }
    uint32_t length = 0;
    ASSERT_EQ(NetSdk_QueryDevState(login, 0x101, buffer.data(), 12, &length, kOpMs), 1);
    EXPECT_EQ(length, 12u);

    int32_t count = 0;
    // Names lie in slots of 32 bytes, so two channels need 64 bytes and the second name starts at
    // offset 32.
    ASSERT_EQ(NetSdk_QueryChannelNames(login, buffer.data(), 32 * 2, &count, kOpMs), 1);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer.data()), "Gate");
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer.data() + 32), "Yard");

    // Time and alarm outputs by device control.
    NetSdkTime time{};
    ASSERT_EQ(NetSdk_QueryDeviceTime(login, &time, kOpMs), 1) << std::hex << NetSdk_GetLastError();
    EXPECT_GE(time.year, 2000);
    const int32_t output[3] = {12, 0, 1};
    ASSERT_EQ(NetSdk_ControlDevice(login, 101, output, kOpMs), 1) << std::hex << NetSdk_GetLastError();
    // The profile has one alarm output, so the list has one entry, and it must read 1 after the
    // control.
    EXPECT_EQ(server.alarmOutputs(), (std::vector<uint8_t>{1}));

    // A device message through the message callback.
    Received received;
    ASSERT_EQ(NetSdk_SetMessageCallback(&Received::OnMessage, reinterpret_cast<intptr_t>(&received)), 1);
    ASSERT_EQ(NetSdk_Ordinal85(login), 1);
    // The order matters: the callback is set and the subscription has reached the device before
    // the notification goes out, as one sent earlier would find no subscriber.
    ASSERT_TRUE(server.WaitForSubscribers(devproto::kind::kMotion, 1, kWaitMs));
    EXPECT_EQ(server.SendNotification(devproto::kind::kMotion, {0, 1}), 1u);
    // Searches all messages received so far, so others arriving before or after the awaited one do
    // no harm.
    EXPECT_TRUE(received.Wait([](const Received& r) {
      for (const auto& [command, message] : r.messages) {
        if (command == 0x2102 && message.size() >= 2 && message[0] == 0 && message[1] == 1) return true;
      }
      return false;
    }));

    // Live video of channel 1 on its media link through the proxy.
    const int32_t play = NetSdk_StartRealPlay(login, 1, 0, 0);
    ASSERT_GT(play, 0) << std::hex << NetSdk_GetLastError();
    ASSERT_EQ(NetSdk_SetRealDataCallback(play, &Received::OnData, reinterpret_cast<intptr_t>(&received)), 1);
    ASSERT_TRUE(received.Wait([](const Received& r) { return r.frames.size() >= 3; }));
    {
      // The stream is still running and OnData may grow the vector during the loop. The lock ends
      // with this scope, so that callbacks are not held up while the play is stopped.
      std::lock_guard<std::mutex> lock(received.mutex);
      for (const Bytes& frame : received.frames) {
        ASSERT_GE(frame.size(), devproto::kFrameHeaderSize);
        EXPECT_EQ(std::string(frame.begin(), frame.begin() + 4), "TVXF");
        auto header = devproto::DecodeFrameHeader(frame.data(), frame.size());
        ASSERT_TRUE(header) << header.what();
        EXPECT_EQ(header->channel, 1);
      }
      auto first = devproto::DecodeFrameHeader(received.frames.front().data(), received.frames.front().size());
      EXPECT_EQ(first->type, uint8_t(devproto::FrameType::VideoKey));
    }
    EXPECT_EQ(NetSdk_StopRealPlay(play), 1);
    // Asks the simulated device itself, rather than relying on the return value of the stop.
    EXPECT_TRUE(server.live().WaitForViewers(1, 0, 0, kWaitMs)) << "the stop reached the device";
    // The library still holds a pointer to the local receiver, so the callback is cleared before
    // that goes out of scope.
    NetSdk_SetMessageCallback(nullptr, 0);
    EXPECT_EQ(NetSdk_Logout(login), 1);
    device.Stop();
    server.Stop();
  }
  NetSdk_Cleanup();
  // The device is removed while the proxy still runs. Stop() then clears the started mark, so the
  // destructor does not clean up a second time.
  EXPECT_EQ(proxy.remove(handle), 1);
  EXPECT_EQ(proxy.Stop(), 1);
}

}  // namespace
}  // namespace tavix::enrollee::test
