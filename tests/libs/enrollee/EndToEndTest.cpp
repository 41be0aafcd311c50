// A client reaches a combined device of two registered members through the proxy
// library, which loads this plug-in from its own folder.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "libs/relayhub/RelayHub.h"
#include "sdk/devproto/SessionPackets.h"
#include "tests/libs/enrollee/ProxyLibrary.h"
#include "tests/libs/enrollee/RawDevice.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::enrollee::test {
namespace {

namespace fs = std::filesystem;

// Runs one client session end to end. The proxy library is started and given two records that form
// one combined device, two simulated members register with it, and raw connections to the client
// port then log in and ask for channel names. Each member answers that query with its own two
// names, and the client must get a single joined reply. A valid handle has to exist before the
// members start, since they connect to the registration port chosen for it.
ProxyDeviceRecord ProxyRecord(const std::string& name, uint16_t registrationPort, uint16_t clientPort) {
  ProxyDeviceRecord r;
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.registrationIp, "127.0.0.1");
  r.registrationPort = registrationPort;
  std::strcpy(r.userName, "admin");
  std::strcpy(r.password, "secret");
  // The copy stops one byte short of the field, so the zeroing above leaves a terminator even for
  // a name that is too long.
  std::strncpy(r.registrationName, name.c_str(), sizeof r.registrationName - 1);
  std::strcpy(r.clientIp, "127.0.0.1");
  r.clientPort = clientPort;
  r.memberChannels = 2;
  r.combinedChannels = 4;
  return r;
}

Bytes Login(const std::string& password) {
  devproto::Result<Packet> login = devproto::EncodeLoginRequest({"admin", password, 0});
  return login.ok() ? login->Serialize() : Bytes{};
}

TEST(EnrolleeEndToEnd, ClientLogsInThroughTheProxyAndGetsMergedNames) {
  ASSERT_TRUE(fs::exists(BuiltLibrary("librelayhub.so"))) << "librelayhub.so is not built next to the tests";
  LogCapture log;
  ProxyLibrary proxy(tavix::test::MakeTempDir("proxy"));
  ASSERT_TRUE(proxy.ok()) << dlerror();
  ASSERT_EQ(proxy.Start(), 1);
  uint16_t registrationPort = 0;
  uint16_t clientPort = 0;
  ProxyDeviceHandle handle = 0;
  // FreePort closes its socket before it returns, so every try picks a fresh pair of ports and a
  // handle of 0 or less means try again.
  for (int attempt = 0; attempt < 20 && handle <= 0; ++attempt) {  // a port may be taken meanwhile
    registrationPort = FreePort();
    clientPort = FreePort();
    // The records differ only in registration name; 2 channels from each member make the combined
    // 4.
    const ProxyDeviceRecord records[2] = {ProxyRecord("E0", registrationPort, clientPort),
                                          ProxyRecord("E1", registrationPort, clientPort)};
    handle = proxy.addEx(1, records, 2);
  }
  ASSERT_GT(handle, 0) << std::hex << proxy.lastError();
  {
    // The inner block ends the clients and both members before the handle is removed below.
    SimDevice e0("E0", 2, registrationPort);
    SimDevice e1("E1", 2, registrationPort);
    e0.SetResponder([](const Packet& request) -> std::vector<Packet> {
      if (request.command() != 0xA8) return {};
      Packet reply(0xB8);
      reply.SetU8(8, 1);
      // This body is a&&b and E1 sends c&&d, so the merged text also shows that E0's names come
      // first.
      reply.SetBody(std::vector<uint8_t>{'a', '&', '&', 'b'});
      return {reply};
    });
    e1.SetResponder([](const Packet& request) -> std::vector<Packet> {
      if (request.command() != 0xA8) return {};
      Packet reply(0xB8);
      reply.SetU8(8, 1);
      reply.SetBody(std::vector<uint8_t>{'c', '&', '&', 'd'});
      return {reply};
    });
    ASSERT_TRUE(e0.Start());
    ASSERT_TRUE(e1.Start());
    ASSERT_TRUE(e0.WaitOnline());
    ASSERT_TRUE(e1.WaitOnline());

    // Each member coming online restarts the client listener; the plug-in logs a member
    // online once the proxy has been told.
    ASSERT_TRUE(log.WaitFor({"\"E0\" is online"}));
    ASSERT_TRUE(log.WaitFor({"\"E1\" is online"}));
    ProxyDeviceStatus status{};
    ASSERT_EQ(proxy.status(handle, &status), 1);
    ASSERT_EQ(status.listening, 1);
    EXPECT_EQ(status.deviceInfo, 4);

    // Wrong credentials: refused, and no session is bound.
    RawDevice intruder(clientPort);
    ASSERT_TRUE(intruder.ok());
    ASSERT_TRUE(intruder.Send(Login("wrong")));
    const Bytes refusal = intruder.NextOf(0xB0);
    // A refusal is the bare 32-byte header with 1 in byte 8; the accepted login below has 0 there
    // and 32 bytes more.
    ASSERT_EQ(refusal.size(), 32u);
    EXPECT_EQ(refusal[8], 1);
    ASSERT_EQ(proxy.status(handle, &status), 1);
    EXPECT_EQ(status.clientCount, 0);

    // Right credentials: the stored login reply with the link id and the combined count.
    RawDevice client(clientPort);
    ASSERT_TRUE(client.Send(Login("secret")));
    const Bytes reply = client.NextOf(0xB0);
    ASSERT_EQ(reply.size(), 64u);
    EXPECT_EQ(reply[8], 0);
    EXPECT_EQ(reply[10], 4);
    EXPECT_NE(GetU32(reply, 16), 0u);
    ASSERT_EQ(proxy.status(handle, &status), 1);
    EXPECT_EQ(status.clientCount, 1);

    Bytes names = Header(0xA8);
    names[8] = 1;
    ASSERT_TRUE(client.Send(names));
    const Bytes merged = client.NextOf(0xB8);
    // Must stop the test on a short reply, because begin() + 32 would then point past the end.
    ASSERT_GE(merged.size(), 32u);
    EXPECT_EQ(std::string(merged.begin() + 32, merged.end()), "a&&b&&c&&d");
  }
  EXPECT_EQ(proxy.remove(handle), 1);
  EXPECT_EQ(proxy.Stop(), 1);
}

}  // namespace
}  // namespace tavix::enrollee::test
